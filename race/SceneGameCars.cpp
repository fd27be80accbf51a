// The race's car models: the shared effect nodes, the traffic, rival and hostile pools, the
// player's model, the models handed to road objects, the player's car parameters and the mini map.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Image2D.h"
#include "m3g/Node.h"
#include "race/SceneGame.h"
#include "track/CarModel.h"
#include "track/MiniMap.h"
#include "track/TrackObject.h"

namespace {

// The object colour that leaves a car's own colour.
constexpr int NO_OBJECT_COLOUR = static_cast<int>(0xff000000u);

// Values with 16 fraction bits: 1 << 16 is 1.0, so 3 * ONE stands for 3.0 and 32768 for 0.5.
constexpr int ONE = 1 << 16;
constexpr int PERCENT_100_F = 100 << 16;

constexpr int RES_MASTER_TEXTURE = 114;
constexpr int RES_HEALTH_BAR_TEXTURE = 124;
// Merged ids in fx.m3g (merge file 2).
constexpr int FX_BRAKE_LIGHT = 512;
// First of CAR_MARKERS consecutive ids, 513 to 520; loadCarModels adds the marker's index to it.
// FX_NITRO_FIRST works the same way for 526 to 530.
constexpr int FX_MARKER_FIRST = 513;
constexpr int FX_HEADLIGHT = 522;
constexpr int FX_HEALTH_BAR = 523;
constexpr int FX_NITRO_FIRST = 526;
constexpr int NITRO_FLAMES = 5;
constexpr int CAR_MARKERS = 8;
// Library appearances of the health bar and markers, and of the markers once loading ends.
constexpr int APPEARANCE_HEALTH_BAR = 13;
constexpr int APPEARANCE_MARKER_FINAL = 14;
// The boost flames' animation.
constexpr int BOOST_ANIMATION = 8;

// The events in which loadCarModels tops the hostile pool up to REQUIRED_POLICE_MODELS; in other
// events the pool holds just the cars the track places.
bool needsPoliceModels(int eventType) {
    return eventType == Event::TYPE_COP_TAKEOUT || eventType == Event::TYPE_HOT_CAR ||
           eventType == Event::TYPE_BOUNTY;
}

}  // namespace

// Loads the texture on first use and keeps one reference in the member. The pointer returned is
// that same reference, so a caller must not release it; releaseCarModels does, after which the
// next call loads again.
m3g::Image2D* SceneGame::objectsTexture() {
    if (!m_masterTexture) {
        m3g::Image2D* image = m_engine->getResourceManager().cachedLoadM3GImage2D(RES_MASTER_TEXTURE);
        midp::assignRef(m_masterTexture, image);
        // The member has taken its own reference by now, so the one that came with the load is
        // given back.
        midp::DECREF(image);
    }
    return m_masterTexture;
}

// Builds one pool model. The order is fixed: the car is loaded first, then dress adds lights,
// flames and colour to it, and commit comes last so that it covers everything dress has added.
template <class Dress>
CarModel* SceneGame::newCarModel(int car, Dress dress) {
    CarModel* model = new CarModel();
    model->loadInGameCar(car);
    dress(*model);
    model->commit();
    return model;
}

// ---- loading

void SceneGame::loadCarModels() {
    ResourceManager& resources = m_engine->getResourceManager();
    m3g::Image2D* master = objectsTexture();
    auto dressEffect = [&](m3g::Node* node) {
        // A node that could not be loaded stays null in its field; dressing passes over it and
        // loading goes on.
        if (!node) return;
        AppEngine::helperApplyTexture(node, master);
        AppEngine::helperApplyObjectAppearance(node);
        AppEngine::helperCommitMesh(node);
    };
    // Moves a freshly loaded node into a field: the field takes a reference and the loader's is
    // dropped. That leaves one per field, which releaseCarModels releases.
    auto adopt = [](m3g::Node*& field, m3g::Node* node) {
        midp::assignRef(field, node);
        midp::DECREF(node);
    };

    // Index i holds the flame with id 526 + i. Both the rivals below and loadPlayerCarModel pick
    // from this array, so it has to be filled before any car is dressed.
    m_nitroFlames = midp::array<m3g::Node*>(NITRO_FLAMES);
    for (int i = 0; i < NITRO_FLAMES; ++i) {
        adopt(m_nitroFlames[i], resources.cachedLoadMergedM3GNode(FX_NITRO_FIRST + i));
        dressEffect(m_nitroFlames[i]);
    }
    adopt(m_brakeLightNode, resources.cachedLoadMergedM3GNode(FX_BRAKE_LIGHT));
    dressEffect(m_brakeLightNode);
    adopt(m_headlightNode, resources.cachedLoadMergedM3GNode(FX_HEADLIGHT));
    dressEffect(m_headlightNode);

    // This reference belongs to the function, not to a member. The health bar and the markers are
    // dressed from it, and it is dropped after the last of them.
    m3g::Image2D* barTexture = resources.loadM3GImage2D(RES_HEALTH_BAR_TEXTURE);
    auto dressBar = [&](m3g::Node* node) {
        if (!node) return;
        AppEngine::helperApplyTexture(node, barTexture);
        AppEngine::helperApplyAppearance(node, APPEARANCE_HEALTH_BAR);
        AppEngine::helperCommitMesh(node);
    };
    adopt(m_healthBarNode, resources.cachedLoadMergedM3GNode(FX_HEALTH_BAR));
    dressBar(m_healthBarNode);
    m_carMarkers = midp::array<m3g::Node*>(CAR_MARKERS);
    for (int i = 0; i < CAR_MARKERS; ++i) {
        adopt(m_carMarkers[i], resources.cachedLoadMergedM3GNode(FX_MARKER_FIRST + i));
        m3g::Node* marker = m_carMarkers[i];
        // A missing marker leaves a null entry in the array, which is why the later loop over the
        // markers tests for null again.
        if (!marker) continue;
        dressBar(marker);
        AppEngine::setScalex(marker, 3 * ONE);
        // Hidden before it joins the quad world, which the main thread draws while this loads.
        marker->setRenderingEnable(false);
        // From here the quad world has the marker too, so releaseCarModels has to take it out
        // there before dropping the reference.
        m_engine->m_quads.addRawChild(marker);
    }
    midp::DECREF(barTexture);

    // Traffic: two models of every traffic car.
    const int cars = m_engine->getNumCars();
    // With three cars flagged as traffic the pool gets six models, so a seventh traffic car on the
    // road at the same time finds none free in loadCarAssets.
    for (int car = 0; car < cars; ++car) {
        if (!m_engine->getCarFlags(car, CAR_FLAG_TRAFFIC)) continue;
        for (int k = 0; k < 2; ++k) {
            m_trafficPool.addElement(newCarModel(car, [&](CarModel& m) {
                m.addHeadlights(m_headlightNode);
                m.addBrakeLights(m_brakeLightNode);
            }));
        }
    }

    // Rivals: one model per entry of the event's rival list, each with its own colour.
    Event& event = m_engine->getCurrentEvent();
    const bool chasedown = m_eventType == Event::TYPE_CHASEDOWN;
    // The outer loop runs over cars and the inner one over their places in the rival list, so a
    // car listed twice gets two models. A list of 4, 7, 4 gives places 0 and 2 for car 4, then
    // place 1 for car 7.
    for (int car = 0; car < cars; ++car) {
        for (int p = AppEngine::indexOf(car, event.m_opponentCars); p != -1;
             p = AppEngine::indexOf(car, event.m_opponentCars, p + 1)) {
            // The colour list may be shorter than the car list; a rival without an entry gets -1
            // and keeps the model's own colour.
            const int colour = p < event.m_opponentColors.length ? event.m_opponentColors[p] : -1;
            m_racerPool.addElement(newCarModel(car, [&](CarModel& m) {
                m.addBrakeLights(m_brakeLightNode);
                // The draw covers indices 0 to 3, so the fifth flame is not given to a rival.
                m.addNitro(m_nitroFlames[m_engine->rand(0, 3)]);
                m.addReflections(m_reflectionTexture);
                // A rival carries either markers or a health bar: in a chasedown it can be damaged
                // and shows its health, elsewhere it shows its place.
                if (!chasedown) m.addCarMarkers(m_carMarkers);
                if (colour != -1) m.setCarColor(colour);
                if (chasedown) m.addHealthbar(m_healthBarNode);
            }));
        }
    }

    // Hostiles: one model per car placed on the track, then police models up to the event's need.
    int police = 0;
    const midp::array<signed char>& kinds = m_objectKinds;
    for (int i = 0; i < kinds.length; ++i) {
        const int type = kinds[i];
        // The list has an entry per placed object, not per car. Entries outside the type table,
        // types without the car flag and car numbers out of range are passed over.
        if (type < 0 || type >= m_engine->getNumObjectTypes()) continue;
        if ((m_engine->getObjectFlags(type) & OBJECT_FLAG_CAR) == 0) continue;
        const int car = m_engine->getObjectCarType(type);
        if (car < 0 || car >= cars) continue;
        const int colour = m_engine->getObjectColor(type);
        m_hostilePool.addElement(newCarModel(car, [&](CarModel& m) {
            m.addBrakeLights(m_brakeLightNode);
            m.addReflections(m_reflectionTexture);
            // In a hot car event carCanBeDamaged refuses damage to hostiles, so they need no bar.
            // Elsewhere the bar is attached but starts hidden.
            if (m_eventType != Event::TYPE_HOT_CAR) {
                m.addHealthbar(m_healthBarNode);
                m.setVisibilityHealthbar(false);
            }
            if (colour != NO_OBJECT_COLOUR) m.setCarColor(colour);
        }));
        // Police cars placed by the track count towards the required number, so the loop below
        // adds only the difference, and nothing when the track already has enough.
        if (car == POLICE_CAR) ++police;
    }
    const int required = needsPoliceModels(m_eventType) ? REQUIRED_POLICE_MODELS : 0;
    for (; police < required && POLICE_CAR < cars; ++police) {
        m_hostilePool.addElement(newCarModel(POLICE_CAR, [&](CarModel& m) {
            m.addBrakeLights(m_brakeLightNode);
            m.addReflections(m_reflectionTexture);
        }));
    }

    // The markers wear the health bar's appearance while the rivals above are built with them. The
    // final one is set only after that, and needs a commit of its own.
    for (int i = 0; i < CAR_MARKERS; ++i) {
        if (!m_carMarkers[i]) continue;
        AppEngine::helperApplyAppearance(m_carMarkers[i], APPEARANCE_MARKER_FINAL);
        AppEngine::helperCommitMesh(m_carMarkers[i]);
    }
    // The markers in the quad world are also the race indicators, which show a rival's place at
    // the screen's edge behind the player; the indicator list holds its own references.
    m_raceIndicatorNodes = midp::array<m3g::Node*>(CAR_MARKERS);
    for (int i = 0; i < CAR_MARKERS; ++i) midp::assignRef(m_raceIndicatorNodes[i], m_carMarkers[i]);
}

// The one place that decides which car the player drives. The model and the gear data both ask
// here, so they describe the same car even when the event supplies it.
int SceneGame::playerCarIndex() {
    if (m_eventType == Event::TYPE_HOT_CAR) return m_engine->getCurrentEvent().m_hotCarIndex;
    return m_engine->rmsGetActiveCarIndex();
}

// Needs the brake light and flames from loadCarModels. The model is left uncommitted on purpose:
// setupPlayerCarModel still hangs the effects on it and commits it then.
void SceneGame::loadPlayerCarModel() {
    CarModel* model = new CarModel();
    midp::assignRef(m_playerCarModel, model);
    const int car = playerCarIndex();
    model->loadInGameCar(car);
    model->addReflections(m_reflectionTexture);
    if (m_eventType == Event::TYPE_HOT_CAR) {
        // The event's car as the event dresses it: the saved tuning is not the player's here.
        model->setCarColor(m_engine->getCurrentEvent().m_hotCarColor);
        model->loadWheels(0);
        model->setVisibilityBodykit(true);
    } else {
        model->setCarColor(m_engine->rmsGetCarColor(car));
        model->loadWheels(m_engine->rmsGetCurrentCarWheelIndex());
        model->loadSpoiler(m_engine->getTunershopCurrentGroupLevel(1, 2));
        model->setVinyls(m_engine->getTunershopCurrentGroupLevel(1, 4));
        model->setVisibilityBodykit(m_engine->rmsGetCurrentCarBodyKit());
        // The saved height is applied only when the player has set one; otherwise the chassis
        // stays where the car's own data puts it.
        if (m_engine->rmsGetCurrentCarSusHeightSet())
            model->setChassisYF(m_engine->rmsGetCurrentCarSusHeight());
    }
    model->addBrakeLights(m_brakeLightNode);
    // The level counts from 1 and the array from 0: level 1 uses flame 0 and level 5 flame 4.
    // Level 0, or one past the array, leaves the car without a flame.
    if (m_nitroMeterLevel > 0 && m_nitroMeterLevel <= m_nitroFlames.length)
        model->addNitro(m_nitroFlames[m_nitroMeterLevel - 1]);
}

// Second half of building the player's car, to be run once loadPlayerCarModel has made the model
// and the effect nodes are loaded. Without a model it does nothing, and no boost animation player
// is created either.
void SceneGame::setupPlayerCarModel() {
    CarModel* model = m_playerCarModel;
    if (!model) return;
    // Boost and slipstream hang on the chassis, while countdown, helicopter and rain hang on the
    // model's origin. Effects that were not loaded are skipped.
    for (m3g::Node* node : {m_boostNodes[0], m_boostNodes[1], m_slipstreamNodes[0], m_slipstreamNodes[1]})
        if (node) model->addEffectChassis(node);
    for (m3g::Node* node : {m_countdownNode, m_helicopterNode, m_rainNode})
        if (node) model->addEffectOrigin(node);
    model->addSmoke(m_smokeNodes[0], m_smokeNodes[1], m_smokeNodes[2]);
    model->commit();
    midp::assignRef(m_boostAnimPlayer, new AnimPlayer3D(m_engine->getAnimationManager3D()));
    m_boostAnimPlayer->startAnim(BOOST_ANIMATION, true, true);
}

// Undoes the loading. Pools are emptied from the end, fields are released one by one, and the two
// arrays are replaced by empty ones, so a second call finds nothing left in them.
void SceneGame::releaseCarModels() {
    for (int i = 0; i < m_carMarkers.length; ++i) {
        // The quad world has to let go of the marker while the field still points to it; after
        // releaseRef there would be nothing left to name it by.
        m_engine->m_quads.removeRawChild(m_carMarkers[i]);
        midp::releaseRef(m_carMarkers[i]);
    }
    for (int i = 0; i < m_nitroFlames.length; ++i) midp::releaseRef(m_nitroFlames[i]);
    m_carMarkers = midp::array<m3g::Node*>();
    m_nitroFlames = midp::array<m3g::Node*>();
    for (midp::VectorSE<CarModel>* pool : {&m_trafficPool, &m_racerPool, &m_hostilePool})
        while (pool->size() > 0) pool->removeElement(pool->elementAt(pool->size() - 1));
    midp::releaseRef(m_playerCarModel);
    midp::releaseRef(m_brakeLightNode);
    midp::releaseRef(m_headlightNode);
    midp::releaseRef(m_healthBarNode);
    midp::releaseRef(m_masterTexture);
    midp::releaseRef(m_reflectionTexture);
    midp::releaseRef(m_boostAnimPlayer);
    // The map is owned by plain pointer, not by reference count. Clearing the pointer lets
    // createMiniMap build a new one.
    delete m_miniMap;
    m_miniMap = nullptr;
}

// ---- road objects

void SceneGame::attachCarData(AppEngine* engine, TrackObject* car, int carIndex) {
    // A car number outside the table leaves the object's gear and roll settings as they were.
    if (carIndex < 0 || carIndex >= engine->getNumCars()) return;
    car->setNumGears(engine->getCarNumGears(carIndex));
    car->setGearData(engine->getCarGearAccelData(carIndex), engine->getCarGearMinSpeedData(carIndex),
                     engine->getCarGearMaxSpeedData(carIndex));
    car->setRollOffset(engine->getCarParamRollOffset(carIndex));
    car->setRollSlope(engine->getCarParamRollSlope(carIndex));
    car->setRollSteer(engine->getCarParamRollSteer(carIndex));
}

// Searches in a circle from start for a model not in use; car -1 accepts any car. With six models
// and start 4 it looks at 4, 5, 0, 1, 2, 3. An empty pool skips the loop, so the remainder by
// count is not reached, and gives null.
CarModel* SceneGame::freeModel(const midp::VectorSE<CarModel>& pool, int car, int start) {
    const int count = pool.size();
    for (int k = 0; k < count; ++k) {
        CarModel* model = pool.elementAt((start + k) % count);
        if (!model->isActive() && (car == -1 || model->getCarIndex() == car)) return model;
    }
    return nullptr;
}

// Picks the pool by the object's role, racer before hostile before traffic, and hands it an idle
// model. False means no idle model was found; the object has not been changed then.
bool SceneGame::loadCarAssets(TrackObject* car) {
    const int appearance = car->getAppearance();
    CarModel* model = nullptr;
    const bool racer = car->getFlags(TrackObject::FLAG_RACER);
    if (racer) {
        model = freeModel(m_racerPool, appearance, 0);
        if (model) model->setVisibilityBrakes(true);
    } else if (car->getFlags(TrackObject::FLAG_HOSTILE)) {
        model = freeModel(m_hostilePool, appearance, 0);
    } else if (m_trafficPool.size() > 0) {
        // Traffic takes any traffic model; a random start spreads the cars over the pool.
        model = freeModel(m_trafficPool, -1, m_engine->rand(0, m_trafficPool.size() - 1));
        if (model && car->getDirection() != 0) model->setVisibilityHeadlights(true);
    }
    if (!model) return false;
    attachCarData(m_engine, car, appearance);
    // Pool models are used again by later cars, so what the last user left behind is reset: nitro
    // hidden, health full, and the bar shown only for rivals in a chasedown.
    model->setVisibilityNitro(false);
    model->setHealthLevel(100);
    model->setVisibilityHealthbar(racer && m_eventType == Event::TYPE_CHASEDOWN);
    car->setCarModel(model);
    return true;
}

void SceneGame::loadPlayerCarAssets(TrackObject* car) {
    attachCarData(m_engine, car, playerCarIndex());
    // Gear and roll data are set before this test, so the player's object can drive even without a
    // model.
    if (!m_playerCarModel) return;
    m_playerCarModel->setVisibilityBrakes(false);
    m_playerCarModel->setVisibilityNitro(false);
    car->setCarModel(m_playerCarModel);
}

// ---- parameters

void SceneGame::setCarParameters() {
    m_steeringRate = m_engine->getCarNowRacingParamSteeringInc();
    m_baseSteering = m_engine->getCarNowRacingParamSteeringMax();
    m_returnRate = m_engine->getCarNowRacingParamSteeringRecentreInc();
    // The gear count bounded by the car's own gear table.
    const int car = m_engine->rmsGetActiveCarIndex();
    int gears = 0;
    // The count is held to the length of the speed table: six gears with a table of five give 5,
    // and a negative count gives 0.
    if (car >= 0 && car < m_engine->getNumCars())
        gears = std::clamp(m_engine->getCarNumGears(car), 0, m_engine->getCarGearMaxSpeedData(car).length);
    m_gearLowSpeeds = midp::array<int>(gears);
    m_gearInverseRanges = midp::array<int>(gears);
    for (int g = 0; g < gears; ++g) {
        // A gear starts at the top speed of the gear two below it, so neighbouring gears overlap;
        // the first two start at 0. With tops 2, 4, 6, 8 the last gear runs from 4 to 8 and its
        // inverse range is 0.25, or 16384.
        m_gearLowSpeeds[g] = g < 2 || !m_playerCar ? 0 : m_playerCar->getGearMaxSpeed(g - 2);
        const int top = m_playerCar ? m_playerCar->getGearMaxSpeed(g) : 0;
        // Fdiv gives 0 for a gear without range.
        m_gearInverseRanges[g] = MathExt::Fdiv(ONE, top - m_gearLowSpeeds[g]);
    }
}

// The damage taken as a share of the damage at which the threshold is reached. With threshold 40,
// health 100 gives 0, health 70 gives 30 / 60 = 0.5 and health 40 gives 1.0. It is not capped:
// health 10 gives 1.5.
int SceneGame::hotCarWarningRatioF(int healthF, int thresholdF) {
    return MathExt::Fdiv(PERCENT_100_F - healthF, PERCENT_100_F - thresholdF);
}

// ---- mini map

void SceneGame::createMiniMap() {
    if (!m_miniMap) m_miniMap = new MiniMap();
    // The map object exists after this call even without a track; a later call reuses it and fills
    // it in once the spline is there.
    if (!m_trackSpline) return;
    const bool closed = m_eventType != Event::TYPE_COP_TAKEOUT && m_eventType != Event::TYPE_CHASEDOWN &&
                        m_eventType != Event::TYPE_HWY_BATTLE;
    m_miniMap->create(m_trackSpline, (m_trackFlags & 2) != 0, closed, m_startDistance, m_finishDistance,
                      m_allObjects);
}
