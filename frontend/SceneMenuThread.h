#pragma once

#include <atomic>
#include <memory>

#include "framework/SceneWorker.h"

class AppEngine;
class StoreSaves;
class SceneMenu;

MIDP_DECLARE_CLASS_DESCRIPTOR(SceneMenuThread);

// The front end's saver: writes the settings and the career record stores in the background on
// request, so that no save blocks a frame. Each pass writes the settings, then the career, when
// asked; a request is taken before its write, so one made while that write runs is written again
// by the next pass, and two made before a pass give one write. Between passes it sleeps
// SLOW_POLL_MS while slow (from its start until the front end has loaded, while the game is
// paused, while a story message shows), else FAST_POLL_MS; a request wakes it. The scene holds a
// reference and ends it with finish, which lets a save in progress complete.
class SceneMenuThread : public SceneWorker {
public:
    static constexpr long SLOW_POLL_MS = 1000;
    static constexpr long FAST_POLL_MS = 50;

    // No request, slow.
    SceneMenuThread(SceneMenu* menu, AppEngine* engine);

    midp::Class* getClass() override;

    std::atomic<bool> m_saveGameData{false};
    std::atomic<bool> m_saveSettings{false};
    std::atomic<bool> m_slow{true};

    SceneMenu* getMenu() const { return m_menu; }

protected:
    void serve(bool last) override;
    long pollMs() const override;
    // The engine's saves; tests override them to watch the passes.
    virtual bool writeSettings();
    virtual bool writeGameData();

private:
    SceneMenu* m_menu;  // plain back link, not used by the loop
    // The engine's stores, shared: a save still writing when the engine goes touches nothing of it.
    std::shared_ptr<StoreSaves> m_stores;
};
