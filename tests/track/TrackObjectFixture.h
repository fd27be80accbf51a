#pragma once

// Road objects over the engine of the generated sample folder (car and objects tables loaded, a
// quick race) with the scripted race scene on a fixed seed, a sound manager that records what
// is loaded, played and freed, and a generated closed track.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "media/MediaManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/track/FakeRaceScene.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

class RecordingSounds : public MediaManager {
public:
    RecordingSounds() : MediaManager(12) {}
    // Fades end before the overrides they call are gone.
    ~RecordingSounds() override { endFades(); }
    bool loadMedia(int group, int id, int) override {
        if (recording) calls.push_back("load " + std::to_string(group) + " " + std::to_string(id));
        return true;
    }
    void freeMedia(int group, int id) override {
        if (recording) calls.push_back("free " + std::to_string(group) + " " + std::to_string(id));
    }
    void playMedia(int group, int id, int volume) override {
        if (recording)
            calls.push_back("play " + std::to_string(group) + " " + std::to_string(id) + " " +
                            std::to_string(volume));
    }
    std::vector<std::string> calls;
    // Off: calls are not recorded (recording allocates; a steady frame must not).
    bool recording = true;
};

class TrackObjectFixture : public EngineFixtureOn<::testing::Test> {
protected:
    static constexpr int ONE = 1 << 16;

    void SetUp() override {
        EngineFixtureOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine().loadCarData());
        ASSERT_TRUE(engine().loadObjectData());
        EngineTestAccess::setMediaManager(engine(), &sounds);
        engine().setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine().getQuickRaceEvent().m_type = Event::TYPE_CIRCUIT;
        // A closed loop of 16 nodes, radius 40.
        for (int i = 0; i < 16; ++i) {
            const double a = 6.283185307179586 * i / 16;
            spline.addNode(static_cast<int>(40 * ONE * std::cos(a)), 0,
                           static_cast<int>(40 * ONE * std::sin(a)), 0, 0, 0, 0);
        }
        spline.buildSpline(true);
        scene.spline = &spline;
        scene.reseedEngine();
    }
    void TearDown() override {
        objects.clear();
        EngineTestAccess::setMediaManager(engine(), nullptr);
        EngineFixtureOn<::testing::Test>::TearDown();
    }

    // A new slot of the scene (kept until the test ends).
    TrackObject& slot() {
        objects.push_back(std::make_unique<TrackObject>(&scene));
        objects.back()->setID(static_cast<int>(objects.size()) - 1);
        return *objects.back();
    }

    RecordingSounds sounds;
    NonUniformSpline spline;
    FakeRaceScene scene{7};
    std::vector<std::unique_ptr<TrackObject>> objects;
};
