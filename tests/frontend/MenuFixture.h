#pragma once

// The front end over the engine and the sample folder: the texts, the tables, the quad data and
// the engine's own quad groups loaded as the start-up leaves them, a new career sized by the
// tables, a sound manager that records what the scene asks of it, a seeded engine, and a SceneMenu
// built and started by the engine's own scene change. Frames run through the engine (the touches
// queued on the engine are handed to the scene there); the loading runs to its end on the test's
// thread or on the scene's own loading thread.

#include <functional>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEngine.h"
#include "frontend/SceneMenu.h"
#include "tests/engine/EngineFixture.h"
#include "tests/race/LoadingFixture.h"

// Base is the test class the fixture builds on (a GL context fixture for picture tests).
template <class Base>
class MenuFixtureOn : public EngineFixtureOn<Base> {
protected:
    using Engine = EngineFixtureOn<Base>;

    void SetUp() override {
        Engine::SetUp();
        if (this->HasFatalFailure()) return;
        AppEngine& e = this->engine();
        // The canvas the size of the display, as the program's window makes it.
        e.sizeChanged(framework::engineCanvasWidth(), framework::engineCanvasHeight());
        this->loadTexts();
        ASSERT_TRUE(loadRaceTables(e));
        e.doStartupLoading();  // the engine's own quads: soft keys, title, loading screen
        this->loadStores();    // a new career
        EngineTestAccess::setMediaManager(e, &sounds);
        e.seedRandom(7);
        SceneMenu::m_startupStatesDone = 0;  // a fresh process
    }
    void TearDown() override {
        closeMenu();
        EngineTestAccess::setMediaManager(this->engine(), nullptr);
        Engine::TearDown();
    }

    // Builds the front end as the engine does for a request of scene 0 with arg (-1: game start,
    // else the menu state after a race) and starts it.
    SceneMenu& startMenu(int arg) {
        this->engine().performChangeScene(AppEngine::SCENE_MENU, arg);
        return menu();
    }
    // The engine's current front end (the test fails when there is none).
    SceneMenu& menu() {
        auto* scene = dynamic_cast<SceneMenu*>(this->engine().getSceneMenu());
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    // Ends and releases the engine's current scene, as the engine does before building the next.
    void closeMenu() {
        Scene* scene = this->engine().getCurrentScene();
        if (scene == nullptr) return;
        scene->end();
        EngineTestAccess::setScene(this->engine(), nullptr);
    }

    // One engine frame of dt ms: a pending scene change is carried out first (so a frame after
    // the menu asked for the race builds the race), then the queued touches and the scene's
    // update.
    void frame(int dt = 33) { this->engine().update(dt); }
    void frames(int n, int dt = 33) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Frames until done() holds, at most maxFrames; whether it held.
    bool framesUntil(const std::function<bool()>& done, int maxFrames, int dt = 33) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame(dt);
        return done();
    }
    // From the menu shown now to the quick-race chooser: frames until the chooser is active and
    // the soft keys rest, at most 300; whether they did.
    bool openQuickRace(SceneMenu& m) {
        m.stateTransitionOut(SceneMenu::STATE_QUICK_RACE);
        return framesUntil(
            [&] {
                return m.getState() == SceneMenu::STATE_QUICK_RACE &&
                       m.getPhase() == SceneMenu::PHASE_ACTIVE && !this->engine().isSoftKeysAnimating();
            },
            300);
    }
    // Touches queued on the engine, handed to the scene by the next frame.
    void press(int x, int y, int id = 0) { this->engine().pointerPressed(x, y, id, 0); }
    void drag(int x, int y, int id = 0) { this->engine().pointerDragged(x, y, id); }
    void release(int x, int y, int id = 0) { this->engine().pointerReleased(x, y, id); }
    void tap(int x, int y, int id = 0) {
        press(x, y, id);
        release(x, y, id);
    }

    // Runs the loading steps on the test's thread until the progress reaches 100 (at most 200
    // steps), then doneLoading as the frame that sees 100 does. False when 100 was not reached.
    bool loadHere() {
        SceneMenu& m = menu();
        for (int i = 0; i < 200 && m.getLoadingProgress() < 100; ++i) m.updateLoadingState(100);
        if (m.getLoadingProgress() < 100) return false;
        m.doneLoading();
        return true;
    }
    // After start(s) with s a menu state: frames until the scene's own loading thread has
    // finished and the scene left STATE_LOADING, at most maxFrames.
    bool loadWithThread(int maxFrames = 2000) {
        return framesUntil([this] { return menu().getState() != SceneMenu::STATE_LOADING; }, maxFrames);
    }

    RaceSounds sounds;
};

using MenuFixture = MenuFixtureOn<::testing::Test>;
