// The scene loader on a generated file of about 5 MB (respack m3g-samples --large: hundreds of
// meshes of 2000 vertices with their buffers, appearances and textures), against reading the
// file's bytes alone, and the memory that a load takes at its peak; and the loader over its read
// floor on three sets of files, each measured in one run on the thread's CPU clock.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/ThreadCpu.h"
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

// ---- the loader over its read floor

// The game's scene files: every .m3g of the generated sample folder.
std::vector<std::string> folderFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(VOSKET_SAMPLE_RES_DIR, error)) {
        if (entry.path().extension() == ".m3g") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The smallest of them (a few hundred bytes: a header and a handful of objects).
std::vector<std::string> tinyFile() {
    std::vector<std::string> files = folderFiles();
    auto size = [](const std::string& f) { return std::filesystem::file_size(f); };
    auto smallest = std::min_element(files.begin(), files.end(),
                                     [&](const auto& a, const auto& b) { return size(a) < size(b); });
    return smallest == files.end() ? files : std::vector<std::string>{*smallest};
}

// Reads each file whole through the game's file stream, as the loader's floor.
long long readAll(const std::vector<std::string>& files, std::vector<signed char>& buffer) {
    long long total = 0;
    for (const std::string& file : files) {
        auto* stream = new midp::FileInputStreamIPhone(file.c_str());
        midp::INCREF(stream);
        for (int n; (n = stream->read(buffer.data(), static_cast<int>(buffer.size()))) > 0;) total += n;
        benchmark::DoNotOptimize(buffer.data());
        midp::DECREF(stream);
    }
    return total;
}

int loadAll(const std::vector<std::string>& files) {
    int objects = 0;
    for (const std::string& file : files)
        objects += release(m3g::Loader::loadObjectTable(new midp::FileInputStreamIPhone(file.c_str())));
    return objects;
}

int loadAllFromMemory(const std::vector<std::vector<signed char>>& contents) {
    int objects = 0;
    for (const std::vector<signed char>& bytes : contents) {
        auto* stream = new midp::ByteArrayInputStream(const_cast<signed char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()));
        objects += release(m3g::Loader::loadObjectTable(stream));
    }
    return objects;
}

// Per iteration, each pass repeated `repeats` times: the bytes read alone, the loads from disk
// and the loads from the same bytes in memory, on the thread's CPU clock (the machine is shared,
// so wall time would count other processes). Counters: the microseconds of each pass and the
// loads' times over the read floor.
void overReadFloor(benchmark::State& state, const std::vector<std::string>& files, int repeats) {
    if (files.empty()) {
        state.SkipWithError("no sample folder");
        return;
    }
    std::vector<std::vector<signed char>> contents;
    long long bytes = 0;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += static_cast<long long>(contents.back().size());
    }
    std::vector<signed char> buffer(1 << 20);
    // One pass of each first: the page cache, the heap's free lists and the code are warm.
    readAll(files, buffer);
    int objects = loadAll(files);
    loadAllFromMemory(contents);
    double readUs = 0, diskUs = 0, memoryUs = 0;
    for (auto _ : state) {
        double t0 = benchsupport::threadCpuMicros();
        for (int r = 0; r < repeats; ++r) readAll(files, buffer);
        double t1 = benchsupport::threadCpuMicros();
        for (int r = 0; r < repeats; ++r) objects = loadAll(files);
        double t2 = benchsupport::threadCpuMicros();
        for (int r = 0; r < repeats; ++r) loadAllFromMemory(contents);
        double t3 = benchsupport::threadCpuMicros();
        readUs += (t1 - t0) / repeats;
        diskUs += (t2 - t1) / repeats;
        memoryUs += (t3 - t2) / repeats;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["objects"] = objects;
    state.counters["read_us"] = readUs / n;
    state.counters["load_disk_us"] = diskUs / n;
    state.counters["load_memory_us"] = memoryUs / n;
    state.counters["disk_over_floor"] = diskUs / readUs;
    state.counters["memory_over_floor"] = memoryUs / readUs;
}

void BM_LoaderOverReadFloorLargeFile(benchmark::State& state) {
    overReadFloor(state, {LARGE_FILE}, 1);
}
BENCHMARK(BM_LoaderOverReadFloorLargeFile)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LoaderOverReadFloorFolder(benchmark::State& state) {
    overReadFloor(state, folderFiles(), 1);
}
BENCHMARK(BM_LoaderOverReadFloorFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoaderOverReadFloorTinyFile(benchmark::State& state) {
    overReadFloor(state, tinyFile(), 2000);
}
BENCHMARK(BM_LoaderOverReadFloorTinyFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
