// A quick race from the main menu to its results and back, on the e2e folder from the
// sector0-last seed: the chooser's track page, the straight that sector 0 event 7 races on (open
// in that career), the race against the medium difficulty's rivals that the car finishes by
// holding its lane with the nitro fired at the start (won or lost: the rivals' grid places are
// drawn at random), the results page, and the store keeping the quick race's records in the slot
// of its type, track and difficulty while the career's track records stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/frontend/QuickRaceTestAccess.h"
#include "tests/game/Journey.h"
#include "tests/game/MenuPlaces.h"
#include "tests/game/StoreFile.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::Rgb;
using S = SceneMenu;

const std::string kE2E = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStores = kE2E + "/stores.json";
const std::string kSeed = kE2E + "/seeds/sector0-last";

// The chooser's circuit list in the e2e career lists the straight of sector 0 event 7 third: after
// the right arrow it is the first track of the grid.
constexpr int kStraightSector = 0, kStraightEvent = 7;
constexpr int kArrowRight = 71, kFirstTapTarget = 56, kStraightSlot = 0;

class QuickRaceJourney : public MenuPlaces {
protected:
    // The main menu's icons as they rest; then the quick-race chooser opened from the main menu in
    // the front end built here, once it is active and its soft keys rest.
    std::vector<Place> openChooser() {
        const std::vector<Place> icons = mainMenuIcons();
        EXPECT_TRUE(openQuickRace(menu()));
        return icons;
    }
};

TEST_F(QuickRaceJourney, AQuickRaceOnTheTrackPageRunsToItsResultsAndKeepsItsRecords) {
    // The places, walking the same way in the front end built here: the quick-race icon, the
    // chooser's track button, the track page's right arrow and the slot, the race key (the right
    // soft key, which also leaves the results page).
    const std::vector<Place> icons = openChooser();
    ASSERT_EQ(icons.size(), 5u);
    ASSERT_FALSE(HasFailure()) << "the chooser did not open";
    SceneMenu& m = menu();
    const Place raceKey = rightKey(S::COMMAND_NEXT);
    // The retry prompt's no (a lost race asks whether to race again).
    engine().initWindowConfirm(20, 600 * 100 / 320, 600 * 150 / 320);
    for (int i = 0; i < 200 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
        engine().updateWindow(33);
    ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
    const Place no = centreOf(AppEngine::WINDOW_MESH_DECLINE);
    engine().clearWindow(true);
    const int difficulty = QuickRaceTestAccess::difficulty(m.getQuickRace());
    const QuadMesh* trackMesh = QuickRaceTestAccess::trackButton(m.getQuickRace()).getBackingMesh();
    ASSERT_NE(trackMesh, nullptr);
    const Place trackButton = {trackMesh->m_x >> 16, trackMesh->m_y >> 16};
    tap(trackButton.first, trackButton.second);
    frames(20);
    ASSERT_FALSE(QuickRaceTestAccess::onEventPage(m.getQuickRace()));
    const Place arrow = centreOf(kArrowRight);
    tap(arrow.first, arrow.second);
    frames(30);  // the slide ends
    const Place slot = centreOf(kFirstTapTarget + kStraightSlot);

    auto tapAt = [](int frame, Place p) { return journey::tap(frame, p.first, p.second); };
    journey::Journey j("quick-race");
    j.useResources(kE2E);
    j.seed(kSeed);
    const std::string script =
        "after menu 15\n" + tapAt(20, icons[0]) + "after menu 49\n" + tapAt(30, trackButton) +
        tapAt(50, arrow) + tapAt(90, slot) + tapAt(130, raceKey) + "after race 6\n" +
        journey::swipe(5, 4, 512, 420, 512, 260) + "30 capture\nafter race 11\n60 capture\n" +
        tapAt(70, {920, 563}) + tapAt(130, no) + tapAt(190, {920, 563}) + tapAt(250, {920, 563}) +
        "after menu 15\n30 capture\n40 navigator exit\n";
    const journey::Run run = j.run(script, 4000);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 15", "menu 49", "menu 43", "race start", "race 6", "race 11", "race 13",
                            "menu start", "menu 15"}))
        << run.out;
    EXPECT_TRUE(run.traced({"race 6", "race 8", "race 11"}) ||
                run.traced({"race 6", "race 9", "race 11", "race 12"}))
        << "won, or lost and not raced again";
    ASSERT_EQ(run.frames.size(), 4u);
    // The results page: its window's light frame and dark header band over the race dimmed, the
    // continue key at the bottom right; then the main menu's five icons, each a coloured disc.
    const CapturedFrame results(run.frames[2]);
    const auto near = [](const Rgb& p, const Rgb& q, int tol) {
        return std::abs(p[0] - q[0]) <= tol && std::abs(p[1] - q[1]) <= tol && std::abs(p[2] - q[2]) <= tol;
    };
    EXPECT_TRUE(near(results.at(115, 290), {200, 210, 230}, 16)) << "the window's frame";
    EXPECT_TRUE(near(results.at(512, 250), {16, 25, 34}, 16)) << "the header band";
    EXPECT_TRUE(near(results.at(924, 564), {140, 120, 70}, 24)) << "the continue key";
    const CapturedFrame back(run.frames[3]);
    for (const Place& icon : icons) {
        const Rgb disc = back.at(icon.first - 36, icon.second);
        EXPECT_GT(std::max({disc[0], disc[1], disc[2]}) - std::min({disc[0], disc[1], disc[2]}), 40)
            << "no icon at " << icon.first << "," << icon.second;
    }

    // The quick race's records are kept in the slot of its type, track and difficulty (circuit, the
    // chooser's first difficulty; the slot counts tracks from 1); the career's track records are
    // as the seed left them.
    const storefile::Career seeded = storefile::readCareer(kSeed + "/gamedata", kStores);
    const storefile::Career after = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(seeded.ok && after.ok) << seeded.error << after.error;
    const int track = engine().getEvent(kStraightSector, kStraightEvent).m_track;
    const int slotIndex = ((Event::TYPE_CIRCUIT * engine().getNumTracks()) + track - 1) * 3 + difficulty;
    ASSERT_LT(slotIndex, static_cast<int>(after.quickSlots.size()));
    for (size_t q = 0; q < after.quickSlots.size(); ++q) {
        if (static_cast<int>(q) == slotIndex) {
            EXPECT_GT(after.quickSlots[q].bestRace, 0) << q;
            EXPECT_EQ(after.quickSlots[q].bestLap, after.quickSlots[q].bestRace) << "one lap";
        } else {
            EXPECT_EQ(after.quickSlots[q].bestRace, seeded.quickSlots[q].bestRace) << q;
            EXPECT_EQ(after.quickSlots[q].bestLap, seeded.quickSlots[q].bestLap) << q;
        }
    }
    ASSERT_EQ(after.tracks.size(), seeded.tracks.size());
    for (size_t t = 0; t < after.tracks.size(); ++t) {
        EXPECT_EQ(after.tracks[t].bestLap, seeded.tracks[t].bestLap) << t;
        EXPECT_EQ(after.tracks[t].bestRace, seeded.tracks[t].bestRace) << t;
        EXPECT_EQ(after.tracks[t].bestStyle, seeded.tracks[t].bestStyle) << t;
    }
    EXPECT_EQ(after.cleared, seeded.cleared);
    EXPECT_EQ(after.cash, seeded.cash);
}

// The chooser's defaults (circuit, medium, the first track of the list) in the sample career with a
// car: main menu, quick race, accept. The race runs its three laps against the difficulty's four
// rivals to the results page. The script does not steer: the player's car holds its lane and slides
// along the walls through the corners, some six and a half minutes of racing that the rivals finish
// first. A car alone on the grid wins whatever its time, so the loss shows that the rivals raced;
// a race time of at least three best laps shows the laps. Over ten thousand frames: run by
// scripts/long-journeys, not CI.
TEST_F(QuickRaceJourney, TheChoosersDefaultsRaceThreeLapsAgainstRivalsToTheResults) {
    if (!journey::longJourneysAsked()) GTEST_SKIP() << "run by scripts/long-journeys";
    const std::vector<Place> icons = openChooser();
    ASSERT_EQ(icons.size(), 5u);
    ASSERT_FALSE(HasFailure()) << "the chooser did not open";
    SceneMenu& m = menu();
    const Event shown = QuickRaceTestAccess::selected(m.getQuickRace());
    ASSERT_EQ(shown.m_type, Event::TYPE_CIRCUIT);
    ASSERT_EQ(shown.m_laps, 3);
    ASSERT_GE(shown.m_track, 1);
    const Place raceKey = rightKey(S::COMMAND_NEXT);

    auto tapAt = [](int frame, Place p) { return journey::tap(frame, p.first, p.second); };
    journey::Journey j("quick-race-laps");
    j.seed(kE2E + "/seeds/one-car");
    const std::string script = "after menu 15\n" + tapAt(20, icons[0]) + "after menu 49\n20 capture\n" +
                               tapAt(30, raceKey) + "after race 6\n600 capture\nafter race 11\n30 capture\n" +
                               "60 navigator exit\n";
    const journey::Run run = j.run(script, 30000, "", {}, 1800);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(run.traced({"menu 15", "menu 49", "race start", "race 6", "race 9", "race 11"})) << run.out;
    EXPECT_EQ(run.frames.size(), 4u) << "the first frame, the chooser, the race, the results page";

    // Its records are in the slot of the chooser's type, track and difficulty (the slot counts tracks
    // from 1), and nowhere else.
    const storefile::Career after = storefile::readCareer(j.dataFile("gamedata"), kStores);
    ASSERT_TRUE(after.ok) << after.error;
    const int slotIndex =
        ((shown.m_type * engine().getNumTracks()) + shown.m_track - 1) * 3 + shown.m_difficulty;
    ASSERT_LT(slotIndex, static_cast<int>(after.quickSlots.size()));
    for (size_t q = 0; q < after.quickSlots.size(); ++q) {
        if (static_cast<int>(q) != slotIndex) {
            EXPECT_EQ(after.quickSlots[q].bestRace, 0) << q;
            EXPECT_EQ(after.quickSlots[q].bestLap, 0) << q;
        }
    }
    const storefile::QuickSlot& raced = after.quickSlots[slotIndex];
    EXPECT_GT(raced.bestLap, 0);
    EXPECT_GE(raced.bestRace, 3 * raced.bestLap) << "three laps, each no shorter than the best";
}

}  // namespace
