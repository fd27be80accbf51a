// The volume fills and the popup drawn by Mesa into a headless 1024 x 600 picture over the sample
// quads and fonts: fills in steps of a twentieth of the bar, cut to it; the popup's box over
// the scene dimmed by black even rows.
#include <vector>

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

    // The rows of both bars from one pixel left of the bar to one right of it.
    constexpr int LEFT = 432, RIGHT = 732;
    const auto rows = [&] {
        std::vector<std::vector<Rgba>> r(2);
        for (int x = LEFT; x <= RIGHT; ++x) {
            r[0].push_back(pixel(x, musicY));
            r[1].push_back(pixel(x, effectsY));
        }
        return r;
    };
    engine().setMusicVolume(0.0f);
    engine().setSoundVolume(0.0f);
    frame(scene);
    const std::vector<std::vector<Rgba>> empty = rows();
    // The step is 298 / 20 = 14 pixels; a volume below one step draws nothing and a full one
    // stops 18 pixels short of the bar's right end.
    struct Case {
        float music, effects;
        int musicEnd, effectsEnd;  // first x not filled
    };
    const Case cases[] = {
        {1.0f, 0.05f, 713, 447}, {0.04f, 1.0f, 433, 433 + 280}, {0.5f, 0.25f, 433 + 140, 433 + 70}};
    std::vector<std::vector<Rgba>> full(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + " " + std::to_string(c.effects));
        engine().setMusicVolume(c.music);
        engine().setSoundVolume(c.effects);
        frame(scene);
        const std::vector<std::vector<Rgba>> drawn = rows();
        for (auto [row, end] : {std::pair{0, c.musicEnd}, {1, c.effectsEnd}}) {
            const std::vector<Rgba>& was = empty[row];
            const std::vector<Rgba>& now = drawn[row];
            if (end > 433) {
                EXPECT_TRUE(differs(now[433 - LEFT], was[433 - LEFT])) << "row " << row;
                EXPECT_TRUE(differs(now[end - 1 - LEFT], was[end - 1 - LEFT])) << "row " << row;
            }
            // Nothing of the fill outside it: left of the bar, from its end on.
            EXPECT_TRUE(near(now[0], was[0], 3)) << "row " << row;
            for (int x = end; x <= RIGHT; ++x) EXPECT_TRUE(near(now[x - LEFT], was[x - LEFT], 3)) << x;
            if ((row == 0 ? c.music : c.effects) == 1.0f) full[row] = now;
        }
        // A fill shows its picture at the picture's own scale, cut at its end: every filled pixel
        // is the full fill's pixel at that place.
        for (auto [row, end] : {std::pair{0, c.musicEnd}, {1, c.effectsEnd}}) {
            if (full[row].empty()) continue;
            for (int x = 433; x < end; ++x)
                EXPECT_TRUE(near(drawn[row][x - LEFT], full[row][x - LEFT], 3)) << x;
        }
    }
    // The picture varies along the bar, so the comparison above tells a cut from a squeeze.
    EXPECT_TRUE(differs(full[0][433 - LEFT], full[0][712 - LEFT]));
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
