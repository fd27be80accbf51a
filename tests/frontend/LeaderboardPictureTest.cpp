// The leaderboard drawn by Mesa on a headless 1024 x 600 picture over the career map, from a
// career with records: the first page lists eight events, the drift page only its five, each row
// with its texts. The pictures are written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

constexpr int PANEL_MESH = 438;
constexpr int ROW_FONT = 1, HEADING_FONT = 13;

class LeaderboardPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    // The brightness of every second pixel of each of the eight row bands of the panel, as the
    // leaderboard lays them out.
    std::vector<std::vector<int>> rowBands() {
        const QuadEffectManager& quads = engine().m_quads;
        const int top = quads.getMeshTop(PANEL_MESH) + kHeight * 3 / 320;
        const int row = engine().getLineHeight(ROW_FONT) - 2;
        const int headerY = engine().getLineHeightAllCaps(HEADING_FONT) + kHeight * 3 / 320 + top;
        std::vector<std::vector<int>> bands;
        for (int r = 0; r < SceneMenu::LEADERBOARD_ROWS; ++r) {
            const int y = headerY + row + row / 2 + r * row;
            std::vector<int> band;
            for (int py = y + 2; py <= y + row - 4; ++py)
                for (int px = quads.getMeshLeft(PANEL_MESH) + 8; px <= quads.getMeshRight(PANEL_MESH) - 8;
                     px += 2)
                    band.push_back(brightness(pixel(px, py)));
            bands.push_back(band);
        }
        return bands;
    }
    // Per row band, the pixels the rows' texts change: the panel drawn active (with its texts)
    // against the same panel while it opens (without them).
    std::vector<int> rowInk(SceneMenu& m) {
        drawOver({0, 0, 0, 255});
        const std::vector<std::vector<int>> withText = rowBands();
        SceneMenuTestAccess::Menus::enter(m, SceneMenu::STATE_LEADERBOARD, SceneMenu::PHASE_ENTERING,
                                          SceneMenu::STATE_SECTOR_SELECT);
        drawOver({0, 0, 0, 255});
        const std::vector<std::vector<int>> without = rowBands();
        SceneMenuTestAccess::Menus::enter(m, SceneMenu::STATE_LEADERBOARD, SceneMenu::PHASE_ACTIVE,
                                          SceneMenu::STATE_SECTOR_SELECT);
        std::vector<int> ink;
        for (size_t r = 0; r < withText.size(); ++r) {
            int changed = 0;
            for (size_t i = 0; i < withText[r].size(); ++i)
                changed += std::abs(withText[r][i] - without[r][i]) > 120;
            ink.push_back(changed);
        }
        return ink;
    }
};

TEST_F(LeaderboardPicture, PagesListTheirEventsRowByRow) {
    // A career past its 24th cleared event, with records on the first sector's tracks.
    engine().resetRMSGameData();
    engine().rmsSetGameExists(true);  // else the loading starts a new career over it
    for (int s = 0; s < engine().getNumSectorsInCareer(); ++s)
        for (int e = 0; e < engine().getEventCount(s); ++e) engine().setEventCleared(s, e, 100 * e);
    for (int e = 0; e < engine().getEventCount(0); ++e) {
        engine().loadTrack(engine().getEvent(0, e).m_track);
        engine().submitBestRaceTime(60000 + 1000 * e);
        engine().submitStylepoints(1500 + 10 * e);
    }
    startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    SceneMenu& m = menu();
    SceneMenuTestAccess::Menus::enter(m, SceneMenu::STATE_SECTOR_SELECT, SceneMenu::PHASE_ACTIVE);
    m.stateTransitionOut(SceneMenu::STATE_LEADERBOARD);
    m.stateTransitionIn();
    ASSERT_TRUE(framesUntil([&] { return m.getPhase() == SceneMenu::PHASE_ACTIVE; }, 300));
    frames(10);

    drawOver({0, 0, 0, 255});
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/leaderboard_page1.png");
    for (int ink : rowInk(m)) EXPECT_GT(ink, 40);

    const QuadEffectManager& quads = engine().m_quads;
    for (int t = 0; t < 3; ++t) m.pointerReleased(quads.getMeshX(PANEL_MESH), quads.getMeshY(PANEL_MESH), 0);
    frames(10);
    drawOver({0, 0, 0, 255});
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/leaderboard_drift_page.png");
    const std::vector<int> ink = rowInk(m);
    for (int r = 0; r < SceneMenu::LEADERBOARD_ROWS; ++r) {
        if (r < 5) {
            EXPECT_GT(ink[r], 40) << r;
        } else {
            EXPECT_EQ(ink[r], 0) << r;
        }
    }
}

}  // namespace
