// The first run of the game as a player meets it: the logo, the intro, the new-career video and the
// tutorial race (its strip of instructions, the pause menu and a quit), then the first car bought
// after the buy-car message, and the tutorial played to its win from the options. Each journey is
// the built program in a working folder of its own; the places its scripts touch are read from the
// front end built here over the same sample folder, and the saved stores are read back with the
// test decoder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"
#include "tests/support/MediaManifest.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::Rgb;
using Point = std::pair<int, int>;

const std::string kStoresJson = std::string(VOSKET_RESPACK_DIR) + "/e2e/stores.json";
const std::string kMedia = std::string(VOSKET_RESPACK_DIR) + "/media";

std::string tapAt(int frame, Point p) {
    return journey::tap(frame, p.first, p.second);
}

// Taps at p every `every` frames from `first` to `last`: a window still turning its message
// ignores a tap, and a page not yet waiting takes none.
std::string tapsAt(int first, int last, int every, Point p) {
    std::string lines;
    for (int frame = first; frame <= last; frame += every) lines += tapAt(frame, p);
    return lines;
}

// A one-finger vertical swipe of 80 pixels over three frames (down: the Chronoslip, up: the nitro).
std::string verticalSwipe(int frame, int dy) {
    return journey::swipe(frame, 2, 500, 290 - dy / 2, 500, 290 + dy / 2);
}

// Two fingers side by side swiped down together over four frames: the pause menu.
std::string twoFingerSwipeDown(int frame) {
    std::string lines;
    for (int i = 0; i <= 5; ++i) {
        const char* kind = i == 0 ? " down " : i == 5 ? " up " : " move ";
        for (int id = 0; id < 2; ++id) {
            lines += std::to_string(frame + i) + kind + std::to_string(id) + " " +
                     std::to_string(300 + 200 * id) + " " + std::to_string(200 + 30 * std::min(i, 4)) + "\n";
        }
    }
    return lines;
}

int spread(const Rgb& p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
}

// The pixels of the rectangle for which `is` holds.
template <class Is>
int countWhere(const CapturedFrame& frame, int left, int top, int right, int bottom, Is is) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += is(frame.at(x, y)) ? 1 : 0;
    return n;
}

// What the tutorial's strip shows at the bottom of a frame: its height (the black rows up from the
// bottom edge, read at the left margin the centred text leaves free) and the extent of its lit text.
struct Strip {
    int height = 0;
    int textLeft = -1;
    int textRight = -1;
    int textWidth() const { return textLeft < 0 ? 0 : textRight - textLeft + 1; }
};

Strip stripOf(const CapturedFrame& frame) {
    Strip strip;
    const int h = static_cast<int>(frame.picture.h);
    const int w = static_cast<int>(frame.picture.w);
    auto black = [](const Rgb& p) { return p[0] + p[1] + p[2] < 24; };
    for (; strip.height < h / 2; ++strip.height) {
        bool rowBlack = true;
        for (int x = 0; x < 12 && rowBlack; ++x) rowBlack = black(frame.at(x, h - 1 - strip.height));
        if (!rowBlack) break;
    }
    for (int y = h - strip.height; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb p = frame.at(x, y);
            if (p[0] <= 160 || p[1] <= 160 || p[2] <= 160) continue;
            if (strip.textLeft < 0) strip.textLeft = x;
            strip.textLeft = std::min(strip.textLeft, x);
            strip.textRight = std::max(strip.textRight, x);
        }
    }
    return strip;
}

class FirstRunJourney : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().sizeChanged(1024, 600);  // the program's screen, where the places are read
        readMenuPlaces();
        if (HasFatalFailure()) return;
        readRacePlaces();
    }

    Point centreOf(int mesh) {
        QuadEffectManager& quads = engine().m_quads;
        return {quads.getMeshX(mesh), quads.getMeshY(mesh)};
    }
    bool entered(int state) {
        return framesUntil([&] { return menu().getState() == state && !menu().inStateTransition(); }, 300);
    }
    bool iconMenuRests() {
        return framesUntil([this] { return engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE; }, 100);
    }
    Point iconOf(int item) { return centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[item]); }

    // The front end's places: the main menu's icons, the options' tutorial icon, the confirm
    // window's yes, the accept soft key (story messages and post-race pages), and on the buy-car
    // page the carousel's row of names and its select button.
    void readMenuPlaces() {
        SceneMenu& m = startMenu(SceneMenu::STATE_MAIN_MENU);
        ASSERT_TRUE(loadHere());
        ASSERT_TRUE(iconMenuRests());
        for (int i = 0; i < AppEngine::ICON_MENU_MAX_ITEMS; ++i) {
            if (engine().m_quads.getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]))
                mainIcons.push_back(iconOf(i));
        }
        ASSERT_EQ(mainIcons.size(), 5u);  // quick race, career, garage, options, help
        m.stateTransitionOut(SceneMenu::STATE_OPTIONS);
        ASSERT_TRUE(entered(SceneMenu::STATE_OPTIONS) && iconMenuRests());
        optionsTutorial = iconOf(3);  // markers, units, sound, tutorial, new career, about
        m.confirm(SceneMenu::CONFIRM_PLAY_TUTORIAL);
        ASSERT_TRUE(framesUntil([&] { return engine().getWindowState() == AppEngine::WINDOW_OPEN; }, 200));
        menuYes = centreOf(AppEngine::WINDOW_MESH_ACCEPT);
        engine().setSMSKeys();
        ASSERT_TRUE(framesUntil([&] { return !engine().isSoftKeysAnimating(); }, 100));
        accept = centreOf(AppEngine::getCommandMeshId(AppEngine::COMMAND_ACCEPT));
        EXPECT_EQ(engine().getSoftKeyCommandIDAt(accept.first, accept.second), AppEngine::COMMAND_ACCEPT);
        closeMenu();

        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(-1);
        startMenu(SceneMenu::STATE_BUY_CAR);
        ASSERT_TRUE(loadHere());
        ASSERT_TRUE(framesUntil([&] { return engine().m_carMenuState == AppEngine::CAR_MENU_IDLE; }, 300));
        carouselNames = centreOf(MESH_CAROUSEL_TOUCH);
        carouselSelect = centreOf(MESH_CAROUSEL_SELECT);
        closeMenu();
    }

    // The race's places: the pause menu's quit icon (four icons at the race's height) and the yes
    // of its confirm window, opened as the race opens them over the same quads.
    void readRacePlaces() {
        AppEngine& e = engine();
        midp::array<short> model = AppEngine::menuMake(4);
        midp::array<int> icons(4);
        AppEngine::menuClear(model);
        for (int item = 0; item < 4; ++item) AppEngine::menuAppendItem(model, 1 + item, icons, 213 + item);
        const int h = framework::engineCanvasHeight();
        ASSERT_TRUE(e.initIconMenu(model, icons, h * 154 / 320));  // the race's menu height
        for (int i = 0; i < 200 && e.m_iconMenuState != AppEngine::ICON_MENU_IDLE; ++i) e.updateIconMenu(33);
        for (int i = 0; i < 4; ++i) pauseIcons.push_back(iconOf(i));  // restart, quit, options, help
        e.initWindowConfirm(AppEngine::TEXT_MONEY, h * 100 / 320, h * 150 / 320);
        for (int i = 0; i < 200 && e.getWindowState() != AppEngine::WINDOW_OPEN; ++i) e.updateWindow(33);
        raceYes = centreOf(AppEngine::WINDOW_MESH_ACCEPT);
    }

    // The strip a tutorial message makes: its height for the lines the message wraps to, and the
    // width of its text when that is one line (else 0).
    std::pair<int, int> expectedStrip(int text) {
        AppEngine& e = engine();
        constexpr int font = 1, padding = 8, minHeight = 35;
        e.wrapStringChunk(0, text, font, 1024 - padding);
        const int lines = e.getNumWrappedLinesChunk(0);
        return {std::max(minHeight, lines * e.getLineHeight(font) + padding),
                lines == 1 ? e.getStringWidth(text, font) : 0};
    }

    static constexpr int MESH_CAROUSEL_SELECT = 154;
    static constexpr int MESH_CAROUSEL_TOUCH = 156;  // the row of the cars' names

    std::vector<Point> mainIcons, pauseIcons;
    Point optionsTutorial, menuYes, accept, raceYes, carouselNames, carouselSelect;
};

// The tutorial's opening lessons from the start of racing (race state 6), in the game's 33 ms
// frames: the first message comes after 2 s and rests from about frame 90, the brake lesson's
// from about 215; the finger held from 240 moves the tilt lesson's in, resting from about 290;
// a tilt each way then brings the traffic lesson's, resting from about 470.
constexpr int BRAKE_FROM = 240, BRAKE_FRAMES = 60;
constexpr int TILT_LEFT = 340, TILT_RIGHT = 370, TILT_LEVEL = 400;

std::string tutorialOpening() {
    return journey::hold(BRAKE_FROM, BRAKE_FRAMES, 500, 300) + std::to_string(TILT_LEFT) + " tilt 20\n" +
           std::to_string(TILT_RIGHT) + " tilt -20\n" + std::to_string(TILT_LEVEL) + " tilt 0\n";
}

// A script's lines in frame order (an `after` section takes its lines in order).
std::string sorted(const std::string& lines) {
    std::vector<std::pair<int, std::string>> entries;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        entries.emplace_back(std::atoi(line.c_str()), line + "\n");
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& e : entries) out += e.second;
    return out;
}

TEST_F(FirstRunJourney, TheFirstRunPlaysTheTutorialAndTheSecondBuysTheFirstCar) {
    constexpr int VIDEO = 1;  // the captures: frame 0, the video, the race's start, its messages, the pause
    constexpr int WELCOME = 409, BRAKE = 410, TILT = 411, TRAFFIC = 412;  // the strip's first messages
    journey::Journey j("first-run");

    // The first run: the new-career video plays while the tutorial loads, captured in the frame
    // after its first one is on the screen (its frames come on the renderer's clock, which a
    // loaded machine does not slow down with the game's frames); the story message
    // before the start is paged; the race: the welcome, the brake held, a tilt each way, the
    // traffic, each message captured while it rests; two fingers swiped down open the pause
    // menu, whose quit (confirmed) leads back to the menus and the buy-car message.
    const std::string race = sorted(tutorialOpening() + "5 capture\n150 capture\n235 capture\n310 capture\n" +
                                    "490 capture\n" + twoFingerSwipeDown(500) + "530 capture\n" +
                                    tapAt(540, pauseIcons[1]) + tapsAt(570, 630, 20, raceYes));
    const journey::Run first =
        j.run("after menu 4\n900 deadline\nafter video " + std::to_string(SceneMenu::VIDEO_NEW_CAREER) +
                  "\n0 capture\nafter race 4\n" + tapsAt(30, 300, 30, accept) + "after race 6\n" + race +
                  "after menu 9\n20 navigator exit\n",
              900000);
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_TRUE(first.traced({"menu start", "menu 1", "menu 4", "menu 43", "race start", "race 4", "race 6",
                              "race 13", "menu start", "menu 9"}))
        << first.out;
    EXPECT_TRUE(first.traced({"menu 4", "video " + std::to_string(SceneMenu::VIDEO_NEW_CAREER), "race 4"}))
        << first.out;
    ASSERT_EQ(first.frames.size(), 8u) << first.keptIn;

    // The new-career video over the loading: its probe pixels, which hold in every frame of it.
    const std::vector<mediamanifest::Probe> probes =
        mediamanifest::manifestEntry(kMedia, "Movie01.m4v").probes;
    const int tolerance = mediamanifest::probeTolerance(kMedia);
    ASSERT_FALSE(probes.empty()) << "no probes for Movie01.m4v in " << kMedia;
    const CapturedFrame video(first.frames[VIDEO]);
    for (const mediamanifest::Probe& p : probes) {
        const Rgb c = video.at(p.x, p.y);
        EXPECT_NEAR(c[0], p.r, tolerance) << p.x << "," << p.y << " in " << first.frames[VIDEO];
        EXPECT_NEAR(c[1], p.g, tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(c[2], p.b, tolerance) << p.x << "," << p.y;
    }
    // The tutorial's start: the lit street (the HUD's tachometer on the right) and no strip yet.
    const CapturedFrame start(first.frames[VIDEO + 1]);
    EXPECT_GT(countWhere(start, 0, 0, 1024, 300, [](const Rgb& p) { return p[0] + p[1] + p[2] > 120; }),
              1024 * 300 / 2)
        << first.frames[VIDEO + 1];
    EXPECT_EQ(stripOf(start).height, 0) << first.frames[VIDEO + 1];
    // The strip at each message: as tall as the message wraps, its text as wide as the message
    // (the lit pixels within the advance of its glyphs), and each message another picture.
    const int texts[] = {WELCOME, BRAKE, TILT, TRAFFIC};
    std::vector<unsigned long long> shown;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        const CapturedFrame frame(first.frames[VIDEO + 2 + i]);
        const Strip strip = stripOf(frame);
        const auto [height, width] = expectedStrip(texts[i]);
        EXPECT_EQ(strip.height, height) << first.frames[VIDEO + 2 + i];
        if (width > 0) {
            EXPECT_LE(strip.textWidth(), width) << first.frames[VIDEO + 2 + i];
            EXPECT_GE(strip.textWidth(), width - 10) << first.frames[VIDEO + 2 + i];
        }
        unsigned long long hash = 14695981039346656037ull;
        for (int y = 600 - strip.height; y < 600; ++y)
            for (int x = 0; x < 1024; ++x)
                hash = (hash ^ static_cast<unsigned>(frame.at(x, y)[0])) * 1099511628211ull;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), hash), 0) << "the strip did not change";
        shown.push_back(hash);
    }
    // The pause menu over the dimmed race: its four icons, each a disc of its own colour.
    const CapturedFrame pause(first.frames[VIDEO + 6]);
    for (const Point& icon : pauseIcons)
        EXPECT_GT(spread(pause.at(icon.first - 36, icon.second)), 40) << icon.first;

    // The career after the quit: begun, the new-career video counted, no car.
    const storefile::Career quit = storefile::readCareer(j.dataFile("gamedata"), kStoresJson);
    ASSERT_TRUE(quit.ok) << quit.error;
    EXPECT_EQ(quit.openingCount, 1);
    EXPECT_EQ(quit.activeCar, -1);
    EXPECT_TRUE(quit.ownedCars().empty());
    EXPECT_FALSE(quit.raceInProgress);

    // The second run opens on the buy-car message; paged, the buy-car page shows the first car;
    // a swipe of the row of names to the left brings the next one, which is bought (confirmed);
    // the safehouse message is paged and the main menu opens.
    const Point names = carouselNames;
    const std::string second =
        "after menu 9\n" + tapsAt(30, 90, 30, accept) + "after menu 10\n" +
        journey::swipe(40, 5, names.first + 96, names.second, names.first - 96, names.second) +
        "90 capture\n" + tapAt(100, carouselSelect) + tapsAt(130, 190, 20, menuYes) + "after menu 12\n" +
        tapsAt(40, 130, 30, accept) + "after menu 15\n30 capture\n" + "40 navigator exit\n";
    const journey::Run bought = j.run(second, 900000);
    EXPECT_EQ(bought.exitCode, 0) << bought.out;
    EXPECT_TRUE(bought.traced({"menu start", "menu 1", "menu 4", "menu 9", "menu 10", "menu 12", "menu 15"}))
        << bought.out;
    ASSERT_EQ(bought.frames.size(), 3u) << bought.keptIn;

    // The buy-car page after the swipe: the next car in the window (the sample's second car is
    // painted blue, the first red; seen from its side, it takes about a fifth of the box) and the
    // select button under the row.
    auto blue = [](const Rgb& p) { return p[2] > p[0] + 80 && p[2] > 120; };
    const CapturedFrame page(bought.frames[1]);
    EXPECT_GT(countWhere(page, 300, 120, 724, 330, blue), 12000) << bought.frames[1];
    // The main menu with its five icons over the bought car.
    const CapturedFrame mainMenu(bought.frames[2]);
    for (const Point& icon : mainIcons) EXPECT_GT(spread(mainMenu.at(icon.first - 36, icon.second)), 40);
    EXPECT_GT(countWhere(mainMenu, 300, 120, 724, 330, blue), 20000) << bought.frames[2];

    // The store: the second car of the shop owned and active, its price paid from the new
    // career's cash.
    AppEngine& e = engine();
    e.resetRMSGameData();
    const int newCareerCash = e.rmsGetCareerMoney();
    constexpr int BOUGHT_CAR = 1;
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStoresJson);
    ASSERT_TRUE(career.ok) << career.error;
    EXPECT_EQ(career.ownedCars(), std::vector<int>{BOUGHT_CAR});
    EXPECT_EQ(career.activeCar, BOUGHT_CAR);
    EXPECT_EQ(career.cash, newCareerCash - e.getCarPrice(BOUGHT_CAR));
    EXPECT_EQ(career.openingCount, 1);
}

// The tutorial from the options, played to its end: after the opening lessons the script repeats a
// round of every later lesson's action (the Chronoslip swiped on and tapped off, the nitro swiped,
// hard rolls from side to side that start a drift in a corner), since the traffic lesson waits for
// its last car to leave, which the traffic's random numbers decide; between the rolls the car keeps
// its lane, where the rival's slipstream catches it.
std::string tutorialLessons(int from, int to) {
    std::string lines;
    for (int round = from; round < to; round += 150) {
        lines += verticalSwipe(round, 80) + tapAt(round + 20, {500, 250}) + verticalSwipe(round + 30, -80);
        for (int roll = 45; roll < 140; roll += 15)
            lines += std::to_string(round + roll) + ((roll / 15) % 2 ? " tilt 25\n" : " tilt -25\n");
        lines += std::to_string(round + 140) + " tilt 0\n";
    }
    return lines;
}

TEST_F(FirstRunJourney, TheTutorialFromTheOptionsIsWonAndCleared) {
    // A career begun and the new-career video seen, the first car bought, the tutorial not played.
    AppEngine& e = engine();
    e.resetRMSGameData();
    e.rmsSetGameExists(true);
    e.setOpeningCount(1);
    e.purchaseCareerCar(0);
    e.rmsSetActiveCarIndex(0);
    ASSERT_TRUE(e.saveRMSGameData());
    journey::Journey j("tutorial");
    j.seed(baseFolder() + "/data");

    const std::string script =
        "after menu 15\n" + tapAt(40, mainIcons[3]) + "after menu 16\n" + tapAt(30, optionsTutorial) +
        tapsAt(60, 100, 20, menuYes) + "after race 4\n" + tapsAt(30, 300, 30, accept) + "after race 6\n" +
        sorted(tutorialOpening() + tutorialLessons(700, 4600)) + "after race 8\n30 capture\n" +
        "after race 11\n" + tapsAt(30, 900, 30, accept) + "after race 13\n" +
        "after menu start\n60 navigator exit\n";
    const journey::Run run = j.run(script, 900000);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 15", "menu 16", "race start", "race 4", "race 6", "race 8", "race 11",
                            "race 13", "menu start"}))
        << run.out;

    // The career: the tutorial cleared, the player's own car given back.
    const storefile::Career career = storefile::readCareer(j.dataFile("gamedata"), kStoresJson);
    ASSERT_TRUE(career.ok) << career.error;
    EXPECT_TRUE(career.isCleared(4, 0));
    EXPECT_EQ(career.activeCar, 0);
    EXPECT_EQ(career.ownedCars(), std::vector<int>{0});
    EXPECT_FALSE(career.raceInProgress);
}

}  // namespace
