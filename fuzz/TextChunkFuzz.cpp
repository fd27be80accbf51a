// libFuzzer target: loading a chunk file of arbitrary bytes under a fixed text header, in both
// chunk file layouts, then reading every string. The first input byte picks the layout and the
// chunk; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/io/FileSystemTest.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Two languages, "EN" (one-byte) and "RU" (two-byte), one header string each; chunk 1 in group
// 1 with 3 strings, chunk 2 language-independent in group 2 with 2 strings, chunk 3 in group 1.
std::vector<signed char> header(int layout) {
    const uint8_t bytes[] = {0,    static_cast<uint8_t>(layout),
                             0,    0,
                             0,    0,
                             1,    2,
                             2,    3,  //
                             'E',  'N',
                             ' ',  ' ',
                             ' ',  1,
                             0,    0,
                             0,    0,
                             2,  //
                             'R',  'U',
                             ' ',  ' ',
                             ' ',  0,
                             0,    0,
                             2,    0,
                             4,  //
                             0,    'A',
                             0,    'B',  //
                             0x01, 0,
                             3,    0,
                             12,   0,
                             24,  //
                             0x42, 0,
                             2,    0,
                             6,    0,
                             6,  //
                             0x01, 0,
                             1,    0,
                             40,   0,
                             2};
    return std::vector<signed char>(bytes, bytes + sizeof bytes);
}

std::string g_res;

// Reads every character; the comparison gives the sum a use, so the reads are not dropped as dead
// code.
void touch(const SDKString& s) {
    unsigned sum = 0;
    for (int i = 0; i < s.length(); ++i) sum += s.charAt(i);
    if (sum == 0xFFFFFFFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzzers running side by side out of each other's files. Being static,
    // the string outlives this call, so the pointer passed to setBaseFolder() stays valid.
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("vosket-text-chunk-fuzz-" + std::to_string(getpid())))
            .string();
    g_res = base + "/app/native/res/";
    std::filesystem::create_directories(g_res);
    midp::test::setBaseFolder(base.c_str());
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int layout = data[0] & 1;
    const int language = (data[0] >> 1) & 1;
    // Bit 0 is the layout, bit 1 the language, and the upper six bits modulo 3 the chunk. For 0x07
    // that is layout 1, language 1 and chunk 2, so the file is "t_EN2"; for 0x0B it is chunk 3 and
    // "t_RU3".
    const int chunk = 1 + (data[0] >> 2) % 3;
    std::vector<signed char> hdr = header(layout);
    // Static state outlives a call, so the index is set back before each header load to keep a run
    // independent of the input before it.
    SDKTextUtils::s_langIndex = 0;
    if (SDKTextUtils::loadTextHeader(hdr.data(), static_cast<int>(hdr.size())) != 2) std::abort();
    SDKTextUtils::setCurrentLanguage(language);

    // Chunk 2 belongs to no language, so its file takes the EN name even when RU is current.
    const bool independent = chunk == 2;
    std::string name = "t_" + std::string(independent || language == 0 ? "EN" : "RU");
    if (layout == 1) name += std::to_string(chunk);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the chunk is loaded. A one-byte input gives an empty file.
    std::ofstream(g_res + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    SDKTextUtils::loadStringsChunk(chunk);
    SDKString held;
    // Filled while the chunk is loaded and read again after it is freed: a string still pointing
    // into released memory would show under AddressSanitizer.
    SDKTextUtils::getString(3, &held);
    SDKString s;
    // Starts below zero and asks for strings of chunks that were not loaded too; the result is
    // dereferenced unchecked, so getString() must never return null.
    for (long n = -1; n <= 8; ++n) touch(*SDKTextUtils::getString(n, &s));
    SDKTextUtils::freeStringsChunk(chunk);
    touch(held);
    std::filesystem::remove(g_res + name);
    return 0;
}
