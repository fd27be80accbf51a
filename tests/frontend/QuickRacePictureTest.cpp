// The quick-race chooser's event page drawn by Mesa on a headless 1024 x 600 picture: the selected
// track's map, the buttons and the facts of the event. The picture is written to the build folder
// for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/QuadRecords.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/QuickRaceTestAccess.h"

namespace {

class QuickRacePicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    // Light pixels in the box (clipped to the picture), every second pixel.
    static int lightPixels(int left, int top, int right, int bottom) {
        int lit = 0;
        for (int y = std::max(0, top); y <= std::min(kHeight - 1, bottom); y += 2)
            for (int x = std::max(0, left); x <= std::min(kWidth - 1, right); x += 2)
                lit += brightness(pixel(x, y)) > 400 ? 1 : 0;
        return lit;
    }
    // Lit probes and the spread of brightness on a grid over the rectangle around (x, y).
    void probe(int x, int y, int halfW, int halfH, int& lit, int& spread) {
        lit = 0;
        int lightest = 0, darkest = 765;
        for (int dy = -halfH; dy <= halfH; dy += std::max(1, halfH / 4)) {
            for (int dx = -halfW; dx <= halfW; dx += std::max(1, halfW / 4)) {
                const int b =
                    brightness(pixel(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1)));
                lit += b > 60 ? 1 : 0;
                lightest = std::max(lightest, b);
                darkest = std::min(darkest, b);
            }
        }
        spread = lightest - darkest;
    }
};

TEST_F(QuickRacePicture, EventPageShowsTheSelectedTrackMap) {
    engine().rmsSetActiveCarIndex(0);
    startMenu(SceneMenu::STATE_QUICK_RACE);
    ASSERT_TRUE(loadHere());
    ASSERT_EQ(menu().getState(), SceneMenu::STATE_QUICK_RACE);
    ASSERT_TRUE(framesUntil([&] { return menu().getPhase() == SceneMenu::PHASE_ACTIVE; }, 300));
    frames(30);  // the window and the title have opened
    QuickRace& chooser = menu().getQuickRace();
    ASSERT_TRUE(QuickRaceTestAccess::onEventPage(chooser));
    const Event& selected = QuickRaceTestAccess::selected(chooser);
    ASSERT_GE(QuickRaceTestAccess::selectedTrack(chooser), 0);
    ASSERT_NE(QuickRaceTestAccess::trackMap(selected.m_track), -1);

    drawOver({0, 0, 0, 255});
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/quick_race_chooser.png");

    // The track map is drawn where its button stands: its box holds far more light pixels with the
    // map than without it.
    UIButton& mapButton = QuickRaceTestAccess::trackMapButton(chooser);
    const QuadMesh* map = mapButton.getBackingMesh();
    ASSERT_NE(map, nullptr);
    const int left = (map->m_x - map->m_width / 2) >> 16, right = (map->m_x + map->m_width / 2) >> 16;
    const int top = (map->m_y - map->m_height / 2) >> 16, bottom = (map->m_y + map->m_height / 2) >> 16;
    const int withMap = lightPixels(left, top, right, bottom);
    mapButton.setVisible(false);
    drawOver({0, 0, 0, 255});
    const int withoutMap = lightPixels(left, top, right, bottom);
    mapButton.setVisible(true);
    EXPECT_GT(withMap, withoutMap + 200);
    int lit = 0, spread = 0;
    // The car, random and track buttons stand on the page.
    for (UIButton* button :
         {&QuickRaceTestAccess::carButton(chooser), &QuickRaceTestAccess::randomButton(chooser),
          &QuickRaceTestAccess::trackButton(chooser)}) {
        const QuadMesh* backing = button->getBackingMesh();
        ASSERT_NE(backing, nullptr);
        probe(backing->m_x >> 16, backing->m_y >> 16, (backing->m_width >> 17) - 2,
              (backing->m_height >> 17) - 2, lit, spread);
        EXPECT_GT(lit, 5);
    }
    EXPECT_TRUE(engine().m_quads.getGroupVisible(3));
    EXPECT_FALSE(engine().m_quads.getGroupVisible(4));
}

}  // namespace
