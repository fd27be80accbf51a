#pragma once

// The race benchmarks' engine: the generated sample folder with every table the race reads, the
// 3D animations and the quad layer, and a quick circuit race as the current event.
#include <memory>

#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "race/SceneGame.h"
#include "runtime/io/FileSystemTest.h"

namespace benchrace {

struct SampleEngine {
    // baseFolder: the sample folder itself, or a folder that links its app folder and keeps the
    // record stores the engine writes.
    explicit SampleEngine(const char* baseFolder = VOSKET_RESPACK_DIR "/folder") {
        midp::test::setBaseFolder(baseFolder);
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        ok = engine->loadTrackData() && engine->loadSplineData() && engine->loadCarData() &&
             engine->loadObjectData() && AppEngine::initAppearanceLibrary() && engine->loadTunershopData() &&
             engine->loadEventSectorData();
        if (!ok) return;
        engine->loadAnimManager3D();
        engine->m_quads.loadQuadData(engine->getResourceManager().loadBinaryFile(QUADS_RESOURCE));
        engine->setRaceParameters(AppEngine::RACE_MODE_QUICK);
        engine->getQuickRaceEvent().m_type = Event::TYPE_CIRCUIT;
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    SampleEngine(const SampleEngine&) = delete;
    SampleEngine& operator=(const SampleEngine&) = delete;

    static constexpr int QUADS_RESOURCE = 63;  // quads.bin
    AppEngine* engine = nullptr;
    bool ok = false;
};

// A race scene of the engine's current event, loaded on this thread and started (in its first
// state after the start); null when the loading does not finish.
inline std::unique_ptr<SceneGame> startedRace(AppEngine* engine) {
    auto scene = std::make_unique<SceneGame>(engine, engine->getAnimationManager3D());
    scene->preLoadSetup();
    for (int step = 0; step < 100 && scene->getLoadingControl() != SceneGame::LOADING_FINISHED; ++step)
        scene->updateLoadingState(SceneGame::LOADING_THREAD_DT);
    if (scene->getLoadingControl() != SceneGame::LOADING_FINISHED) return nullptr;
    scene->stateTransition(SceneGame::STATE_START_RACE);
    return scene;
}

// The engine's quick race (its event type and type's values already set by the caller) with the
// given number of rivals on the first circuit of the sample folder, loaded, started and run into
// its racing state with frames of frameMs; null when it does not get there.
inline std::unique_ptr<SceneGame> racingQuickRace(AppEngine* engine, int rivals, int frameMs) {
    Event& event = engine->getQuickRaceEvent();
    event.m_laps = 3;
    event.m_opponentCars = midp::array<int>(rivals);
    for (int i = 0; i < rivals; ++i) event.m_opponentCars[i] = i + 1;
    for (int t = 0; t < engine->getNumTracks(); ++t) {
        if (engine->getTrackFlags(t) & AppEngine::TRACK_FLAG_COUNT_LAPS) {
            event.m_track = static_cast<signed char>(t);
            engine->loadTrack(t);
            break;
        }
    }
    engine->setNextRaceNumLaps(3);
    engine->seedRandom(7);
    std::unique_ptr<SceneGame> scene = startedRace(engine);
    if (!scene) return nullptr;
    for (int i = 0; i < 2000 && scene->getState() != SceneGame::STATE_MAIN; ++i) scene->update(frameMs);
    if (scene->getState() != SceneGame::STATE_MAIN || !scene->getPlayerCar()) return nullptr;
    return scene;
}

}  // namespace benchrace
