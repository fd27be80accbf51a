// The race set-up: the race mode and current race, the event select's choices, the racing car's
// parameters from its table values and performance upgrades, the cutscene video check and the
// random current race.

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "runtime/lang/Thread.h"

namespace {

constexpr int VIDEO_START_DELAY_MS = 500;

// The neutral multiplier, 1.0 in 16.16 fixed point; 0x18000 would be 1.5.
constexpr int ONE_F = 0x10000;
// The performance groups acting on top speed, acceleration and steering (nitro is NITRO_GROUP).
constexpr int TOP_SPEED_GROUP = 0;
constexpr int ACCELERATION_GROUP = 1;
constexpr int STEERING_GROUP = 2;

}  // namespace

void AppEngine::setRaceParameters(int mode) {
    {
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        m_raceMode = mode;
    }
    // Runs after the lock is released: m_savedStateMutex is not recursive, so a getter that took
    // it during this call would otherwise deadlock.
    setCarNowRacingParameters();
}

void AppEngine::setCurrentRaceSectorIndex(int sector) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_raceSector = static_cast<signed char>(sector);
}

void AppEngine::setCurrentRaceEventIndex(int event) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_raceEvent = static_cast<signed char>(event);
}

// Both indices change under one lock, so a reader holding it cannot see the new sector with the
// old event.
void AppEngine::setCurrentRaceSectorAndEvent(int sector, int event) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_raceSector = static_cast<signed char>(sector);
    m_raceEvent = static_cast<signed char>(event);
}

int AppEngine::getEventSelectChoice(int sector) const {
    return sector >= 0 && sector < EVENT_SELECT_SECTORS ? m_eventSelectChoices[sector] : -1;
}

void AppEngine::setEventSelectChoice(int sector, int event) {
    if (sector >= 0 && sector < EVENT_SELECT_SECTORS) m_eventSelectChoices[sector] = event;
}

void AppEngine::clearEventSelectChoices() {
    for (int& choice : m_eventSelectChoices) choice = -1;
}

void AppEngine::keepCareerCarForTutorial() {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_tutorialSavedCar = m_activeCar;
}

// Needs a keepCareerCarForTutorial before it: the kept index goes back to 0 here, so a second call
// would make car 0 active.
void AppEngine::restoreCareerCarAfterTutorial() {
    {
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        m_activeCar = static_cast<signed char>(m_tutorialSavedCar);
        m_tutorialSavedCar = 0;
    }
    requestGameDataSave();
}

void AppEngine::setCarNowRacingParameters() {
    const int car = rmsGetActiveCarIndex();
    // Without a valid car the previous parameters stay as they were.
    if (car < 0 || car >= getNumCars()) return;
    m_racingTyres = getCarParamTyres();
    m_racingSteeringInc = getCarParamSteeringInc();
    m_racingSteeringRecentreInc = getCarParamSteeringRecentreInc();
    m_racingSteeringMax = getCarParamSteeringMax();
    m_racingRollOffset = getCarParamRollOffset();
    m_racingRollSlope = getCarParamRollSlope();
    m_racingRollSteer = getCarParamRollSteer();
    // The gear loop below scales these two in place, so it needs copies; scaling the table's own
    // arrays would compound the upgrades with every call.
    m_racingGearAccel = copyArray(getCarGearAccelData());
    m_racingGearMaxSpeed = copyArray(getCarGearMaxSpeedData());
    m_racingGearMinSpeed = getCarGearMinSpeedData();
    // Set to neutral before the hot-car return, so that a nitro upgrade from an earlier race does
    // not linger.
    m_racingNitroExtra = ONE_F;
    // In a hot-car event the player drives the event's car: its own upgrades do not apply.
    if (getCurrentEventType() == Event::TYPE_HOT_CAR) return;
    const int acceleration = getCareerAccessoryAdjustment(ACCELERATION_GROUP);
    const int topSpeed = getCareerAccessoryAdjustment(TOP_SPEED_GROUP);
    for (int gear = 0; gear < getCarNumGears() && gear < m_racingGearAccel.length; ++gear) {
        m_racingGearAccel[gear] = MathExt::Fmul(m_racingGearAccel[gear], acceleration);
        m_racingGearMaxSpeed[gear] = MathExt::Fmul(m_racingGearMaxSpeed[gear], topSpeed);
    }
    m_racingSteeringInc = MathExt::Fmul(m_racingSteeringInc, getCareerAccessoryAdjustment(STEERING_GROUP));
    m_racingNitroExtra = getCareerAccessoryAdjustment(NITRO_GROUP);
}

int AppEngine::getCarNowRacingNitroLevel() {
    if (getCurrentEventType() == Event::TYPE_HOT_CAR) return 0;
    return getCarNowRacingAccessoryLevel(NITRO_GROUP);
}

int AppEngine::getCarNowRacingAccessoryLevel(int group) const {
    return getTunershopCurrentGroupLevel(UpgradeType::PERFORMANCE, group);
}

// Levels count from 1: level 1 reads item 0 and level 3 reads item 2. A level of 0 or less, or one
// past the last item, gives ONE_F, which changes nothing.
int AppEngine::getUpgradeAdjustment(int group, int level) const {
    if (level <= 0) return ONE_F;
    const auto& items = m_upgradeTypes[UpgradeType::PERFORMANCE].m_groups[group].m_items;
    return level <= items.length ? items[level - 1].m_multiplier : ONE_F;
}

int AppEngine::getCareerAccessoryAdjustment(int group, int car) const {
    return getUpgradeAdjustment(group, getCarAccessoryLevel(car, UpgradeType::PERFORMANCE, group));
}

int AppEngine::getCareerAccessoryAdjustment(int group) const {
    return getUpgradeAdjustment(group, getCarNowRacingAccessoryLevel(group));
}

// The item count serves as the highest level, so this yields the last item's multiplier; a group
// without items yields ONE_F.
int AppEngine::getMaxCareerAccessoryAdjustment(int group) const {
    return getUpgradeAdjustment(group,
                                m_upgradeTypes[UpgradeType::PERFORMANCE].m_groups[group].m_items.length);
}

// A null start turns cutscene videos off; a null pause falls back to midp::Thread::sleep.
void AppEngine::setCutsceneVideoHooks(VideoPause pause, VideoStart start) {
    m_videoPause = pause;
    m_videoStart = start;
}

// Starts at most one video per call. With once set, steps already shown are passed over, so a
// later call can reach the slot's next video step.
bool AppEngine::checkPlayCutsceneVideo(int slot, bool once) {
    if (getCurrentEventType() < 0 || !m_videoStart) return false;
    auto& steps = getCurrentEventCutscene(slot).m_steps;
    for (int i = 0; i < steps.length; ++i) {
        CutsceneStep& step = steps[i];
        if (step.m_speaker != CutsceneStep::VIDEO_SPEAKER || step.m_textId == -1) continue;
        if (once) {
            // Test and mark share one lock, so two callers cannot both claim the step; it is
            // released before the pause and the video start.
            std::lock_guard<std::mutex> lock(m_savedStateMutex);
            if (step.m_shown) continue;
            step.m_shown = 1;
        }
        (m_videoPause ? m_videoPause : midp::Thread::sleep)(VIDEO_START_DELAY_MS);
        m_videoStart(*this, step.m_textId);
        return true;
    }
    return false;
}

void AppEngine::setRandomCurrentRaceEvent() {
    const int cleared = getEventClearedCount();
    // A 0-based position among the cleared events. With none cleared it is -1, both loops are
    // skipped and sector 0, event 0 is set.
    int pick = cleared > 0 ? rand(0, cleared - 1) : -1;
    int sector = 0;
    int event = 0;
    for (int s = 0; pick >= 0 && s < getNumSectorsInCareer(); ++s) {
        for (int e = 0; pick >= 0 && e < m_eventCleared[s].length; ++e) {
            // Only cleared events count pick down. With pick 1, the first lowers it to 0 and the
            // second matches, dropping it to -1, which ends both loops.
            if (m_eventCleared[s][e] && pick-- == 0) {
                sector = s;
                event = e;
            }
        }
    }
    setCurrentRaceSectorAndEvent(sector, event);
}

int AppEngine::getRandomCarColor() {
    const int cars = m_carDefaultColors.length;
    return cars > 0 ? m_carDefaultColors[rand(0, cars - 1)] : 0;
}
