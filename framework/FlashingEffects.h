#pragma once

class AppEngine;
class QuadEffectManager;

// Short flash animations started at random points inside the rectangle of one quad mesh. Flash
// i is quad animation ANIMATION_IDS[i] on quad mesh MESH_IDS[i]; the effect keeps quad group 1
// loaded for its lifetime. Main thread only.
class FlashingEffects {
public:
    static constexpr int FLASH_COUNT = 18;
    static const int ANIMATION_IDS[FLASH_COUNT];
    static const int MESH_IDS[FLASH_COUNT];
    static constexpr int FLASH_GROUP = 1;

    explicit FlashingEffects(QuadEffectManager& quads);
    ~FlashingEffects();
    FlashingEffects(const FlashingEffects&) = delete;
    FlashingEffects& operator=(const FlashingEffects&) = delete;

    // Flashes [first, first + count) inside the area mesh, clamped to the 18 flashes.
    void start(int areaMesh, int first, int count);
    // No new flashes; running ones play to their end.
    void end() { m_flashActive = false; }
    // Advances running flashes by ms and may start one (chance ms / 64).
    void update(int ms, AppEngine* engine);

    QuadEffectManager* m_quadManager;
    bool m_flashActive = false;
    int m_flashesRunning = 0;
    int m_areaMesh = -1;
    int m_firstFlash = 0;
    int m_flashCount = FLASH_COUNT;
};
