#pragma once

// The career as the engine's "gamedata" store holds it, read back through the record's own
// layout and shaped by the engine's loaded tables.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/career/CareerRecord.h"
#include "engine/career/SavedRecords.h"
#include "engine/loop/AppEngine.h"

namespace savedcareer {

// A record of the shape the loaded tables give, read from the engine's public accessors.
inline CareerRecord tableShape(AppEngine& e) {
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

// Per upgrade type and group, the number of items.
inline std::vector<std::vector<int>> itemCounts(AppEngine& e) {
    auto& types = e.getUpgradeTypes();
    std::vector<std::vector<int>> counts(types.length);
    for (int t = 0; t < types.length; ++t) {
        for (int g = 0; g < types[t].m_groups.length; ++g)
            counts[t].push_back(types[t].m_groups[g].m_items.length);
    }
    return counts;
}

// Record 1 of "gamedata" as stored.
inline midp::array<signed char> stored() {
    midp::array<signed char> bytes;
    EXPECT_TRUE(SavedRecords::read("gamedata", bytes));
    return bytes;
}

// The stored record decoded by the tables' shape; fails the test when it is refused.
inline CareerRecord storedRecord(AppEngine& e) {
    CareerRecord r = tableShape(e);
    EXPECT_TRUE(r.decode(stored(), itemCounts(e)));
    return r;
}

// Whether the stored career comes to satisfy holds within 5 s (the saver writes in the background).
inline bool storedBecomes(AppEngine& e, const std::function<bool(const CareerRecord&)>& holds) {
    for (int i = 0; i < 5000; ++i) {
        midp::array<signed char> bytes;
        CareerRecord r = tableShape(e);
        if (SavedRecords::read("gamedata", bytes) && r.decode(bytes, itemCounts(e)) && holds(r)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace savedcareer
