// Journeys through a career race left and taken up again, on the e2e folder from the one-car seed
// (sector 0 event 0 open: a cop takeout lost when its 5 s clock runs out): the window minimised and
// restored mid-race (the race stops, the pause menu opens), the navigator's exit mid-race (the
// stores say the race is in progress), the next start's offer to race it again on a black screen,
// and a save cut short inside the process by the test hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/game/Journey.h"
#include "tests/game/MenuPlaces.h"
#include "tests/game/StoreFile.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::Rgb;
using S = SceneMenu;

const std::string kE2E = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStores = kE2E + "/stores.json";
const std::string kSeed = kE2E + "/seeds/one-car";

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether two captured pictures show the same colours everywhere.
bool samePicture(const CapturedFrame& a, const CapturedFrame& b) {
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 1024; x += 2)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

int brightness(const Rgb& p) {
    return p[0] + p[1] + p[2];
}

class PauseJourney : public MenuPlaces {
protected:
    void SetUp() override {
        MenuPlaces::SetUp();
        if (HasFatalFailure()) return;
        // The places the scripts touch, from the front end built here over the sample folder,
        // whose quads the e2e folder shares.
        const std::vector<Place> icons = mainMenuIcons();
        ASSERT_EQ(icons.size(), 5u);  // quick race, career, garage, options, help
        career = icons[1];
        const Sector& harbour = engine().getSector(0);
        sector = {harbour.m_mapX + harbour.m_mapWidth / 2, harbour.m_mapY + harbour.m_mapHeight / 2};
        accept = rightKey(S::COMMAND_NEXT);
        pauseIcons = iconMenuAt(4, 600 * 154 / 320);  // the race's menus stand at this height
        ASSERT_EQ(pauseIcons.size(), 4u);
        menu().confirm(S::CONFIRM_RESUME_RACE);
        frames(20);  // the window opens
        yes = centreOf(AppEngine::WINDOW_MESH_ACCEPT);
    }

    // Lines from the main menu to the first frames of sector 0 event 0: the career icon, the story
    // over the map accepted, the harbour sector, the race key, the event's two story messages.
    std::string toTheRace() const {
        return "after menu 15\n" + tap(20, career) + "after menu 38\n" + tap(80, accept) + tap(140, sector) +
               "after menu 39\n" + tap(60, accept) + "after race 4\n" + tap(60, accept) + tap(120, accept);
    }
    static std::string tap(int frame, Place p) { return journey::tap(frame, p.first, p.second); }

    Place career, sector, accept, yes;
    std::vector<Place> pauseIcons;
};

TEST_F(PauseJourney, MinimisedMidRaceThenExitedTheRaceIsOfferedAgainAtTheNextStart) {
    journey::Journey j("pause");
    j.useResources(kE2E);
    j.seed(kSeed);

    // Racing: a frame, then the window minimised (a frame asked for meanwhile is never drawn),
    // restored (the pause menu opens over the race, which stands still), and the navigator's exit.
    const std::string race =
        toTheRace() +
        "after race 6\n20 capture\n21 navigator windowState thumbnail\n40 capture\n"
        "60 navigator windowState fullscreen\n100 capture\n130 capture\n140 navigator exit\n";
    const journey::Run first = j.run(race, 2500);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    EXPECT_TRUE(first.traced({"menu 15", "menu 38", "menu 39", "race start", "race 4", "race 6"}))
        << first.out;
    EXPECT_FALSE(first.traced({"race 6", "race 10"})) << "the race was not lost meanwhile\n" << first.out;
    EXPECT_EQ(first.frames.size(), 4u) << "frame 0, racing, and the pause menu twice; none while minimised";
    ASSERT_GE(first.frames.size(), 4u);
    const CapturedFrame racing(first.frames[1]);
    const CapturedFrame paused(first.frames[2]);
    const CapturedFrame stillPaused(first.frames[3]);
    // The race stands still under the pause menu: the same picture 30 frames apart.
    EXPECT_TRUE(samePicture(paused, stillPaused));
    EXPECT_FALSE(samePicture(racing, paused));
    // The pause menu: its four icons on their bar, each a coloured disc, over the race dimmed.
    for (const Place& icon : pauseIcons) {
        const Rgb disc = paused.at(icon.first - 36, icon.second);
        const int spread = std::max({disc[0], disc[1], disc[2]}) - std::min({disc[0], disc[1], disc[2]});
        EXPECT_GT(spread, 40) << "no icon at " << icon.first << "," << icon.second;
    }
    long racingLight = 0, pausedLight = 0;
    for (int y : {150, 151, 470, 471}) {
        for (int x = 0; x < 1024; x += 8) {
            racingLight += brightness(racing.at(x, y));
            pausedLight += brightness(paused.at(x, y));
        }
    }
    EXPECT_LT(pausedLight, racingLight * 3 / 4) << "the race is dimmed under the menu";

    // Both stores were written at the exit; the career says sector 0 event 0 is being raced.
    const storefile::Career left = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(left.ok) << left.error;
    EXPECT_TRUE(left.raceInProgress);
    EXPECT_EQ(left.raceSector, 0);
    EXPECT_EQ(left.raceEvent, 0);
    EXPECT_TRUE(storefile::readSettings(j.dataFile("gamesett")).ok);

    // The next start offers the race again on a black screen; yes starts that event over, which
    // its 5 s clock ends as before.
    const journey::Run second =
        j.run("after menu 6\n40 capture\n" + tap(50, yes) + "after race 4\n" + tap(60, accept) +
                  tap(120, accept) + "after race 10\n5 navigator exit\n",
              2500);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_TRUE(
        second.traced({"menu start", "menu 1", "menu 6", "race start", "race 4", "race 6", "race 10"}))
        << second.out;
    EXPECT_FALSE(second.traced({"menu 15"})) << second.out;
    ASSERT_EQ(second.frames.size(), 2u);
    const CapturedFrame prompt(second.frames[1]);
    for (const Place& corner : std::vector<Place>{{10, 10}, {1013, 10}, {10, 589}, {512, 20}, {512, 580}})
        EXPECT_EQ(prompt.at(corner.first, corner.second), (Rgb{0, 0, 0}))
            << corner.first << "," << corner.second;
    EXPECT_GT(brightness(prompt.at(yes.first, yes.second)), 150) << "the yes button";
    const storefile::Career resumed = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(resumed.ok) << resumed.error;
    EXPECT_EQ(resumed.raceSector, 0);
    EXPECT_EQ(resumed.raceEvent, 0);
}

// The fields of two careers a player would miss if they differed.
void expectSameCareer(const storefile::Career& a, const storefile::Career& b) {
    EXPECT_EQ(a.gameExists, b.gameExists);
    EXPECT_EQ(a.activeCar, b.activeCar);
    EXPECT_EQ(a.cash, b.cash);
    EXPECT_EQ(a.stylePoints, b.stylePoints);
    EXPECT_EQ(a.raceInProgress, b.raceInProgress);
    EXPECT_EQ(a.openingCount, b.openingCount);
    EXPECT_EQ(a.cleared, b.cleared);
    EXPECT_EQ(a.owned, b.owned);
    EXPECT_EQ(a.shown, b.shown);
}

TEST_F(PauseJourney, ASaveCutInsideTheProcessLosesNothingAndIsNotReadBack) {
    journey::Journey j("save-cut");
    j.useResources(kE2E);
    j.seed(kSeed);
    const storefile::Career seeded = storefile::readCareer(kSeed + "/gamedata", kStores);
    ASSERT_TRUE(seeded.ok) << seeded.error;
    ASSERT_FALSE(seeded.raceInProgress);

    // The program saves the career once at its start, and again when the race starts (the race in
    // progress): that second save is cut before its rename.
    j.setEnv("VOSKET_TEST_SAVE_CUT", "gamedata:2");
    const journey::Run cut = j.run(toTheRace() + "after race 6\n5 navigator exit\n", 2500);
    EXPECT_EQ(cut.exitCode, 75) << cut.out;
    EXPECT_FALSE(cut.traced({"race start"})) << cut.out;
    EXPECT_TRUE(cut.traced({"menu 39", "menu 40"})) << cut.out;
    EXPECT_EQ(fileBytes(j.dataFile("gamedata")), fileBytes(kSeed + "/gamedata")) << "the old store is intact";
    const storefile::Career pending = storefile::readCareer(j.dataFile("gamedata.tmp"), kStores);
    ASSERT_TRUE(pending.ok) << pending.error;
    EXPECT_TRUE(pending.raceInProgress) << "the cut save was written whole";

    // The next start loads the career as it was, with no storage error and no race to resume: the
    // temporary file is not read.
    j.setEnv("VOSKET_TEST_SAVE_CUT", "");
    const journey::Run next = j.run("after menu 15\n10 navigator exit\n", 1500);
    ASSERT_EQ(next.exitCode, 0) << next.out;
    EXPECT_TRUE(next.traced({"menu start", "menu 1", "menu 4", "menu 15"})) << next.out;
    EXPECT_FALSE(next.traced({"menu 5"})) << next.out;
    EXPECT_FALSE(next.traced({"menu 6"})) << next.out;
    const storefile::Career loaded = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    expectSameCareer(loaded, seeded);
    EXPECT_FALSE(std::filesystem::exists(j.dataFile("gamedata.tmp"))) << "the exit's save replaced it";
}

}  // namespace
