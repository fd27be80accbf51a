// The pause overlay menus driven through the race scene's touches and frames over the sample
// quads and texts: the flow from the race through the pause, options and volume screens and
// back, the restart and quit confirmations, the toggles with their saved settings and icons, the
// back key while a menu slides in, and the help pages. Touch points are read from the quad meshes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/career/SavedRecords.h"
#include "engine/career/SettingsRecord.h"
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "race/SceneGameThread.h"
#include "tests/race/SceneFixture.h"
#include "tests/support/TempDir.h"

struct SceneGameTestAccess::Menus {
    static bool workerIdle(SceneGame& s) { return s.m_worker->m_idle.load(); }
    static const midp::array<short>& optionsModel(SceneGame& s) { return s.m_optionsMenuModel; }
    static int iconMenuY(SceneGame& s) { return s.m_iconMenuY; }
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Menus;
using Calls = std::vector<std::string>;
namespace pps = platform::pps;

constexpr int ITEM_RESTART = 0, ITEM_QUIT = 1, ITEM_OPTIONS = 2, ITEM_HELP = 3;  // pause menu
constexpr int ITEM_SOUND = 0, ITEM_MARKERS = 1, ITEM_MILES = 2;                  // options menu
constexpr int GROUP_VOLUMES = 58, GROUP_RIPPLE = 60, ANIM_RIPPLE = 132, MESH_NEXT_PAGE = 426;
constexpr int GROUP_KOREAN_NOTICE = 72, MESH_KOREAN_NOTICE = 431;

bool contains(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class MenusTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        loadStores();  // the options' toggles are saved
        loadTexts();
        // Child groups before their parents: the icon menu, title bar, volume screen, ripple,
        // message window and soft keys.
        for (int group :
             {68, 69, 70, 61, 62, 63, 64, 65, 66, 67, 55, 75, 76, 59, 58, 60, 71, 72, 73, 74, 18, 17})
            q().loadQuads(group);
    }

    void TearDown() override {
        SceneFixture::TearDown();
        if (m_ppsRoot.empty()) return;
        pps::test::reset();
        m_ppsDir.reset();
    }

    QuadEffectManager& q() { return engine().m_quads; }
    int iconState() { return engine().m_iconMenuState; }

    // A racing chasedown whose clock stands far from its end.
    FadeScene& racing() {
        FadeScene& scene = makeFadeScene(Event::TYPE_CHASEDOWN);
        makePlayer(scene);
        Access::state(scene) = S::STATE_MAIN;
        Access::eventTimer(scene) = 1000000;
        return scene;
    }
    // One frame as the engine runs it: the fade, the soft keys' flashes, the scene, the keys' slides.
    void frame(SceneGame& scene, int dt = 33) {
        engine().updateFade(dt);
        engine().updateSoftKeys(dt);
        scene.update(dt);
        slideSoftKeys(dt);
    }
    void slideSoftKeys(int dt) {
        for (int command : {AppEngine::COMMAND_BACK, AppEngine::COMMAND_ACCEPT})
            q().updateAnim(AppEngine::getCommandAnimId(command), dt);
    }
    void settle(SceneGame& scene, int ms = 2000) {
        for (int t = 0; t < ms; t += 33) frame(scene);
    }
    void tap(SceneGame& scene, int x, int y) {
        scene.pointerPressed(x, y, 0, 0);
        scene.pointerReleased(x, y, 0);
    }
    void tapMesh(SceneGame& scene, int mesh) { tap(scene, q().getMeshX(mesh), q().getMeshY(mesh)); }
    void tapItem(SceneGame& scene, int i) { tapMesh(scene, AppEngine::ICON_MENU_BUTTON_MESHES[i]); }
    void tapBack(SceneGame& scene) { tapMesh(scene, AppEngine::getCommandMeshId(AppEngine::COMMAND_BACK)); }
    // Opens the pause menu as the game does after a pause in the race, and lets it slide in.
    void openPause(FadeScene& scene) {
        scene.pause();
        scene.resume();
        settle(scene);
        ASSERT_EQ(scene.getMenuState(), S::MENU_PAUSE);
        ASSERT_EQ(iconState(), AppEngine::ICON_MENU_IDLE);
    }
    void openOptions(FadeScene& scene) {
        tapItem(scene, ITEM_OPTIONS);
        settle(scene);
        ASSERT_EQ(scene.getMenuState(), S::MENU_OPTIONS);
        ASSERT_EQ(iconState(), AppEngine::ICON_MENU_IDLE);
    }
    int texture(int mesh) { return q().getMesh(mesh)->m_textureIndex; }

    std::optional<testsupport::TempDir> m_ppsDir;
    std::string m_ppsRoot;  // a system locale published here for the test, when set
};

TEST_F(MenusTest, PauseOptionsVolumesAndBackThreeTimesReturnToTheRaceWithItsSoundAndWorker) {
    FadeScene& scene = racing();
    core.calls.clear();
    // A pause while racing, then the resume: the pause menu opens over a silent race.
    scene.pause();
    scene.resume();
    EXPECT_EQ(scene.getMenuState(), S::MENU_PAUSE);
    EXPECT_TRUE(P::workerIdle(scene));
    EXPECT_TRUE(contains(core.take("group 3"), "group 3 0"));
    EXPECT_EQ(engine().getLeftCommandID(), AppEngine::COMMAND_BACK);
    settle(scene);
    ASSERT_EQ(iconState(), AppEngine::ICON_MENU_IDLE);
    EXPECT_EQ(P::iconMenuY(scene), 600 * 154 / 320);
    EXPECT_EQ(q().getMeshY(AppEngine::ICON_MENU_BUTTON_MESHES[0]), P::iconMenuY(scene));

    openOptions(scene);
    EXPECT_TRUE(q().getGroupVisible(55)) << "the options open on the pause menu's bar";
    tapItem(scene, ITEM_SOUND);
    settle(scene);
    ASSERT_EQ(scene.getMenuState(), S::MENU_VOLUMES);
    EXPECT_TRUE(q().getGroupVisible(GROUP_VOLUMES));

    // A finger on the effects slider's left end turns the effects down; the back key plays its
    // sound and leaves.
    const int sliderLeft = 1024 * 203 / 480, effectsY = q().getMeshY(442);
    scene.pointerPressed(sliderLeft + 1, effectsY, 0, 0);
    scene.pointerDragged(sliderLeft + 1, effectsY, 0);
    frame(scene);
    scene.pointerReleased(sliderLeft + 1, effectsY, 0);
    EXPECT_LT(engine().getSoundVolume(), 0.05f);
    EXPECT_EQ(scene.getVolumePointerId(), -1);
    // The back key clicks as every soft key does; the volume screen plays the same sound itself.
    core.calls.clear();
    tapBack(scene);
    EXPECT_EQ(core.take("play 1 5"), (Calls{"play 1 5 100", "play 1 5 100"}));
    settle(scene);
    EXPECT_EQ(scene.getMenuState(), S::MENU_OPTIONS);

    tapBack(scene);
    settle(scene);
    EXPECT_EQ(scene.getMenuState(), S::MENU_PAUSE);
    EXPECT_TRUE(P::workerIdle(scene));

    core.calls.clear();
    const int timer = Access::eventTimer(scene);
    tapBack(scene);
    settle(scene, 200);
    EXPECT_EQ(Access::eventTimer(scene), timer) << "the race stands still while the menu slides out";
    settle(scene);
    EXPECT_EQ(scene.getMenuState(), S::MENU_NONE);
    EXPECT_FALSE(P::workerIdle(scene));
    EXPECT_TRUE(contains(core.take("group 3"), "group 3 100"));
    EXPECT_EQ(engine().getLeftCommandID(), 0);
    EXPECT_EQ(iconState(), AppEngine::ICON_MENU_CLOSED);
    EXPECT_FALSE(q().getGroupVisible(55));
    EXPECT_LT(Access::eventTimer(scene), timer) << "racing again";
}

TEST_F(MenusTest, TheBackKeyIsIgnoredWhileTheMenuSlidesIn) {
    FadeScene& scene = racing();
    scene.pause();
    scene.resume();
    // The back key has slid in; the icon menu has not.
    for (int i = 0; i < 100 && engine().isSoftKeysAnimating(); ++i) slideSoftKeys(33);
    ASSERT_EQ(iconState(), AppEngine::ICON_MENU_SLIDING_IN);
    tapBack(scene);
    EXPECT_EQ(iconState(), AppEngine::ICON_MENU_SLIDING_IN);
    settle(scene);
    EXPECT_EQ(scene.getMenuState(), S::MENU_PAUSE);
    EXPECT_EQ(iconState(), AppEngine::ICON_MENU_IDLE);
    // Once it rests the key works.
    tapBack(scene);
    settle(scene);
    EXPECT_EQ(scene.getMenuState(), S::MENU_NONE);
}

TEST_F(MenusTest, ConfirmationsRestartOrQuitOnYesAndReturnToThePauseMenuOnNo) {
    struct Case {
        const char* name;
        int item;
        int button;
        int state;  // the race state afterwards
        int menu;   // the overlay afterwards
    };
    const Case cases[] = {
        {"restart no", ITEM_RESTART, AppEngine::WINDOW_MESH_DECLINE, S::STATE_MAIN, S::MENU_PAUSE},
        {"quit no", ITEM_QUIT, AppEngine::WINDOW_MESH_DECLINE, S::STATE_MAIN, S::MENU_PAUSE},
        // The race is set up again and its intro starts in the same frame.
        {"restart yes", ITEM_RESTART, AppEngine::WINDOW_MESH_ACCEPT, S::STATE_INTRO, S::MENU_NONE},
        {"quit yes", ITEM_QUIT, AppEngine::WINDOW_MESH_ACCEPT, S::STATE_EXIT, S::MENU_NONE},
    };
    // A loaded race, so that a restart sets up a real grid.
    loadCircuitTrack();
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    loadHere(scene);
    scene.stateTransition(S::STATE_START_RACE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access::state(scene) = S::STATE_MAIN;
        engine().startFadeIn();
        settle(scene, 1000);
        openPause(scene);
        tapItem(scene, c.item);
        settle(scene);
        const int confirm = c.item == ITEM_QUIT ? S::MENU_CONFIRM_QUIT : S::MENU_CONFIRM_RESTART;
        ASSERT_EQ(scene.getMenuState(), confirm);
        ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
        core.calls.clear();
        tapMesh(scene, c.button);
        // The window closes; a yes fades to black first.
        for (int i = 0; i < 200 && scene.getMenuState() == confirm; ++i) frame(scene);
        EXPECT_EQ(scene.getMenuState(), c.menu);
        EXPECT_EQ(scene.getState(), c.state);
        if (c.state == S::STATE_INTRO) {
            EXPECT_FALSE(P::workerIdle(scene)) << "the new race reads the tilt at the racing rate";
        }
        if (c.state == S::STATE_EXIT) {
            EXPECT_FALSE(contains(core.take("group 3"), "group 3 100"))
                << "the race stays silent on the way out";
            EXPECT_EQ(EngineTestAccess::requestedScene(engine()), AppEngine::SCENE_MENU);
        }
        settle(scene, 200);
        EXPECT_EQ(scene.getMenuState(), c.menu);
        if (c.menu == S::MENU_PAUSE) {
            settle(scene);
            tapBack(scene);
            settle(scene);
            ASSERT_EQ(scene.getMenuState(), S::MENU_NONE);
        }
    }
}

TEST_F(MenusTest, TogglesFlipTheSettingAndIconAtOnceAndAreSavedAndShownOnReopening) {
    struct Case {
        const char* name;
        int item;
        int mesh;
        bool (AppEngine::*get)() const;
        int on, off;  // the icon for each setting
    };
    const Case cases[] = {
        {"car markers", ITEM_MARKERS, 416, &AppEngine::areCarMarkersEnabled, 218, 217},
        {"miles", ITEM_MILES, 418, &AppEngine::areUnitsMiles, 219, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeScene& scene = racing();
        openPause(scene);
        openOptions(scene);
        AppEngine& e = engine();
        const bool before = (e.*c.get)();
        EXPECT_EQ(texture(c.mesh), before ? c.on : c.off);

        tapItem(scene, c.item);
        settle(scene);
        EXPECT_EQ(scene.getMenuState(), S::MENU_OPTIONS) << "the menu stays open";
        EXPECT_EQ(iconState(), AppEngine::ICON_MENU_IDLE);
        EXPECT_EQ((e.*c.get)(), !before);
        EXPECT_EQ(texture(c.mesh), before ? c.off : c.on);
        EXPECT_EQ(AppEngine::menuItemIsToggled(P::optionsModel(scene), c.item) != 0, !before);

        // Reopened, the options show the setting as it is now.
        tapBack(scene);
        settle(scene);
        ASSERT_EQ(scene.getMenuState(), S::MENU_PAUSE);
        openOptions(scene);
        EXPECT_EQ(texture(c.mesh), before ? c.off : c.on);
        EXPECT_EQ(AppEngine::menuItemIsToggled(P::optionsModel(scene), c.item) != 0, !before);

        // The worker writes what it was asked to save before it ends with the scene.
        m_fadeScene.reset();
        midp::array<signed char> bytes;
        ASSERT_TRUE(SavedRecords::read("gamesett", bytes));
        SettingsRecord saved;
        saved.carMarkers = e.areCarMarkersEnabled() == false;  // the opposite, so the read must set it
        saved.unitsMiles = e.areUnitsMiles() == false;
        ASSERT_TRUE(saved.decode(bytes));
        EXPECT_EQ(saved.carMarkers, e.areCarMarkersEnabled());
        EXPECT_EQ(saved.unitsMiles, e.areUnitsMiles());
        EXPECT_EQ(c.item == ITEM_MARKERS ? saved.carMarkers : saved.unitsMiles, !before);
    }
}

// A tap on the window turns the page with a ripple where the finger left; the back key returns to
// the pause menu. In the system language with an extra notice page, the notice goes with the help.
TEST_F(MenusTest, HelpTurnsItsPagesWithARippleAtTheTouchAndBackReturnsToThePauseMenu) {
    m_ppsDir.emplace("menus");
    ASSERT_TRUE(m_ppsDir->made());
    m_ppsRoot = m_ppsDir->path();
    pps::setRoot(m_ppsRoot);
    for (const char* locale : {"en_US", "ko_KR"}) {
        SCOPED_TRACE(locale);
        const bool korean = std::string(locale) == "ko_KR";
        ASSERT_TRUE(
            pps::publish("/pps/services/confstr/_CS_LOCALE", std::string("_CS_LOCALE::") + locale + "\n"));
        FadeScene& scene = racing();
        openPause(scene);
        tapItem(scene, ITEM_HELP);
        settle(scene);
        ASSERT_EQ(scene.getMenuState(), S::MENU_HELP);
        ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
        const int pages = engine().getWindowPageCount();
        if (korean) {
            ASSERT_GE(pages, 2) << "the notice has a page of its own";
        }

        const int x = q().getMeshX(MESH_NEXT_PAGE) + 20, y = q().getMeshY(MESH_NEXT_PAGE) + 10;
        tap(scene, x, y);
        EXPECT_EQ(engine().getWindowPage(), 1 % pages);
        EXPECT_TRUE(q().getGroupVisible(GROUP_RIPPLE));
        const AnimPlayerQuad* ripple = q().getAnim(ANIM_RIPPLE);
        ASSERT_NE(ripple, nullptr);
        EXPECT_TRUE(ripple->m_playing);
        EXPECT_EQ(q().getMeshX(450), x);
        EXPECT_EQ(q().getMeshY(450), y);
        // Below the window nothing turns.
        settle(scene);
        const int belowY = q().getMeshBottom(MESH_NEXT_PAGE) + 5;
        ASSERT_LT(belowY, 600);
        ASSERT_FALSE(
            q().isPointWithinMesh(AppEngine::getCommandMeshId(AppEngine::COMMAND_BACK), 512, belowY, 15, 15));
        tap(scene, 512, belowY);
        EXPECT_EQ(engine().getWindowPage(), 1 % pages);

        // On to the last page, where the Korean notice shows.
        for (int i = 0; i < pages && engine().getWindowPage() != pages - 1; ++i)
            tapMesh(scene, MESH_NEXT_PAGE);
        ASSERT_EQ(engine().getWindowPage(), pages - 1);
        EXPECT_EQ(q().getGroupVisible(GROUP_KOREAN_NOTICE), korean);
        tapBack(scene);
        EXPECT_FALSE(q().getGroupVisible(GROUP_KOREAN_NOTICE));
        EXPECT_EQ(q().getMeshVisible(MESH_KOREAN_NOTICE), !korean) << "hidden when it was shown";
        settle(scene);
        EXPECT_EQ(scene.getMenuState(), S::MENU_PAUSE);
        EXPECT_FALSE(q().getGroupVisible(GROUP_RIPPLE));
        EXPECT_EQ(engine().getWindowState(), AppEngine::WINDOW_CLOSED);
    }
}

}  // namespace
