#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "SceneDoubles.h"
#include "SceneEngineStubs.h"
#include "WidgetEngineStubs.h"
#include "framework/QuadEffectManager.h"
#include "framework/Scene.h"
#include "media/MediaManager.h"
#include "tests/TestPaths.h"

namespace frameworktest {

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
    RecordingMediaManager sounds;
};

}  // namespace frameworktest
