// The results page drawn by Mesa on the headless 1024 x 600 window over a loaded sample race: the
// race ends, its pages open the results window over the dimmed race, the header and one line per
// result row in it. The picture is written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/PagesProbe.h"
#include "tests/race/PostRaceWindowPicture.h"
#include "track/TrackObject.h"

namespace {

using P = SceneGameTestAccess::Pages;
using S = SceneGame;

using PostRacePicture = PostRaceWindowPicture;

TEST_F(PostRacePicture, TheResultsWindowShowsItsHeaderAndRowsOverTheDimmedRace) {
    SceneGame& scene = *m_scene;
    AppEngine& e = engine();
    QuadEffectManager& q = e.m_quads;
    // The race won in first place; its end shot is cut short.
    P::state(scene) = S::STATE_MAIN;
    scene.getPlayerCar()->setRacePos(0);
    P::raceResult(scene) = S::RESULT_WON;
    scene.endState();
    ASSERT_EQ(scene.getState(), S::STATE_WON);
    scene.stateTransition(S::STATE_POST_RACE);

    // The dimmed race alone, before the first page opens.
    scene.render(target);
    const Frame dimmed = frame();

    for (int i = 0; i < 300 && !(scene.getCurrentPage() == S::PAGE_RESULTS &&
                                 scene.getPagePhase() == S::PAGE_PHASE_OPEN);
         ++i)
        scene.update(33);
    ASSERT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN);
    // The same frame without its texts (the text layer draws nothing without graphics).
    SDKUtils::setGraphics(nullptr);
    scene.render(target);
    const Frame noText = frame();
    SDKUtils::setGraphics(target);
    scene.render(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/post_race_results.png");
    const Frame page = frame();

    // The window covers the middle of the screen: most of its pixels differ from the race behind.
    const int left = e.getWindowTextX(), right = left + e.getWindowTextW();
    const int top = q.getMeshBottom(S::RESULTS_MESH);
    const int bottom = top + 5 * e.getLineHeight(1);
    int changed = 0;
    for (int y = top; y < bottom; y += 2) {
        for (int x = left; x < right; x += 2) {
            const unsigned char* p = at(noText, x, y);
            const unsigned char* d = at(dimmed, x, y);
            changed += std::abs(p[0] - d[0]) + std::abs(p[1] - d[1]) + std::abs(p[2] - d[2]) > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, (right - left) * (bottom - top) / 4 / 2) << "the window stands over the race";

    // The header over the title strip, its glyphs standing out from the window behind.
    const int headerY = q.getMeshTop(S::RESULTS_MESH) + 600 / 320;
    int header = 0;
    for (int y = headerY - 40; y < headerY; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const unsigned char* p = at(page, x, y);
            const unsigned char* n = at(noText, x, y);
            header += std::abs(p[0] - n[0]) + std::abs(p[1] - n[1]) + std::abs(p[2] - n[2]) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(header, 300) << "the header";
    // One line per result row, labels on the left and values on the right.
    const int rows = scene.getResultsTable().length;
    ASSERT_GT(rows, 0);
    const int rowsBottom = top + 600 * 5 / 320 + (rows + 1) * e.getLineHeight(1);
    EXPECT_EQ(textBands(page, noText, left, left + 200, top, rowsBottom).size(), static_cast<size_t>(rows));
    EXPECT_EQ(textBands(page, noText, right - 200, right, top, rowsBottom).size(), static_cast<size_t>(rows));
}

TEST_F(PostRacePicture, TheRecordPageShowsItsTitleAboveTheOldAndNewRecords) {
    SceneGame& scene = *m_scene;
    AppEngine& e = engine();
    QuadEffectManager& q = e.m_quads;
    // A won race that beat the race record and the style record.
    P::raceResult(scene) = S::RESULT_WON;
    P::recordTitle(scene) = S::TEXT_NEW_RECORDS;
    midp::array<StatEntry> rows(4);
    rows[0] = StatEntry(S::TEXT_OLD_RECORD, 191000, StatEntry::VALUE_NUMBER);
    rows[1] = StatEntry(S::TEXT_RECORD, 181000, StatEntry::VALUE_NUMBER);
    rows[2] = StatEntry(S::TEXT_OLD_STYLE_RECORD, 1000, StatEntry::VALUE_NUMBER);
    rows[3] = StatEntry(S::TEXT_STYLE_RECORD, 2500, StatEntry::VALUE_NUMBER);
    P::newRecordRows(scene) = rows;
    scene.stateTransition(S::STATE_POST_RACE);
    P::pagesToShow(scene) = S::PAGE_NEW_RECORD;
    for (int i = 0; i < 300 && scene.getPagePhase() != S::PAGE_PHASE_OPEN; ++i) scene.update(33);
    ASSERT_EQ(scene.getCurrentPage(), S::PAGE_NEW_RECORD);
    ASSERT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN);
    const Frame plain = withoutTexts([&] { scene.render(target); });
    scene.render(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/post_race_record.png");
    const Frame page = frame();

    // The title's lines centred under the strip, then one line per record: labels on the left,
    // values on the right.
    const int inset = 1024 * 40 / 480;
    const int a = e.getWindowTextX() + inset, b = e.getWindowTextX() + e.getWindowTextW() - inset;
    const int top = q.getMeshBottom(S::RESULTS_MESH);
    const int line = e.getLineHeight(1);
    const int titleLines = e.getNumWrappedLines();
    ASSERT_GT(titleLines, 0);
    const int rowsTop = top + 600 * 5 / 320 + titleLines * line;
    EXPECT_FALSE(textBands(page, plain, (a + b) / 2 - 60, (a + b) / 2 + 60, top, rowsTop).empty())
        << "the title";
    EXPECT_EQ(textBands(page, plain, a, a + 150, rowsTop, rowsTop + 5 * line).size(), 4u);
    EXPECT_EQ(textBands(page, plain, b - 120, b, rowsTop, rowsTop + 5 * line).size(), 4u);
}

}  // namespace
