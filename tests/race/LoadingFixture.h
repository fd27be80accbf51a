#pragma once

// A race scene over the engine with the sample folder's tables, for the loading and car-pool
// tests: the tables the race reads, the quad layer's records, a sound manager that records what
// the race asks of it, a quick race of a chosen event type and a seeded engine.

#include <memory>
#include <string>
#include <vector>

#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "tests/engine/EngineFixture.h"
#include "tests/race/SceneGameTestAccess.h"

// Reaches the scene's loading state for the tests.
struct SceneGameTestAccess::Loading {
    // The event type the scene's core reads from the engine at construction.
    static void setEventType(SceneGame& scene, int type) {
        scene.m_eventType = type;
        scene.m_policeAmbience =
            type == Event::TYPE_COP_TAKEOUT || type == Event::TYPE_HOT_CAR || type == Event::TYPE_TUTORIAL;
    }
    static void set2DImageMask(SceneGame& scene, long long mask) { scene.m_2DImageMask = mask; }
    static void setLoadingControl(SceneGame& scene, int control) { scene.m_loadingControl.store(control); }
    static int nitroMeterLevel(const SceneGame& scene) { return scene.m_nitroMeterLevel; }
    static m3g::World* world(const SceneGame& scene) { return scene.m_world; }
    static m3g::Camera* camera(const SceneGame& scene) { return scene.m_camera; }
    static m3g::Node* countdownNode(const SceneGame& scene) { return scene.m_countdownNode; }
    static m3g::Node* sparkNode(const SceneGame& scene, int i) { return scene.m_sparkNodes[i]; }
    static m3g::Node* smokeNode(const SceneGame& scene, int i) { return scene.m_smokeNodes[i]; }
    static m3g::Node* sky(const SceneGame& scene) { return scene.m_sky; }
    static m3g::Fog* fog(const SceneGame& scene) { return scene.m_fog; }
    static TrackObject*& playerCar(SceneGame& scene) { return scene.m_playerCar; }
    static TrackObject* slot(SceneGame& scene, int i) { return scene.m_allObjects[i]; }
};

// Records "load", "free", "play", "loop" and "group" calls with their arguments.
class RaceSounds : public MediaManager {
public:
    RaceSounds() : MediaManager(12) {}
    // Fades end before the overrides they call are gone.
    ~RaceSounds() override { endFades(); }
    bool loadMedia(int group, int id, int) override {
        record("load " + std::to_string(group) + " " + std::to_string(id));
        return true;
    }
    void freeMedia(int group, int id) override {
        record("free " + std::to_string(group) + " " + std::to_string(id));
    }
    void playMedia(int group, int id, int volume) override {
        record("play " + std::to_string(group) + " " + std::to_string(id) + " " + std::to_string(volume));
    }
    void setLoopCount(int group, int id, int count) override {
        record("loop " + std::to_string(group) + " " + std::to_string(id) + " " + std::to_string(count));
    }
    void setGroupVolume(int group, float volume) override {
        record("group " + std::to_string(group) + " " + std::to_string(static_cast<int>(volume * 100)));
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_calls);
        return out;
    }

private:
    void record(std::string call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// What a race reads of the engine before it loads: the tables, the appearance library, the 3D
// animations and the quad layer's data.
inline bool loadRaceTables(AppEngine& e) {
    constexpr int QUADS_RESOURCE = 63;  // quads.bin
    if (!(e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
          AppEngine::initAppearanceLibrary() && e.loadTunershopData() && e.loadEventSectorData())) {
        return false;
    }
    e.loadAnimManager3D();
    e.m_quads.loadQuadData(e.getResourceManager().loadBinaryFile(QUADS_RESOURCE));
    return true;
}

class LoadingFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (HasFatalFailure()) return;
        AppEngine& e = engine();
        ASSERT_TRUE(loadRaceTables(e));
        EngineTestAccess::setMediaManager(e, &sounds);
        e.setRaceParameters(AppEngine::RACE_MODE_QUICK);
        e.seedRandom(7);
    }
    void TearDown() override {
        m_scene.reset();
        EngineTestAccess::setMediaManager(engine(), nullptr);
        EngineFixture::TearDown();
    }

    // A new scene (the one before is destroyed) for a quick race of the event type.
    SceneGame& makeScene(int eventType) {
        m_scene.reset();
        engine().getQuickRaceEvent().m_type = static_cast<signed char>(eventType);
        m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        return *m_scene;
    }
    // Runs the loading steps on the test's thread until the load ends; the progress after each.
    std::vector<int> loadHere(SceneGame& scene) {
        std::vector<int> progress;
        scene.preLoadSetup();
        while (scene.getLoadingControl() != SceneGame::LOADING_FINISHED && progress.size() < 100) {
            scene.updateLoadingState(SceneGame::LOADING_THREAD_DT);
            progress.push_back(scene.getLoadingProgress());
        }
        return progress;
    }

    RaceSounds sounds;
    std::unique_ptr<SceneGame> m_scene;
};
