// The engine's channel probe and popup as the media tests see them: recorded, not performed.
#include "ChannelProbeStubs.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "media/ChannelProbe.h"

namespace mediatest::probe {

namespace {

// The mutex guards the calls and the queries, which may come from different threads. Until reset
// sets another number, 24 channels are on offer.
struct Record {
    std::mutex mutex;
    int offered = 24;
    std::vector<int> probes;
    std::vector<int> stored;
    int popups = 0;
    // Until reset, the main thread is whichever thread first calls record().
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMain = false;
};

Record& record() {
    static Record r;
    return r;
}

void noteThread(Record& r) {
    // The caller must hold the mutex. The flag stays set until reset, so one stray call is enough.
    if (std::this_thread::get_id() != r.mainThread) r.offMain = true;
}

}  // namespace

void reset(int offered) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.offered = offered;
    r.probes.clear();
    r.stored.clear();
    r.popups = 0;
    // Call reset from the thread that is to count as the main one.
    r.mainThread = std::this_thread::get_id();
    r.offMain = false;
}

std::vector<int> probeCounts() {
    std::lock_guard<std::mutex> lock(record().mutex);
    // The copy is made before the lock is released.
    return record().probes;
}

std::vector<int> storedCounts() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().stored;
}

int popups() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().popups;
}

bool calledOffMainThread() {
    std::lock_guard<std::mutex> lock(record().mutex);
    return record().offMain;
}

}  // namespace mediatest::probe

namespace media {

using namespace mediatest::probe;

int GetDeviceAvailableChannelCount(int count) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    noteThread(r);
    r.probes.push_back(count);
    // With 24 offered, asking for 32 gives 24, asking for 8 gives 8, and zero or less gives 0.
    return count < 1 ? 0 : std::min(count, r.offered);
}

void setDeviceChannelCount(int count) {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    noteThread(r);
    r.stored.push_back(count);
}

void showChannelPopup() {
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    noteThread(r);
    ++r.popups;
}

}  // namespace media
