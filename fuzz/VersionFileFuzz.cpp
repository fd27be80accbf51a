// libFuzzer target: version.bin from arbitrary bytes. The version text is exactly the characters
// present after the length byte, never more than it names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/loop/AppEngine.h"
#include "runtime/io/ByteArrayInputStream.h"

// A short or empty file prints one line: keep standard output quiet while fuzzing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<int>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    const std::string text = AppEngine::readVersionText(new midp::ByteArrayInputStream(bytes));
    const size_t expected = size == 0 ? 0 : std::min<size_t>(data[0], size - 1);
    if (text.size() != expected || (expected > 0 && std::memcmp(text.data(), data + 1, expected) != 0))
        std::abort();
    return 0;
}
