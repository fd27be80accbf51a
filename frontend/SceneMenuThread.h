#pragma once

#include <atomic>

#include "runtime/lang/Thread.h"

class AppEngine;
class SceneMenu;

MIDP_DECLARE_CLASS_DESCRIPTOR(SceneMenuThread);

// The front end's saver: writes the settings and the career record stores in the background on
// request, so that no save blocks a frame.
class SceneMenuThread : public midp::Thread {
public:
    SceneMenuThread(SceneMenu* menu, AppEngine* engine);

    midp::Class* getClass() override;
    void run() override;

    std::atomic<bool> m_saveGameData{false};
    std::atomic<bool> m_saveSettings{false};
    std::atomic<bool> m_slow{true};
    std::atomic<bool> m_quit{false};

private:
    SceneMenu* m_menu;    // plain back link, not used by the loop
    AppEngine* m_engine;  // whose saves the loop calls
};
