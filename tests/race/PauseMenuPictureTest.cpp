// The pause menu drawn by Mesa on the headless 1024 x 600 window over a loaded sample race, as the
// scene draws a paused frame: the race dimmed line by line, the pause menu's four icon buttons
// slid in along the bar at 154/320 of the height and the title bar above. The picture is written to
// the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/CameraProbe.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneFixture.h"

namespace {

constexpr int W = 1024, H = 600;
constexpr int BAR_MESH = 402;

class PauseMenuPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        loadTexts();
        SDKUtils::setGraphics(target);
        // The icon menu (bar, buttons, highlight and labels), the title bar and the soft keys with
        // their pictures; the pause menu's icons and the button backings it retextures.
        loadSampleQuads({68, 69, 70, 61, 62, 63, 64, 65, 66, 67, 55, 75, 76, 59, 17});
        for (int texture : {195, 197, 213, 214, 215, 216}) loadSampleRegionPicture(texture);
        Event& event = engine().getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_opponentCars = midp::array<int>(0);
        loadCircuitTrack();
        m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        loadAndStart(*m_scene);
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);
        m_scene.reset();
        RacePicture::TearDown();
    }
    static int brightness(const unsigned char* p) { return p[0] + p[1] + p[2]; }

    std::unique_ptr<SceneGame> m_scene;
};

TEST_F(PauseMenuPicture, FourIconButtonsOverTheRaceDimmedLineByLine) {
    SceneGame& scene = *m_scene;
    QuadEffectManager& q = engine().m_quads;
    // Racing, past the intro's camera shot.
    SceneGameTestAccess::state(scene) = SceneGame::STATE_MAIN;
    SceneGameTestAccess::Camera::playing(scene) = false;
    for (int f = 0; f < 30; ++f) scene.updateMain(16);
    scene.render3D(target);
    const Frame race = frame();

    // Paused and resumed: the pause menu slides in.
    scene.pause();
    scene.resume();
    ASSERT_EQ(scene.getMenuState(), SceneGame::MENU_PAUSE);
    for (int f = 0; f < 100 && engine().m_iconMenuState != AppEngine::ICON_MENU_IDLE; ++f) scene.update(33);
    ASSERT_EQ(engine().m_iconMenuState, AppEngine::ICON_MENU_IDLE);
    scene.render(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/pause_menu.png");
    const Frame paused = frame();

    // The bar's centre line holds four buttons side by side and no fifth.
    const int barY = q.getMeshY(BAR_MESH);
    EXPECT_EQ(barY, H * 154 / 320);
    int right = 0;
    for (int i = 0; i < 4; ++i) {
        const int mesh = AppEngine::ICON_MENU_BUTTON_MESHES[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(q.getMeshY(mesh), barY);
        EXPECT_GT(q.getMeshLeft(mesh), right);
        right = q.getMeshRight(mesh);
        // Drawn over the dimmed race: the button's middle differs from the race under it on the
        // dimmed and the undimmed lines alike.
        const int x0 = q.getMeshX(mesh) - 20, y0 = barY - 20;
        int differ = 0;
        for (int y = y0; y < y0 + 40; ++y) {
            for (int x = x0; x < x0 + 40; ++x)
                differ += std::abs(brightness(at(paused, x, y)) - brightness(at(race, x, y))) >= 30 ? 1 : 0;
        }
        EXPECT_GT(differ, 800) << "of 1600 pixels";
    }
    EXPECT_LT(right, W);
    EXPECT_FALSE(q.getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[4]));

    // Away from the bar, the title and the soft keys the race shows through every other line.
    const int y0 = barY + 110, y1 = H - 100;
    ASSERT_LT(y0, y1);
    int darkened = 0, kept = 0, lines = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 200; x < W - 200; x += 8) {
            const int before = brightness(at(race, x, y)), now = brightness(at(paused, x, y));
            if (before < 60) continue;
            ++lines;
            if (y % 2 == 0) {
                darkened += now < 15 ? 1 : 0;
            } else {
                kept += std::abs(now - before) < 15 ? 1 : 0;
            }
        }
    }
    ASSERT_GT(lines, 1000) << "the race shows something to dim";
    EXPECT_GT(darkened, lines / 2 * 9 / 10);
    EXPECT_GT(kept, lines / 2 * 9 / 10);
}

}  // namespace
