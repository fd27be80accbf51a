#pragma once

// An engine with the sample tables loaded and a new career, whose saver pauses until the test
// steps it (so the requests a load or a rule raises stay visible), with helpers over the
// "gamedata" record.

#include <vector>

#include "engine/CareerRecord.h"
#include "engine/EngineThread.h"
#include "engine/SavedRecords.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SteppedSleep.h"

class CareerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_sleep.awaitPauses(1);
        AppEngine& e = engine();
        ASSERT_TRUE(e.loadTrackData() && e.loadSplineData() && e.loadCarData() && e.loadObjectData() &&
                    e.loadTunershopData() && e.loadEventSectorData());
        e.resetRMSGameData();
    }

    bool gameDataSaveRequested() { return engine().getSaver()->m_saveGameData.load(); }
    void clearSaveRequest() { engine().getSaver()->m_saveGameData = false; }

    // Record 1 of "gamedata" as stored.
    midp::array<signed char> stored() {
        midp::array<signed char> bytes;
        EXPECT_TRUE(SavedRecords::read("gamedata", bytes));
        return bytes;
    }
    void store(midp::array<signed char> bytes) { ASSERT_TRUE(SavedRecords::write("gamedata", bytes)); }

    // A record of the shape the loaded tables give, read from the engine's public accessors.
    CareerRecord tableShape() {
        AppEngine& e = engine();
        CareerRecord r;
        r.sectors.resize(e.getNumSectors());
        for (int s = 0; s < e.getNumSectors(); ++s) {
            r.sectors[s].resize(e.getEventCount(s));
            for (int ev = 0; ev < e.getEventCount(s); ++ev) {
                for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot)
                    r.sectors[s][ev].shown[slot].resize(e.getEventCutscene(s, ev, slot).m_steps.length);
            }
        }
        r.cars.resize(e.getNumCars());
        r.tracks.resize(e.getNumTracks());
        r.quickSlots.resize(static_cast<size_t>(e.getTotalEvents()) * e.getNumTracks() * 3);
        r.driftScores.resize(e.getEventCount(AppEngine::DRIFT_SECTOR));
        auto& types = e.getUpgradeTypes();
        r.levels.resize(types.length);
        for (int t = 0; t < types.length; ++t) {
            r.levels[t].resize(types[t].m_groups.length);
            for (auto& cars : r.levels[t]) cars.resize(e.getNumCars());
        }
        return r;
    }
    std::vector<std::vector<int>> itemCounts() {
        auto& types = engine().getUpgradeTypes();
        std::vector<std::vector<int>> counts(types.length);
        for (int t = 0; t < types.length; ++t) {
            for (int g = 0; g < types[t].m_groups.length; ++g)
                counts[t].push_back(types[t].m_groups[g].m_items.length);
        }
        return counts;
    }
    // The stored record decoded by the tables' shape; fails the test when it is refused.
    CareerRecord storedRecord() {
        CareerRecord r = tableShape();
        EXPECT_TRUE(r.decode(stored(), itemCounts()));
        return r;
    }

    SteppedSleep m_sleep;
};
