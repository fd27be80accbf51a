#pragma once

#include <chrono>
#include <vector>

#include "framework/Scene.h"

namespace enginebench {

// A scene that does nothing but note when each of its updates runs (one per pass of the loop).
class IdleScene : public Scene {
public:
    using Clock = std::chrono::steady_clock;

    explicit IdleScene(AppEngine* engine) : Scene(engine) {}
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics*) override {}
    void processKeys(int, int) override {}
    void pointerDragged(int, int, int) override {}
    void pointerPressed(int, int, int, int) override {}
    void pointerReleased(int, int, int) override {}
    void update(int) override { updateTimes().push_back(Clock::now()); }
    void run() override {}

    // The time of every update of every idle scene since the list was last cleared.
    static std::vector<Clock::time_point>& updateTimes() {
        static std::vector<Clock::time_point> times;
        return times;
    }
};

}  // namespace enginebench
