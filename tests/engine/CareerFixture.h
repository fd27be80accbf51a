#pragma once

// An engine with the sample tables and the stores loaded (a new career), whose saver pauses until the test
// steps it (so the requests a load or a rule raises stay visible), with helpers over the
// "gamedata" record.

#include <vector>

#include "engine/career/CareerRecord.h"
#include "engine/career/EngineThread.h"
#include "engine/career/SavedRecords.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SavedCareer.h"
#include "tests/engine/SteppedSleep.h"

class CareerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_sleep.awaitPauses(1);
        AppEngine& e = engine();
        ASSERT_TRUE(e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
                    e.loadTunershopData() && e.loadEventSectorData());
        loadStores();
    }

    bool gameDataSaveRequested() { return engine().getSaver()->m_saveGameData.load(); }
    void clearSaveRequest() { engine().getSaver()->m_saveGameData = false; }

    // Record 1 of "gamedata" as stored.
    midp::array<signed char> stored() { return savedcareer::stored(); }
    void store(midp::array<signed char> bytes) { ASSERT_TRUE(SavedRecords::write("gamedata", bytes)); }

    // A record of the shape the loaded tables give, read from the engine's public accessors.
    CareerRecord tableShape() { return savedcareer::tableShape(engine()); }
    std::vector<std::vector<int>> itemCounts() { return savedcareer::itemCounts(engine()); }
    // The stored record decoded by the tables' shape; fails the test when it is refused.
    CareerRecord storedRecord() { return savedcareer::storedRecord(engine()); }

    SteppedSleep m_sleep;
};
