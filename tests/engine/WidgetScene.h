#pragma once

// The engine's shared widgets as a scene uses them: a scene that hands its touches to the icon
// menu and the car carousel and runs their updates, and a fixture that makes it the engine's
// scene over the sample quads, texts and car table. Touches go through the engine's queue and
// reach the widgets in the engine's update, as in the game.

#include <string>
#include <vector>

#include "tests/engine/SceneHostFixture.h"
#include "tests/framework/SceneDoubles.h"

namespace enginetest {

// Icon pictures (texture regions) the tests give the icon menu, one per button position.
constexpr int ICONS[6] = {168, 169, 171, 172, 173, 174};

class WidgetScene : public frameworktest::PlainScene {
public:
    explicit WidgetScene(AppEngine* engine) : PlainScene(engine) {}
    void render(midp::Graphics* g) override {
        if (getEngine()->isCarMenuVisible()) {
            getEngine()->renderCarMenu(g);
        } else {
            getEngine()->renderIconMenu(g);
        }
    }
    void pointerPressed(int x, int y, int id, int) override {
        getEngine()->iconMenuPressed(x, y, id);
        getEngine()->carMenuPressed(x, y, id);
    }
    void pointerDragged(int x, int y, int id) override {
        getEngine()->iconMenuDragged(x, y, id);
        getEngine()->carMenuDragged(x, y, id);
    }
    void pointerReleased(int x, int y, int id) override {
        getEngine()->iconMenuReleased(x, y, id);
        releases.push_back(getEngine()->carMenuReleased(x, y, id));
    }
    void update(int dt) override {
        chosen += getEngine()->updateIconMenu(dt);
        selected += getEngine()->updateCarMenu(dt);
    }

    int chosen = 0;             // choices the icon menu's updates reported
    int selected = 0;           // select presses the carousel's updates reported
    std::vector<int> releases;  // what each carousel release returned
};

template <class Base>
class WidgetFixtureOn : public SceneHostFixture<WidgetScene, Base> {
protected:
    using Host = SceneHostFixture<WidgetScene, Base>;
    using Host::engine;

    void SetUp() override {
        Host::SetUp();
        engine().sizeChanged(1024, 600);
        ASSERT_TRUE(engine().loadTrackData() && engine().loadSplineData() && engine().loadCarData());
        this->loadTexts();
        // Child groups first: loading a group loads its children, with the pictures known by then.
        this->loadSampleQuads({17, 20, 68, 69, 70, 61, 62, 63, 64, 65, 66, 67, 55, 75, 76, 59});
        // The button backings and the icons the tests give the icon menu.
        for (int region : {195, 197}) this->loadSampleRegionPicture(region);
        for (int region : ICONS) this->loadSampleRegionPicture(region);
        this->host(new WidgetScene(&engine()));
        this->lendSounds(&media);
    }

    QuadEffectManager& quads() { return engine().m_quads; }
    // One frame of the engine: the queued touches, then the scene's update.
    void frame(int dt = 33) { engine().update(dt); }
    // Frames until the widgets' animations have run their course.
    void settle(int ms = 1000) {
        for (int t = 0; t < ms; t += 33) frame();
    }
    void press(int x, int y, int id = 0) { engine().pointerPressed(x, y, id, 0); }
    void drag(int x, int y, int id = 0) { engine().pointerDragged(x, y, id); }
    void release(int x, int y, int id = 0) { engine().pointerReleased(x, y, id); }

    frameworktest::RecordingMediaManager media;
};

using WidgetFixture = WidgetFixtureOn<::testing::Test>;

}  // namespace enginetest
