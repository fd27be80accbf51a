// The career state, its "gamedata" store and the plain accessors over it.
//
// Every change of a saved member takes m_savedStateMutex; a save captures the state under it and
// encodes and writes outside it, so a save running on another thread never mixes two states.
// Reads on the main thread take no lock: the main thread is the only one that changes the state.

#include <cstdio>
#include <string>

#include "engine/career/CareerRecord.h"
#include "engine/career/EngineThread.h"
#include "engine/career/QuickRaceCarChoice.h"
#include "engine/career/SavedRecords.h"
#include "engine/loop/AppEngine.h"

namespace {

constexpr const char* GAME_DATA_STORE = "gamedata";
constexpr int NEW_CAREER_MONEY = 25000;
constexpr int NO_DRIFT_SCORE = -1;

// Gives the array n elements, keeping it when it has them already.
template <class T>
void sizeArray(midp::array<T>& a, int n) {
    // An array that already has the length keeps its values, so sizing again before a load does
    // not wipe the career.
    if (a.length != n) a = midp::array<T>(n);
}

template <class T, class V>
void fill(midp::array<T>& a, V value) {
    // The cast lets one int value such as -1 fill arrays of short, bool or signed char.
    for (int i = 0; i < a.length; ++i) a[i] = static_cast<T>(value);
}

}  // namespace

// Takes every length from the loaded tables, so those must be loaded first. It takes no lock
// itself: resetRMSGameData() and loadRMSGameData() call it with m_savedStateMutex held.
void AppEngine::sizeCareerArrays() {
    const int cars = getNumCars();
    const int tracks = getNumTracks();
    sizeArray(m_eventCleared, m_sectors.length);
    for (int s = 0; s < m_sectors.length; ++s) sizeArray(m_eventCleared[s], m_sectors[s].m_events.length);
    for (auto* list : {&m_ownedCars, &m_carsForSale}) sizeArray(*list, cars);
    sizeArray(m_carColors, cars);
    sizeArray(m_susHeightSet, cars);
    sizeArray(m_susHeights, cars);
    for (auto* records : {&m_trackBestLap, &m_trackBestRace, &m_trackBestStyle}) sizeArray(*records, tracks);
    // One slot per event type, track and difficulty, in the order quickRaceSlot() computes. 10
    // types on 12 tracks give 360 slots.
    const long long slots = static_cast<long long>(getTotalEvents()) * tracks * 3;
    sizeArray(m_quickBestRace, static_cast<int>(slots));
    sizeArray(m_quickBestLap, static_cast<int>(slots));
    // A table with too few sectors to have the drift sector gives an empty score list.
    sizeArray(m_driftScores, m_sectors.length > DRIFT_SECTOR ? m_sectors[DRIFT_SECTOR].m_events.length : 0);
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        // The levels live inside the upgrade tables, one per car in each group, and not in an
        // array of the career's own.
        auto& groups = m_upgradeTypes[t].m_groups;
        for (int g = 0; g < groups.length; ++g) sizeArray(groups[g].m_carLevels, cars);
    }
}

// Puts every car, event, record and upgrade back to the state of a career not yet begun. It locks
// m_savedStateMutex, which is not recursive, so a caller must not hold it.
void AppEngine::resetRMSGameData() {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_gameExists = false;
    m_raceInProgress = 0;
    m_activeCar = -1;
    m_careerMoney = NEW_CAREER_MONEY;
    m_careerStylePoints = 0;
    m_quickRaceUnlockLevel = 0;
    m_ownedCount = 0;
    m_openingCount = 0;
    // Sizing comes before the fills, which go by the length each array has.
    sizeCareerArrays();
    fill(m_hintShown, false);
    for (int s = 0; s < m_sectors.length; ++s) {
        fill(m_eventCleared[s], false);
        auto& events = m_sectors[s].m_events;
        for (int e = 0; e < events.length; ++e) {
            auto& slots = events[e].m_cutscenes;
            for (int slot = 0; slot < slots.length; ++slot) {
                auto& steps = slots[slot].m_steps;
                // The shown marks sit in the event table itself, so a new career has to clear them
                // there.
                for (int step = 0; step < steps.length; ++step) steps[step].m_shown = 0;
            }
        }
    }
    // Here the loop counter is both a list position and a car number. With 3 cars the owned list
    // becomes -1, -1, -1 and the for-sale list 0, 1, 2.
    for (int car = 0; car < m_ownedCars.length; ++car) {
        m_ownedCars[car] = -1;
        m_carColors[car] = getCarDefaultColor(car);
        m_susHeightSet[car] = false;
        m_susHeights[car] = 0;
        m_carsForSale[car] = static_cast<short>(car);
    }
    for (auto* records :
         {&m_trackBestLap, &m_trackBestRace, &m_trackBestStyle, &m_quickBestRace, &m_quickBestLap})
        fill(*records, 0);
    // A drift event starts at -1 and not 0, which keeps "no score yet" apart from a score of 0.
    fill(m_driftScores, NO_DRIFT_SCORE);
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        auto& groups = m_upgradeTypes[t].m_groups;
        for (int g = 0; g < groups.length; ++g) fill(groups[g].m_carLevels, 0);
    }
}

// Copies the saved members into a record that owns all its storage, so it can be encoded after the
// lock is released. The caller must hold m_savedStateMutex, as careerRecord() and
// loadRMSGameData() do.
CareerRecord AppEngine::captureCareer() const {
    CareerRecord r;
    r.gameExists = m_gameExists;
    // The tutorial drives a car of its own; the record keeps the career's car.
    if (m_tutorialSavedCar == -1) {
        r.activeCar = -1;
    } else {
        r.activeCar = careerCarOwned(m_activeCar) ? m_activeCar : m_tutorialSavedCar;
    }
    r.money = m_careerMoney;
    r.stylePoints = m_careerStylePoints;
    r.quickRaceUnlockLevel = m_quickRaceUnlockLevel;
    r.raceInProgress = m_raceInProgress != 0;
    r.raceMode = m_raceMode;
    r.raceSector = m_raceSector;
    r.raceEvent = m_raceEvent;
    // Narrowed as the record's single byte will be, so the captured value equals the one read
    // back: 200 becomes -56 here already.
    r.openingCount = static_cast<signed char>(m_openingCount);
    for (int h = 0; h < CareerRecord::HINTS && h < m_hintShown.length; ++h) r.hintShown[h] = m_hintShown[h];
    r.sectors.resize(static_cast<size_t>(m_eventCleared.length));
    for (int s = 0; s < m_eventCleared.length; ++s) {
        const auto& events = m_sectors[s].m_events;
        auto& flags = r.sectors[s];
        // m_eventCleared has the shape of m_sectors since sizeCareerArrays(), so s and e are valid
        // in both.
        flags.resize(static_cast<size_t>(m_eventCleared[s].length));
        for (int e = 0; e < m_eventCleared[s].length; ++e) {
            flags[e].cleared = m_eventCleared[s][e];
            const auto& slots = events[e].m_cutscenes;
            // The record has room for 8 slots. A slot the event does not have keeps an empty
            // vector and takes no bytes.
            for (int slot = 0; slot < slots.length && slot < CareerRecord::CUTSCENE_SLOTS; ++slot) {
                const auto& steps = slots[slot].m_steps;
                auto& shown = flags[e].shown[slot];
                // These sizes matter as much as the values: decode() reads as many flags as the
                // vector holds.
                shown.resize(static_cast<size_t>(steps.length));
                for (int step = 0; step < steps.length; ++step) shown[step] = steps[step].m_shown != 0;
            }
        }
    }
    r.cars.resize(static_cast<size_t>(m_ownedCars.length));
    for (int car = 0; car < m_ownedCars.length; ++car) {
        r.cars[car] = {m_ownedCars[car], m_carColors[car], m_susHeightSet[car], m_susHeights[car],
                       m_carsForSale[car]};
    }
    r.tracks.resize(static_cast<size_t>(m_trackBestLap.length));
    for (int t = 0; t < m_trackBestLap.length; ++t) {
        r.tracks[t] = {m_trackBestLap[t], m_trackBestRace[t], m_trackBestStyle[t]};
    }
    r.quickSlots.resize(static_cast<size_t>(m_quickBestRace.length));
    for (int q = 0; q < m_quickBestRace.length; ++q)
        r.quickSlots[q] = {m_quickBestRace[q], m_quickBestLap[q]};
    r.driftScores.assign(m_driftScores.elements(), m_driftScores.elements() + m_driftScores.length);
    r.levels.resize(static_cast<size_t>(m_upgradeTypes.length));
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        const auto& groups = m_upgradeTypes[t].m_groups;
        r.levels[t].resize(static_cast<size_t>(groups.length));
        for (int g = 0; g < groups.length; ++g) {
            const auto& levels = groups[g].m_carLevels;
            r.levels[t][g].assign(levels.elements(), levels.elements() + levels.length);
        }
    }
    return r;
}

// Copies a decoded record into the engine. Its vectors are indexed without checks, so it must have
// the shape of the current tables, which loadRMSGameData() ensures by decoding into a captured
// record. Takes the lock itself.
void AppEngine::applyCareer(const CareerRecord& r) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_gameExists = r.gameExists;
    m_activeCar = static_cast<signed char>(r.activeCar);
    m_careerMoney = r.money;
    m_careerStylePoints = r.stylePoints;
    m_quickRaceUnlockLevel = static_cast<signed char>(r.quickRaceUnlockLevel);
    m_raceInProgress = r.raceInProgress ? 1 : 0;
    m_raceMode = r.raceMode;
    m_raceSector = static_cast<signed char>(r.raceSector);
    m_raceEvent = static_cast<signed char>(r.raceEvent);
    m_openingCount = r.openingCount;
    for (int h = 0; h < CareerRecord::HINTS && h < m_hintShown.length; ++h) m_hintShown[h] = r.hintShown[h];
    for (int s = 0; s < m_eventCleared.length; ++s) {
        auto& events = m_sectors[s].m_events;
        for (int e = 0; e < m_eventCleared[s].length; ++e) {
            m_eventCleared[s][e] = r.sectors[s][e].cleared;
            auto& slots = events[e].m_cutscenes;
            for (int slot = 0; slot < slots.length && slot < CareerRecord::CUTSCENE_SLOTS; ++slot) {
                auto& steps = slots[slot].m_steps;
                for (int step = 0; step < steps.length; ++step)
                    steps[step].m_shown = r.sectors[s][e].shown[slot][step];
            }
        }
    }
    // The lists are packed to the front, as the purchases and sales keep them.
    int owned = 0;
    int forSale = 0;
    // Both lists start out all -1, so the positions behind the packed entries read as empty.
    fill(m_ownedCars, -1);
    fill(m_carsForSale, -1);
    for (int car = 0; car < m_ownedCars.length; ++car) {
        const CareerRecord::Car& c = r.cars[car];
        // Owned entries -1, 4, -1, 2 become 4, 2, -1, -1 with an m_ownedCount of 2. Colour and
        // suspension below are stored by car number and do not move.
        if (c.owned >= 0) m_ownedCars[owned++] = static_cast<short>(c.owned);
        if (c.forSale >= 0) m_carsForSale[forSale++] = static_cast<short>(c.forSale);
        m_carColors[car] = c.color;
        m_susHeightSet[car] = c.susHeightSet;
        m_susHeights[car] = c.susHeight;
    }
    m_ownedCount = static_cast<signed char>(owned);
    for (int t = 0; t < m_trackBestLap.length; ++t) {
        m_trackBestLap[t] = r.tracks[t].bestLap;
        m_trackBestRace[t] = r.tracks[t].bestRace;
        m_trackBestStyle[t] = r.tracks[t].bestStyle;
    }
    for (int q = 0; q < m_quickBestRace.length; ++q) {
        m_quickBestRace[q] = r.quickSlots[q].bestRace;
        m_quickBestLap[q] = r.quickSlots[q].bestLap;
    }
    for (int d = 0; d < m_driftScores.length; ++d) m_driftScores[d] = r.driftScores[d];
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        auto& groups = m_upgradeTypes[t].m_groups;
        for (int g = 0; g < groups.length; ++g) {
            auto& levels = groups[g].m_carLevels;
            for (int car = 0; car < levels.length; ++car)
                levels[car] = static_cast<signed char>(r.levels[t][g][car]);
        }
    }
}

// The item counts as [type][group], from which the record's repair works out the highest level
// each group allows. Groups may differ in number from type to type.
std::vector<std::vector<int>> AppEngine::upgradeItemCounts() const {
    std::vector<std::vector<int>> counts(static_cast<size_t>(m_upgradeTypes.length));
    for (int t = 0; t < m_upgradeTypes.length; ++t) {
        const auto& groups = m_upgradeTypes[t].m_groups;
        for (int g = 0; g < groups.length; ++g) counts[t].push_back(groups[g].m_items.length);
    }
    return counts;
}

// Holds the lock just for the copy; encoding and writing work on the returned record.
CareerRecord AppEngine::careerRecord() {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    return captureCareer();
}

bool AppEngine::saveRMSGameData() {
    return m_stores->save(StoreSaves::GAME_DATA);
}

bool AppEngine::gameDataSaveFailed() const {
    return m_stores->failed(StoreSaves::GAME_DATA);
}

// Ends in one of three ways: the stored career is applied, a new career begins and is to be saved,
// or a new career begins and writing to the store is refused for this run.
void AppEngine::loadRMSGameData() {
    // The writer is waited for first, so the read below does not meet a write of the same store.
    m_stores->awaitWriter(StoreSaves::GAME_DATA);
    CareerRecord record;
    {
        // The braces end the lock before applyCareer() or resetRMSGameData() takes the same mutex;
        // locking it twice on one thread would hang.
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        sizeCareerArrays();
        record = captureCareer();  // the tables' shape; decode replaces every value
    }
    midp::array<signed char> bytes;
    // Starts at -1 so that only a reported 0 means a store without a record. Otherwise refused
    // stays empty and nothing is kept aside.
    int records = -1;
    std::string refused;
    std::vector<std::string> repairs;
    if (SavedRecords::read(GAME_DATA_STORE, bytes, &records)) {
        if (record.decode(bytes, upgradeItemCounts(), &refused, &repairs)) {
            applyCareer(record);
            // A mended record is written back, so the next start reads it as it is now.
            if (!repairs.empty()) requestGameDataSave();
            // Opened only after the career is in place, so what is saved from then on is the
            // loaded state and not the defaults.
            m_stores->open(StoreSaves::GAME_DATA);
            return;
        }
    } else if (records == 0) {
        refused = "the store holds no record";
    }
    // No store (a first start, or a damaged file the store layer keeps aside when it is next
    // written), or a store whose record is refused: a new career. A refused record's store is kept
    // aside first, and when it cannot be, nothing is written over it this run.
    resetRMSGameData();
    // keepRefused() is called only when there is a reason. If it fails, the function returns
    // without requesting a save or opening the store.
    if (!refused.empty() && !SavedRecords::keepRefused(GAME_DATA_STORE, refused, "a new career begins")) {
        m_stores->refuseWrites(StoreSaves::GAME_DATA);
        return;
    }
    requestGameDataSave();
    m_stores->open(StoreSaves::GAME_DATA);
}

// Only raises a flag for the saver, so it is cheap and needs no lock; several requests before the
// next save become one. Without a saver it does nothing.
void AppEngine::requestGameDataSave() {
    if (m_saver) m_saver->m_saveGameData.store(true, std::memory_order_release);
}

void AppEngine::rmsSetGameExists(bool exists) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_gameExists = exists;
}

void AppEngine::rmsSetRaceInProgress(bool inProgress) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_raceInProgress = inProgress ? 1 : 0;
}

void AppEngine::rmsSetActiveCarIndex(signed char car) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // While the quick-race choice is open the car goes to m_tempActiveCar, which captureCareer()
    // does not read, so the choice leaves the career's own car as it was.
    if (frontEndQuickRaceCarChoiceOpen()) {
        m_tempActiveCar = car;
    } else {
        m_activeCar = car;
    }
}

void AppEngine::rmsClearTempActiveCarIndex() {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_tempActiveCar = -1;
}

void AppEngine::setOpeningCount(int count) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_openingCount = count;
}

// Maps type, track and difficulty to one index, or -1 when there is no such slot. With 12 tracks,
// type 2, track 5 and difficulty 1 give (2 * 12 + 5) * 3 + 1 = 88.
int AppEngine::quickRaceSlot(int type, int trackIndex, int difficulty) const {
    if (trackIndex < 0 || trackIndex >= getNumTracks() || difficulty < 0 || difficulty > 2 || type < 0)
        return -1;
    // Computed in 64 bits so that a huge type cannot wrap round to a valid slot; the array length
    // then rejects it.
    long long slot = (static_cast<long long>(type) * getNumTracks() + trackIndex) * 3 + difficulty;
    return slot < m_quickBestRace.length ? static_cast<int>(slot) : -1;
}

// 0 stands both for a slot without a time and for arguments that name no slot.
int AppEngine::rmsGetQuickRaceTrackBestRaceTime(int type, int trackIndex, signed char difficulty) const {
    int slot = quickRaceSlot(type, trackIndex, difficulty);
    return slot < 0 ? 0 : m_quickBestRace[slot];
}

int AppEngine::rmsGetQuickRaceTrackBestLapTime(int type, int trackIndex, signed char difficulty) const {
    int slot = quickRaceSlot(type, trackIndex, difficulty);
    return slot < 0 ? 0 : m_quickBestLap[slot];
}

// An event outside the table gives 0, while one that exists but has no score gives -1.
int AppEngine::rmsGetDriftEventScore(int event) const {
    return event >= 0 && event < m_driftScores.length ? m_driftScores[event] : 0;
}

bool AppEngine::rmsGetCurrentCarSusHeightSet() const {
    return rmsGetCarSusHeightSet(rmsGetActiveCarIndex());
}

int AppEngine::rmsGetCurrentCarSusHeight() const {
    return rmsGetCarSusHeight(rmsGetActiveCarIndex());
}

void AppEngine::rmsSetCurrentCarSusHeight(int height) {
    rmsSetCarSusHeight(rmsGetActiveCarIndex(), height);
}

// isCar() is tested first and keeps the index inside the array.
bool AppEngine::rmsGetCarSusHeightSet(int car) const {
    return isCar(car) && m_susHeightSet[car];
}

int AppEngine::rmsGetCarSusHeight(int car) const {
    return isCar(car) ? m_susHeights[car] : 0;
}

void AppEngine::rmsSetCarSusHeight(int car, int height) {
    if (!isCar(car)) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // Marking the height as set keeps a chosen height of 0 apart from the 0 a new career holds.
    m_susHeightSet[car] = true;
    m_susHeights[car] = height;
}

// Checks none of its indexes: the caller must pass an existing car, type and group.
int AppEngine::getCarAccessoryLevel(int car, int type, int group) const {
    return m_upgradeTypes[type].m_groups[group].m_carLevels[car];
}

// Guards only against having no active car, which gives level 0; type and group must exist.
int AppEngine::getTunershopCurrentGroupLevel(int type, int group) const {
    int car = rmsGetActiveCarIndex();
    return isCar(car) ? getCarAccessoryLevel(car, type, group) : 0;
}

void AppEngine::rmsSetCarColor(int car, int argb) {
    if (car < 0 || car >= m_carColors.length) return;
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_carColors[car] = argb;
}

// Level 0 of the first visual group means no kit. The car must be valid, which
// rmsGetCurrentCarBodyKit() checks before calling.
bool AppEngine::rmsGetCarBodyKit(int car) const {
    return getCarAccessoryLevel(car, UpgradeType::VISUAL, 0) != 0;
}

bool AppEngine::rmsGetCurrentCarBodyKit() const {
    int car = rmsGetActiveCarIndex();
    return isCar(car) && rmsGetCarBodyKit(car);
}

// The level of visual group 5 serves directly as the wheel index.
int AppEngine::rmsGetCurrentCarWheelIndex() const {
    return getTunershopCurrentGroupLevel(UpgradeType::VISUAL, 5);
}

// Looks through the whole list and does not rely on m_ownedCount.
bool AppEngine::careerCarOwned(signed char car) const {
    for (int i = 0; i < m_ownedCars.length; ++i) {
        if (m_ownedCars[i] == car) return true;
    }
    return false;
}

// Takes the first free position, which keeps a packed list packed; a full list stays as it is. It
// neither locks nor touches m_ownedCount, so both are up to the caller.
void AppEngine::addCarToList(midp::array<short>& list, signed char car) {
    for (int i = 0; i < list.length; ++i) {
        if (list[i] == -1) {
            list[i] = car;
            return;
        }
    }
}
