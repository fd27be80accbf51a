// The career state and its "gamedata" record: the first-run and full records, reading back, and
// the records refused with a new career and a save request.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/CareerFixture.h"

namespace {

using Bytes = std::vector<signed char>;

// A vector can be compared with == and lengthened or shortened by a byte, which the record cases
// rely on; toArray turns the result back into what the store takes.
Bytes toBytes(const midp::array<signed char>& a) {
    return Bytes(a.elements(), a.elements() + a.length);
}

midp::array<signed char> toArray(const Bytes& bytes) {
    midp::array<signed char> a(static_cast<long long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) a[static_cast<int>(i)] = bytes[i];
    return a;
}

// The int at a byte offset of a record.
int intAt(const midp::array<signed char>& bytes, int offset) {
    // The high byte comes first. Going through unsigned char keeps a negative byte from spreading
    // its sign over the others: 00 00 00 03 reads as 3 and FF FF FF FF as -1.
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return static_cast<int>(value);
}

// The active car's int takes up bytes 5 to 8 of the record.
constexpr int ACTIVE_CAR_OFFSET = 5;
// The second car bought, so it sits at position 1 of the owned list. Having index and position
// differ lets the tests tell the two apart.
constexpr int OWNED_CAR = 3;
constexpr int PERFORMANCE = UpgradeType::PERFORMANCE;
constexpr int VISUAL = UpgradeType::VISUAL;

}  // namespace

using GameDataFirstRun = EngineFixture;

// Before the start-up has loaded the store, nothing is written over it.
TEST_F(GameDataFirstRun, ASaveBeforeTheStoreIsLoadedWritesNothing) {
    EXPECT_FALSE(engine().saveRMSGameData());
    midp::array<signed char> bytes;
    EXPECT_FALSE(SavedRecords::read("gamedata", bytes));
    // A save turned away because nothing is loaded yet is not a failed write, so it must not raise
    // the failure that the last test provokes with a write fault.
    EXPECT_FALSE(engine().gameDataSaveFailed());
}

// Starts from a loaded new career. playSomeCareer changes the engine's memory and writes nothing
// to the store, so a test that wants a record must call saveRMSGameData afterwards.
// expectNewCareer looks mostly at values that playSomeCareer changes, so leftovers of the played
// career would show up.
class GameDataStore : public CareerFixture {
protected:
    // A career played a little: two cars with upgrades, cleared events, records of every kind,
    // a hint and a story step shown, an opening count that does not fit a signed byte.
    void playSomeCareer() {
        AppEngine& e = engine();
        e.rmsSetGameExists(true);
        e.purchaseCareerCar(0);
        e.purchaseCareerCar(OWNED_CAR);
        // The suspension height below is set for the active car, so the car has to be chosen
        // first.
        e.rmsSetActiveCarIndex(OWNED_CAR);
        e.rmsSetCurrentCarSusHeight(7);
        e.purchaseCareerTunerAccessory(OWNED_CAR, PERFORMANCE, 1, 2);
        e.purchaseCareerTunerAccessory(OWNED_CAR, VISUAL, AppEngine::BODY_KIT_GROUP, 1);
        e.purchaseCareerTunerAccessory(OWNED_CAR, VISUAL, AppEngine::WHEELS_GROUP, 4);
        // The points of the two cleared events add up to the 180 that the read-back expects.
        e.setEventCleared(0, 0, 150);
        e.setEventCleared(1, 2, 30);
        e.setEventTypeHintShown(4);
        e.getEventCutscene(0, 0, Event::CUTSCENE_BEFORE).m_steps[1].m_shown = 1;
        e.setOpeningCount(128);
        e.loadTrack(2);
        e.submitBestLapTime(61000);
        e.submitBestRaceTime(185000);
        e.submitStylepoints(900);
        // The quick race event has to be filled in before its mode is set and a time submitted,
        // because the slot is found from the event's type, track and difficulty.
        e.getQuickRaceEvent() = e.getEvent(0, 1);
        e.getQuickRaceEvent().m_difficulty = 1;
        e.setRaceParameters(AppEngine::RACE_MODE_QUICK);
        e.submitQuickRaceBestRaceTime(90000);
        // Moving on to drift event 2 in career mode both picks the slot for the score and leaves
        // the current race that the record is expected to bring back: career mode, drift sector,
        // event 2, in progress.
        e.setCurrentRaceSectorIndex(AppEngine::DRIFT_SECTOR);
        e.setCurrentRaceEventIndex(2);
        e.setRaceParameters(AppEngine::RACE_MODE_CAREER);
        e.submitDriftEventScore(5000);
        e.rmsSetRaceInProgress(true);
        // The steps above ask for a save along the way, setEventCleared among them. Dropping that
        // request means one seen later in a test was raised by what the test did itself.
        clearSaveRequest();
    }

    void expectNewCareer() {
        AppEngine& e = engine();
        EXPECT_FALSE(e.rmsGameExists());
        EXPECT_EQ(e.rmsGetCareerMoney(), 25000);
        EXPECT_EQ(e.rmsGetActiveCarIndex(), -1);
        EXPECT_EQ(e.getCareerNumCarsOwned(), 0);
        EXPECT_FALSE(e.getEventTypeHintShown(4));
        EXPECT_FALSE(e.getEventClearedStatus(0, 0));
        EXPECT_EQ(e.getOpeningCount(), 0);
    }
};

TEST_F(GameDataStore, ANewCareer) {
    AppEngine& e = engine();
    expectNewCareer();
    EXPECT_EQ(e.rmsGetCareerStylepoints(), 0);
    for (int car = 0; car < e.getNumCars(); ++car) {
        // Empty places of the owned list hold -1, and the for-sale list starts with the cars in
        // table order.
        EXPECT_EQ(e.getNthOwnedCar(car), -1);
        EXPECT_EQ(e.getNthNonOwnedCar(car), car);
    }
    // Drift events use -1 for no score, unlike the track records below, which start at 0.
    for (int d = 0; d < e.getEventCount(AppEngine::DRIFT_SECTOR); ++d)
        EXPECT_EQ(e.rmsGetDriftEventScore(d), -1);
    for (int t = 0; t < e.getNumTracks(); ++t) {
        // The bitwise or is 0 only when all three records are 0, so one check covers them.
        EXPECT_EQ(
            e.rmsGetTrackBestLapTime(t) | e.rmsGetTrackBestRaceTime(t) | e.rmsGetTrackBiggestStylepoints(t),
            0);
    }
}

TEST_F(GameDataStore, AFullRecordHasTheTablesLengthAndReadsBack) {
    AppEngine& e = engine();
    playSomeCareer();
    ASSERT_TRUE(e.saveRMSGameData());
    const Bytes saved = toBytes(stored());

    // Bytes that hold one flag: one for each event, on top of a fixed 10, and one for each step in
    // each cutscene slot of that event.
    long flags = 10;
    for (int s = 0; s < e.getNumSectors(); ++s) {
        for (int ev = 0; ev < e.getEventCount(s); ++ev) {
            flags += 1;
            for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot)
                flags += e.getEventCutscene(s, ev, slot).m_steps.length;
        }
    }
    // Counts the upgrade groups over all types. The record keeps a four-byte level for each pair
    // of group and car, hence levels * cars * 4.
    long levels = 0;
    for (int t = 0; t < e.getUpgradeTypes().length; ++t) levels += e.getUpgradeTypes()[t].m_groups.length;
    const long cars = e.getNumCars();
    const long quickSlots = static_cast<long>(e.getTotalEvents()) * e.getNumTracks() * 3;
    // The total follows the loaded tables, so it holds for other sample data too. A track takes 12
    // bytes for its three records, a quick race slot 8 for its two times, and there are three
    // slots, one per difficulty, for each pair of event type and track.
    const long expected = 35 + flags + 4 + cars * 17 + e.getNumTracks() * 12L + quickSlots * 8 +
                          e.getEventCount(AppEngine::DRIFT_SECTOR) * 4L + levels * cars * 4;
    EXPECT_EQ(static_cast<long>(saved.size()), expected);

    // Back to a new career first, so the values checked after the load can only have come from the
    // record.
    e.resetRMSGameData();
    expectNewCareer();
    e.loadRMSGameData();
    // A record taken as it stands asks for no save; one that was mended or refused does.
    EXPECT_FALSE(gameDataSaveRequested());
    EXPECT_TRUE(e.rmsGameExists());
    EXPECT_EQ(e.rmsGetActiveCarIndex(), OWNED_CAR);
    EXPECT_EQ(e.getCareerNumCarsOwned(), 2);
    EXPECT_EQ(e.getNthOwnedCar(1), OWNED_CAR);
    EXPECT_EQ(e.rmsGetCurrentCarSusHeight(), 7);
    EXPECT_EQ(e.getCarAccessoryLevel(OWNED_CAR, PERFORMANCE, 1), 2);
    EXPECT_TRUE(e.rmsGetCurrentCarBodyKit());
    EXPECT_EQ(e.rmsGetCurrentCarWheelIndex(), 4);
    EXPECT_TRUE(e.getEventClearedStatus(1, 2));
    EXPECT_EQ(e.rmsGetCareerStylepoints(), 180);
    EXPECT_TRUE(e.getEventTypeHintShown(4));
    EXPECT_EQ(e.getEventCutscene(0, 0, Event::CUTSCENE_BEFORE).m_steps[1].m_shown, 1)
        << "a step shown stays shown";
    EXPECT_EQ(e.getOpeningCount(), -128) << "the opening count travels as one byte";
    EXPECT_EQ(e.rmsGetTrackBestLapTime(2), 61000);
    EXPECT_EQ(e.rmsGetTrackBestRaceTime(2), 185000);
    EXPECT_EQ(e.rmsGetTrackBiggestStylepoints(2), 900);
    const Event& quick = e.getEvent(0, 1);
    // The last argument is the difficulty of 1 set in playSomeCareer, and the track index is again
    // one less than the track number.
    EXPECT_EQ(e.rmsGetQuickRaceTrackBestRaceTime(quick.m_type, quick.m_track - 1, 1), 90000);
    EXPECT_EQ(e.rmsGetDriftEventScore(2), 5000);
    EXPECT_TRUE(e.isCurrentRaceCareer());
    EXPECT_EQ(e.getCurrentRaceSectorIndex(), AppEngine::DRIFT_SECTOR);
    EXPECT_EQ(e.getCurrentRaceEventIndex(), 2);
    EXPECT_TRUE(e.rmsRaceInProgress());

    ASSERT_TRUE(e.saveRMSGameData());
    // This includes the opening count: 128 was stored as one byte and read as -128, and writing
    // -128 gives that same byte.
    EXPECT_EQ(toBytes(stored()), saved) << "what was read is written again unchanged";

    e.resetRMSGameData();
    // The shown marks live in the event table's cutscene steps, so a reset has to clear them there
    // as well.
    EXPECT_EQ(e.getEventCutscene(0, 0, Event::CUTSCENE_BEFORE).m_steps[1].m_shown, 0)
        << "a new career shows it again";
}

// One way to alter a good record and what the load should make of it. TAKEN keeps it without a
// save request, MENDED keeps it but corrects one value and asks for a save, REFUSED starts a new
// career and also asks for a save. A null edit, patch or mended means there is nothing to do at
// that stage.
struct RecordCase {
    enum Outcome { TAKEN, MENDED, REFUSED };
    const char* name;
    std::function<void(CareerRecord&, const AppEngine&)> edit;  // before encoding
    // Works on the raw bytes, for changes to the format byte and to the record's length.
    std::function<void(Bytes&)> patch;                          // after encoding
    Outcome outcome;
    std::function<bool(const AppEngine&)> mended;  // what the mended field holds
};

// Only a record that is not whole is refused (a new career); a value outside the tables is mended
// with one line, and everything else of the career is kept.
TEST_F(GameDataStore, OnlyARecordThatIsNotWholeIsRefusedAndAValueOutsideTheTablesIsMended) {
    AppEngine& e = engine();
    playSomeCareer();
    ASSERT_TRUE(e.saveRMSGameData());
    // Decoded once and copied for each case, so one row's damage never reaches the next.
    const CareerRecord good = storedRecord();
    const auto items = itemCounts();
    // Two cars are owned, so the for-sale list has getNumCars() - 2 entries and its last one sits
    // at getNumCars() - 3.
    const int lastSale = e.getNumCars() - 3;  // the last car of the for-sale list; two entries are free
    auto format = [](int n) { return [n](Bytes& b) { b[3] = static_cast<signed char>(n); }; };
    auto level = [](int type, int group) {
        // The returned lambda holds copies of type and group, so it stays valid after this call
        // has ended.
        return [=](const AppEngine& a) { return a.getCarAccessoryLevel(OWNED_CAR, type, group); };
    };
    auto raceCleared = [](int sector, int event) {
        return [=](const AppEngine& a) {
            // A race that cannot be resumed must no longer be in progress, and its indices must
            // have moved to a valid place.
            return !a.rmsRaceInProgress() && a.getCurrentRaceSectorIndex() == sector &&
                   a.getCurrentRaceEventIndex() == event;
        };
    };
    // The rows probe both sides of a limit. An active car of -1 means none and is legal, so -2 is
    // the first bad value below, and it becomes car 0. An owned entry past the table is dropped,
    // which shortens the owned list to car 0 alone.
    const RecordCase cases[] = {
        {"as saved", nullptr, nullptr, RecordCase::TAKEN, nullptr},
        {"format 57", nullptr, format(57), RecordCase::TAKEN, nullptr},
        {"format 59", nullptr, format(59), RecordCase::TAKEN, nullptr},
        {"format 56", nullptr, format(56), RecordCase::REFUSED, nullptr},
        {"one byte more", nullptr, [](Bytes& b) { b.push_back(0); }, RecordCase::REFUSED, nullptr},
        {"one byte less", nullptr, [](Bytes& b) { b.pop_back(); }, RecordCase::REFUSED, nullptr},
        // How the lists share the cars is not the reader's to judge: a career not yet begun has
        // zeros in both, and a player's save is never dropped for it.
        {"a car in both lists",
         [](CareerRecord& r, const AppEngine& a) { r.cars[a.getNumCars() - 1].forSale = 0; }, nullptr,
         RecordCase::TAKEN, nullptr},
        {"a car in neither list", [&](CareerRecord& r, const AppEngine&) { r.cars[lastSale].forSale = -1; },
         nullptr, RecordCase::TAKEN, nullptr},
        {"performance level of every item",
         [&](CareerRecord& r, const AppEngine&) {
             // Level n stands for item n - 1, so a level equal to the number of items is the
             // highest valid one. With 5 items, level 5 is taken and level 6 falls back to 5.
             r.levels[PERFORMANCE][1][OWNED_CAR] = items[PERFORMANCE][1];
         },
         nullptr, RecordCase::TAKEN, nullptr},

        {"active car past the table",
         [](CareerRecord& r, const AppEngine& a) { r.activeCar = a.getNumCars(); }, nullptr,
         RecordCase::MENDED, [](const AppEngine& a) { return a.rmsGetActiveCarIndex() == 0; }},
        {"active car below -1", [](CareerRecord& r, const AppEngine&) { r.activeCar = -2; }, nullptr,
         RecordCase::MENDED, [](const AppEngine& a) { return a.rmsGetActiveCarIndex() == 0; }},
        {"owned entry past the table",
         [](CareerRecord& r, const AppEngine& a) { r.cars[1].owned = a.getNumCars(); }, nullptr,
         RecordCase::MENDED,
         [](const AppEngine& a) { return a.getCareerNumCarsOwned() == 1 && a.getNthOwnedCar(0) == 0; }},
        {"race mode 4",
         [](CareerRecord& r, const AppEngine&) {
             r.raceMode = 4;
             // Makes sure there is a race to call off; otherwise the check that none is in
             // progress would prove nothing.
             r.raceInProgress = true;
         },
         nullptr, RecordCase::MENDED, [](const AppEngine& a) { return !a.rmsRaceInProgress(); }},
        {"race mode -1", [](CareerRecord& r, const AppEngine&) { r.raceMode = -1; }, nullptr,
         RecordCase::MENDED, [](const AppEngine& a) { return a.isCurrentRaceTutorial(); }},
        {"race sector past the table",
         [](CareerRecord& r, const AppEngine& a) {
             r.raceSector = a.getNumSectors();
             r.raceInProgress = true;
         },
         nullptr, RecordCase::MENDED, raceCleared(0, 0)},
        // The bonus events chosen while the last race's event index still stood.
        {"race event past its sector",
         [](CareerRecord& r, const AppEngine& a) {
             // Sector 3 itself is valid and is kept. Only the event index is out of range, by one,
             // so it alone goes back to 0.
             r.raceSector = 3;
             r.raceEvent = a.getEventCount(3);
             r.raceInProgress = true;
         },
         nullptr, RecordCase::MENDED, raceCleared(3, 0)},
        {"performance level past the items",
         [&](CareerRecord& r, const AppEngine&) {
             r.levels[PERFORMANCE][1][OWNED_CAR] = items[PERFORMANCE][1] + 1;
         },
         nullptr, RecordCase::MENDED,
         [&](const AppEngine& a) { return level(PERFORMANCE, 1)(a) == items[PERFORMANCE][1]; }},
        {"body kit past the items",
         [&](CareerRecord& r, const AppEngine&) { r.levels[VISUAL][0][OWNED_CAR] = items[VISUAL][0] + 1; },
         nullptr, RecordCase::MENDED,
         [&](const AppEngine& a) { return level(VISUAL, 0)(a) == items[VISUAL][0]; }},
        {"wheels not an item",
         [&](CareerRecord& r, const AppEngine&) {
             // Wheels are stored as the item's own index, so the number of items is already one
             // too many and the last valid value is one less. With 5 items, 5 becomes 4.
             r.levels[VISUAL][AppEngine::WHEELS_GROUP][OWNED_CAR] = items[VISUAL][AppEngine::WHEELS_GROUP];
         },
         nullptr, RecordCase::MENDED,
         [&](const AppEngine& a) {
             return level(VISUAL, AppEngine::WHEELS_GROUP)(a) == items[VISUAL][AppEngine::WHEELS_GROUP] - 1;
         }},
        {"a negative level", [](CareerRecord& r, const AppEngine&) { r.levels[VISUAL][2][OWNED_CAR] = -1; },
         nullptr, RecordCase::MENDED, [&](const AppEngine& a) { return level(VISUAL, 2)(a) == 0; }},
    };
    // The engine is not reset between rows, so each load has to replace all that the previous one
    // left. The row after a refused record, for example, must bring the played career back from
    // the new one.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        CareerRecord record = good;
        if (c.edit) c.edit(record, e);
        Bytes bytes = toBytes(record.encode());
        if (c.patch) c.patch(bytes);
        store(toArray(bytes));
        // Captures the load alone, so the line count below covers just what reading the record
        // prints.
        testing::internal::CaptureStderr();
        e.loadRMSGameData();
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gameDataSaveRequested(), c.outcome != RecordCase::TAKEN)
            << "a mended record is saved again";
        if (c.outcome == RecordCase::REFUSED) {
            expectNewCareer();
        } else {
            EXPECT_EQ(e.rmsGetCareerMoney(), good.money);
            EXPECT_TRUE(e.getEventClearedStatus(0, 0));
            EXPECT_TRUE(e.getEventTypeHintShown(4));
            // One line for a mended value and silence for a record taken as it is. What a refusal
            // prints is not checked.
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'),
                      c.outcome == RecordCase::MENDED ? 1 : 0)
                << printed;
            if (c.mended) {
                EXPECT_TRUE(c.mended(e));
            }
        }
        // Otherwise the request raised by a mended or refused row would still stand when the next
        // row is checked.
        clearSaveRequest();
    }
}

TEST_F(GameDataStore, ACareerNotYetBegunIsReadBack) {
    // Written on a first run before any career starts: both car lists hold zeros.
    AppEngine& e = engine();
    playSomeCareer();
    ASSERT_TRUE(e.saveRMSGameData());
    CareerRecord record = storedRecord();
    // Zeros name car 0 in every place of both lists. The reader must let that pass without mending
    // it, so no save request may follow.
    for (auto& car : record.cars) car.owned = car.forSale = 0;
    store(record.encode());
    e.loadRMSGameData();
    EXPECT_FALSE(gameDataSaveRequested());
    EXPECT_EQ(e.rmsGetCareerMoney(), record.money);
}

TEST_F(GameDataStore, AMissingStoreGivesANewCareerAndASaveRequest) {
    // Nothing is saved here, so the load finds no record and must also throw away the career in
    // memory.
    playSomeCareer();
    engine().loadRMSGameData();
    expectNewCareer();
    EXPECT_TRUE(gameDataSaveRequested());
}

TEST_F(GameDataStore, TheSavedActiveCarIsTheCareersWhileTheTutorialDrivesItsOwn) {
    AppEngine& e = engine();
    // Differs from OWNED_CAR, so the saved index shows which of the two cars was written.
    constexpr int TUTORIAL_CAR = 17;
    struct Case {
        const char* name;
        int careerCar;  // -1: none bought
        bool tutorial;
        int saved;
    };
    const Case cases[] = {
        {"an owned car", OWNED_CAR, false, OWNED_CAR},
        {"the tutorial with a career car", OWNED_CAR, true, OWNED_CAR},
        {"the tutorial without a car", -1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.resetRMSGameData();
        if (c.careerCar >= 0) {
            e.purchaseCareerCar(static_cast<signed char>(c.careerCar));
            e.rmsSetActiveCarIndex(static_cast<signed char>(c.careerCar));
        }
        if (c.tutorial) {
            // Must come before the tutorial car is made active, since that overwrites the index to
            // be kept. The save then writes the kept car, 3 or -1, while the member reads 17.
            e.keepCareerCarForTutorial();
            e.rmsSetActiveCarIndex(TUTORIAL_CAR);
        }
        ASSERT_TRUE(e.saveRMSGameData());
        EXPECT_EQ(intAt(stored(), ACTIVE_CAR_OFFSET), c.saved);
        EXPECT_EQ(e.rmsGetActiveCarIndex(), c.tutorial ? TUTORIAL_CAR : c.careerCar)
            << "the member is unchanged";
        if (c.tutorial) {
            e.restoreCareerCarAfterTutorial();
            EXPECT_EQ(e.rmsGetActiveCarIndex(), c.careerCar);
            EXPECT_TRUE(gameDataSaveRequested());
            clearSaveRequest();
        }
    }
}

TEST_F(GameDataStore, TheQuickRaceChooserSetsItsOwnCar) {
    AppEngine& e = engine();
    e.purchaseCareerCar(OWNED_CAR);
    e.rmsSetActiveCarIndex(OWNED_CAR);
    // While this switch is on, setting the active car counts as the quick race's choice: the
    // member becomes 5, but the record still gets the career's car 3. It is not part of the
    // engine, so it is switched off again before the checks.
    enginetest::quickRaceCarChoiceOpen = true;
    e.rmsSetActiveCarIndex(5);
    enginetest::quickRaceCarChoiceOpen = false;
    EXPECT_EQ(e.rmsGetActiveCarIndex(), 5);
    ASSERT_TRUE(e.saveRMSGameData());
    EXPECT_EQ(intAt(stored(), ACTIVE_CAR_OFFSET), OWNED_CAR);
}

TEST_F(GameDataStore, MinusOneCountsAsOwnedWhileTheOwnedListHasRoom) {
    AppEngine& e = engine();
    // The lookup finds -1 in the empty places of the owned list. Once every car is bought no such
    // place is left and the answer turns false, so callers cannot take true for -1 to mean a real
    // car.
    EXPECT_TRUE(e.careerCarOwned(-1));
    // Buying goes on even when the cash falls below 0, so the starting 25000 does not limit how
    // many cars the loop can buy.
    for (int car = 0; car < e.getNumCars(); ++car) e.purchaseCareerCar(static_cast<signed char>(car));
    EXPECT_EQ(e.getCareerNumCarsOwned(), e.getNumCars());
    EXPECT_FALSE(e.careerCarOwned(-1));
}

TEST_F(GameDataStore, ASaveThatCannotBeWrittenIsReported) {
    midp::test::injectFault(midp::FileSystem::WRITE_FAULT);
    EXPECT_FALSE(engine().saveRMSGameData());
    EXPECT_TRUE(engine().gameDataSaveFailed());
    // The fault stays in force until it is taken back. The save that then succeeds must also clear
    // the failure reported before.
    midp::test::injectFault(midp::FileSystem::NO_FAULT);
    EXPECT_TRUE(engine().saveRMSGameData());
    EXPECT_FALSE(engine().gameDataSaveFailed());
}
