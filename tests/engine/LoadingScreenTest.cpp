// The loading screen's tips over the sample quads and texts: the picture shown with each tip's
// text, the hold, the cross-fade of the pictures with the text changing half-way, tips that share
// a picture, long frames, the random first tip and the fixed text.
#include <set>
#include <string>

#include "framework/ResourceManager.h"
#include "tests/engine/EngineFixture.h"

namespace {

constexpr int ONE = 1 << 16;
constexpr int TIP_FONT = 1;

class LoadingScreenTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().loadTextSDKStrings();
        engine().initWraps();
        loadSampleQuads({77});
    }
    // A tip picture's alpha (16.16).
    int alpha(int mesh) { return engine().m_quads.meshes()[mesh].m_alpha; }
    static int picture(int tip) { return AppEngine::LOADING_TUTES[tip][0]; }
    static int text(int tip) { return AppEngine::LOADING_TUTES[tip][1]; }
    // Another user of the wrap buffer, as the popup's box: a narrow wrap of many lines.
    int wrapSomethingElse() { return engine().wrapString(46, TIP_FONT, 40); }
    // The file of the picture a mesh shows, as the quad data names it.
    std::string pictureFile(int mesh) {
        const QuadEffectManager& quads = engine().m_quads;
        const int texture = quads.meshes()[mesh].m_textureIndex;
        const int image = quads.m_textures[texture].m_imageIndex;
        return ResourceManager::getFileName(quads.images()[image].m_resourceId);
    }
};

// Each tip's text shows beside the picture of what it teaches: the tips' texts and meshes are the
// engine's table, the pictures on those meshes the sample folder's.
TEST_F(LoadingScreenTest, EachTipShowsThePictureOfWhatItsTextTeaches) {
    struct Case {
        int text;
        const char* picture;  // the texture file of the tip's mesh
    };
    const Case cases[AppEngine::LOADING_TIP_COUNT] = {
        {446, "texture_visual_tutorial_pause.m3g"},  // swipe down with two fingers to pause
        {410, "texture_visual_tutorial_brake.m3g"},
        {415, "texture_visual_tutorial_drift.m3g"},
        {443, "texture_visual_tutorial_free_camera_01.m3g"},  // the garage's free look
        {444, "texture_visual_tutorial_free_camera_02.m3g"},
        {445, "texture_visual_tutorial_free_camera_03.m3g"},
        {445, "texture_visual_tutorial_free_camera_04.m3g"},
        {418, "texture_visual_tutorial_nitro.m3g"},
        {419, "texture_visual_tutorial_nitro.m3g"},  // the tutorial's end, after the nitro
        {413, "texture_visual_tutorial_chronoslip.m3g"},
        {414, "texture_visual_tutorial_chronoslip.m3g"},
        {411, "texture_visual_tutorial_steering_01.m3g"},
        {411, "texture_visual_tutorial_steering_02.m3g"},
    };
    for (int tip = 0; tip < AppEngine::LOADING_TIP_COUNT; ++tip) {
        SCOPED_TRACE(tip);
        EXPECT_EQ(text(tip), cases[tip].text);
        EXPECT_EQ(pictureFile(picture(tip)), cases[tip].picture);
    }
}

TEST_F(LoadingScreenTest, ATipHoldsThenCrossFadesToTheNextWithTheTextChangingHalfWay) {
    engine().initLoadingCycling(0);
    EXPECT_TRUE(engine().m_quads.getGroupVisible(AppEngine::LOADING_GROUP));
    for (int tip = 0; tip < AppEngine::LOADING_TIP_COUNT; ++tip)
        EXPECT_EQ(alpha(picture(tip)), tip == 0 ? ONE : 0) << tip;
    engine().updateLoading(3999);
    EXPECT_EQ(engine().getLoadingTip(), 0);
    engine().updateLoading(1);
    EXPECT_EQ(engine().getLoadingTip(), 1);
    EXPECT_EQ(engine().getLoadingText(), text(1));
    EXPECT_EQ(engine().getLoadingFade(), AppEngine::LOADING_FADE_MS);

    const int otherLines = wrapSomethingElse();
    const int tipLines = engine().wrapString(text(1), TIP_FONT, engine().getLoadingWrapWidth());
    ASSERT_NE(otherLines, tipLines);
    wrapSomethingElse();
    struct Step {
        int dt;
        int previousAlpha, currentAlpha;
        int lines;  // in the wrap buffer after the step
    };
    const Step steps[] = {
        {250, ONE * 3 / 4, ONE / 4, otherLines},
        {249, ONE / 2 + ONE / 1000, ONE / 2 - ONE / 1000, otherLines},
        {1, ONE / 2, ONE / 2, tipLines},  // half-way: the new tip's text
        {499, ONE / 1000, ONE - ONE / 1000, tipLines},
        {1, 0, ONE, tipLines},
    };
    for (const Step& s : steps) {
        engine().updateLoading(s.dt);
        EXPECT_NEAR(alpha(picture(0)), s.previousAlpha, 2) << engine().getLoadingFade();
        EXPECT_NEAR(alpha(picture(1)), s.currentAlpha, 2) << engine().getLoadingFade();
        EXPECT_EQ(engine().getNumWrappedLines(), s.lines) << engine().getLoadingFade();
    }
    EXPECT_EQ(engine().getLoadingHold(), AppEngine::LOADING_HOLD_MS);
}

TEST_F(LoadingScreenTest, TipsSharingAPictureChangeOnlyTheirTextAndALongFrameEndsTheFadeAtOnce) {
    struct Case {
        int from;
        bool shared;
    };
    for (const Case c : {Case{7, true}, Case{9, true}, Case{11, false}, Case{12, false}}) {
        SCOPED_TRACE(c.from);
        const int to = (c.from + 1) % AppEngine::LOADING_TIP_COUNT;
        EXPECT_EQ(picture(c.from) == picture(to), c.shared);
        engine().initLoadingCycling(c.from);
        engine().updateLoading(AppEngine::LOADING_HOLD_MS);
        const int tipLines = engine().wrapString(text(to), TIP_FONT, engine().getLoadingWrapWidth());
        wrapSomethingElse();
        engine().updateLoading(300);
        EXPECT_NEAR(alpha(picture(to)), c.shared ? ONE : ONE * 3 / 10, 2) << "during the fade";
        engine().updateLoading(1200);  // beyond the fade's end
        EXPECT_EQ(engine().getLoadingFade(), 0);
        EXPECT_EQ(engine().getLoadingHold(), AppEngine::LOADING_HOLD_MS);
        EXPECT_EQ(engine().getNumWrappedLines(), tipLines) << "the text switched in that frame";
        EXPECT_EQ(alpha(picture(to)), ONE);
        if (!c.shared) {
            EXPECT_EQ(alpha(picture(c.from)), 0);
        }
    }
}

TEST_F(LoadingScreenTest, TheFirstTipIsAnyOfTheThirteenAndAFixedTextNeverChanges) {
    engine().seedRandom(3);
    std::set<int> tips;
    for (int i = 0; i < 400; ++i) {
        engine().initLoadingCycling();
        tips.insert(engine().getLoadingTip());
    }
    EXPECT_EQ(tips.size(), 13u);
    EXPECT_EQ(*tips.begin(), 0);
    EXPECT_EQ(*tips.rbegin(), 12);

    engine().initLoadingFixed(446);
    for (int tip = 0; tip < AppEngine::LOADING_TIP_COUNT; ++tip) EXPECT_EQ(alpha(picture(tip)), 0) << tip;
    for (int i = 0; i < 100; ++i) engine().updateLoading(135);
    EXPECT_EQ(engine().getLoadingTip(), -1);
    EXPECT_EQ(engine().getLoadingText(), 446);
    // A tip outside the thirteen is ignored.
    engine().initLoadingCycling(13);
    EXPECT_EQ(engine().getLoadingTip(), -1);
}

}  // namespace
