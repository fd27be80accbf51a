#pragma once

// The race scene's core under test: a scene whose fade completion the test decides, a sound
// manager that records what the core asks of it, and access to the core's state.

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "tests/race/LoadingFixture.h"
#include "tests/race/SceneGameTestAccess.h"
#include "track/TrackObject.h"

// A race scene whose engine fade reaches its colour when the test says so.
class FadeScene : public SceneGame {
public:
    using SceneGame::SceneGame;
    bool fadeReached = true;

protected:
    bool fadeColourReached() override { return fadeReached; }
};

// Records "play g id volume", "group g volume%" and "fade g target% ms" asked by the test's own
// thread; the volume steps of the sound manager's fade threads are not the race's calls.
class CoreSounds : public MediaManager {
public:
    CoreSounds() : MediaManager(12) {}
    // Fades end before the overrides they call are gone.
    ~CoreSounds() override { endFades(); }
    void playMedia(int group, int id, int volume) override {
        record("play " + std::to_string(group) + " " + std::to_string(id) + " " + std::to_string(volume));
    }
    void setGroupVolume(int group, float volume) override {
        record("group " + std::to_string(group) + " " + std::to_string(static_cast<int>(volume * 100)));
    }
    void fadeGroupVolumeTo(int group, float target, int ms, MediaManagerFadeListener*) override {
        record("fade " + std::to_string(group) + " " + std::to_string(static_cast<int>(target * 100)) + " " +
               std::to_string(ms));
    }
    // The calls that start with prefix, taken out of the record.
    std::vector<std::string> take(const std::string& prefix) {
        std::vector<std::string> out, rest;
        for (std::string& c : calls) (c.rfind(prefix, 0) == 0 ? out : rest).push_back(c);
        calls.swap(rest);
        return out;
    }
    std::vector<std::string> calls;

protected:
    void record(std::string call) {
        if (std::this_thread::get_id() == m_owner) calls.push_back(std::move(call));
    }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
};

class SceneFixture : public LoadingFixture {
protected:
    using Access = SceneGameTestAccess;

    void SetUp() override {
        LoadingFixture::SetUp();
        if (HasFatalFailure()) return;
        EngineTestAccess::setMediaManager(engine(), &core);
    }
    void TearDown() override {
        m_fadeScene.reset();
        LoadingFixture::TearDown();
    }

    // A new scene for an event of the type in the race mode (the one before is destroyed).
    FadeScene& makeFadeScene(int eventType, int raceMode = AppEngine::RACE_MODE_QUICK) {
        m_fadeScene.reset();
        engine().setRaceParameters(raceMode);
        if (raceMode == AppEngine::RACE_MODE_QUICK) {
            engine().getQuickRaceEvent().m_type = static_cast<signed char>(eventType);
        } else {
            engine().getCurrentEvent().m_type = static_cast<signed char>(eventType);
        }
        m_fadeScene = std::make_unique<FadeScene>(&engine(), engine().getAnimationManager3D());
        return *m_fadeScene;
    }
    // Slot 0 initialised as the player car and made the scene's player.
    TrackObject& makePlayer(SceneGame& scene) {
        TrackObject* player = scene.getAllObjects()[0];
        player->init(TrackObject::TYPE_PLAYER);
        Access::playerCar(scene) = player;
        return *player;
    }

    CoreSounds core;
    std::unique_ptr<FadeScene> m_fadeScene;
};
