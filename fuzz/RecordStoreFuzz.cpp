// libFuzzer target: the record store file reader over arbitrary bytes. A file the reader accepts
// must survive a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/io/ByteArrayOutputStream.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/DataOutputStream.h"
#include "runtime/rms/RecordStore.h"

namespace {

using Records = midp::array<midp::array<signed char>>;

bool read(midp::array<signed char>& bytes, Records& records) {
    midp::DataInputStream in(new midp::ByteArrayInputStream(bytes));
    return midp::RecordStore::readRecords(in, records);
}

// Lengths are compared first, so memcmp never reads past the shorter record, and two empty records
// match without calling it.
bool same(const Records& a, const Records& b) {
    if (a.length != b.length) return false;
    for (int i = 0; i < a.length; ++i) {
        if (a[i].length != b[i].length) return false;
        if (a[i].length > 0 &&
            std::memcmp(a[i].elements(), b[i].elements(), static_cast<size_t>(a[i].length)) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<int>(size));
    // For an empty input data may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    Records records;
    if (!read(bytes, records)) return 0;

    auto* sink = new midp::ByteArrayOutputStream();
    // This reference keeps sink usable after the block below destroys the DataOutputStream; DECREF
    // gives it back once the bytes are fetched.
    sink->_incRef();
    {
        midp::DataOutputStream out(sink);
        if (!midp::RecordStore::writeRecords(out, records)) std::abort();
    }
    midp::array<signed char> written = sink->toByteArray();
    midp::DECREF(sink);
    Records again;
    // Records are compared, not bytes, so an accepted file may differ from what the writer
    // produces as long as it yields the same records.
    if (!read(written, again) || !same(records, again)) std::abort();
    return 0;
}
