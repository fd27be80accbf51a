// The scene loader on a generated file of about 5 MB (respack m3g-samples --large: hundreds of
// meshes of 2000 vertices with their buffers, appearances and textures), against reading the
// file's bytes alone, and the memory that a load takes at its peak.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "m3g/Loader.h"
#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/io/FileInputStreamIPhone.h"

namespace {

const char* const LARGE_FILE = VOSKET_LOADER_LARGE_FILE;

std::vector<signed char> fileBytes() {
    std::ifstream in(LARGE_FILE, std::ios::binary);
    return std::vector<signed char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Releases a result and returns how many objects it held.
int release(midp::array<m3g::Object3D*> objects) {
    int count = 0;
    for (int i = objects.length - 1; i >= 0; --i) {
        count += objects[i] != nullptr;
        midp::DECREF(objects[i]);
    }
    return count;
}

void report(benchmark::State& state, long long fileSize, int objects) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize);
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["objects"] = objects;
}

// The game's path: a file stream from disk (the page cache), loaded into the object graph.
void BM_LoadLargeFileFromDisk(benchmark::State& state) {
    const long long size = static_cast<long long>(fileBytes().size());
    int objects = 0;
    for (auto _ : state) {
        objects = release(m3g::Loader::loadObjectTable(new midp::FileInputStreamIPhone(LARGE_FILE)));
    }
    report(state, size, objects);
}
BENCHMARK(BM_LoadLargeFileFromDisk)->Unit(benchmark::kMillisecond);

// The same from bytes in memory: the loader's own cost.
void BM_LoadLargeFileFromMemory(benchmark::State& state) {
    std::vector<signed char> bytes = fileBytes();
    int objects = 0;
    for (auto _ : state) {
        auto* stream = new midp::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
        objects = release(m3g::Loader::loadObjectTable(stream));
    }
    report(state, static_cast<long long>(bytes.size()), objects);
}
BENCHMARK(BM_LoadLargeFileFromMemory)->Unit(benchmark::kMillisecond);

// The physical floor: the file's bytes read through the same file stream into one buffer.
void BM_ReadLargeFileBytesOnly(benchmark::State& state) {
    const long long size = static_cast<long long>(fileBytes().size());
    std::vector<signed char> buffer(static_cast<size_t>(size));
    for (auto _ : state) {
        auto* stream = new midp::FileInputStreamIPhone(LARGE_FILE);
        midp::INCREF(stream);
        int got = 0;
        for (int n; got < size && (n = stream->read(buffer.data() + got, static_cast<int>(size - got))) > 0;)
            got += n;
        benchmark::DoNotOptimize(buffer.data());
        midp::DECREF(stream);
        if (got != size) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadLargeFileBytesOnly)->Unit(benchmark::kMillisecond);

// A /proc/self/status field in kB.
long long statusKB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0) return std::stoll(line.substr(length + 1));
    }
    return -1;
}

// Bytes the heap has handed out and not taken back.
long long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Peak memory while loading from disk: the resident set's high-water mark, reset just before the
// load, above the resident set before it (with the heap trimmed first); and the heap bytes that the
// loaded graph keeps once the load is done.
void BM_LoadLargeFilePeakMemory(benchmark::State& state) {
    const long long size = static_cast<long long>(fileBytes().size());
    double peakMB = 0, keptMB = 0;
    for (auto _ : state) {
        malloc_trim(0);  // what earlier runs freed goes back to the system first
        const long long before = statusKB("VmRSS:");
        if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);  // resets the high-water mark
            std::fclose(clear);
        }
        const long long heapBefore = heapInUse();
        midp::array<m3g::Object3D*> roots = m3g::Loader::load(new midp::FileInputStreamIPhone(LARGE_FILE));
        const long long heapAfter = heapInUse();
        const long long peak = statusKB("VmHWM:");
        release(roots);
        peakMB = static_cast<double>(peak - before) / 1024.0;
        keptMB = static_cast<double>(heapAfter - heapBefore) / (1024.0 * 1024.0);
    }
    state.counters["file_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["kept_heap_MB"] = keptMB;
}
BENCHMARK(BM_LoadLargeFilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
