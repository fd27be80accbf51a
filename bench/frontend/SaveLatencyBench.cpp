// The front end's saver: the time from a career save request (as SceneMenu::requestSaveGameData
// makes it: the flag raised, the saver woken) to the end of the write of the career record store,
// over 50 requests made one after the other with the saver polling as in the menus (50 ms): the
// median, the fastest and the slowest (counters median_ms, min_ms, max_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "bench/frontend/BenchMenu.h"
#include "frontend/SceneMenuThread.h"

namespace {

using Clock = std::chrono::steady_clock;

// The saver's own write, stamped when it has returned.
class TimedSaver : public SceneMenuThread {
public:
    explicit TimedSaver(AppEngine* engine) : SceneMenuThread(nullptr, engine) {}

    // Raises a request and waits for its write; the milliseconds between.
    double requestAndWait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int before = m_writes;
        const Clock::time_point asked = Clock::now();
        m_saveGameData.store(true, std::memory_order_release);
        wake();
        m_written.wait(lock, [&] { return m_writes > before; });
        return std::chrono::duration<double, std::milli>(m_lastWrite - asked).count();
    }

protected:
    bool writeGameData() override {
        const bool ok = SceneMenuThread::writeGameData();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastWrite = Clock::now();
        ++m_writes;
        m_written.notify_all();
        return ok;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    int m_writes = 0;
    Clock::time_point m_lastWrite;
};

void BM_SaveRequestToStoreWritten(benchmark::State& state) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) {
        state.SkipWithError("the sample folder's tables did not load");
        return;
    }
    auto* saver = new TimedSaver(sample.engine);
    saver->_incRef();
    saver->m_slow.store(false);
    saver->startOnClock();
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < 50; ++i) latencies.push_back(saver->requestAndWait());
    }
    saver->finish(5000);
    if (saver->_decRef()) delete saver;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["min_ms"] = latencies.front();
    state.counters["max_ms"] = latencies.back();
}
BENCHMARK(BM_SaveRequestToStoreWritten)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
