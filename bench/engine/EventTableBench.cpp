// The career table: reading events.bin's bytes alone against reading and decoding them, and the
// memory the decoded table keeps (counter kept_bytes: every element and storage block it holds).
#include <benchmark/benchmark.h>

#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"

namespace {

constexpr short EVENTS_RESOURCE = 43;

// Holds one reference to the engine for the length of a benchmark. The base folder is set before
// the engine is made and reset only after it is released.
struct SampleEngine {
    SampleEngine() {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = new AppEngine(nullptr);
        engine->_incRef();
        // The events name tracks and cars: those tables come first.
        loaded = engine->loadTrackData() && engine->loadCarData();
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine;
    bool loaded;
};

// Bytes of one array's storage: the array_data header plus the elements. Six shorts cost the
// header and 12 bytes; an array without storage costs nothing.
template <class T>
long long blockBytes(const midp::array<T>& a) {
    return a.data ? static_cast<long long>(sizeof(midp::array_data)) +
                        a.length * static_cast<long long>(sizeof(T))
                  : 0;
}

// Walks sectors, events, cutscenes and steps. A parent's block already contains its elements' own
// fields, so each level adds only the separate blocks that those elements point to.
long long keptBytes(AppEngine& engine) {
    long long total = engine.getNumSectors() > 0 ? static_cast<long long>(sizeof(midp::array_data)) +
                                                       engine.getNumSectors() * sizeof(Sector)
                                                 : 0;
    for (int s = 0; s < engine.getNumSectors(); ++s) {
        const midp::array<Event>& events = engine.getSector(s).m_events;
        total += blockBytes(events);
        for (int e = 0; e < events.length; ++e) {
            const Event& event = events[e];
            total += blockBytes(event.m_opponentCars) + blockBytes(event.m_opponentColors) +
                     blockBytes(event.m_opponentSpoilers) + blockBytes(event.m_cutscenes);
            // The Cutscene elements were counted with m_cutscenes above; their step arrays are
            // blocks of their own.
            for (int c = 0; c < event.m_cutscenes.length; ++c)
                total += blockBytes(event.m_cutscenes[c].m_steps);
        }
    }
    return total;
}

void BM_EventsReadBytes(benchmark::State& state) {
    SampleEngine sample;
    // The block is a temporary, dropped at the end of each pass, so every iteration loads it
    // again.
    for (auto _ : state) benchmark::DoNotOptimize(sample.engine->loadBlock(EVENTS_RESOURCE).length);
}
BENCHMARK(BM_EventsReadBytes);

void BM_EventsLoadTable(benchmark::State& state) {
    SampleEngine sample;
    for (auto _ : state) {
        // Each pass loads the table again into the same engine. The load is skipped when the track
        // or car table failed in the constructor.
        if (!sample.loaded || !sample.engine->loadEventSectorData())
            state.SkipWithError("the sample folder's tables do not read");
    }
    // Measured once after the loop, so it describes the table left by the last load, not a sum
    // over iterations. Both counters are computed outside the timed part.
    state.counters["kept_bytes"] = static_cast<double>(keptBytes(*sample.engine));
    state.counters["file_bytes"] = static_cast<double>(sample.engine->loadBlock(EVENTS_RESOURCE).length);
}
BENCHMARK(BM_EventsLoadTable);

}  // namespace
