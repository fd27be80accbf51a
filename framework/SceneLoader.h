#pragma once

#include <atomic>
#include <memory>

#include "runtime/lang/Thread.h"

class MediaClock;
class Scene;

// A scene's loading thread: runs the scene's loading body (Scene::run), which makes one loading
// step at a time and waits between steps and while paused through this object. The waits are on
// the media clock and a change of the scene's loading control cuts them short (wake). Started with
// startOnClock the thread counts as work on that clock, so a clock that steps with the frames
// (--fixed-step) runs one loading step per frame and a run's frames do not depend on the machine's
// speed. It holds a plain link to the scene (not a reference), so the scene's life stays the
// engine's; the scene stops and waits for it before it goes.
class SceneLoader : public midp::Thread {
public:
    // control: the scene's loading control, compared by waitWhile (it outlives the thread).
    SceneLoader(Scene* scene, const std::atomic<int>& control);

    void run() override;
    // Starts the thread, counted as working on the media clock until its body returns.
    void startOnClock();

    // Waits ms milliseconds of the media clock while the loading control still reads control, or
    // until woken.
    void waitWhile(long ms, int control);
    // Between two steps: lets the frame that is due run first (1 ms of the media clock).
    void yieldToFrame();
    // Cuts the current wait short, or the next one when the thread is not waiting (the loading
    // control changed).
    void wake();

private:
    Scene* m_scene;
    const std::atomic<int>& m_control;
    std::shared_ptr<MediaClock> m_clock;  // the clock installed when it was made, shared
    bool m_counted = false;               // set before the thread starts
    std::atomic<bool> m_woken{false};
};
