// libFuzzer target: the text header parser over arbitrary bytes, then every string, header
// string and language that an accepted header describes. Whatever it accepts must be safe to use.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/io/FileSystemTest.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Reads every character, so that a view past its bytes shows under AddressSanitizer.
void touch(const SDKString& s) {
    unsigned sum = 0;
    for (int i = 0; i < s.length(); ++i) sum += s.charAt(i);
    if (sum == 0xFFFFFFFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A resource folder without chunk files or charmap: loads are refused with a line each, which
    // goes nowhere.
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("vosket-text-header-fuzz-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(base + "/app/native/res");
    midp::test::setBaseFolder(base.c_str());
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SDKTextUtils::loadTextHeader(reinterpret_cast<const signed char*>(data), static_cast<int>(size));
    if (SDKTextUtils::s_numLangs == 0) return 0;
    SDKString s;
    const int header = SDKTextUtils::s_actualChunkArray[0].m_stringCount;
    // Every header string; switching only through the first languages (each switch may open files).
    for (int l = 0; l < SDKTextUtils::s_numLangs; ++l) {
        if (l < 4 && SDKTextUtils::setCurrentLanguage(l) != 0) std::abort();
        for (int n = 0; n <= header && n < 64; ++n) touch(*SDKTextUtils::getHeaderString(l, n, &s));
    }
    // Chunk files are the other target's; here the loads meet missing files.
    SDKTextUtils::loadStringsChunk(1);
    long total = 0;
    for (int c = 0; c < SDKTextUtils::s_numActualChunks; ++c)
        total += SDKTextUtils::s_actualChunkArray[c].m_stringCount;
    for (long n = -1; n <= total && n < 256; ++n) touch(*SDKTextUtils::getString(n, &s));
    return 0;
}
