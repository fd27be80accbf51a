// The text layer's hot paths: fetching a table string, loading chunk 1 of the game's texts, and
// filling a template, each beside its baseline.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/io/FileSystemTest.h"
#include "sdk/ResourcePrefix.h"
#include "sdk/SDKTextUtils.h"
#include "tests/support/TempDir.h"

namespace {

// The generated text tables in a resource folder of the benchmarks' own, header loaded.
struct TextFolder {
    testsupport::TempDir folder{"bench"};
    std::string base;
    long chunkFileSize = 0;
    long total = 0;
    TextFolder() {
        base = folder.made() ? folder.path() : ".";
        std::filesystem::path res = base + "/app/native/res";
        std::filesystem::create_directories(res);
        for (const auto& entry : std::filesystem::directory_iterator(VOSKET_TEXT_PACK))
            std::filesystem::copy_file(entry.path(), res / entry.path().filename());
        midp::test::setBaseFolder(base.c_str());
        std::ifstream in(res / "hdr", std::ios::binary);
        std::vector<signed char> hdr(std::istreambuf_iterator<char>(in), {});
        SDKTextUtils::loadTextHeader(hdr.data(), static_cast<int>(hdr.size()));
        SDKTextUtils::loadStringsChunk(1);
        chunkFileSize = static_cast<long>(std::filesystem::file_size(res / "t_en1"));
        for (int c = 0; c < SDKTextUtils::s_numActualChunks; ++c)
            total += SDKTextUtils::s_actualChunkArray[c].m_stringCount;
    }
};

TextFolder& folder() {
    static TextFolder f;
    return f;
}

void BM_GetString(benchmark::State& state) {
    const long total = folder().total;
    SDKString s;
    long id = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SDKTextUtils::getString(id, &s));
        if (++id == total) id = 2;
    }
}
BENCHMARK(BM_GetString);

// Chunk 1 of the first language loaded again in place.
void BM_LoadChunk1(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        SDKTextUtils::s_forceChunkLoad = true;
        SDKTextUtils::loadStringsChunk(1);
        SDKTextUtils::s_forceChunkLoad = false;
    }
    state.SetBytesProcessed(state.iterations() * folder().chunkFileSize);
}
BENCHMARK(BM_LoadChunk1);

// Baseline: the chunk file's bytes read through the same resource stream.
void BM_ReadChunkFileBytes(benchmark::State& state) {
    const long size = folder().chunkFileSize;
    for (auto _ : state) {
        midp::array<signed char> bytes;
        benchmark::DoNotOptimize(readResourcePrefix("t_en1", size, bytes));
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadChunkFileBytes);

void BM_ReplaceThreePlaceholders(benchmark::State& state) {
    SDKString templ("Lap \\0 of \\1, best \\2");
    SDKString lap(3), laps(5), best("1:02.345");
    SDKString* pieces[] = {&lap, &laps, &best};
    for (auto _ : state) {
        std::unique_ptr<SDKString> out(templ.replace(pieces, 3));
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_ReplaceThreePlaceholders);

// Baseline: the same text built with std::string.
void BM_StdStringThreePieces(benchmark::State& state) {
    std::string best = "1:02.345";
    for (auto _ : state) {
        std::string out = "Lap " + std::to_string(3) + " of " + std::to_string(5) + ", best " + best;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StdStringThreePieces);

}  // namespace
