// A story message drawn by Mesa on the headless 1024 x 600 window over a loaded sample race: the
// story window across the screen with the speaker's portrait on its left and the message's text
// beside it, the race's 3D view around it. The picture is written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneFixture.h"

namespace {

constexpr int WINDOW_FRAME = 426;
constexpr int TEXT_STORY = 310;   // a message of the sample career's first intro
constexpr int SPEAKER_BOSS = 5;   // its talking portrait
constexpr int SPEAKER_IDLE = 13;  // the portrait once the message has been read

class StoryPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        loadTexts();
        SDKUtils::setGraphics(target);
        // The window's groups with their pictures, as the start-up loads them, and the portraits.
        loadSampleQuads({18, 71, 72, 73, 74});
        e.loadImages(AppEngine::IMAGE_SET_PORTRAITS);
        Event& event = e.getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_opponentCars = midp::array<int>(0);
        loadCircuitTrack();
        m_scene = std::make_unique<SceneGame>(&e, e.getAnimationManager3D());
        loadAndStart(*m_scene);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        m_scene.reset();
        e().unloadImages(AppEngine::IMAGE_SET_PORTRAITS);
        RacePicture::TearDown();
    }
    AppEngine& e() { return engine(); }

    static int difference(const unsigned char* a, const unsigned char* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }

    std::unique_ptr<SceneGame> m_scene;
};

TEST_F(StoryPicture, TheStoryWindowShowsThePortraitAndTheMessageOverTheRace) {
    SceneGame& scene = *m_scene;
    AppEngine& e = engine();
    const QuadEffectManager& q = e.m_quads;
    midp::array<CutsceneStep> story(1);
    story[0].m_speaker = SPEAKER_BOSS;
    story[0].m_animation = SPEAKER_IDLE;
    story[0].m_textId = TEXT_STORY;

    scene.render3D(target);
    const Frame race = frame();

    SceneGameTestAccess::state(scene) = SceneGame::STATE_CUTSCENE;
    scene.initCutscene(story);
    for (int i = 0; i < 200 && e.getWindowState() != SceneGame::WINDOW_STORY_STEP; ++i) scene.update(33);
    ASSERT_EQ(e.getWindowState(), SceneGame::WINDOW_STORY_STEP);
    ASSERT_EQ(scene.getState(), SceneGame::STATE_CUTSCENE);
    scene.render(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/story_window.png");
    const Frame page = frame();

    // The window spans the screen's width at mid height; the race shows above and below it.
    const int top = q.getMeshTop(WINDOW_FRAME), bottom = q.getMeshBottom(WINDOW_FRAME);
    ASSERT_GT(top, 20);
    ASSERT_LT(bottom, 580);
    EXPECT_LT(std::abs((top + bottom) / 2 - 300), 40);
    const auto same = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 1024; x += 4) n += difference(at(page, x, y), at(race, x, y)) <= 24;
        return n * 100 / ((y1 - y0) * 256);
    };
    EXPECT_GT(same(0, top - 10), 95) << "the race above the window";
    EXPECT_GT(same(bottom + 10, 600), 95) << "the race below the window";
    EXPECT_LT(same(top + 10, bottom - 10), 40) << "the window covers the race";

    // The message: bright glyph pixels in the text area, right of the portrait.
    const int textX = e.getWindowTextX(), textY = e.getWindowTextY();
    ASSERT_GT(textX, 100) << "the portrait takes the window's left";
    const int glyphs = count(page, textX, textX + e.getWindowTextW(), textY, textY + e.getWindowTextH(),
                             [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
    EXPECT_GT(glyphs, 300) << "the message's text";

    // The portrait: left of the text, unlike the window around it.
    const unsigned char* frameColour = at(page, textX + e.getWindowTextW() - 4, (top + bottom) / 2);
    int portrait = 0;
    for (int y = top + 10; y < bottom - 10; ++y)
        for (int x = 8; x < textX - 8; ++x) portrait += difference(at(page, x, y), frameColour) > 60;
    EXPECT_GT(portrait, 1000) << "the speaker's portrait";
}

}  // namespace
