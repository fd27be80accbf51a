#pragma once

// The race benchmarks' engine: the generated sample folder with every table the race reads, the
// 3D animations and the quad layer, and a quick circuit race as the current event.
#include <memory>

#include "engine/AppEngine.h"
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

}  // namespace benchrace
