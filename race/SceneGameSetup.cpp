// Race set-up: object creation, the objects' models and nodes, the starting grid, the busted
// scene's police and the reset of the whole race at each start.
#include <algorithm>
#include <vector>

#include "engine/helpers/MeshWalk.h"
#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "framework/ResourceManager.h"
#include "framework/SignalFilter.h"
#include "m3g/Graphics3D.h"
#include "m3g/Group.h"
#include "m3g/World.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Camera animations per event type (intro, won, lost).
constexpr int CAMERA_ANIM_INTRO_DEFAULT = 26;
constexpr int CAMERA_ANIM_WON_DEFAULT = 23;
constexpr int CAMERA_ANIM_LOST_DEFAULT = 25;
// The player's grid place: 1.0 behind the start, 0.3 right of the centre line.
constexpr int GRID_ROW_GAP_F = 1 << 16;
// A chasedown's target starts 10.0 further back.
constexpr int CHASEDOWN_GRID_BACK_F = 10 << 16;
// A finished career makes every rival of a multi-rival event 0.3 harder.
constexpr int FINISHED_CAREER_DIFFICULTY_F = 19660;
// A chasedown's target holds 8.75 until the race begins.
constexpr int CHASEDOWN_TARGET_SPEED_F = 0x8C000;
// The player car's turbo whine (pitch reset) and the two tyre loops (silenced).
constexpr int SOUND_TURBO_WHINE = 45;
constexpr int SOUND_TYRE_LOOP_A = 41;
constexpr int SOUND_TYRE_LOOP_B = 42;
// The tutorial's first message waits this long (ms).
constexpr int TUTORIAL_MESSAGE_TIME = 2000;

constexpr int ONE = 1 << 16;
// Props are authored ten times too large.
constexpr int OBJECT_SCALE_F = 6554;  // 0.1
// The busted scene's two police cars: 5.2 and just under 5.0 ahead of the player, 0.35 either
// side of the centre line, turned across the road.
constexpr int WANTED_COP_AHEAD_A_F = 340787;  // 5.2
constexpr int WANTED_COP_AHEAD_B_F = (5 << 16) - 1;
constexpr int WANTED_COP_LATERAL_F = 22938;  // 0.35
constexpr int WANTED_COP_YAW_A_F = -51472;   // -pi/4
constexpr int WANTED_COP_YAW_B_F = 102944;   // pi/2

// The engine's current event, or a default one when the current race names none.
const Event& currentEvent(AppEngine& engine) {
    static const Event none;
    return engine.getCurrentEventType() == -1 ? none : engine.getCurrentEvent();
}

}  // namespace

TrackObject* SceneGame::createObject(int type, int appearance, int distance, int lateral) {
    const int slot = getFreeObjectIDX();
    if (TrackObject::isCivilian(type) && type != TrackObject::TYPE_LATERAL_CIVILIAN &&
        m_civCount >= m_civilianLimit) {
        return nullptr;
    }
    if (type == TrackObject::TYPE_LATERAL_CIVILIAN && m_latCivCount > 1) return nullptr;
    if (slot < 0) return nullptr;
    // A car drives only with a model of its pool: when every model of its kind is on the road
    // the car is refused as if no slot were free, before init counts it anywhere.
    if (!carModelAvailable(type, appearance)) return nullptr;
    TrackObject* object = m_allObjects[slot];
    if (!object->init(type)) return nullptr;
    if (appearance != -1) object->setAppearance(appearance);
    loadTrackObjectAssets(object);
    object->setLocation(distance, lateral);
    postObjectCreation(type, object);
    return object;
}

bool SceneGame::carModelAvailable(int type, int appearance) const {
    // The pool each car type draws from (as loadCarAssets picks it by the flags init sets), and
    // the car it asks for: the given appearance, else the one init gives the type.
    switch (type) {
        case TrackObject::TYPE_TUTORIAL_ENEMY:
        case TrackObject::TYPE_ENEMY:
        case TrackObject::TYPE_NETWORK_ENEMY:
            return freeModel(m_racerPool, appearance, 0) != nullptr;
        case TrackObject::TYPE_CIVILIAN:
        case TrackObject::TYPE_CIVILIAN_ONCOMING:
        case TrackObject::TYPE_CIVILIAN_PARKED:
        case TrackObject::TYPE_CIVILIAN_PARKED_ONCOMING:
        case TrackObject::TYPE_LATERAL_CIVILIAN:
            return freeModel(m_trafficPool, -1, 0) != nullptr;
        case TrackObject::TYPE_COP:
        case TrackObject::TYPE_PLACED_COP:
            return freeModel(m_hostilePool, appearance != -1 ? appearance : TrackObject::COP_APPEARANCE, 0) !=
                   nullptr;
        default:
            break;
    }
    if (type >= TrackObject::TYPE_ATTACKER_FIRST && type <= TrackObject::TYPE_ATTACKER_LAST) {
        int car = appearance;
        if (car == -1) car = type < m_engine->getNumObjectTypes() ? m_engine->getObjectCarType(type) : -1;
        return freeModel(m_hostilePool, car, 0) != nullptr;
    }
    return true;
}

int SceneGame::getFreeObjectIDX() {
    for (int i = 0; i < m_allObjects.length; ++i) {
        if (!m_allObjects[i]->isInitialised()) return i;
    }
    return -1;
}

void SceneGame::loadTrackObjectAssets(TrackObject* object) {
    if (object->isPlayerCar()) {
        loadPlayerCarAssets(object);
    } else if (object->getFlags(TrackObject::FLAG_CAR)) {
        loadCarAssets(object);
    } else if (object->getFlags(TrackObject::FLAG_NO_COLLISION)) {
        loadParticleAssets(object);
    } else {
        loadObjectAssets(object);
    }
    if (!m_world) return;
    const midp::array<m3g::Node*>& nodes = object->getNodes();
    if (nodes.length > 0 && nodes[0]) m_world->addChild(nodes[0]);
    if (CarModel* model = object->getCarModel()) {
        if (m3g::Group* group = model->getRenderGroup()) m_world->addChild(group);
    }
}

m3g::Node* SceneGame::makePropModel(int type) {
    AppEngine& engine = *getEngine();
    if (type < 0 || type >= engine.getNumObjectTypes()) return nullptr;
    m3g::Node* mesh = engine.getResourceManager().cachedLoadMergedM3GNode(engine.getObjectMesh(type));
    if (!mesh) return nullptr;
    if (m_masterTexture) AppEngine::helperApplyTexture(mesh, m_masterTexture);
    AppEngine::helperApplyObjectAppearance(mesh);
    mesh->setScalex(OBJECT_SCALE_F, OBJECT_SCALE_F, OBJECT_SCALE_F);
    AppEngine::helperCommitMesh(mesh);
    AppEngine::helperPrepareMesh(mesh);
    return mesh;
}

void SceneGame::loadObjectNodePool() {
    m_objectNodePool.clear();
    AppEngine& engine = *getEngine();
    const int types = engine.getNumObjectTypes();
    std::vector<int> placed(static_cast<size_t>(std::max(types, 0)), 0);
    for (int i = 0; i < m_objectKinds.length; ++i) {
        const int kind = m_objectKinds[i];
        if (kind < 0 || kind >= types) continue;
        const int flags = engine.getObjectFlags(kind);
        if ((flags & (OBJECT_FLAG_NOT_PLACED | OBJECT_FLAG_CAR)) == 0) ++placed[static_cast<size_t>(kind)];
    }
    auto add = [this](int type, int count) {
        m3g::Node* model = makePropModel(type);
        m_objectNodePool.add(type, model, std::min(count, MAX_TRACK_OBJECTS));
        midp::DECREF(model);
    };
    for (int type = 0; type < types; ++type) {
        if (placed[static_cast<size_t>(type)] > 0) add(type, placed[static_cast<size_t>(type)]);
    }
    // The start and the finish line; sparks, of which one may still be on the road while the
    // next of its slot starts.
    add(TrackObject::TYPE_LINE_MARKER, 2);
    m_objectNodePool.add(TrackObject::TYPE_SPARKS, nullptr, 2 * SPARK_NODES);
}

midp::array<m3g::Node*> SceneGame::takeObjectNodes(int type, bool prop) {
    midp::array<m3g::Node*> nodes = m_objectNodePool.take(type);
    if (nodes.length > 0) return nodes;
    // A type the track did not announce, or more of one at once than it places: one more entry
    // now, kept for the rest of the race.
    m3g::Node* model = prop ? makePropModel(type) : nullptr;
    m_objectNodePool.add(type, model, 1);
    midp::DECREF(model);
    return m_objectNodePool.take(type);
}

void SceneGame::loadObjectAssets(TrackObject* object) {
    object->setNodes(takeObjectNodes(object->getObjectType(), true));
}

void SceneGame::loadParticleAssets(TrackObject* object) {
    object->setNodes(takeObjectNodes(object->getObjectType(), false));
}

void SceneGame::destroyTrackObjectAssets(TrackObject* object) {
    // The top node leaves the world while the object's own reference still holds it.
    const midp::array<m3g::Node*> nodes = object->getNodes();
    if (m_world && nodes.length > 0 && nodes[0]) m_world->removeChild(nodes[0]);
    m_objectNodePool.giveBack(nodes);
    object->setNodes(midp::array<m3g::Node*>());
    if (CarModel* model = object->getCarModel()) {
        if (m3g::Group* group = model->getRenderGroup(); group && m_world) m_world->removeChild(group);
        object->setCarModel(nullptr);
    }
}

void SceneGame::createTrackObjects() {
    AppEngine& engine = *getEngine();
    const Event& event = currentEvent(engine);

    // 1. Every slot free.
    for (int i = 0; i < m_allObjects.length; ++i) {
        if (m_allObjects[i]->isInitialised()) m_allObjects[i]->destroy();
    }
    m_playerCar = nullptr;

    // 2. Traffic of the event.
    m_trafficDensity = event.m_trafficDensity;
    m_civilianLimit = event.m_maxTraffic;
    m_trafficSuppression = event.m_trafficFlags;

    // 3. Camera animations by event type; a bounty event has no traffic at all.
    m_introCameraAnim = CAMERA_ANIM_INTRO_DEFAULT;
    m_wonCameraAnim = CAMERA_ANIM_WON_DEFAULT;
    m_lostCameraAnim = CAMERA_ANIM_LOST_DEFAULT;
    switch (m_eventType) {
        case Event::TYPE_COP_TAKEOUT:
        case Event::TYPE_HOT_CAR:
            m_introCameraAnim = 27;
            m_wonCameraAnim = 33;
            m_lostCameraAnim = 31;
            break;
        case Event::TYPE_CHASEDOWN:
        case Event::TYPE_DRIFT_MODE:
            m_introCameraAnim = 14;
            break;
        case Event::TYPE_BOUNTY:
            m_introCameraAnim = 27;
            m_wonCameraAnim = 33;
            m_trafficSuppression = TRAFFIC_SUPPRESS_ALL;
            break;
        case Event::TYPE_HWY_BATTLE:
            m_introCameraAnim = 36;
            break;
        case Event::TYPE_TUTORIAL:
            m_introCameraAnim = 48;
            break;
        default:
            break;
    }

    // 4. The player, 1.0 behind the start line.
    const bool pointToPoint = (m_trackFlags & AppEngine::TRACK_FLAG_POINT_TO_POINT) != 0;
    m_playerCar =
        createObject(TrackObject::TYPE_PLAYER, -1, m_startDistance - GRID_ROW_GAP_F, GRID_PLAYER_LATERAL_F);
    if (m_playerCar && (pointToPoint || m_eventType == Event::TYPE_DRIFT_MODE))
        m_playerCar->incNumLapsCompleted();

    // 5. The rivals on the grid, and the race order of everyone racing (also when that is the player
    // alone, whose place then reads 1 of 1).
    const int n = event.m_opponentCars.length;
    if (n >= 1 && m_eventType != Event::TYPE_TUTORIAL) createGrid(event, pointToPoint);
    buildRaceOrder();

    // 6. The sections of the start and the finish.
    m_startSection = sectionAtDistance(m_startDistance);
    m_finishSection = sectionAtDistance(m_finishDistance);

    // 7. Traffic timers, or none at all.
    if (m_trafficDensity > 0) {
        m_trafficSpacing = MathExt::Fdiv(ONE, m_trafficDensity);
        for (int i = 0; i < TRAFFIC_LANES; ++i) {
            m_laneTrafficTimers[i] = setTrafficTimer(TRAFFIC_TIMER_MIN, TRAFFIC_TIMER_MAX);
            m_laneTrafficDistances[i] =
                setTrafficDistance(TRAFFIC_SPAWN_MIN_DISTANCE, TRAFFIC_SPAWN_MAX_DISTANCE);
        }
        for (int& timer : m_crossTrafficTimers)
            timer = setTrafficTimer(CROSS_TRAFFIC_TIMER_MIN, CROSS_TRAFFIC_TIMER_MAX);
    } else {
        m_trafficSuppression = TRAFFIC_SUPPRESS_ALL;
    }

    // 8.
    initCarCrashCounters();
}

void SceneGame::createGrid(const Event& event, bool pointToPoint) {
    AppEngine& engine = *getEngine();
    const int n = event.m_opponentCars.length;

    // Difficulties: evenly from the lowest to the highest in the list's order, each opponent
    // on a grid place drawn at random (the next free one upward from the draw).
    midp::array<int> difficulties(n);
    midp::array<int> cars(n);
    if (n == 1) {
        difficulties[0] = event.m_rivalSkillMax;
        cars[0] = event.m_opponentCars[0];
    } else {
        midp::array<bool> taken(n);
        int d = event.m_rivalSkillMin + (engine.isGameFinished() ? FINISHED_CAREER_DIFFICULTY_F : 0);
        const int step = MathExt::Fdiv(event.m_rivalSkillMax - event.m_rivalSkillMin, (n - 1) << 16);
        // Sector 4's event (the tutorial's, taken over by the network lobby) keeps the list's order.
        const bool fixedOrder = engine.getCurrentRaceSectorIndex() == 4;
        for (int j = 0; j < n; ++j) {
            int l = fixedOrder ? j : engine.rand(0, n - 1);
            while (taken[l]) l = l + 1 == n ? 0 : l + 1;
            taken[l] = true;
            difficulties[l] = d;
            cars[l] = event.m_opponentCars[j];
            d += step;
        }
    }

    // Places: the player holds lane 0.3 of row 0; slots 0, 1, 2 fill that row's other lanes,
    // then four to a row behind.
    const int spoilers = event.m_opponentSpoilers.length;
    for (int i = 0; i < n; ++i) {
        const int row = (i + 1) / 4;
        const int lane = (i + 2) % 4;
        int distance = m_startDistance - GRID_ROW_GAP_F * (row + 1);
        int lateral = GRID_LANE_FIRST_F - GRID_LANE_STEP_F * lane;
        if (m_eventType == Event::TYPE_HWY_BATTLE) lateral = GRID_LANE_FIRST_F;
        if (m_eventType == Event::TYPE_CHASEDOWN) distance -= CHASEDOWN_GRID_BACK_F;
        TrackObject* rival = createObject(TrackObject::TYPE_ENEMY, cars[i], distance, lateral);
        if (!rival) continue;
        rival->setDifficulty(difficulties[i]);
        if (i < spoilers && event.m_opponentSpoilers[i] >= 0 && rival->getCarModel()) {
            rival->getCarModel()->loadSpoiler(event.m_opponentSpoilers[i]);
        }
        if (pointToPoint) rival->incNumLapsCompleted();
    }
}

void SceneGame::buildRaceOrder() {
    // The race order holds exactly the racers on the road, so its sorts never meet an empty or
    // stale entry when a rival found no slot or no model, nor one of an earlier race.
    int racers = 0;
    for (int i = 0; i < m_allObjects.length; ++i) racers += m_allObjects[i]->isRacer() ? 1 : 0;
    if (m_raceOrder.length != racers) m_raceOrder = midp::array<TrackObject*>(racers);
    for (int i = m_allObjects.length - 1, k = 0; i >= 0; --i) {
        if (m_allObjects[i]->isRacer()) m_raceOrder[k++] = m_allObjects[i];
    }
}

int SceneGame::sectionAtDistance(int distance) const {
    if (!m_trackSpline || m_trackSpline->getNodeCount() == 0) return -1;
    return m_trackSpline->getSectionAtNode(m_trackSpline->getNodeAtDistance(distance));
}

void SceneGame::setupWantedFailureCars() {
    if (!m_playerCar || !m_trackSpline) return;
    m_playerCar->setLateralPosF(0);
    const int d = m_playerCar->getSplineDistance();
    const struct {
        int ahead, lateral, yaw;
    } cops[2] = {{WANTED_COP_AHEAD_A_F, -WANTED_COP_LATERAL_F, WANTED_COP_YAW_A_F},
                 {WANTED_COP_AHEAD_B_F, WANTED_COP_LATERAL_F, WANTED_COP_YAW_B_F}};
    for (const auto& c : cops) {
        TrackObject* cop =
            createObject(TrackObject::TYPE_COP, -1, m_trackSpline->normaliseDistance(d + c.ahead), c.lateral);
        // With every slot or police model taken the scene goes on with fewer cars.
        if (!cop) continue;
        cop->setObjectYaw(c.yaw);
        cop->setDirection(TrackObject::DIRECTION_FIXED_YAW);
        if (CarModel* model = cop->getCarModel()) model->setVisibilityHealthbar(false);
        cop->updateWorldPos();
        cop->updateNodes();
        cop->setVisible(true);
        cop->updateTrackLighting();
    }
}

void SceneGame::startRace() {
    AppEngine& engine = *m_engine;
    const Event& event = currentEvent(engine);
    MediaManager* sounds = engine.getMediaManager();
    QuadEffectManager& quadLayer = engine.m_quads;

    // 1. Sound groups at their race volumes; no soft keys.
    if (sounds) {
        for (int group = 0; group < RACE_SOUND_GROUPS; ++group) {
            sounds->setGroupVolume(group, group == MEDIA_GROUP_PLAYER_CAR ? 1.0f : RACE_GROUP_VOLUME);
        }
    }
    setSoftKeys(0, 0);

    // 2. Style points, the field, every section hidden.
    m_stylePointStats.init(m_eventType);
    createTrackObjects();
    for (int i = 0; i < m_trackSectionGroups.length; ++i) {
        if (m_trackSectionGroups[i]) m_trackSectionGroups[i]->setRenderingEnable(false);
    }

    // 3. Event timers, police, crash counters, the placed objects and the sections at the grid.
    if (m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_CHASEDOWN) {
        m_eventTimer = event.m_timeLimit * 1000;
    }
    m_bustedMeter = 0;
    m_eventEndTimer = -1;
    m_pursuerCount = 0;
    m_activeCops = 0;
    m_copsInPlay = 0;
    m_copSpawnAllowed = true;
    m_firstPursuit = false;
    initCarCrashCounters();
    clearPlacedObjectsSpawned();
    // The window opens around the grid, not where the last race's end shot held the camera.
    m_cameraOverrideDistance = -1;
    updateTrackVisibility();

    // 4. Menus, camera shows and the result.
    m_menuState = MENU_NONE;
    m_focusActive = false;
    m_flashTimer = 0;
    m_cameraAnimPlaying = false;
    m_cameraAnimFinished = false;
    m_cameraYawF = m_chaseTargetYawF = 0;
    m_raceResult = RESULT_NONE;

    // 5. Nitro full, boost off.
    m_nitroGaugeF = getMaxNitroAmount();
    m_nitroSoundOn = false;
    if (sounds) sounds->stopMedia(MEDIA_GROUP_PLAYER_CAR, SOUND_NITRO_LOOP);
    if (m_playerCar) m_playerCar->turnBoostOff();

    // 6. The camera's field of view.
    if (m_fovFilter) m_fovFilter->setSteadyState(STEADY_FOV);
    const int height = engine.getHeight() - 18;
    const int aspect = height > 0 ? MathExt::Fdiv(engine.getWidth(), height) : ONE;
    AppEngine::setPerspectivex(m_camera, static_cast<int>(STEADY_FOV * ONE), aspect, ONE / 20, 75 * ONE);

    // 7. Driving state, bounty, slipstream, Chronoslip, drift and the car's parameters.
    resetDriving();
    if (m_driftBlendFilter) m_driftBlendFilter->setSteadyState(0);
    m_bountyScore = 0;
    m_bountyHits = 0;
    m_brakeTime = 0;
    stopSlipstreaming();
    endChronoslip();
    cancelDriftMiniGame();
    setCarParameters();

    // 8. The chasedown's target: the last racer in slot order, invisible until the race begins.
    m_chasedownTarget = nullptr;
    if (m_eventType == Event::TYPE_CHASEDOWN) {
        for (int i = m_allObjects.length - 1; i >= 0 && !m_chasedownTarget; --i) {
            if (m_allObjects[i]->isInitialised() && m_allObjects[i]->getFlags(TrackObject::FLAG_RACER)) {
                m_chasedownTarget = m_allObjects[i];
            }
        }
        if (m_chasedownTarget) {
            m_chasedownTarget->setSpeedF(CHASEDOWN_TARGET_SPEED_F);
            m_chasedownTarget->setTargetSpeedF(CHASEDOWN_TARGET_SPEED_F);
            m_chasedownTarget->unsetFlags(TrackObject::FLAG_VISIBLE);
        }
    }

    // 9. Sirens off, the objects placed, the orders sorted.
    for (int i = 0; i < m_allObjects.length; ++i) m_allObjects[i]->deactivateSiren();
    updateTrackObjects(0);
    initTrackObjectOrderArrays();
    sortCarsTrackOrder();
    if (m_raceOrder.length > 0) sortCarsRaceOrder();
    if (m_playerCar) m_playerCar->resetPrevWorldPosF();

    // 10. Traffic blocking and the intersection.
    m_trafficBlocking = false;
    m_crossTrafficSection = -1;

    // 11. HUD, effects, the player car, the camera; fade in to the intro.
    m_lapsOrPosition = 0;
    hudRedraw(-1);
    updateHUD(0);
    resetEffects();
    if (m_playerCar) {
        m_playerCar->reset();
        if (CarModel* model = m_playerCar->getCarModel()) model->setVisibilityBrakes(true);
    }
    updateCamera(0);
    updateAllNodes();
    engine.startFadeIn();
    stateTransition(STATE_INTRO);

    // 12. The player car's engine and tyre sounds.
    if (sounds) {
        sounds->setMediaPitchFactor(MEDIA_GROUP_PLAYER_CAR, SOUND_TURBO_WHINE, 1.0f);
        sounds->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_LOOP_A, 0);
        sounds->setMediaVolume(MEDIA_GROUP_TYRES, SOUND_TYRE_LOOP_B, 0);
    }
    if (m_playerCar) m_playerCar->fadeInEngineSound();

    // 13. No style points or near miss yet, no horn, every police sound group free.
    m_raceStylePoints = 0;
    m_lapStyleFlags = 0;
    m_nearMissTarget = nullptr;
    m_hornCar = nullptr;
    m_hornSound = -1;
    for (int i = 0; i < POLICE_GROUP_COUNT; ++i) setFreePoliceGroup(MEDIA_GROUP_POLICE_FIRST + i);

    // 14. A fresh message queue; its text buffers go back to the engine's pool.
    for (int i = 0; i < m_messageQueue.length; ++i) AppEngine::releaseStringBuffer(m_messageQueue[i].m_text);
    m_messageQueue = midp::array<StatEntry>(MESSAGE_QUEUE_SIZE);
    m_queueWaiting = 0;
    m_queueOnScreen = 0;

    // 15. The tutorial's message off screen, at its first step.
    m_tutorialStepTimer = TUTORIAL_MESSAGE_TIME;
    m_tutorialMessageTopF = engine.getHeight() << 16;
    m_tutorialStep = 0;

    // 16. Every car model whole again.
    for (const midp::VectorSE<CarModel>* pool : {&m_trafficPool, &m_racerPool, &m_hostilePool}) {
        for (int i = 0; i < pool->size(); ++i) pool->elementAt(i)->setHealthLevel(100);
    }
    if (m_playerCarModel) m_playerCarModel->setHealthLevel(100);

    // 17. The quad layer: the tutorial hand gone, the police meter at its start, the warning on.
    quadLayer.stopAnim(QUAD_ANIM_TUTORIAL_HAND);
    for (int mesh : TUTORIAL_HAND_MESHES) quadLayer.setMeshVisible(mesh, false);
    if (AnimPlayerQuad* meter = quadLayer.getAnim(QUAD_ANIM_POLICE_METER)) meter->snapToFrame(0);
    quadLayer.playAnim(QUAD_ANIM_HOT_CAR_WARNING, 3);

    // 18. Pursuers, the hot car, the revving.
    for (int i = 0; i < m_pursuers.length; ++i) m_pursuers[i] = nullptr;
    m_hotCarFailed = false;
    m_revTargetF = 0;
    if (m_revvingFilter) m_revvingFilter->setSteadyState(0);

    // 19.
    setGameSoundEnabled(true);

    // 20. Every mesh of the race ready to draw, before the first racing frame.
    prepareMeshes();
    reserveFrameStorage();
}

void SceneGame::reserveFrameStorage() {
    // Each object slot adds at most its top node and its car model's render group to the world.
    if (m_world) m_world->reserveChildren(2 * MAX_TRACK_OBJECTS);
    // Every mesh the race can draw at once: the world's own (hidden ones too), the car models'
    // and the pool's.
    int meshes = 0;
    int submeshes = 0;
    auto count = [&](m3g::Node* node) {
        engine3d::forEachMesh(node, [&](m3g::Mesh* mesh) {
            ++meshes;
            submeshes += mesh->getSubmeshCount();
        });
    };
    count(m_world);
    if (m_playerCarModel) count(m_playerCarModel->getRenderGroup());
    for (const midp::VectorSE<CarModel>* pool : {&m_trafficPool, &m_racerPool, &m_hostilePool}) {
        for (int i = 0; i < pool->size(); ++i) count(pool->elementAt(i)->getRenderGroup());
    }
    for (m3g::Node* node : m_sparkNodes) count(node);
    meshes += m_objectNodePool.meshCount();
    submeshes += m_objectNodePool.submeshCount();
    m3g::Graphics3D::getInstance()->reserveRenderList(meshes, submeshes);
}
