// libFuzzer target: the events.bin reader over arbitrary bytes, with the sample's 30 tracks and
// 28 cars. A table it takes must hold what the career rules index without checks: the tutorial,
// at most 8 events in the first four sectors, events knowing their place, known types, tracks and
// cars that exist, rival arrays of one length and eight cutscene slots. Run with -close_fd_mask=2:
// every damaged file prints its line.
#include <cstdint>
#include <cstdlib>

#include "engine/tables/EventTable.h"
#include "framework/CacheFlags.h"
#include "runtime/program/MIDlet.h"

// No game: the runtime linked in with the engine asks for none, and nothing is cached.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}
int engineCacheFlags(int) {
    return 0;
}

namespace {

constexpr int TRACKS = 30;
constexpr int CARS = 28;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkEvent(const Event& event, int s, int e) {
    check(event.m_sectorIndex == s && event.m_eventIndex == e);
    check(event.m_type >= Event::TYPE_CIRCUIT && event.m_type <= Event::TYPE_TUTORIAL);
    check(event.m_track >= 0 && event.m_track < TRACKS);
    if (event.m_type == Event::TYPE_HOT_CAR) check(event.m_hotCarIndex >= 0 && event.m_hotCarIndex < CARS);
    const int rivals = event.m_opponentCars.length;
    check(event.m_opponentColors.length == rivals && event.m_opponentSpoilers.length == rivals);
    for (int r = 0; r < rivals; ++r) check(event.m_opponentCars[r] >= 0 && event.m_opponentCars[r] < CARS);
    check(event.m_cutscenes.length == Event::CUTSCENE_SLOTS);
    for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot) {
        const midp::array<CutsceneStep>& steps = event.m_cutscenes[slot].m_steps;
        for (int i = 0; i < steps.length; ++i) check(steps[i].m_shown == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<long long>(size));
    for (int i = 0; i < bytes.length; ++i) bytes[i] = static_cast<signed char>(data[i]);
    midp::array<Sector> sectors;
    if (!readEventTable(bytes, TRACKS, CARS, sectors)) {
        check(sectors.length == 0);
        return 0;
    }
    check(sectors.length > 4 && sectors[4].m_events.length > 0);
    for (int s = 0; s < sectors.length; ++s) {
        const midp::array<Event>& events = sectors[s].m_events;
        if (s < 4) check(events.length <= 8);
        for (int e = 0; e < events.length; ++e) checkEvent(events[e], s, e);
    }
    return 0;
}
