#pragma once

// The engine over the sample folder hosting a scene the test made, with a sound manager the test
// lends it: at the test's end the engine's scene is released, then the sound manager taken back,
// before the engine goes.

#include <gtest/gtest.h>

#include "framework/Scene.h"
#include "media/MediaManager.h"
#include "tests/engine/EngineFixture.h"

// SceneT is the test's scene; Base the test class the engine fixture builds on (a GL context
// fixture for picture tests).
template <class SceneT = Scene, class Base = ::testing::Test>
class SceneHostFixture : public EngineFixtureOn<Base> {
protected:
    void TearDown() override {
        EngineTestAccess::setScene(this->engine(), nullptr);
        if (m_soundsLent) EngineTestAccess::setMediaManager(this->engine(), nullptr);
        EngineFixtureOn<Base>::TearDown();
    }

    // Makes s (held by the engine from now on) the engine's current scene.
    void host(SceneT* s) {
        scene = s;
        EngineTestAccess::setScene(this->engine(), s);
    }
    // Makes sounds (the test's own) the engine's sound manager until the test ends.
    void lendSounds(MediaManager* sounds) {
        EngineTestAccess::setMediaManager(this->engine(), sounds);
        m_soundsLent = true;
    }
    // n engine frames of 33 ms each.
    void frames(int n) {
        for (int i = 0; i < n; ++i) this->engine().update(33);
    }

    SceneT* scene = nullptr;  // held by the engine

private:
    bool m_soundsLent = false;
};
