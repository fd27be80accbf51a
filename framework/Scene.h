#pragma once

#include <atomic>

#include "runtime/lang/Runnable.h"

class AppEngine;

namespace midp {
class Graphics;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(Scene);

// Base of the two scenes the engine switches between (the front end and the race). The engine
// drives the current scene through the pure operations below, always on the main thread: start
// once after construction, pause and resume with the game, end last; every update processKeys,
// then the queued touches in arrival order, then update; every paint render. While a popup shows
// (popup kind not -1) the engine calls neither processKeys, the touches nor update, but still
// render. A scene is also the runnable of its own loading thread: run is the loading body, the
// only operation called off the main thread.
//
// Scenes are counted through the runtime's Object (a virtual base); the engine holds one
// reference and releases it after end.
class Scene : public midp::Runnable {
public:
    // The interface sounds: media group and sound ids.
    static constexpr int SOUND_GROUP = 1;
    static constexpr int SOUND_SELECT = 4;
    static constexpr int SOUND_BACK = 5;
    static constexpr int SOUND_TOGGLE = 6;
    static constexpr int SOUND_NAVIGATE = 7;
    static constexpr int SOUND_VOLUME = 100;

    // No popup over the scene.
    static constexpr int POPUP_NONE = -1;

    explicit Scene(AppEngine* engine);
    ~Scene() override = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    midp::Class* getClass() override;

    // With the argument of the scene request.
    virtual void start(int arg) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void end() = 0;
    virtual void render(midp::Graphics* g) = 0;
    // The engine's keys held down and command keys.
    virtual void processKeys(int keys, int commands) = 0;
    virtual void pointerDragged(int x, int y, int id) = 0;
    virtual void pointerPressed(int x, int y, int id, int extra) = 0;
    virtual void pointerReleased(int x, int y, int id) = 0;
    // dt: the frame time in milliseconds.
    virtual void update(int dt) = 0;

    // Each stops its interface sound and plays it again from its start at full volume.
    void playSoundSelect();
    void playSoundBack();
    void playSoundToggle();
    void playSoundNavigate();

    // False when neither the keys nor the commands hold a bit of their mask. Otherwise the
    // engine's command keys are cleared and the keyMask bits of its keys held down, and true.
    bool checkKeys(int keys, int commands, int keyMask, int commandMask);

    AppEngine* getEngine() const { return m_engine; }
    // Read on the main thread while a loading thread sets it: a value is published with its work.
    int getLoadingProgress() const { return m_loadingProgress.load(std::memory_order_acquire); }
    void setLoadingProgress(int progress) { m_loadingProgress.store(progress, std::memory_order_release); }
    int getPopupKind() const { return m_popupKind; }

    // The popup over the scene (ScenePopup.cpp), shown in the engine's message window over the
    // dimmed scene. showPopup opens it (kind 0: the warning that too few sound channels are free;
    // other kinds show an empty box) and clears the soft keys; neither is recorded by the engine,
    // so hidePopup reopens the window that showed before and restores its soft-key pair.
    static constexpr int POPUP_CHANNELS = 0;
    void showPopup(signed char kind);
    void hidePopup();
    void updatePopup(int dt);
    void renderPopup(midp::Graphics* g);

    // The volume screen (SceneVolumes.cpp): two touch sliders, music above sound effects, that the
    // scenes open on entry, feed with touches and frames, draw, and close on leaving.
    void initVolumesState();
    // Advances the screen's animation and title, and applies a held slider; the settings are
    // saved only when a volume changed.
    void updateVolumes(int dt);
    void renderVolumes(midp::Graphics* g);
    void clearVolumesState();
    // kind: 0 down, 1 move, 2 up (AppEngine::POINTER_*).
    void processPointerVolumes(int kind, int x, int y, int id);
    int getVolumePointerId() const { return m_volumePointerId; }
    bool isVolumeEffects() const { return m_volumeIsEffects; }

protected:
    AppEngine* m_engine;  // not counted: the engine outlives its scenes
    // Loading progress in percent (0 to 100), set by the loading states of the derived scenes,
    // often on their loading threads.
    std::atomic<int> m_loadingProgress{0};
    int m_popupKind = POPUP_NONE;

    // The volume screen: the touch holding a slider (-1 none), which slider, its last x, and the
    // sliders' geometry: a 480 x 320 layout scaled to the canvas at construction.
    int m_volumePointerId = -1;
    bool m_volumeIsEffects = false;
    int m_volumeDragX = -1;
    int m_volumeLeft;
    int m_volumeRight;
    int m_volumeBarHeight;
    int m_volumeTop;     // top of the music band
    int m_volumeMid;     // top of the effects band
    int m_volumeBottom;  // bottom of the effects band

private:
    void playInterfaceSound(int soundId);
};
