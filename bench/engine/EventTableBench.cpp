// The career table: reading events.bin's bytes alone against reading and decoding them, and the
// memory the decoded table keeps (counter kept_bytes: every element and storage block it holds).
#include <benchmark/benchmark.h>

#include "engine/AppEngine.h"
#include "engine/EventTable.h"
#include "runtime/io/FileSystemTest.h"

namespace {

constexpr short EVENTS_RESOURCE = 43;
// The sample folder's track and car counts.
constexpr int TRACKS = 30;
constexpr int CARS = 28;

struct SampleEngine {
    SampleEngine() {
        midp::test::setBaseFolder(VOSKET_RESPACK_DIR "/folder");
        engine = new AppEngine(nullptr);
        engine->_incRef();
    }
    ~SampleEngine() {
        if (engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    AppEngine* engine;
};

template <class T>
long long blockBytes(const midp::array<T>& a) {
    return a.data ? static_cast<long long>(sizeof(midp::array_data)) +
                        a.length * static_cast<long long>(sizeof(T))
                  : 0;
}

long long keptBytes(const midp::array<Sector>& sectors) {
    long long total = blockBytes(sectors);
    for (int s = 0; s < sectors.length; ++s) {
        const midp::array<Event>& events = sectors[s].m_events;
        total += blockBytes(events);
        for (int e = 0; e < events.length; ++e) {
            const Event& event = events[e];
            total += blockBytes(event.m_opponentCars) + blockBytes(event.m_opponentColors) +
                     blockBytes(event.m_opponentSpoilers) + blockBytes(event.m_cutscenes);
            for (int c = 0; c < event.m_cutscenes.length; ++c)
                total += blockBytes(event.m_cutscenes[c].m_steps);
        }
    }
    return total;
}

void BM_EventsReadBytes(benchmark::State& state) {
    SampleEngine sample;
    for (auto _ : state) benchmark::DoNotOptimize(sample.engine->loadBlock(EVENTS_RESOURCE).length);
}
BENCHMARK(BM_EventsReadBytes);

void BM_EventsLoadTable(benchmark::State& state) {
    SampleEngine sample;
    midp::array<Sector> sectors;
    for (auto _ : state) {
        if (!readEventTable(sample.engine->loadBlock(EVENTS_RESOURCE), TRACKS, CARS, sectors))
            state.SkipWithError("the sample folder's events.bin does not read");
    }
    state.counters["kept_bytes"] = static_cast<double>(keptBytes(sectors));
    state.counters["file_bytes"] = static_cast<double>(sample.engine->loadBlock(EVENTS_RESOURCE).length);
}
BENCHMARK(BM_EventsLoadTable);

}  // namespace
