// The tutorial's message strip drawn by Mesa on the headless 1024 x 600 window over the HUD: a
// band across the bottom in the palette's first colour with the instruction centred in it, and
// the Chronoslip gauge standing just above it. The picture is written to the build folder for a
// look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/RacePicture.h"
#include "tests/race/TutorialProbe.h"
#include "track/TrackObject.h"

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Tutorial;
constexpr int W = 1024, H = 600;
constexpr int CHRONOSLIP_GAUGE = 107;  // the gauge's frame in the quad layout
constexpr int TRAFFIC_TEXT = 412;      // a sample instruction

class TutorialPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        engine().loadTextSDKStrings();
        engine().initWraps();
        engine().initTempStringBuffers();
        SDKUtils::setGraphics(target);
        // The pictures of the HUD's quads.
        QuadEffectManager& q = engine().m_quads;
        for (int group : {S::QUAD_GROUP_HUD_BASE, S::QUAD_GROUP_HUD}) {
            const QuadGroup& hud = q.groups()[group];
            for (int m = hud.m_firstMesh; m < hud.m_firstMesh + hud.m_meshCount; ++m)
                loadSampleRegionPicture(q.meshes()[m].m_textureIndex);
        }
    }
    void TearDown() override {
        m_scene.reset();
        SDKUtils::setGraphics(nullptr);
        RacePicture::TearDown();
    }

    // The HUD over grey, with the strip when asked; written to the picture folder when named.
    Frame draw(bool strip, const char* name = nullptr) {
        target->setClip(0, 0, W, H);
        glClearColor(0.4f, 0.4f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_scene->renderHUD(target);
        if (strip) m_scene->renderTutorialMessage(target);
        if (name) platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        return frame();
    }
    static bool same(const unsigned char* a, const unsigned char* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 24;
    }

    std::unique_ptr<SceneGame> m_scene;
};

TEST_F(TutorialPicture, TheStripLiesAcrossTheBottomWithItsTextAndTheGaugeAbove) {
    engine().getQuickRaceEvent().m_type = Event::TYPE_TUTORIAL;
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    TrackObject* player = scene.getAllObjects()[0];
    player->init(TrackObject::TYPE_PLAYER);
    P::playerCar(scene) = player;
    P::state(scene) = S::STATE_MAIN;
    P::chronoslip(scene) = true;
    P::topF(scene) = H << 16;
    P::setMessage(scene, TRAFFIC_TEXT);
    for (int i = 0; i < 200 && P::messageState(scene) != S::TUTORIAL_MESSAGE_SHOWN; ++i)
        P::updateMessage(scene, 16);
    const int h = P::height(scene), top = P::topF(scene) >> 16;
    ASSERT_EQ(top, H - h) << "slid fully in";
    ASSERT_GE(h, 35);

    const Frame hudOnly = draw(false);
    const Frame withStrip = draw(true, "tutorial_strip.png");

    // The strip: every pixel of the band changed, one colour at its margins, nothing above it.
    const unsigned char* colour = at(withStrip, 2, H - 2);
    const auto band = [&](const Frame& f, int x0, int x1, int y0, int y1, bool sameAsStrip) {
        return count(f, x0, x1, y0, y1,
                     [&](const unsigned char* p) { return same(p, colour) == sameAsStrip; });
    };
    EXPECT_EQ(band(withStrip, 0, 40, top, H, true), 40 * h) << "the left margin";
    EXPECT_EQ(band(withStrip, W - 40, W, top, H, true), 40 * h) << "the right margin";
    EXPECT_FALSE(same(colour, at(hudOnly, 2, H - 2))) << "the band shows against the grey";
    int above = 0;
    for (int y = top - 12; y < top; ++y) {
        for (int x = 0; x < W; ++x) above += same(at(withStrip, x, y), at(hudOnly, x, y)) ? 0 : 1;
    }
    EXPECT_EQ(above, 0) << "the strip draws nothing above its top";
    // The text: centred, inside the band, clear of its margins.
    const int textPixels = band(withStrip, W / 2 - 300, W / 2 + 300, top, H, false);
    EXPECT_GT(textPixels, 200);
    EXPECT_EQ(band(withStrip, 0, 60, top, H, false), 0);
    EXPECT_EQ(band(withStrip, W - 60, W, top, H, false), 0);

    // The Chronoslip gauge stands on the strip: its bottom a few pixels above the strip's top,
    // drawn there.
    QuadEffectManager& q = engine().m_quads;
    const int gaugeBottom = q.getMeshBottom(CHRONOSLIP_GAUGE);
    EXPECT_LE(gaugeBottom, top);
    EXPECT_GE(gaugeBottom, top - 20);
    const int l = q.getMeshLeft(CHRONOSLIP_GAUGE), r = q.getMeshRight(CHRONOSLIP_GAUGE);
    const int t = q.getMeshTop(CHRONOSLIP_GAUGE);
    ASSERT_LT(l + 4, r - 4);
    ASSERT_LT(t + 4, gaugeBottom - 4);
    const unsigned char grey[3] = {102, 102, 102};
    const int drawn = count(withStrip, l + 4, r - 4, t + 4, gaugeBottom - 4,
                            [&](const unsigned char* p) { return !same(p, grey); });
    EXPECT_GT(drawn, (r - l - 8) * (gaugeBottom - t - 8) / 3) << "the gauge is drawn where it stands";
}

}  // namespace
