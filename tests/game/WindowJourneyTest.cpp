// Journeys of the program in a window, on an X server of the test's own, from a working folder
// without a PPS root as a player's first start has it: the window closed through the window
// manager's protocol (the game ends and saves), and minimised and restored during a race (the race
// stops and its pause menu opens). The test acts on the window as a window manager would. CI runs
// the first; scripts/long-journeys runs both.

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/game/Journey.h"
#include "tests/game/MenuPlaces.h"
#include "tests/game/StoreFile.h"
#include "tests/runtime/XServer.h"

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "tests/support/WindowClose.h"

namespace {

namespace fs = std::filesystem;
using enginetest::CapturedFrame;
using enginetest::Rgb;
using S = SceneMenu;

const std::string kE2E = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStores = kE2E + "/stores.json";
const std::string kSeed = kE2E + "/seeds/one-car";

// The test's hand on the game's window: found by its title among the top-level windows, closed
// through WM_DELETE_WINDOW, unmapped and mapped again (a minimise and a restore).
class GameWindow {
public:
    explicit GameWindow(const std::string& display) : m_x(XOpenDisplay(display.c_str())) {}
    ~GameWindow() {
        if (m_x != nullptr) XCloseDisplay(m_x);
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool connected() const { return m_x != nullptr; }

    // The game's window, once it is there.
    bool find() {
        if (m_window != 0) return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count)) return false;
        for (unsigned i = 0; i < count && m_window == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(m_x, children[i], &name) && name != nullptr) {
                if (std::string(name) == "Vosket") m_window = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return m_window != 0;
    }

    void close() { testsupport::sendWindowClose(m_x, m_window); }
    void unmap() {
        XUnmapWindow(m_x, m_window);
        XFlush(m_x);
    }
    void map() {
        XMapWindow(m_x, m_window);
        XFlush(m_x);
    }

private:
    ::Display* m_x;
    Window m_window = 0;
};

// Whether the output holds the trace line.
bool traced(const std::string& out, const std::string& line) {
    return out.find("\n" + line + "\n") != std::string::npos || out.rfind(line + "\n", 0) == 0;
}

class WindowJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        m_display = m_server.start();
        ASSERT_FALSE(m_display.empty()) << "Xvfb did not start";
    }

    XServer m_server;
    std::string m_display;
};

// The race's journey also needs the places its script taps, from the front end built here.
class WindowRaceJourney : public MenuPlaces {
protected:
    void SetUp() override {
        // Over a minute of driving to the race: scripts/long-journeys runs it, CI does not.
        if (!journey::longJourneysAsked()) GTEST_SKIP() << "run by scripts/long-journeys";
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        MenuPlaces::SetUp();
        m_builtFrontEnd = true;
        if (HasFatalFailure()) return;
        m_display = m_server.start();
        ASSERT_FALSE(m_display.empty()) << "Xvfb did not start";
    }
    // A skipped journey built no front end to take down.
    void TearDown() override {
        if (m_builtFrontEnd) MenuPlaces::TearDown();
    }

    XServer m_server;
    std::string m_display;
    bool m_builtFrontEnd = false;
};

// A first start in a window (no PPS root, no stores): closing the window ends the game with exit
// 0 and both stores saved.
TEST_F(WindowJourney, ClosingTheWindowOfAFirstStartEndsTheGameAndSavesIt) {
    journey::Journey j("window-close");
    fs::remove_all(j.ppsRoot());
    j.inWindow(m_display);
    GameWindow window(m_display);
    ASSERT_TRUE(window.connected());
    bool closed = false;
    j.whileRunning([&](const std::string& out) {
        // Closed once the first start is under way (the career made, the logo over).
        if (!closed && traced(out, "menu 4") && window.find()) {
            window.close();
            closed = true;
        }
    });
    const journey::Run run = j.run("", 0, "", {}, 300);
    EXPECT_TRUE(closed) << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStores);
    EXPECT_TRUE(career.ok) << career.error;
    EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);
}

// The same close when the navigator's object cannot be written (its folder a full file system, as
// on a full disk): the game still ends with exit 0 and both stores saved (the data folder has room).
TEST_F(WindowJourney, ClosingTheWindowEndsTheGameWhenTheNavigatorsObjectCannotBeWritten) {
    if (!journey::fullFoldersWork()) GTEST_SKIP() << "no file system can be mounted here";
    journey::Journey j("window-close-full");
    j.fullFolders({"pps/services/navigator"}, {{"pps/services/navigator/control", "@control\n"}});
    j.inWindow(m_display);
    GameWindow window(m_display);
    ASSERT_TRUE(window.connected());
    bool closed = false;
    j.whileRunning([&](const std::string& out) {
        if (!closed && traced(out, "menu 4") && window.find()) {
            window.close();
            closed = true;
        }
    });
    const journey::Run run = j.run("", 0, "", {}, 300);
    EXPECT_TRUE(closed) << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStores);
    EXPECT_TRUE(career.ok) << career.error;
    EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);
}

// A race in a window: minimised (unmapped), the race stops; restored (mapped), its pause menu
// opens over the race; then the window is closed. Each step waits until the game has read the
// navigator's object the window layer rewrote (an open of its file after the rewrite).
TEST_F(WindowRaceJourney, MinimisedAndRestoredDuringARaceTheGameOpensThePauseMenu) {
    const std::vector<Place> icons = mainMenuIcons();
    ASSERT_EQ(icons.size(), 5u);
    const Place career = icons[1];
    const Sector& harbour = engine().getSector(0);
    const Place sector = {harbour.m_mapX + harbour.m_mapWidth / 2, harbour.m_mapY + harbour.m_mapHeight / 2};
    const Place accept = rightKey(S::COMMAND_NEXT);
    const std::vector<Place> pauseIcons = iconMenuAt(4, 600 * 154 / 320);
    ASSERT_EQ(pauseIcons.size(), 4u);
    auto tap = [](int frame, Place p) { return journey::tap(frame, p.first, p.second); };
    const std::string toTheRace = "after menu 15\n" + tap(20, career) + "after menu 38\n" + tap(80, accept) +
                                  tap(140, sector) + "after menu 39\n" + tap(60, accept) + "after race 4\n" +
                                  tap(60, accept) + tap(120, accept);

    journey::Journey j("window-pause");
    j.useResources(kE2E);
    j.seed(kSeed);
    fs::remove_all(j.ppsRoot());
    j.inWindow(m_display);
    GameWindow window(m_display);
    ASSERT_TRUE(window.connected());
    const std::string navigatorFolder = j.ppsRoot() + "/services/navigator";
    const std::string capture = j.work() + "/capture";
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    enum Step { RACING, MINIMISED, RESTORED, CLOSED };
    Step step = RACING;
    bool watching = false, rewritten = false, readBack = false;
    size_t capturesAtRestore = 0;
    auto captures = [&] {
        std::error_code error;
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(capture, error), fs::directory_iterator()));
    };
    // Follows the navigator's object: rewritten (renamed into place) by the window layer, then
    // opened by the game's read.
    auto follow = [&] {
        alignas(struct inotify_event) char events[4096];
        ssize_t n;
        while ((n = read(watch, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
                if (event->len > 0 && std::string(event->name) == "control") {
                    if (event->mask & IN_MOVED_TO) rewritten = true;
                    if ((event->mask & IN_OPEN) && rewritten) readBack = true;
                }
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            }
        }
    };
    j.whileRunning([&](const std::string& out) {
        if (!watching && fs::exists(navigatorFolder))
            watching = inotify_add_watch(watch, navigatorFolder.c_str(), IN_MOVED_TO | IN_OPEN) >= 0;
        follow();
        switch (step) {
            case RACING:
                if (watching && traced(out, "race 6") && window.find()) {
                    rewritten = readBack = false;
                    window.unmap();
                    step = MINIMISED;
                }
                break;
            case MINIMISED:
                if (readBack) {
                    rewritten = readBack = false;
                    capturesAtRestore = captures();
                    window.map();
                    step = RESTORED;
                }
                break;
            case RESTORED:
                // The pause menu has had 40 frames to come in (a capture every 10th frame).
                if (readBack && captures() >= capturesAtRestore + 5) {
                    window.close();
                    step = CLOSED;
                }
                break;
            case CLOSED:
                break;
        }
    });
    const journey::Run run = j.run(toTheRace, 0, "/10", {}, 600);
    ::close(watch);
    EXPECT_EQ(step, CLOSED) << run.out;
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 15", "menu 38", "menu 39", "race start", "race 4", "race 6"})) << run.out;
    EXPECT_FALSE(run.traced({"race 6", "race 10"})) << "the race was not lost meanwhile\n" << run.out;

    // The last picture: the pause menu's four icons, each a coloured disc, over the race.
    ASSERT_FALSE(run.frames.empty());
    const CapturedFrame paused(run.frames.back());
    for (const Place& icon : pauseIcons) {
        const Rgb disc = paused.at(icon.first - 36, icon.second);
        const int spread = std::max({disc[0], disc[1], disc[2]}) - std::min({disc[0], disc[1], disc[2]});
        EXPECT_GT(spread, 40) << "no icon at " << icon.first << "," << icon.second << " in "
                              << run.frames.back();
    }
    const storefile::Career left = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(left.ok) << left.error;
    EXPECT_TRUE(left.raceInProgress);
}

}  // namespace
