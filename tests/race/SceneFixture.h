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
#include "track/TrackObject.h"

// A race scene whose engine fade reaches its colour when the test says so.
class FadeScene : public SceneGame {
public:
    using SceneGame::SceneGame;
    bool fadeReached = true;

protected:
    bool fadeColourReached() override { return fadeReached; }
};

// The core's fields the tests set up or read.
class SceneGameTestAccess {
public:
    static int& state(SceneGame& s) { return s.m_state; }
    static int& raceResult(SceneGame& s) { return s.m_raceResult; }
    static int& menuState(SceneGame& s) { return s.m_menuState; }
    static int& musicRestoreTimer(SceneGame& s) { return s.m_musicRestoreTimer; }
    static int& eventTimer(SceneGame& s) { return s.m_eventTimer; }
    static int& eventEndTimer(SceneGame& s) { return s.m_eventEndTimer; }
    static int& sparkCooldown(SceneGame& s) { return s.m_sparkCooldown; }
    static int& bustedMeter(SceneGame& s) { return s.m_bustedMeter; }
    static short& wreckCount(SceneGame& s) { return s.m_wreckCount; }
    static int& chasedownWreckTarget(SceneGame& s) { return s.m_chasedownWreckTarget; }
    static bool& focusActive(SceneGame& s) { return s.m_focusActive; }
    static bool& chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static bool& sectorCleared(SceneGame& s) { return s.m_sectorCleared; }
    static int& sectorIndexAtStart(SceneGame& s) { return s.m_sectorIndexAtStart; }
    static int& newlyUnlockedCars(SceneGame& s) { return s.m_newlyUnlockedCars; }
    static int& pagePhase(SceneGame& s) { return s.m_pagePhase; }
    static int& pagesToShow(SceneGame& s) { return s.m_pagesToShow; }
    static std::atomic<int>& tiltSideBits(SceneGame& s) { return s.m_tiltSideBits; }
    static int& slipstreamState(SceneGame& s) { return s.m_slipstreamState; }
    static int& activeCops(SceneGame& s) { return s.m_activeCops; }
    static int& copsInPlay(SceneGame& s) { return s.m_copsInPlay; }
    static int civCount(SceneGame& s) { return s.m_civCount; }
    static int latCivCount(SceneGame& s) { return s.m_latCivCount; }
    static int racerCount(SceneGame& s) { return s.m_racerCount; }
    static bool& copSpawnAllowed(SceneGame& s) { return s.m_copSpawnAllowed; }
    static bool& hotCarFailed(SceneGame& s) { return s.m_hotCarFailed; }
    static signed char& trackFlags(SceneGame& s) { return s.m_trackFlags; }
    static int lapCount(SceneGame& s) { return s.m_lapCount; }
    static midp::array<StatEntry>& newRecordRows(SceneGame& s) { return s.m_newRecordRows; }
    static StylePointStats& stylePoints(SceneGame& s) { return s.m_stylePointStats; }
    static TrackObject*& playerCar(SceneGame& s) { return s.m_playerCar; }
    static TrackObject* focusTarget(SceneGame& s) { return s.m_focusTarget; }
    static int focusWait(SceneGame& s) { return s.m_focusWait; }
    static bool focusFlag(SceneGame& s) { return s.m_focusFlag; }
    static AnimPlayer3D& countdownPlayer(SceneGame& s) { return *s.m_countdownPlayer; }
    static int worldTime(SceneGame& s, int dt) { return s.worldTime(dt); }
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
