// The career map drawn by Mesa on a headless 1024 x 600 picture after a return from a race: the
// map picture and the pulsing next-race marker over the open sector. The picture is written to
// the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/Capture.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int NEXT_RACE_MARKER = 240;

class CareerMapPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    void drawFrame() { drawOver({0, 0, 0, 255}); }
    static int brightness(Rgba c) { return c[0] + c[1] + c[2]; }
    static int difference(Rgba a, Rgba b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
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

}  // namespace
