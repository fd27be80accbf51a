// The quick-race chooser's event page drawn by Mesa on a headless 1024 x 600 picture: the selected
// track's map, the buttons and the facts of the event. The picture is written to the build folder
// for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/QuadRecords.h"
#include "platform/screen/Capture.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/QuickRaceProbe.h"

namespace {

class QuickRacePicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    static int brightness(Rgba c) { return c[0] + c[1] + c[2]; }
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
    ASSERT_TRUE(QuickRaceProbe::onEventPage(chooser));
    const Event& selected = QuickRaceProbe::selected(chooser);
    ASSERT_GE(QuickRaceProbe::selectedTrack(chooser), 0);
    ASSERT_NE(QuickRaceProbe::trackMap(selected.m_track), -1);

    drawOver({0, 0, 0, 255});
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/quick_race_event_page.png");

    // The track map is drawn where its button stands: lit and not one flat colour.
    const QuadMesh* map = QuickRaceProbe::trackMapButton(chooser).getBackingMesh();
    ASSERT_NE(map, nullptr);
    int lit = 0, spread = 0;
    probe(map->m_x >> 16, map->m_y >> 16, (map->m_width >> 17) - 4, (map->m_height >> 17) - 4, lit, spread);
    EXPECT_GT(lit, 5) << "of 25 probes";
    EXPECT_GT(spread, 60);
    // The car, random and track buttons stand on the page.
    for (UIButton* button : {&QuickRaceProbe::carButton(chooser), &QuickRaceProbe::randomButton(chooser),
                             &QuickRaceProbe::trackButton(chooser)}) {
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
