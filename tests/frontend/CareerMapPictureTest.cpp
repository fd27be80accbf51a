// The career map drawn by Mesa on a headless 1024 x 600 picture after a return from a race: the
// map picture and the pulsing next-race marker over the open sector. The picture is written to
// the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/screen/Capture.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/runtime/GLContextFixture.h"

namespace {

constexpr int MAP_MESH = 235;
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
    frames(10);

    QuadEffectManager& quads = engine().m_quads;
    ASSERT_TRUE(quads.getMeshVisible(NEXT_RACE_MARKER));
    const Sector& sector = engine().getSector(0);
    const int x = sector.m_mapX + sector.m_mapWidth / 2;
    const int y = sector.m_mapY + sector.m_mapHeight / 2;
    EXPECT_EQ(quads.getMeshX(NEXT_RACE_MARKER), x);
    EXPECT_EQ(quads.getMeshY(NEXT_RACE_MARKER), y);

    drawFrame();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/career_map.png");
    const Rgba marked = pixel(x, y);
    // The map picture fills its mesh.
    EXPECT_GT(brightness(pixel(quads.getMeshX(MAP_MESH), quads.getMeshY(MAP_MESH) - 40)), 60);

    // The marker is what changes the sector's centre.
    quads.setMeshVisible(NEXT_RACE_MARKER, false);
    drawFrame();
    EXPECT_GT(difference(marked, pixel(x, y)), 60);
}

}  // namespace
