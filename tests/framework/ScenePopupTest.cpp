// The popup over the scene: what it opens, what it restores, and the quick-race screen's frame.
#include <gtest/gtest.h>

#include "QuadFileBuilder.h"
#include "SceneDoubles.h"
#include "WidgetEngineStubs.h"
#include "framework/QuadEffectManager.h"
#include "framework/Scene.h"

namespace {

AppEngine* const ENGINE = reinterpret_cast<AppEngine*>(0x1000);

// Mesh 426, the window frame, in a quad layer of 430 meshes, loaded and hidden.
class ScenePopupTest : public ::testing::Test {
protected:
    static constexpr int FRAME = 426;

    void SetUp() override {
        frameworktest::QuadFile f;
        f.images = {{5}};
        f.regions = {{0, 0, 0, 0, 0, 0, 0}};
        f.groups = {{-1, 1, 0, 0, 0, FRAME + 1}};
        f.meshes.resize(FRAME + 1);
        frameworktest::loadQuadBytes(quads, f.bytes());
        quads.loadMesh(FRAME);
        quads.setMeshVisible(FRAME, false);
        engine = &frameworktest::resetWidgetEngine();
        engine->quads = &quads;
        engine->popupSoftKeyLeft = 1;
        engine->popupSoftKeyRight = 2;
        engine->scene = &scene;
    }
    void TearDown() override { frameworktest::resetWidgetEngine(); }

    QuadEffectManager quads;
    frameworktest::WidgetEngine* engine = nullptr;
    frameworktest::PlainScene scene{ENGINE};
};

TEST_F(ScenePopupTest, ShowsItsBoxWithoutSoftKeysAndRestoresTheWindowAndKeys) {
    struct Case {
        const char* name;
        signed char kind;
        int windowKind;
        const char* box;
        bool frameShown;  // the quick-race screen shows no engine window: the box needs the frame
    };
    const Case cases[] = {
        {"channels over a confirmation", 0, 2, "messagebox 529 popup 0", false},
        {"another kind over a story", 3, 4, "messagebox 0 popup 3", false},
        {"no window recorded", 0, -1, "messagebox 529 popup 0", false},
        {"over the quick-race screen", 0, 8, "messagebox 529 popup 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->log.clear();
        engine->windowKind = c.windowKind;
        quads.setMeshVisible(FRAME, false);
        scene.showPopup(c.kind);
        EXPECT_EQ(scene.getPopupKind(), c.kind);
        // The engine records neither the box nor the cleared keys: the popup kind is set first.
        EXPECT_EQ(engine->log, (std::vector<std::string>{c.box, "softkeys 0 0"}));
        EXPECT_EQ(quads.getMeshVisible(FRAME), c.frameShown);

        engine->log.clear();
        scene.hidePopup();
        EXPECT_EQ(scene.getPopupKind(), Scene::POPUP_NONE);
        EXPECT_EQ(engine->log, (std::vector<std::string>{"wrap tip", "reopen " + std::to_string(c.windowKind),
                                                         "unset sms keys", "softkeys 1 2"}));
    }
}

TEST_F(ScenePopupTest, AdvancesAndDrawsTheWindowOverTheDim) {
    scene.showPopup(0);
    engine->log.clear();
    scene.updatePopup(33);
    scene.renderPopup(nullptr);
    EXPECT_EQ(engine->log, (std::vector<std::string>{"window update 33", "dim", "window render"}));
}

}  // namespace
