#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "SceneEngineStubs.h"
#include "WidgetEngineStubs.h"
#include "framework/QuadEffectManager.h"
#include "framework/Scene.h"
#include "media/MediaManager.h"

namespace frameworktest {

// Records the sound manager's stops and plays, and plays nothing.
class SoundLog : public MediaManager {
public:
    SoundLog() : MediaManager(12) {}
    void stopMedia(int group, int soundId) override {
        calls.push_back("stop " + std::to_string(group) + " " + std::to_string(soundId));
    }
    void playMedia(int group, int soundId, int volume) override {
        calls.push_back("play " + std::to_string(group) + " " + std::to_string(soundId) + " " +
                        std::to_string(volume));
    }
    std::vector<std::string> calls;
};

// A scene with nothing of its own, for the scene base's services.
class PlainScene : public Scene {
public:
    explicit PlainScene(AppEngine* engine) : Scene(engine) {}
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics*) override {}
    void processKeys(int, int) override {}
    void pointerDragged(int, int, int) override {}
    void pointerPressed(int, int, int, int) override {}
    void pointerReleased(int, int, int) override {}
    void update(int) override {}
};

// The widgets' engine over respack's quads.bin on the 1024 x 600 canvas (no pictures: every image
// file is missing), with a recording sound manager.
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetQuadEngine();
        resetSceneEngine().media = &sounds;
        resetWidgetEngine().quads = &quads;
        std::ifstream file(VOSKET_RESPACK_QUADS, std::ios::binary);
        ASSERT_TRUE(file) << VOSKET_RESPACK_QUADS;
        const std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        loadQuadBytes(quads, std::vector<signed char>(raw.begin(), raw.end()));
    }
    void TearDown() override {
        resetWidgetEngine();
        resetSceneEngine();
    }
    WidgetEngine& engine() { return widgetEngine(); }

    QuadEffectManager quads;
    SoundLog sounds;
};

}  // namespace frameworktest
