// The style-point tally page drawn by Mesa on the headless 1024 x 600 window over a loaded sample
// race: the statistics window opened and slid in as the post-race pages open it, then the rows,
// the bonus lines of a won race and the total. The picture is written to the build folder for a
// look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/PostRaceWindowPicture.h"

// The page's state as the post-race set-up and pages leave it.
struct SceneGameTestAccess::StylePicture {
    static StylePointStats& stats(SceneGame& s) { return s.m_stylePointStats; }
    static int& raceResult(SceneGame& s) { return s.m_raceResult; }
    static int& pagePhase(SceneGame& s) { return s.m_pagePhase; }
    static int& prizeMoney(SceneGame& s) { return s.m_prizeMoney; }
};

namespace {

using P = SceneGameTestAccess::StylePicture;
constexpr int WINDOW_TITLE_STRIP = 97;
constexpr int WINDOW_SLIDE = 29;

using StyleTallyPicture = PostRaceWindowPicture;

TEST_F(StyleTallyPicture, ThePageListsTheCountedRowsTheBonusOfAWonRaceAndTheTotal) {
    SceneGame& scene = *m_scene;
    AppEngine& e = engine();
    QuadEffectManager& q = e.m_quads;
    // A won career race: four kinds scored, the others' rows left out as the post-race set-up
    // leaves a row of 0; a prize of 10,000.
    StylePointStats& stats = P::stats(scene);
    stats.init(Event::TYPE_CIRCUIT);
    const int scored[][2] = {{SceneGame::STYLE_CLEAN_LAP, 1000},
                             {SceneGame::STYLE_DRIFT, 2345},
                             {SceneGame::STYLE_NEAR_MISS, 700},
                             {SceneGame::STYLE_SLIPSTREAM, 600}};
    for (const auto& row : scored) stats.m_entries[row[0]].m_value = row[1];
    for (int k = 0; k < StylePointStats::KIND_COUNT; ++k)
        if (stats.m_entries[k].m_value == 0) stats.m_entries[k].m_counted = false;
    stats.m_entries[SceneGame::STYLE_CLEAN_LAP].m_value = 400;  // 600 of it counted so far
    stats.m_total = 600;
    P::raceResult(scene) = SceneGame::RESULT_WON;
    P::prizeMoney(scene) = 10000;

    // The page opens: the titled statistics window of 4 + 4 rows, the title strip sliding in.
    e.initWindowStatsTitled(4 + 4, 1, 14);
    q.setMeshVisible(WINDOW_TITLE_STRIP, true);
    q.playAnimAcross(WINDOW_SLIDE, 2, 0, 1);
    for (int i = 0; i < 200; ++i) {
        const int state = e.getWindowState();
        const AnimPlayerQuad* slide = q.getAnim(WINDOW_SLIDE);
        if (state != AppEngine::WINDOW_OPENING && state != AppEngine::WINDOW_CLOSING && slide &&
            !slide->m_playing)
            break;
        e.updateWindow(33);
        q.updateAnim(WINDOW_SLIDE, 33);
    }
    ASSERT_EQ(e.getWindowState(), AppEngine::WINDOW_OPEN);

    // Before the window is open for the player only the window shows, no text in it.
    P::pagePhase(scene) = 2;
    const Frame openingPlain = withoutTexts([&] { scene.renderStylePointsTally(target); });
    scene.renderStylePointsTally(target);
    const int a = e.getWindowTextX() + 1024 * 30 / 480;
    const int b = a + e.getWindowTextW() - 2 * (1024 * 30 / 480);
    const int top = q.getMeshBottom(WINDOW_TITLE_STRIP);
    const Frame opening = frame();
    EXPECT_TRUE(textBands(opening, openingPlain, a, a + 150, top, 600).empty());

    P::pagePhase(scene) = 3;
    const Frame plain = withoutTexts([&] { scene.renderStylePointsTally(target); });
    scene.renderStylePointsTally(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/style_tally.png");
    const Frame page = frame();

    // Labels on the left, values on the right: four rows, a blank line, the two bonus lines and
    // the total, in that order down the window.
    const auto labels = textBands(page, plain, a, a + 150, top, 600);
    const auto values = textBands(page, plain, b - 150, b, top, 600);
    ASSERT_EQ(labels.size(), 7u);
    ASSERT_EQ(values.size(), 7u);
    const int line = e.getLineHeight(1);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(labels[i].first - labels[i - 1].first, line, 2) << i;
    EXPECT_NEAR(labels[4].first - labels[3].first, 2 * line, 2) << "a blank line before the bonus";
    // The total is drawn in the large font.
    EXPECT_GT(values[6].second - values[6].first, values[0].second - values[0].first);
    // The heading over the title strip: drawn only once the window is open.
    int heading = 0;
    for (int y = q.getMeshTop(WINDOW_TITLE_STRIP) - 40; y < q.getMeshTop(WINDOW_TITLE_STRIP) + 4; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const unsigned char* p = at(page, x, y);
            const unsigned char* o = at(opening, x, y);
            heading += std::abs(p[0] - o[0]) + std::abs(p[1] - o[1]) + std::abs(p[2] - o[2]) > 90 ? 1 : 0;
        }
    }
    EXPECT_GT(heading, 100);
}

}  // namespace
