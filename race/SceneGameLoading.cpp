// The race's loading: the loading thread and its thirteen steps, the race's sounds, the sound
// switch, and the scene's side of the worker thread.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "framework/SceneLoader.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaClock.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "race/SceneGameThread.h"
#include "runtime/lang/String.h"

namespace {

// Quad groups, meshes and animations of the quad layer the scene core uses.
constexpr int NITRO_METER_MESH = 105;
// Texture of the nitro meter's mesh (105) by nitro level; its own texture 60 stands for 0.
constexpr int NITRO_METER_TEXTURE_NONE = 60;
constexpr int NITRO_METER_TEXTURES[5] = {-1, 61, 62, 63, 64};

constexpr int ONE = 1 << 16;
constexpr int TENTH = 6553;  // 0.1 in 16.16

// Resources of the race's own scene.
constexpr int RES_COUNTDOWN = 2;
constexpr int RES_CAMERA_RIG = 4;
constexpr int RES_CHOPPER = 38;
constexpr int RES_CHOPPER_ADD = 39;
// First of eight consecutive ids: loadSky adds 2 * row + k, so row 0 takes 47 and 48, and row 3
// takes 53 and 54.
constexpr int RES_LIGHTNING_FIRST = 47;
constexpr int RES_OBJECTS = 59;
constexpr int RES_RAIN = 64;
constexpr int RES_COUNTDOWN_TEXTURE = 69;
constexpr int RES_CHOPPER_TEXTURE = 113;
constexpr int RES_RAIN_TEXTURE = 362;
// The quad mesh of the nitro gauge, shown once the cars are loaded.
constexpr int NITRO_GAUGE_MESH = 101;
constexpr int RES_LIGHTNING_TEXTURES[2] = {367, 368};
// Merged effects file (fx.m3g): merge file 2.
constexpr int FX_MERGED = 2 << 8;
// Environment whose sky carries lightning.
constexpr int STORM_ENVIRONMENT = 4;
// The loading thread's rounds while paused, and between tries of the last step while a video plays.
constexpr long PAUSED_WAIT_MS = 1000;
constexpr long VIDEO_WAIT_MS = 40;
// The frame loop's sleep while the loading thread runs.
constexpr long FRAME_SLEEP_MS = 40;

// The race's sound list: (group, sound) in load order; the police pair only with the police
// ambience. Groups: 2 race, 3 player car, 4 collisions, 5 tyres, 10 horn, 11 whoosh.
struct RaceSound {
    int group;
    int sound;
    // Tested against m_policeAmbience by loadSounds and unloadSounds alike, so that flag has to
    // keep its value between the two calls.
    bool police;
};
constexpr RaceSound RACE_SOUNDS[] = {
    {2, 33, false},  {2, 17, false},   {2, 18, false},   {3, 38, false},   {3, 36, false},   {3, 37, false},
    {2, 34, false},  {2, 35, false},   {5, 39, false},   {5, 40, false},   {2, 140, false},  {2, 137, false},
    {2, 141, false}, {11, 149, false}, {10, 142, false}, {10, 143, false}, {10, 144, false}, {5, 41, false},
    {5, 42, false},  {2, 120, true},   {2, 121, true},   {4, 110, false},  {4, 111, false},  {4, 112, false},
    {4, 113, false}, {4, 114, false},  {4, 115, false},  {4, 116, false},  {4, 117, false},  {4, 118, false},
    {4, 119, false}, {4, 129, false},  {4, 130, false},  {4, 131, false},  {4, 132, false},  {4, 133, false},
    {4, 134, false}, {4, 135, false},  {4, 136, false},  {2, 145, false},  {2, 146, false},  {2, 147, false},
    {2, 148, false}, {2, 139, false},  {2, 138, false},
};
constexpr int TYRE_GROUP = 5;
// Each of these also needs its group 5 row in RACE_SOUNDS, because loadSounds starts them right
// after that table is loaded.
constexpr int TYRE_LOOPS[] = {39, 40, 41, 42};

// The progress after each step 0..12 (step 4 sets its own, 40 to 50).
constexpr int STEP_PROGRESS[SceneGame::LOADING_STEP_LAST + 1] = {3,  10, 35, 40, 50, 60, 65,
                                                                 85, 90, 95, 98, 99, 100};

// Stores a pointer without dropping a reference of the caller's: for new objects and for borrowed
// ones, such as a find() result. A loader's result goes through adoptRef instead, or one reference
// would be left over.
template <class T>
void setRef(T*& field, T* value) {
    midp::assignRef(field, value);
}

// Takes over the one reference a loader returned.
template <class T>
void adoptRef(T*& field, T* value) {
    // The field takes its own reference before the loader's is dropped; the other way round the
    // object could be freed before it is stored.
    midp::assignRef(field, value);
    midp::DECREF(value);
}

// A loaded node dressed with an image and a library appearance, committed.
void prepare(m3g::Node* node, m3g::Image2D* image, int appearance) {
    if (!node) return;
    AppEngine::helperApplyTexture(node, image);
    AppEngine::helperApplyAppearance(node, appearance);
    AppEngine::helperCommitMesh(node);
}

}  // namespace

// ---- the worker

void SceneGame::startWorker() {
    if (m_worker) return;
    midp::assignRef(m_worker, new SceneGameThread(this, m_engine));
    m_worker->startOnClock();
}

void SceneGame::stopWorker() {
    // The worker hears the quit first; the loading thread, which wakes the worker when it ends,
    // is stopped and waited for before the worker goes.
    if (m_worker) m_worker->requestQuit();
    stopLoading();
    if (m_worker) {
        m_worker->finish(WORKER_QUIT_WAIT_MS);
        // A pass still running past the bound hands nothing more to this scene.
        m_worker->detachScene();
        midp::releaseRef(m_worker);
    }
}

void SceneGame::setWorkerIdle(bool idle) {
    if (!m_worker) return;
    m_worker->m_idle.store(idle, std::memory_order_release);
    if (!idle) m_worker->wake();
}

// No wake goes with this request, unlike the two save requests below: the worker finds the flag
// when it next looks.
void SceneGame::requestAccelerometerReading() {
    if (m_worker) m_worker->m_readAccelerometer.store(true, std::memory_order_release);
}

// The request is a flag, not a count: several made before the worker takes it up merge into one
// save. Setting it before the wake lets the woken worker see it.
void SceneGame::requestSaveGameData() {
    if (!m_worker) return;
    m_worker->m_saveGameData.store(true, std::memory_order_release);
    m_worker->wake();
}

void SceneGame::requestSaveSettings() {
    if (!m_worker) return;
    m_worker->m_saveSettings.store(true, std::memory_order_release);
    m_worker->wake();
}

// ---- the loading thread

void SceneGame::preLoadSetup() {
    // -1 matches no case of updateLoadingState, so the thread's first call lands in the default
    // branch, which sets step 0 and does no loading.
    m_loadingStep = -1;
    setLoadingProgress(0);
    m_2DAssetIndex = 0;
    m_2DAssetDelay = 0;
    stopLoading();
    // Comes after stopLoading, which leaves LOADING_FINISHED behind when it ends a thread; with
    // that value updateLoading would start no new one.
    m_loadingControl.store(LOADING_RUN, std::memory_order_release);
}

// The main thread's side of the load: the first calls wait for a fade or video to end, then one
// starts the thread, later ones sleep to leave it time, and the one that finds progress 100 joins
// it and ends the state.
void SceneGame::updateLoading(int) {
    if (!m_loadingThread) {
        // A pause before the start holds the new thread at once; an ended load starts none.
        if (getLoadingControl() != LOADING_FINISHED && !m_engine->isFading() && !m_engine->isVideoPlaying()) {
            midp::assignRef(m_loadingThread, new SceneLoader(this, m_loadingControl));
            m_loadingThread->startOnClock();
        }
    } else {
        midp::Thread::sleep(FRAME_SLEEP_MS);
    }
    if (m_loadingThread && getLoadingProgress() == 100) {
        // The thread has set its last values; wait for its last instructions before letting go.
        m_loadingThread->join();
        midp::releaseRef(m_loadingThread);
        doneLoading();
    }
}

// The body of the loading thread. Each round reads the control once and then does one loading
// step, waits out a pause or leaves, so a pause or stop takes effect between steps and does not
// cut one short.
void SceneGame::run() {
    for (;;) {
        const int control = getLoadingControl();
        if (control == LOADING_FINISHED) break;
        if (control == LOADING_RUN) {
            updateLoadingState(LOADING_THREAD_DT);
            // The last step waits for a video to end: try again shortly.
            if (m_loadingStep == LOADING_STEP_LAST && getLoadingControl() == LOADING_RUN) {
                m_loadingThread->waitWhile(VIDEO_WAIT_MS, LOADING_RUN);
            } else if (getLoadingControl() == LOADING_RUN) {
                m_loadingThread->yieldToFrame();
            }
        } else {
            m_loadingThread->waitWhile(PAUSED_WAIT_MS, LOADING_PAUSED);
        }
    }
    setWorkerIdle(false);
}

// The exchange succeeds only from LOADING_RUN, so a pause cannot overwrite LOADING_FINISHED and
// hold a load that has ended. A step in progress still runs to its end.
void SceneGame::pauseLoading() {
    int expected = LOADING_RUN;
    m_loadingControl.compare_exchange_strong(expected, LOADING_PAUSED, std::memory_order_acq_rel);
}

// Acts only on a paused load. The wake matters because the thread may be in a wait of up to
// PAUSED_WAIT_MS; a load paused before its start has no thread to wake, hence the pointer test.
void SceneGame::resumeLoading() {
    int expected = LOADING_PAUSED;
    if (m_loadingControl.compare_exchange_strong(expected, LOADING_RUN, std::memory_order_acq_rel) &&
        m_loadingThread)
        m_loadingThread->wake();
}

// Ends a running load early and returns once the thread is gone; a step under way is completed
// first, so the call may take as long as that step. The loading thread must not call it, since it
// would join itself. With no thread, the control keeps its value.
void SceneGame::stopLoading() {
    if (!m_loadingThread) return;
    m_loadingControl.store(LOADING_FINISHED, std::memory_order_release);
    m_loadingThread->wake();
    m_loadingThread->join();
    midp::releaseRef(m_loadingThread);
}

void SceneGame::doneLoading() {
    // The loading screen draws the quad world every frame of the load, so its nodes change here,
    // on the main thread, once the loader has ended.
    quads().setMeshVisible(NITRO_GAUGE_MESH, true);
    JukeboxBGM* jukebox = m_engine->getJukebox();
    if (jukebox && !m_engine->isVideoPlaying() && !midp::Manager::isOtherAudioPlaying()) jukebox->resume();
    endState();
}

// One call does one step. A progress left at -1 takes the step's value from STEP_PROGRESS, and
// advance tells whether the next call goes on to the next step. Step 2, for example, loads the
// track, publishes 35 and leaves m_loadingStep at 3.
void SceneGame::updateLoadingState(int dt) {
    m_engine->timerBegin("SceneGame::updateLoadingState()");
    int progress = -1;  // the step's own value
    bool advance = true;
    switch (m_loadingStep) {
        case 0:
            break;
        case 1:
            loadSceneBase();
            break;
        case 2:
            loadTrackAndFog();
            break;
        case 3: {
            ResourceManager& resources = m_engine->getResourceManager();
            resources.cachedLoadM3GObject3D(RES_OBJECTS, ResourceManager::CACHE_KIND_FILE);
            // The environment map, for the cars' reflections.
            adoptRef(m_reflectionTexture, resources.loadM3GImage2D(m_engine->getTrackEnvironmentMapResID()));
            break;
        }
        case 4:
            advance = updateLoading2DAssets(dt);
            if (advance) m_2DAssetDelay = std::numeric_limits<int>::max();
            // Keeps the value the helper has just set, so the store at the end does not jump ahead
            // to the table's 50.
            progress = getLoadingProgress();
            break;
        case 5:
            loadEffects();
            break;
        case 6:
            loadSmoke();
            break;
        case 7:
            // Level 0 becomes 1 in the tutorial, while a hot car event uses 1 whatever the saved
            // level: a saved 3 gives 1 there.
            m_nitroMeterLevel = m_engine->getCarNowRacingNitroLevel();
            if ((m_nitroMeterLevel == 0 && m_eventType == Event::TYPE_TUTORIAL) ||
                m_eventType == Event::TYPE_HOT_CAR)
                m_nitroMeterLevel = 1;
            // A saved level past the meter's textures shows none.
            if (m_nitroMeterLevel < 0 || m_nitroMeterLevel > 4) m_nitroMeterLevel = 0;
            if (m_nitroMeterLevel != 0)
                quads().setMeshTexture(NITRO_METER_MESH, NITRO_METER_TEXTURES[m_nitroMeterLevel]);
            loadCarModels();
            loadPlayerCarModel();
            loadObjectNodePool();
            break;
        case 8:
            loadSky();
            break;
        case 9:
            createMiniMap();
            // Needs steps 6 and 7 behind it: they load the smoke it attaches and the player's car
            // model.
            setupPlayerCarModel();
            break;
        case 10:
            loadSounds();
            break;
        case 11:
            break;
        case LOADING_STEP_LAST:
            advance = false;
            // A video holds the load at 99 until it ends; the thread tries again.
            if (m_engine->isVideoPlaying()) {
                progress = getLoadingProgress();
                break;
            }
            // Set before 100 is published below. The main thread joins on 100, and a pause
            // arriving between the two would otherwise hold this thread while the main thread
            // waits for it. A pause already set is overwritten, so the load still ends.
            m_loadingControl.store(LOADING_FINISHED, std::memory_order_release);
            break;
        default:
            m_loadingStep = 0;
            progress = 0;
            advance = false;
            break;
    }
    if (progress < 0) progress = STEP_PROGRESS[m_loadingStep];
    if (advance) ++m_loadingStep;
    // Published after the step's work: the main thread reads the built objects only after 100.
    setLoadingProgress(progress);
    char text[96];
    std::snprintf(text, sizeof text, "SceneGame::updateLoadingState(): %d, %d", m_loadingStep, progress);
    m_engine->timerEnd(text);
}

// Loads at most one image per call and then lets m_2DAssetDelay run down over the next calls.
// Progress 50, reached with the table's last row, is the sign that the step is done; it is
// reported at once, without waiting out the delay.
bool SceneGame::updateLoading2DAssets(int dt) {
    if (m_2DAssetDelay > 0) {
        m_2DAssetDelay -= dt;
        return getLoadingProgress() == 50;
    }
    int count = 0;
    while (AppEngine::IMAGE_IDS[count][0] != -1) ++count;
    while (m_2DAssetIndex < count) {
        const long long* row = AppEngine::IMAGE_IDS[m_2DAssetIndex];
        // Raised before the progress is worked out and before the break, so the next call goes on
        // with the following row and the last row gives exactly 50. With three rows the values are
        // 43, 46 and 50.
        ++m_2DAssetIndex;
        setLoadingProgress(40 + m_2DAssetIndex * 10 / count);
        // A row sharing no bit with m_2DImageMask is passed over within the same call, without a
        // delay, though it still counts towards the progress.
        if ((row[1] & m_2DImageMask) != 0) {
            AnimationManager::loadImage(m_engine->getAnimationData(), m_engine->getResourceManager(),
                                        static_cast<int>(row[0]));
            break;
        }
    }
    // An empty table does not enter the loop; without this the step would repeat for good.
    if (count == 0) setLoadingProgress(50);
    m_2DAssetDelay = 64;
    return getLoadingProgress() == 50;
}

// Step 1: camera, world, background, camera rig, countdown, and the police helicopter.
void SceneGame::loadSceneBase() {
    ResourceManager& resources = m_engine->getResourceManager();
    const int height = m_engine->getHeight() - 18;
    // The ratio is taken with the height already reduced by 18: a 480 by 320 canvas gives 480 /
    // 302, about 1.59. A height of zero or less falls back to a square view, which avoids the
    // division.
    const int aspect = height > 0 ? MathExt::Fdiv(m_engine->getWidth(), height) : ONE;
    setRef(m_camera, new m3g::Camera());
    AppEngine::setPerspectivex(m_camera, 52 * ONE, aspect, ONE / 20, 75 * ONE);
    for (m3g::Transform*& transform : m_placementTransforms) setRef(transform, new m3g::Transform());
    setRef(m_world, new m3g::World());
    // M3G requires the active camera to be part of the world when the world is rendered, so it is
    // added as a child as well as being set.
    m_world->addChild(m_camera);
    m_world->setActiveCamera(m_camera);
    setRef(m_background, new m3g::Background());
    m_background->setColorClearEnable(false);
    m_background->setDepthClearEnable(true);
    m_world->setBackground(m_background);

    if (!m_cameraAnimPlayer) setRef(m_cameraAnimPlayer, new AnimPlayer3D(m_anim3D));
    adoptRef(m_cameraRig, resources.loadM3GNode(RES_CAMERA_RIG));
    m_cameraAnimPlayer->setNode(m_cameraRig);
    for (int i = 0; i < 2; ++i) {
        m3g::Object3D* found = m_cameraRig ? m_cameraRig->find(10 + i) : nullptr;
        setRef(m_cameraRigRefs[i], dynamic_cast<m3g::Node*>(found));
    }

    adoptRef(m_countdownNode, resources.loadM3GNode(RES_COUNTDOWN));
    m_countdownPlayer->setNode(m_countdownNode);
    m3g::Image2D* countdownImage = resources.loadM3GImage2D(RES_COUNTDOWN_TEXTURE);
    prepare(m_countdownNode, countdownImage, 12);
    midp::DECREF(countdownImage);
    if (m_countdownNode) {
        m_countdownNode->setRenderingEnable(false);
        AppEngine::setScalex(m_countdownNode, TENTH);
    }

    // Whatever every race needs has to be loaded above this return; the rest is done only with the
    // police ambience.
    if (!m_policeAmbience) return;
    adoptRef(m_helicopterNode, resources.loadM3GNode(RES_CHOPPER));
    m_helicopterPlayer->setNode(m_helicopterNode);
    m3g::Node* child = resources.loadM3GNode(RES_CHOPPER_ADD);
    m3g::Image2D* image = resources.loadM3GImage2D(RES_CHOPPER_TEXTURE);
    if (m_helicopterNode) {
        AppEngine::setScalex(m_helicopterNode, TENTH);
        AppEngine::helperApplyTexture(m_helicopterNode, image);
        AppEngine::helperApplyAppearance(m_helicopterNode, 9);
        for (int id : {200, 201}) {
            auto* part = dynamic_cast<m3g::Node*>(m_helicopterNode->find(id));
            if (part) AppEngine::helperApplyAppearance(part, 10);
        }
        if (auto* group = dynamic_cast<m3g::Group*>(m_helicopterNode); group && child) group->addChild(child);
    }
    if (child) {
        AppEngine::helperApplyTexture(child, image);
        AppEngine::helperApplyAppearance(child, 11);
    }
    if (m_helicopterNode) {
        AppEngine::helperCommitMesh(m_helicopterNode);
        m_helicopterNode->setRenderingEnable(false);
    }
    midp::DECREF(child);
    midp::DECREF(image);
}

// Step 2: the track, and the fog over its environment.
void SceneGame::loadTrackAndFog() {
    loadTrack(m_engine->getTrackDataResID(), m_engine->getTrackEnvironmentResID());
    setRef(m_fog, new m3g::Fog());
    m_fog->setMode(m3g::Fog::LINEAR);
    // Fog is complete at 55, short of the camera's far plane at 75, so the track has already taken
    // the fog colour where it is cut off.
    m_fog->setLinear(10.0f, 55.0f);
    m_fog->setColor(m_engine->getTrackFogColor());
    AppEngine::helperApplyFog(m_trackGroup, m_fog);
}

// The merge file goes in the bits above the low eight and the object in those: object 19 is asked
// for as 512 | 19, or 531. The caller owns the returned reference and still has to commit the
// mesh; a failed load gives null.
m3g::Node* SceneGame::loadEffectNode(int object) {
    m3g::Node* node = m_engine->getResourceManager().cachedLoadMergedM3GNode(FX_MERGED | object);
    if (node) {
        AppEngine::helperApplyTexture(node, objectsTexture());
        AppEngine::helperApplyObjectAppearance(node);
    }
    return node;
}

// Step 5: the boost, slipstream and spark effects.
void SceneGame::loadEffects() {
    const int boostObjects[2] = {19, 13};
    for (int i = 0; i < 2; ++i) {
        adoptRef(m_boostNodes[i], loadEffectNode(boostObjects[i]));
        if (!m_boostNodes[i]) continue;
        AppEngine::helperCommitMesh(m_boostNodes[i]);
        m_boostNodes[i]->setRenderingEnable(false);
        AppEngine::setScalex(m_boostNodes[i], TENTH);
    }
    if (m_boostNodes[1]) AppEngine::setTranslationx(m_boostNodes[1], 0, -2 * ONE, -12 * ONE);
    // One player times both speed effects; the boost update animates them to it.
    if (!m_speedEffectPlayer) setRef(m_speedEffectPlayer, new AnimPlayer3D(m_anim3D));

    const int slipObjects[2] = {22, 23};
    const int slipScales[2] = {TENTH, 2 * TENTH};
    for (int i = 0; i < 2; ++i) {
        adoptRef(m_slipstreamNodes[i], loadEffectNode(slipObjects[i]));
        if (!m_slipstreamPlayers[i]) setRef(m_slipstreamPlayers[i], new AnimPlayer3D(m_anim3D));
        m_slipstreamPlayers[i]->setNode(m_slipstreamNodes[i]);
        if (!m_slipstreamNodes[i]) continue;
        AppEngine::helperCommitMesh(m_slipstreamNodes[i]);
        m_slipstreamNodes[i]->setRenderingEnable(false);
        AppEngine::setScalex(m_slipstreamNodes[i], slipScales[i]);
    }
    if (m_slipstreamNodes[1]) AppEngine::setTranslationx(m_slipstreamNodes[1], 0, -2 * ONE, 0);

    // The effect is loaded once and duplicated, so each spark has a node and a player of its own
    // and can be shown and animated apart from the others. If the load failed, the players are
    // still made and the nodes stay null.
    m3g::Node* spark = loadEffectNode(12);
    for (int i = 0; i < SPARK_NODES; ++i) {
        m3g::Node* copy = spark ? dynamic_cast<m3g::Node*>(spark->duplicate()) : nullptr;
        setRef(m_sparkNodes[i], copy);
        setRef(m_sparkPlayers[i], new AnimPlayer3D(m_engine->getAnimationManager3D()));
        m_sparkPlayers[i]->setNode(copy);
        if (!copy) continue;
        AppEngine::helperCommitMesh(copy);
        copy->setRenderingEnable(false);
        AppEngine::setScalex(copy, ONE / 100);
    }
    midp::DECREF(spark);
}

// Step 6: the player car's smoke (attached by the player car's set-up).
void SceneGame::loadSmoke() {
    const int objects[3] = {24, 21, 25};
    for (int i = 0; i < 3; ++i) {
        m3g::Node* node = m_engine->getResourceManager().cachedLoadMergedM3GNode(FX_MERGED | objects[i]);
        adoptRef(m_smokeNodes[i], node);
        if (!node) continue;
        AppEngine::helperApplyTexture(node, objectsTexture());
        if (i == 1)
            AppEngine::helperApplyAppearance(node, 1);
        else
            AppEngine::helperApplyObjectAppearance(node);
        AppEngine::setScalex(node, TENTH);
        AppEngine::helperCommitMesh(node);
    }
}

// The race's start: every mesh's converted vertex copies, made once rather than by the frame that
// first shows the mesh.
void SceneGame::prepareMeshes() {
    auto prepareModel = [](const CarModel* model) {
        if (!model) return;
        for (int slot = 0; slot < model->getSlotCount(); ++slot)
            AppEngine::helperPrepareMesh(model->getNode(slot));
    };
    // Covers what hangs in the world at this moment. The load steps leave the countdown,
    // helicopter and rain nodes outside it, for example, so the lists below go through such nodes
    // one by one.
    AppEngine::helperPrepareMesh(m_world);
    prepareModel(m_playerCarModel);
    for (const midp::VectorSE<CarModel>* pool : {&m_trafficPool, &m_racerPool, &m_hostilePool}) {
        for (int i = 0; i < pool->size(); ++i) prepareModel(pool->elementAt(i));
    }
    for (m3g::Node* node :
         {m_countdownNode, m_helicopterNode, m_rainNode, m_brakeLightNode, m_headlightNode, m_healthBarNode})
        AppEngine::helperPrepareMesh(node);
    for (const midp::array<m3g::Node*>* nodes : {&m_raceIndicatorNodes, &m_nitroFlames, &m_carMarkers}) {
        for (int i = 0; i < nodes->length; ++i) AppEngine::helperPrepareMesh((*nodes)[i]);
    }
    for (auto& row : m_lightningNodes) {
        for (m3g::Node* node : row) AppEngine::helperPrepareMesh(node);
    }
    for (m3g::Node* node : m_boostNodes) AppEngine::helperPrepareMesh(node);
    for (m3g::Node* node : m_slipstreamNodes) AppEngine::helperPrepareMesh(node);
    for (m3g::Node* node : m_sparkNodes) AppEngine::helperPrepareMesh(node);
    for (m3g::Node* node : m_smokeNodes) AppEngine::helperPrepareMesh(node);
}

// Step 8: the sky dome, the tutorial's rain and the storm's lightning.
void SceneGame::loadSky() {
    ResourceManager& resources = m_engine->getResourceManager();
    adoptRef(m_sky, resources.cachedLoadMergedM3GNode(m_engine->getTrackSkyDomeGeomResID()));
    if (m_sky) {
        m3g::Image2D* image = resources.loadM3GImage2D(m_engine->getTrackSkyDomeTextureResID());
        AppEngine::helperApplyTexture(m_sky, image);
        midp::DECREF(image);
        AppEngine::setScalex(m_sky, ONE / 4);
        AppEngine::helperApplyAppearance(m_sky, 0);
        AppEngine::helperCommitMesh(m_sky);
        if (m_world) m_world->addChild(m_sky);
    }

    if (m_eventType == Event::TYPE_TUTORIAL) {
        adoptRef(m_rainNode, resources.loadM3GNode(RES_RAIN));
        m3g::Image2D* image = resources.loadM3GImage2D(RES_RAIN_TEXTURE);
        prepare(m_rainNode, image, 4);
        midp::DECREF(image);
        if (m_rainNode) AppEngine::setScalex(m_rainNode, TENTH);
        m_rainPlayer->setNode(m_rainNode);
        if (m_rainNode) m_rainNode->setRenderingEnable(true);
    }

    if (m_engine->getTrackEnvironment() != STORM_ENVIRONMENT) return;
    m_lightningState = LIGHTNING_START;
    m_lightningTime = 0;
    m_lightningDuration = 0;
    m_lightningBolt = -1;
    auto* skyGroup = dynamic_cast<m3g::Group*>(m_sky);
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 2; ++k) {
            m3g::Node* node = resources.loadM3GNode(RES_LIGHTNING_FIRST + 2 * row + k);
            adoptRef(m_lightningNodes[row][k], node);
            if (!node) continue;
            m3g::Image2D* image = resources.loadM3GImage2D(RES_LIGHTNING_TEXTURES[k]);
            prepare(node, image, 2 + k);
            midp::DECREF(image);
            node->setRenderingEnable(row == 0);
            // As children of the sky the bolts share its scale of a quarter and are drawn with it.
            // If the sky failed to load, they are kept in m_lightningNodes but hang nowhere.
            if (skyGroup) skyGroup->addChild(node);
        }
    }
}

void SceneGame::releaseLoadedScene() {
    // The meter's mesh belongs to the quad layer and is not released here, so it gets its own
    // texture back; clearing the level afterwards keeps a second call from doing this again.
    if (m_nitroMeterLevel != 0) quads().setMeshTexture(NITRO_METER_MESH, NITRO_METER_TEXTURE_NONE);
    m_nitroMeterLevel = 0;
    if (m_world) m_world->setActiveCamera(nullptr);
    for (m3g::Node** node :
         {&m_cameraRig, &m_cameraRigRefs[0], &m_cameraRigRefs[1], &m_sky, &m_countdownNode, &m_helicopterNode,
          &m_rainNode, &m_boostNodes[0], &m_boostNodes[1], &m_slipstreamNodes[0], &m_slipstreamNodes[1],
          &m_smokeNodes[0], &m_smokeNodes[1], &m_smokeNodes[2]})
        midp::releaseRef(*node);
    for (auto& row : m_lightningNodes)
        for (m3g::Node*& node : row) midp::releaseRef(node);
    for (m3g::Node*& node : m_sparkNodes) midp::releaseRef(node);
    for (AnimPlayer3D** player :
         {&m_cameraAnimPlayer, &m_slipstreamPlayers[0], &m_slipstreamPlayers[1], &m_speedEffectPlayer})
        midp::releaseRef(*player);
    for (AnimPlayer3D*& player : m_sparkPlayers) midp::releaseRef(player);
    for (m3g::Transform*& transform : m_placementTransforms) midp::releaseRef(transform);
    midp::releaseRef(m_fog);
    midp::releaseRef(m_background);
    midp::releaseRef(m_camera);
    midp::releaseRef(m_world);
}

// ---- sounds

void SceneGame::loadSounds() {
    m_engine->loadSounds();
    MediaManager* media = m_engine->getMediaManager();
    if (!media) return;
    for (const RaceSound& s : RACE_SOUNDS) {
        if (!s.police || m_policeAmbience) media->loadMedia(s.group, s.sound, 1);
    }
    for (int sound : TYRE_LOOPS) {
        // The loops start at volume 0 and repeat without end (-1), so they are already running,
        // unheard, when the race begins.
        media->playMedia(TYRE_GROUP, sound, 0);
        media->setLoopCount(TYRE_GROUP, sound, -1);
    }
    // The value is unchanged; setting it again passes it on now that the race's sounds are loaded.
    media->setVolume(media->getVolume());
}

void SceneGame::unloadSounds() {
    m_engine->unloadSounds();
    MediaManager* media = m_engine->getMediaManager();
    if (!media) return;
    for (const RaceSound& s : RACE_SOUNDS) {
        if (!s.police || m_policeAmbience) media->freeMedia(s.group, s.sound);
    }
}

// Mutes by group volume and stops nothing, so loops keep running and are heard again when it is
// switched on. Group 3 returns to full volume and the listed others to half; groups 10 and 11 are
// left as they are.
void SceneGame::setGameSoundEnabled(bool on) {
    MediaManager* media = m_engine->getMediaManager();
    if (!media) return;
    media->setGroupVolume(3, on ? 1.0f : 0.0f);
    for (int group : {2, 5, 4, 6, 7, 8, 9}) media->setGroupVolume(group, on ? 0.5f : 0.0f);
}
