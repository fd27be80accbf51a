#pragma once

#include "engine/tables/Event.h"

namespace EventTable {
constexpr short RESOURCE = 43;  // events.bin
// The sector whose event 0 is the tutorial, which the network lobby also races.
constexpr int TUTORIAL_SECTOR = 4;
}  // namespace EventTable

// Decodes events.bin from the whole of its bytes into sectors. The rows name tracks (below
// trackCount) and cars (below carCount), so those tables are read first. On success stores the
// new sectors in `sectors` and returns true; otherwise leaves `sectors` alone, prints one line
// naming the file and why, and returns false.
bool readEventTable(const midp::array<signed char>& bytes, int trackCount, int carCount,
                    midp::array<Sector>& sectors);
