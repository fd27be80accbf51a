// libFuzzer target: the "charmap" file from arbitrary bytes, read for every encoding of a mask the
// input chooses, then every character looked up. The first four bytes are the text header's mask
// of encodings; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzFile.h"
#include "runtime/io/FileSystemTest.h"
#include "sdk/SDKTextUtils.h"

namespace {

const std::string& baseFolder() {
    static const std::string base = fuzzfile::path("charmap-fuzz");
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(baseFolder() + "/app/native/res");
    midp::test::setBaseFolder(baseFolder().c_str());
    // A missing or short file prints one line: keep standard output quiet while fuzzing.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    SDKTextUtils::s_textEncodings =
        static_cast<int32_t>(static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]);
    fuzzfile::write(baseFolder() + "/app/native/res/charmap", data + 4, size - 4);
    for (int encoding = -1; encoding <= 33; ++encoding) {
        SDKTextUtils::loadCharMap(static_cast<signed char>(encoding));
        for (int k = 0; k < SDKTextUtils::CHARMAP_SIZE; ++k) {
            const int byte = SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[k]);
            if (byte < 128 || byte > 128 + SDKTextUtils::CHARMAP_SIZE) std::abort();
        }
    }
    return 0;
}
