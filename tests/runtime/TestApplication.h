#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/lcdui/Canvas.h"
#include "runtime/program/MIDlet.h"

namespace midp {
class Graphics;
}

// The application the runtime tests start: the game stubs' MIDlet maker (installed with it)
// returns a TestMIDlet. Its first startApp makes its canvas current and runs a small frame loop on the
// start-up thread, as the game's does: each pass drains the screen's events, reads the
// navigator's PPS object (pause, resume, exit) and, unless paused, repaints. What happens is
// written into appLog().
namespace testapp {

struct StartUpFacts {
    int timers = -1;
    int timerDelay = -1;
    int timerPeriod = -1;
    bool timerFixedRate = true;
    bool timerHasTask = false;
    float filterFactor = 0;
    int midlets = -1;
    bool displayShown = true;
};

struct AppLog {
    std::vector<std::string> events;  // "startApp", "pauseApp", "canvas.showNotify", ...
    int midletsMade = 0;
    int midletsDeleted = 0;
    int canvasesDeleted = 0;
    int paints = 0;
    int repaints = 0;  // repaint + serviceRepaints pairs the loop made
    int passes = 0;
    int swapsDuringLoop = 0;
    int mediaUpdates = 0;  // calls of the media layer's player update
    StartUpFacts startUp;
    // Optional: what the canvas draws (pass number), and a check run before the loop.
    std::function<void(midp::Graphics*, int)> painter;
    std::function<void()> beforeLoop;
    int maxPasses = 400;  // a bound, so that a lost exit message cannot hang a test
};

AppLog& appLog();
void resetAppLog();

class TestCanvas : public midp::Canvas {
public:
    ~TestCanvas() override;
    void paint(midp::Graphics* graphics) override;
    void showNotify() override;
    void hideNotify() override;
    int pass = 0;
};

class TestMIDlet : public midp::MIDlet {
public:
    TestMIDlet();
    ~TestMIDlet() override;
    void startApp() override;
    void pauseApp() override;
    void destroyApp(bool unconditional) override;

private:
    void runLoop();

    TestCanvas* m_canvas = nullptr;
    bool m_started = false;
    bool m_paused = false;
};

}  // namespace testapp
