// The record stores' saves, shared by the engine and the threads that save for it.
#include "engine/career/StoreSaves.h"

#include "engine/career/CareerRecord.h"
#include "engine/career/SavedRecords.h"
#include "engine/loop/AppEngine.h"
#include "runtime/lang/Thread.h"

StoreSaves::StoreSaves(AppEngine* engine) : m_engine(engine) {}

bool StoreSaves::save(Store store) {
    Slot& slot = m_slots[store];
    if (!slot.open.load(std::memory_order_acquire)) return false;
    // One writer at a time, and the bytes are taken after the one before has written: a later
    // capture is never overwritten by an earlier one.
    while (slot.busy.test_and_set(std::memory_order_acquire)) midp::Thread::yield();
    midp::array<signed char> bytes = capture(store);
    bool written = false;
    if (bytes.length > 0) {
        slot.failed.store(false, std::memory_order_release);
        written = SavedRecords::write(slot.name, bytes);
        if (!written) slot.failed.store(true, std::memory_order_release);
    }
    slot.busy.clear(std::memory_order_release);
    return written;
}

midp::array<signed char> StoreSaves::capture(Store store) {
    std::lock_guard<std::mutex> lock(m_link);
    if (m_engine == nullptr) return midp::array<signed char>();
    if (store == SETTINGS) return m_engine->settingsRecord();
    midp::array<signed char> bytes = m_engine->careerRecord().encode();
    // A record that could not be made is not written over the stored one, and says so.
    if (bytes.length == 0) m_slots[GAME_DATA].failed.store(true, std::memory_order_release);
    return bytes;
}

void StoreSaves::open(Store store) {
    m_slots[store].open.store(true, std::memory_order_release);
}

void StoreSaves::refuseWrites(Store store) {
    m_slots[store].open.store(false, std::memory_order_release);
    m_slots[store].failed.store(true, std::memory_order_release);
}

bool StoreSaves::isOpen(Store store) const {
    return m_slots[store].open.load(std::memory_order_acquire);
}

void StoreSaves::awaitWriter(Store store) const {
    while (m_slots[store].busy.test(std::memory_order_acquire)) midp::Thread::yield();
}

bool StoreSaves::failed(Store store) const {
    return m_slots[store].failed.load(std::memory_order_acquire);
}

void StoreSaves::detach() {
    std::lock_guard<std::mutex> lock(m_link);
    m_engine = nullptr;
}
