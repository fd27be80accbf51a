// Flashes at random points of a quad's rectangle.
#include "framework/FlashingEffects.h"

#include <algorithm>

#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"

const int FlashingEffects::ANIMATION_IDS[FLASH_COUNT] = {3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                         12, 13, 14, 15, 16, 17, 18, 19, 20};
const int FlashingEffects::MESH_IDS[FLASH_COUNT] = {6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                    15, 16, 17, 18, 19, 20, 21, 22, 23};

// The manager is kept by pointer and used again in the destructor, so it must outlive this object.
FlashingEffects::FlashingEffects(QuadEffectManager& quads) : m_quadManager(&quads) {
    m_quadManager->loadQuads(FLASH_GROUP);
}

FlashingEffects::~FlashingEffects() {
    m_quadManager->freeQuads(FLASH_GROUP);
}

void FlashingEffects::start(int areaMesh, int first, int count) {
    m_areaMesh = areaMesh;
    // The start is clamped first because the limit on the count depends on it: first 15 with count
    // 10 becomes flashes 15 to 17. As the start is at most 17, that limit is at least 1.
    m_firstFlash = std::clamp(first, 0, FLASH_COUNT - 1);
    m_flashCount = std::clamp(count, 1, FLASH_COUNT - m_firstFlash);
    m_flashActive = true;
}

void FlashingEffects::update(int ms, AppEngine*) {
    QuadEffectManager& quads = *m_quadManager;
    // This runs before the active test, so flashes already started still advance and are counted
    // down after end().
    if (m_flashesRunning != 0) {
        for (int i = 0; i < FLASH_COUNT; ++i) {
            if (!quads.isAnimPlaying(ANIMATION_IDS[i])) continue;
            quads.updateAnim(ANIMATION_IDS[i], ms);
            if (!quads.isAnimPlaying(ANIMATION_IDS[i])) --m_flashesRunning;
        }
    }
    if (!m_flashActive) return;
    // A 16 ms step passes for 16384 of the 65536 values, one in four; from 64 ms on it always
    // passes. The 64-bit product keeps a long step from overflowing.
    if (framework::engineRand(0, 65535) >= static_cast<long long>(ms) * 1024) return;
    const int i = framework::engineRand(m_firstFlash, m_firstFlash + m_flashCount - 1);
    // When the chosen flash is still playing, this update starts none; no other is tried.
    if (quads.isAnimPlaying(ANIMATION_IDS[i])) return;
    const int left = quads.getMeshLeft(m_areaMesh);
    const int top = quads.getMeshTop(m_areaMesh);
    const int x = framework::engineRand(left, left + quads.getMeshWidth(m_areaMesh));
    const int y = framework::engineRand(top, top + quads.getMeshHeight(m_areaMesh));
    // The random point is in whole units and is scaled to 16.16 here; the anchors centre the flash
    // on it.
    quads.setMeshPosition(MESH_IDS[i], x * 65536, y * 65536,
                          QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER);
    quads.playAnim(ANIMATION_IDS[i], QuadEffectManager::QUAD_PLAY_RESTART);
    // Counted only when it runs, so a flash without keyframes never keeps the effect waiting.
    if (quads.isAnimPlaying(ANIMATION_IDS[i])) ++m_flashesRunning;
}
