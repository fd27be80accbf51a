// The scene base: its descriptor and life, the interface sounds and the key test.
#include "framework/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneDoubles.h"
#include "SceneEngineStubs.h"
#include "media/MediaManager.h"
#include "runtime/lang/String.h"

namespace {

// Never dereferenced: the scene only hands it back to the engine's calls.
AppEngine* const ENGINE = reinterpret_cast<AppEngine*>(0x1000);

using frameworktest::PlainScene;
using frameworktest::RecordingMediaManager;

// Gives the scene a recording sound manager by way of the engine record. That record is static and
// outlives each test, so TearDown resets it; otherwise it would keep a pointer to a destroyed
// manager.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { frameworktest::resetSceneEngine().media = &media; }
    void TearDown() override { frameworktest::resetSceneEngine(); }

    RecordingMediaManager media;
    PlainScene scene{ENGINE};
};

TEST(Scene, StartsWithoutPopupOrProgressAndLivesByItsCount) {
    bool destroyed = false;
    auto* scene = new PlainScene(ENGINE, &destroyed);
    EXPECT_EQ(scene->getEngine(), ENGINE);
    EXPECT_EQ(scene->getLoadingProgress(), 0);
    EXPECT_EQ(scene->getPopupKind(), Scene::POPUP_NONE);

    // The engine and a loading thread hold it as an Object and as a Runnable: one count.
    midp::Object* asObject = scene;
    // Both pointers lead to the same object through different bases. Two increments need two
    // decrements, whichever base each one goes through, and DECREF answers true only for the one
    // that destroys the object.
    midp::Runnable* asRunnable = scene;
    midp::INCREF(asObject);
    midp::INCREF(asRunnable);
    EXPECT_FALSE(midp::DECREF(asRunnable));
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(midp::DECREF(asObject));
    EXPECT_TRUE(destroyed);
}

TEST(Scene, ClassIsGameSceneWithoutInstances) {
    // PlainScene does not override getClass(), so the name checked here is the one the scene base
    // reports.
    PlainScene scene(ENGINE);
    midp::Class* cls = scene.getClass();
    midp::INCREF(cls);
    midp::String* name = cls->getName();
    midp::INCREF(name);
    EXPECT_STREQ(name->c_str(), "game.Scene");
    // The class can be asked for an instance but answers null.
    EXPECT_EQ(cls->newInstance(), nullptr);
    midp::DECREF(name);
    midp::DECREF(cls);
}

TEST_F(SceneTest, InterfaceSoundsRestartAtFullVolume) {
    struct Case {
        const char* name;
        void (Scene::*play)();
        int soundId;
    };
    const Case cases[] = {
        {"select", &Scene::playSoundSelect, 4},
        {"back", &Scene::playSoundBack, 5},
        {"toggle", &Scene::playSoundToggle, 6},
        {"navigate", &Scene::playSoundNavigate, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.calls.clear();
        frameworktest::sceneEngine().engines.clear();
        (scene.*c.play)();
        const std::string id = std::to_string(c.soundId);
        // The stop has to come before the play, so a sound that is still running starts again. For
        // select this reads "stop 1 4", then "play 1 4 100".
        EXPECT_EQ(media.calls, (std::vector<std::string>{"stop 1 " + id, "play 1 " + id + " 100"}));
        // One entry means the engine was asked once per sound, and with the scene's own pointer.
        EXPECT_EQ(frameworktest::sceneEngine().engines, std::vector<AppEngine*>{ENGINE});
    }
}

TEST_F(SceneTest, InterfaceSoundsBeforeTheSoundManagerExistDoNothing) {
    // The engine now answers null for the sound manager, and the play methods have to return
    // without using it.
    frameworktest::sceneEngine().media = nullptr;
    scene.playSoundSelect();
    scene.playSoundNavigate();
    EXPECT_TRUE(media.calls.empty());
}

// A match needs one common bit in either pair: keys 0x50 against mask 0x30 share 0x10. An empty
// mask matches nothing, even with every key held.
TEST_F(SceneTest, CheckKeysClearsTheEngineKeysOnlyOnAMatch) {
    struct Case {
        const char* name;
        int keys, commands, keyMask, commandMask;
        bool matches;
    };
    const Case cases[] = {
        {"nothing held", 0, 0, 0x30, 0x3, false},
        {"other keys and commands", 0x40, 0x4, 0x30, 0x3, false},
        {"held keys, empty masks", 0xFF, 0xFF, 0, 0, false},
        {"one key of the mask", 0x10 | 0x40, 0, 0x30, 0x3, true},
        {"one command of the mask", 0, 0x2 | 0x8, 0x30, 0x3, true},
        {"both", 0x20, 0x1, 0x30, 0x3, true},
        {"command only, empty key mask", 0x10, 0x1, 0, 0x1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameworktest::SceneEngineCalls& engine = frameworktest::resetSceneEngine();
        EXPECT_EQ(scene.checkKeys(c.keys, c.commands, c.keyMask, c.commandMask), c.matches);
        // Either kind of match clears both sorts of key. In the last case only a command matches,
        // yet a key clear is still recorded, with the empty mask 0.
        EXPECT_EQ(engine.commandClears, c.matches ? 1 : 0);
        // The whole key mask is cleared, not only the bits that were held.
        EXPECT_EQ(engine.keyBitClears, c.matches ? std::vector<int>{c.keyMask} : std::vector<int>{});
        for (AppEngine* e : engine.engines) EXPECT_EQ(e, ENGINE);
    }
}

}  // namespace
