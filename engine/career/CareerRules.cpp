// The career rules over the sector table and the saved career: what is open, cleared and
// counted, what cars and upgrades cost and are worth, what events pay and which results are
// records; and the career's transactions, each under the saved-state lock.

#include <algorithm>
#include <iterator>
#include <limits>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"

namespace {

// 16.16 fixed point, so 0x4000 is one quarter: a purse of 8000 pays 2000 for an event cleared
// before.
constexpr int ALREADY_CLEARED_SCALE_F = 0x4000;  // share of the purse of a cleared event
// Applied only where prize money is added; purchases and sales are bounded by cashAfter at the int
// range instead.
constexpr int MAX_CAREER_MONEY = 99999999;

constexpr int PROGRESSION_SECTORS = 4;
constexpr int PROGRESSION_EVENTS = 8;
// Per sector 0 to 3 and event 0 to 7: the events of the sector that must be cleared first.
// clang-format off
const int CAREER_PROGRESSION[PROGRESSION_SECTORS][PROGRESSION_EVENTS] = {
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40},
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x70},
    {0x00, 0x01, 0x01, 0x01, 0x0E, 0x10, 0x20, 0x40},
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x00, 0x00, 0x00},
};
// clang-format on

// The sector and event whose clearing ends the quarter purse of events cleared before.
constexpr int FULL_PURSE_SECTOR = 2;
constexpr int FULL_PURSE_EVENT = 7;
constexpr int BODY_KIT_STEP_COST = 500;

// The cash after a purchase or a sale. Purchases may take it below 0; repeated ones stop at the
// int range instead of wrapping round.
int cashAfter(int cash, long long change) {
    // The sum is formed in long long before clamping, so the clamp sees the true value rather than
    // one that has already wrapped.
    return static_cast<int>(std::clamp<long long>(cash + change, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

// Outside quick race the indices are used unchecked, so m_raceSector and m_raceEvent must name an
// event of the table. getCurrentEventType tests that first and can serve as the guard.
Event& AppEngine::getCurrentEvent() {
    if (m_raceMode == RACE_MODE_QUICK) return m_quickRaceEvent;
    return m_sectors[m_raceSector].m_events[m_raceEvent];
}

int AppEngine::getCurrentEventType() {
    if (m_raceMode != RACE_MODE_QUICK &&
        (m_raceSector < 0 || m_raceSector >= m_sectors.length || m_raceEvent < 0 ||
         m_raceEvent >= m_sectors[m_raceSector].m_events.length)) {
        return -1;
    }
    return getCurrentEvent().m_type;
}

int AppEngine::getTotalEvents() const {
    int total = 0;
    for (int s = 0; s < getNumSectorsInCareer(); ++s) total += m_sectors[s].m_events.length;
    return static_cast<short>(total);
}

int AppEngine::getTotalEventsAndDrift() const {
    int total = 0;
    for (int s = 0; s < getNumSectorsInCareerIncludingBonuses(); ++s) total += m_sectors[s].m_events.length;
    return total;
}

// The size of the largest career sector, not a total; 0 when there are no sectors.
int AppEngine::getMaxEvents() const {
    int most = 0;
    for (int s = 0; s < getNumSectorsInCareer(); ++s) most = std::max(most, m_sectors[s].m_events.length);
    return most;
}

// The array is indexed by event type, so its order must follow the Event::TYPE_ values. A type
// outside it gives 2.
int AppEngine::getEventName(int type) {
    static constexpr int NAMES[] = {258, 259, 264, 260, 265, 263, 261, 262, 477, 41};
    return type >= 0 && type < static_cast<int>(std::size(NAMES)) ? NAMES[type] : 2;
}

bool AppEngine::isRaceEvent(int type) {
    return type == Event::TYPE_CIRCUIT || type == Event::TYPE_SPRINT || type == Event::TYPE_LAP_KO ||
           type == Event::TYPE_HWY_BATTLE;
}

void AppEngine::setEventCleared(int s, int e, int stylePoints) {
    {
        // The inner block releases the mutex before the save is requested: both changes are in
        // place by then, and std::mutex cannot be taken twice by one thread. Style points are
        // added on each call, also for an event that was cleared already.
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        m_eventCleared[s][e] = true;
        m_careerStylePoints += stylePoints;
    }
    requestGameDataSave();
}

// A cleared event stays open whatever its mask says, and so does any event outside the progression
// table. Whether the sector itself is locked is not considered here; isSectorLocked answers that.
bool AppEngine::isEventUnlocked(int s, int e) const {
    if (getEventClearedStatus(s, e)) return true;
    if (s < 0 || s >= PROGRESSION_SECTORS || e < 0 || e >= PROGRESSION_EVENTS) return true;
    // Bit i stands for event i of the same sector. Sector 2, event 4 has 0x0E, so events 1, 2 and
    // 3 are needed; with 0, 1 and 2 cleared the flags are 0x07, the overlap is 0x06 and the event
    // stays closed.
    int mask = CAREER_PROGRESSION[s][e];
    int cleared = 0;
    // Stopping at 31 keeps the shift clear of the int's sign bit.
    for (int i = 0; i < m_eventCleared[s].length && i < 31; ++i) {
        if (m_eventCleared[s][i]) cleared |= 1 << i;
    }
    return (mask & cleared) == mask;
}

int AppEngine::getFirstIncompleteEventIndex(int s) const {
    const int count = getEventCount(s);
    for (int e = 0; e < count; ++e) {
        if (isEventUnlocked(s, e) && !getEventClearedStatus(s, e)) return e;
    }
    // Nothing open is left to clear: the last event is given, or -1 for a sector without events.
    return count - 1;
}

int AppEngine::getEventClearedCount() const {
    int cleared = 0;
    for (int s = 0; s < getNumSectorsInCareer(); ++s) {
        for (int e = 0; e < m_eventCleared[s].length; ++e) cleared += m_eventCleared[s][e] ? 1 : 0;
    }
    return cleared;
}

int AppEngine::getEventClearedCountWithDrift() const {
    int cleared = 0;
    for (int s = 0; s <= DRIFT_SECTOR && s < m_eventCleared.length; ++s) {
        for (int e = 0; e < m_eventCleared[s].length; ++e) cleared += m_eventCleared[s][e] ? 1 : 0;
    }
    return cleared;
}

// Gives the index of the first uncleared event, so clears behind a gap do not count: cleared,
// cleared, open, cleared gives 2. A fully cleared sector gives its last index, 7 for eight events,
// not 8.
int AppEngine::getEventClearedCount(int s) const {
    const int count = m_eventCleared[s].length;
    for (int e = 0; e < count; ++e) {
        if (!m_eventCleared[s][e]) return e;
    }
    return count > 0 ? count - 1 : 0;
}

// A sector without events counts as completed.
bool AppEngine::eventsCompletedInSector(int s) const {
    for (int e = 0; e < m_eventCleared[s].length; ++e) {
        if (!m_eventCleared[s][e]) return false;
    }
    return true;
}

// Looks at the sectors before s and not at s itself, so sector 0 is never locked. An s past the
// table asks whether all sectors are completed.
bool AppEngine::isSectorLocked(int s) const {
    for (int before = 0; before < s && before < m_eventCleared.length; ++before) {
        if (!eventsCompletedInSector(before)) return true;
    }
    return false;
}

// Finds the first locked sector and steps back one. With sector 0 completed and sector 1 not,
// sector 2 is the first locked and the result is 1. When none is locked the result is the sector
// count itself, which need not be a valid index, so callers must check it before indexing.
int AppEngine::getCurrentIncompleteSectorIndex() const {
    const int last = getNumSectorsInCareerIncludingBonuses();
    for (int i = 0; i <= last; ++i) {
        if (isSectorLocked(i)) return i - 1;
    }
    return last;
}

void AppEngine::setEventTypeHintShown(int type) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_hintShown[type] = true;
}

void AppEngine::cheatProgression(int n, bool cars) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    int counted = 0;
    for (int s = 0; s <= DRIFT_SECTOR && s < m_eventCleared.length; ++s) {
        // Events are numbered across sectors in table order, and those from n on are set back to
        // uncleared. With eight events in sector 0, n = 10 clears that sector and events 0 and 1
        // of sector 1.
        for (int e = 0; e < m_eventCleared[s].length; ++e) m_eventCleared[s][e] = counted++ < n;
    }
    if (!cars) return;
    for (int car = 0; car < getNumCarsBuyable(); ++car) {
        // Raises the points to the highest requirement of the buyable cars and never lowers them.
        // isCarUnlocked also tests progress, so a car can still be locked afterwards.
        m_careerStylePoints = std::max(m_careerStylePoints, getRequiredStylePointsForCar(car));
    }
}

int AppEngine::getRequiredStylePointsForCar(int car) const {
    return m_carStylePoints[car];
}

int AppEngine::getCarUnlockSector(int car) const {
    return m_carUnlockSectors[car];
}

int AppEngine::getCarUnlockEvent(int car) const {
    return m_carUnlockEvents[car];
}

// Needs the style points first, then compares progress by sector and, within the same sector, by
// event. A car set to sector 1, event 3 opens once events 0 to 3 of that sector are cleared, or
// once the career is past the sector.
bool AppEngine::isCarUnlocked(int car) const {
    if (m_careerStylePoints < getRequiredStylePointsForCar(car)) return false;
    const int current = getCurrentIncompleteSectorIndex();
    const int unlock = getCarUnlockSector(car);
    if (current != unlock) return current > unlock;
    return current >= 0 && current < m_eventCleared.length &&
           getCarUnlockEvent(car) < getEventClearedCount(current);
}

int AppEngine::numCarsUnlocked() const {
    int unlocked = 0;
    for (int car = 0; car < getNumCarsBuyable(); ++car) unlocked += isCarUnlocked(car) ? 1 : 0;
    return unlocked;
}

void AppEngine::purchaseCareerCar(signed char car) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Affordability is not tested here, so the caller decides whether the purchase may go ahead.
    // The price is widened before it is negated, which keeps the arithmetic out of int.
    m_careerMoney = cashAfter(m_careerMoney, -static_cast<long long>(getCarPrice(car)));
    addCarToList(m_ownedCars, car);
    removeCarFromList(m_carsForSale, car);
    m_carColors[car] = getCarDefaultColor(car);
    carLevel(car, UpgradeType::VISUAL, WHEELS_GROUP) = 0;
    ++m_ownedCount;
}

// Half of the car's price plus its upgrades at their unscaled table costs. A car of 20000 with
// performance items of 1000 and 3000 and a kit of 500 is worth 24500 / 2 = 12250.
int AppEngine::getCareerCarWorth(int car) const {
    if (car == -1) return 0;
    int upgrades = 0;
    const auto& performance = m_upgradeTypes[UpgradeType::PERFORMANCE].m_groups;
    for (int g = 0; g < performance.length; ++g) {
        const int level = performance[g].m_carLevels[car];
        // Level L means items 0 to L - 1 were bought, so their costs are summed; the second test
        // guards against a level above the item count.
        for (int item = 0; item < level && item < performance[g].m_items.length; ++item) {
            upgrades += performance[g].m_items[item].m_cost;
        }
    }
    const UpgradeGroup& bodyKit = m_upgradeTypes[UpgradeType::VISUAL].m_groups[BODY_KIT_GROUP];
    if (bodyKit.m_carLevels[car] > 0 && bodyKit.m_items.length > 0) upgrades += bodyKit.m_items[0].m_cost;
    return (getCarPrice(car) + upgrades) >> 1;
}

void AppEngine::sellCareerCar(signed char car) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Must come before the levels are zeroed below, since the worth is worked out from them.
    m_careerMoney = cashAfter(m_careerMoney, getCareerCarWorth(car));
    addCarToList(m_carsForSale, car);
    removeCarFromList(m_ownedCars, car);
    // purchaseCareerCar resets just the colour and the wheels, so the other upgrades have to be
    // removed here or the car would come back with them.
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        for (int g = 0; g < m_upgradeTypes[t].m_groups.length; ++g) carLevel(car, t, g) = 0;
    }
    --m_ownedCount;
}

void AppEngine::awardCareerPrizeMoney(int amount) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Added in long long so that a large balance cannot overflow before the cap is applied.
    long long total = static_cast<long long>(m_careerMoney) + amount;
    m_careerMoney = static_cast<int>(std::min<long long>(total, MAX_CAREER_MONEY));
}

int AppEngine::getEventPurse(int s, int e) const {
    const int purse = m_sectors[s].m_events[e].m_purse;
    const bool fullPurses = FULL_PURSE_SECTOR < m_eventCleared.length &&
                            FULL_PURSE_EVENT < m_eventCleared[FULL_PURSE_SECTOR].length &&
                            m_eventCleared[FULL_PURSE_SECTOR][FULL_PURSE_EVENT];
    // The reduction ends for the whole career once the event named by FULL_PURSE_SECTOR and
    // FULL_PURSE_EVENT is cleared; the bounds tests above cover tables too small to hold it.
    if (getEventClearedStatus(s, e) && !fullPurses) return MathExt::Fmul(purse, ALREADY_CLEARED_SCALE_F);
    return purse;
}

int AppEngine::getCarAccessoryCost(int car, int type, int group, int item) const {
    const auto& items = m_upgradeTypes[type].m_groups[group].m_items;
    // An item outside the group costs nothing. This makes performance or body kit level 0 free,
    // because it asks for item -1.
    if (item < 0 || item >= items.length) return 0;
    return upgradeCost(items[item].m_cost, type, group, m_carUpgradeScales[car]);
}

int AppEngine::upgradeCost(int cost, int type, int group, int scale) {
    if (type == UpgradeType::PERFORMANCE) return MathExt::Fmul(cost, scale);
    if (type == UpgradeType::VISUAL && group == BODY_KIT_GROUP) {
        // Counts the whole or started units of scale above 1.0: 0x10000 gives 0, 0x18000 and
        // 0x20000 give 1, 0x20001 gives 2. A kit of 1000 at scale 0x18000 therefore costs 1500.
        const int steps = scale <= 0x10000 ? 0 : ((scale - 0x10001) >> 16) + 1;
        return cost + BODY_KIT_STEP_COST * steps;
    }
    return cost;
}

// Charges the one item that the new level names, not the levels skipped: going from performance
// level 1 to 3 pays for item 2 alone. Types that match neither branch have their level set without
// charge.
void AppEngine::purchaseCareerTunerAccessory(int car, int type, int group, signed char level) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    if (type == UpgradeType::PERFORMANCE || group == BODY_KIT_GROUP) {
        // Level L is item L - 1.
        m_careerMoney = cashAfter(m_careerMoney,
                                  -static_cast<long long>(getCarAccessoryCost(car, type, group, level - 1)));
    } else if (type == UpgradeType::VISUAL) {
        // The chosen item's index.
        m_careerMoney =
            cashAfter(m_careerMoney, -static_cast<long long>(getCarAccessoryCost(car, type, group, level)));
    }
    carLevel(car, type, group) = level;
}

void AppEngine::sellBodyKit() {
    if (!isCar(m_activeCar)) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Half of the car's scaled kit price, unlike getCareerCarWorth, which uses the table cost. The
    // fitted level is not looked at, so call this for a car that has a kit.
    m_careerMoney = cashAfter(m_careerMoney,
                              getCarAccessoryCost(m_activeCar, UpgradeType::VISUAL, BODY_KIT_GROUP, 0) / 2);
    carLevel(m_activeCar, UpgradeType::VISUAL, BODY_KIT_GROUP) = 0;
}

// The index for the per-track record arrays, or -1 when no track of the table is current; the
// submit methods then drop the result.
int AppEngine::currentTrackRecord() const {
    return m_currentTrack >= 0 && m_currentTrack < m_trackBestLap.length ? m_currentTrack : -1;
}

// A stored value of 0 or less means no time yet, so the first time is taken as it is. The caller
// must hold the saved-state lock.
void AppEngine::keepLowerTime(int& stored, int time) {
    if (stored <= 0 || time < stored) stored = time;
}

// A stored 0 means no score yet, so even a negative first score replaces it.
void AppEngine::keepHigherScore(int& stored, int score) {
    if (stored == 0 || score > stored) stored = score;
}

void AppEngine::submitBestLapTime(int time) {
    const int track = currentTrackRecord();
    if (track < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    keepLowerTime(m_trackBestLap[track], time);
}

void AppEngine::submitBestRaceTime(int time) {
    const int track = currentTrackRecord();
    if (track < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    keepLowerTime(m_trackBestRace[track], time);
}

void AppEngine::submitBestRaceSpeed(int value) {
    const int track = currentTrackRecord();
    if (track < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Shares m_trackBestRace with submitBestRaceTime but keeps the higher value, so a track's
    // entry must be fed by one of the two methods, not both.
    keepHigherScore(m_trackBestRace[track], value);
}

void AppEngine::submitStylepoints(int points) {
    const int track = currentTrackRecord();
    if (track < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    keepHigherScore(m_trackBestStyle[track], points);
}

// Indexed by the event's position in its sector, not by the track as the other career records are.
void AppEngine::submitDriftEventScore(int points) {
    if (m_raceEvent < 0 || m_raceEvent >= m_driftScores.length) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_driftScores[m_raceEvent] = std::max(m_driftScores[m_raceEvent], points);
}

int AppEngine::quickRaceSlotOfCurrentEvent() {
    if (getCurrentEventType() < 0) return -1;
    const Event& event = getCurrentEvent();
    // Slots count tracks from 0 while m_track is passed less one; getRecordForEvent, in contrast,
    // uses m_track directly as its index.
    return quickRaceSlot(event.m_type, event.m_track - 1, event.m_difficulty);
}

void AppEngine::submitQuickRaceBestRaceTime(int time) {
    const int slot = quickRaceSlotOfCurrentEvent();
    if (slot < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    keepLowerTime(m_quickBestRace[slot], time);
}

void AppEngine::submitQuickRaceBestLapTime(int time) {
    const int slot = quickRaceSlotOfCurrentEvent();
    if (slot < 0) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    keepLowerTime(m_quickBestLap[slot], time);
}

// Stored zeros become -1, which isRecordBeaten reads as no record, so a first result does not
// count as beating one.
int AppEngine::getRecordForEvent(int s, int e) {
    const Event& event = getEvent(s, e);
    int record = 0;
    if (event.m_type >= Event::TYPE_CIRCUIT && event.m_type <= Event::TYPE_HWY_BATTLE) {
        if (event.m_track >= 0 && event.m_track < m_trackBestRace.length)
            record = m_trackBestRace[event.m_track];
    } else if (event.m_type == Event::TYPE_DRIFT_MODE) {
        record = rmsGetDriftEventScore(e);
    }
    return record > 0 ? record : -1;
}

bool AppEngine::isRecordBeaten(int type, int record, int result) {
    if (record < 0 || type < Event::TYPE_CIRCUIT || type > Event::TYPE_DRIFT_MODE) return false;
    // Higher wins for these two types, lower for the rest; an equal result never beats the record.
    if (type == Event::TYPE_BOUNTY || type == Event::TYPE_DRIFT_MODE) return result > record;
    return result < record;
}

int AppEngine::rmsGetBiggestStylepoints() const {
    int most = 0;
    for (int t = 0; t < m_trackBestStyle.length; ++t) most = std::max(most, m_trackBestStyle[t]);
    return most;
}
