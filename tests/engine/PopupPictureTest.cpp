// The volume fills and the popup drawn by Mesa into a headless 1024 x 600 picture over the sample
// quads and fonts: fills in steps of a twentieth of the bar, clipped to it; the popup's box over
// the scene dimmed by black even rows.
#include "tests/engine/EnginePicture.h"
#include "tests/engine/SceneHosts.h"
#include "tests/engine/TestScenes.h"

namespace {

class PopupPicture : public EnginePicture {
protected:
    void SetUp() override {
        EnginePicture::SetUp();
        loadSampleQuads({18, 58, 59});
        engine().sizeChanged(kWidth, kHeight);
    }
    // A black frame, as a scene clears it, then the scene drawn.
    void frame(Scene* scene) {
        blackFrame([&] { scene->render(graphics); });
    }
    static bool differs(Rgba a, Rgba b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 24) return true;
        return false;
    }
};

TEST_F(PopupPicture, VolumeFillsGrowInTwentiethsClippedToTheBar) {
    auto* scene = new enginetest::HostScene(&engine(), true);
    EngineTestAccess::setScene(engine(), scene);
    scene->initVolumesState();
    for (int i = 0; i < 20; ++i) scene->updateVolumes(33);  // open
    const int musicY = engine().m_quads.getMeshY(439), effectsY = engine().m_quads.getMeshY(442);
    ASSERT_EQ(musicY, 455);
    ASSERT_EQ(effectsY, 526);

    engine().setMusicVolume(0.0f);
    engine().setSoundVolume(0.0f);
    frame(scene);
    Rgba empty[2][731 - 433 + 1];
    for (int x = 433; x <= 731; ++x) {
        empty[0][x - 433] = pixel(x, musicY);
        empty[1][x - 433] = pixel(x, effectsY);
    }
    // The step is 298 / 20 = 14 pixels; a volume below one step draws nothing and a full one
    // stops 18 pixels short of the bar's right end.
    struct Case {
        float music, effects;
        int musicEnd, effectsEnd;  // first x not filled
    };
    const Case cases[] = {
        {0.04f, 1.0f, 433, 433 + 280}, {0.5f, 0.25f, 433 + 140, 433 + 70}, {1.0f, 0.05f, 713, 447}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + " " + std::to_string(c.effects));
        engine().setMusicVolume(c.music);
        engine().setSoundVolume(c.effects);
        frame(scene);
        for (auto [row, y, end] : {std::tuple{0, musicY, c.musicEnd}, {1, effectsY, c.effectsEnd}}) {
            if (end > 433) {
                EXPECT_TRUE(differs(pixel(433, y), empty[row][0])) << "row " << y;
                EXPECT_TRUE(differs(pixel(end - 1, y), empty[row][end - 1 - 433])) << "row " << y;
            }
            EXPECT_TRUE(near(pixel(end, y), empty[row][end - 433], 3)) << "row " << y;
            EXPECT_TRUE(near(pixel(731, y), empty[row][731 - 433], 3)) << "row " << y;
        }
        // Outside the bar nothing of the fill shows.
        EXPECT_TRUE(near(pixel(432, musicY), empty[0][0], 255));
    }
}

TEST_F(PopupPicture, ThePopupsBoxOverTheSceneDimmedByBlackEvenRows) {
    auto* scene = new enginetest::TestScene(&engine(), "menu");
    EngineTestAccess::setScene(engine(), scene);
    scene->showPopup(Scene::POPUP_CHANNELS);
    for (int i = 0; i < 10; ++i) scene->updatePopup(33);
    frame(scene);  // white
    scene->renderPopup(graphics);
    const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    for (int y : {0, 2, 100, 598}) EXPECT_TRUE(near(pixel(20, y), black)) << y;
    for (int y : {1, 3, 101, 599}) EXPECT_TRUE(near(pixel(20, y), white)) << y;
    // The box sits at the screen's centre, over the dim.
    const int cx = 512, cy = 300;
    EXPECT_FALSE(near(pixel(cx, cy), white, 40));
    EXPECT_FALSE(near(pixel(cx + 200, cy + 1), white, 40));
}

}  // namespace
