#pragma once

// An engine whose saver pauses until the test steps it (so the requests a load raises stay
// visible until the test lets the saver serve them), with helpers for the record stores' bytes.

#include <vector>

#include "engine/career/EngineThread.h"
#include "engine/career/SavedRecords.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SteppedSleep.h"

class StoreFixture : public EngineFixture {
public:
    using Bytes = std::vector<unsigned char>;

    static midp::array<signed char> toArray(const Bytes& bytes) {
        midp::array<signed char> result(static_cast<int>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            result[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
        return result;
    }
    static Bytes toBytes(const midp::array<signed char>& a) {
        return Bytes(a.elements(), a.elements() + a.length);
    }

protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_sleep.awaitPauses(1);
    }

    // Record 1 of the store; empty when there is none.
    static Bytes stored(const char* store) {
        midp::array<signed char> bytes;
        SavedRecords::read(store, bytes);
        return toBytes(bytes);
    }
    static void store(const char* store, const Bytes& bytes) {
        midp::array<signed char> record = toArray(bytes);
        ASSERT_TRUE(SavedRecords::write(store, record));
    }

    EngineThread& saver() { return *engine().getSaver(); }

    SteppedSleep m_sleep;
};
