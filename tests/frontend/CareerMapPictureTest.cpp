// The career map and the event select drawn by Mesa on a headless 1024 x 600 picture after a
// return from a race: the map picture with the pulsing next-race marker over the open sector, and
// the first sector's view with the event window's rows and the selected event's marker. The
// pictures are written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int NEXT_RACE_MARKER = 240;

class CareerMapPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    void drawFrame() { drawOver({0, 0, 0, 255}); }
};

TEST_F(CareerMapPicture, MapWithTheNextRaceMarkerOnTheOpenSector) {
    startMenu(SceneMenu::STATE_SECTOR_SELECT_AFTER_RACE);
    ASSERT_TRUE(loadHere());
    ASSERT_EQ(menu().getState(), SceneMenu::STATE_SECTOR_SELECT);
    ASSERT_TRUE(framesUntil([&] { return menu().getPhase() == SceneMenu::PHASE_ACTIVE; }, 100));
    // The next race's story message, once read.
    engine().clearWindow(true);
    frames(10);
    ASSERT_FALSE(menu().isSmsShowing());

    QuadEffectManager& quads = engine().m_quads;
    ASSERT_TRUE(quads.getMeshVisible(NEXT_RACE_MARKER));
    const Sector& sector = engine().getSector(0);
    const int x = sector.m_mapX + sector.m_mapWidth / 2;
    const int y = sector.m_mapY + sector.m_mapHeight / 2;
    EXPECT_EQ(quads.getMeshX(NEXT_RACE_MARKER), x);
    EXPECT_EQ(quads.getMeshY(NEXT_RACE_MARKER), y);

    // Probes round the sector's centre, within the marker.
    const int reach = quads.getMeshWidth(NEXT_RACE_MARKER) * 3 / 8;
    ASSERT_GT(reach, 4);
    std::vector<std::pair<int, int>> probes;
    for (int dy = -reach; dy <= reach; dy += reach / 4)
        for (int dx = -reach; dx <= reach; dx += reach / 4) probes.emplace_back(x + dx, y + dy);
    drawFrame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/career_map.png");
    std::vector<Rgba> marked;
    for (const auto& [px, py] : probes) marked.push_back(pixel(px, py));
    // The map picture is lit round the marker.
    EXPECT_GT(brightness(pixel(x + 3 * reach, y)), 30);

    // The marker is what changes the sector's centre.
    quads.setMeshVisible(NEXT_RACE_MARKER, false);
    drawFrame();
    int changed = 0;
    for (size_t i = 0; i < probes.size(); ++i)
        changed += difference(marked[i], pixel(probes[i].first, probes[i].second)) > 60 ? 1 : 0;
    EXPECT_GT(changed, 4) << "of " << probes.size() << " probes";
}

// The event select of the first sector from the map: the sector view with the event window's rows
// on the left, and the selected event marked at its start point.
TEST_F(CareerMapPicture, EventSelectWithTheEventWindow) {
    startMenu(SceneMenu::STATE_SECTOR_SELECT_AFTER_RACE);
    ASSERT_TRUE(loadHere());
    engine().setEventCleared(0, 0, 0);
    engine().loadTrack(engine().getEvent(0, 0).m_track);
    engine().submitBestRaceTime(83456);
    ASSERT_TRUE(framesUntil([&] { return menu().getPhase() == SceneMenu::PHASE_ACTIVE; }, 100));
    engine().clearWindow(true);
    frame();
    engine().setCurrentRaceSectorIndex(0);
    menu().processMenuSelect();
    ASSERT_TRUE(framesUntil(
        [&] {
            return menu().getState() == SceneMenu::STATE_EVENT_SELECT &&
                   menu().getPhase() == SceneMenu::PHASE_ACTIVE;
        },
        200));
    engine().clearWindow(true);
    frames(10);
    ASSERT_FALSE(menu().isSmsShowing());
    drawFrame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/event_select.png");

    // The window's rows are written down its left column (white text on the dark window): the
    // type, distance and best race of the selected sprint.
    const int labelX = kWidth * 22 / 480, top = kHeight * 104 / 320;
    int lit = 0;
    for (int y = top; y < top + 6 * kHeight * 16 / 320; y += 2)
        for (int x = labelX; x < labelX + 200; x += 2) lit += brightness(pixel(x, y)) > 600 ? 1 : 0;
    EXPECT_GT(lit, 100);
    // The first open, uncleared event is selected: its marker stands on its start point.
    EXPECT_EQ(engine().getCurrentRaceEventIndex(), 1);
    const Sector& sector = engine().getSector(0);
    const int point = SceneMenu::eventStartPointMesh(engine().getEvent(0, 1));
    const int marker = sector.m_quadIds[5];
    EXPECT_TRUE(engine().m_quads.getGroupVisible(marker));
    const int markerMesh = engine().m_quads.groups()[marker].m_firstMesh;
    EXPECT_EQ(engine().m_quads.getMeshX(markerMesh), engine().m_quads.getMeshX(point));
    EXPECT_EQ(engine().m_quads.getMeshY(markerMesh), engine().m_quads.getMeshY(point));
}

}  // namespace
