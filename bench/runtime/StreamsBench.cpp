/*
 * Times decoding one mebibyte of ints from a file and from memory, and saving a 16 KiB record. The
 * first call to folder() builds the resource tree and points the runtime at it, so the file and
 * record benchmarks make that call before they open anything. Both stream benchmarks read the same
 * byte pattern through readAllInts, which leaves the stream underneath as the difference between
 * them.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/io/ByteArrayInputStream.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/String.h"
#include "runtime/rms/RecordStore.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kStreamBytes = 1 << 20;

// A base folder of its own for the benchmarks, removed at exit.
struct BenchFolder {
    testsupport::TempDir folder{"bench"};
    // Must stay declared after the TempDir, because members are initialised in declaration order
    // and this reads it.
    std::string base = folder.made() ? folder.path() : ".";
    BenchFolder() {
        std::filesystem::create_directories(base + "/app/native/res");
        std::filesystem::create_directories(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        std::vector<char> bytes(kStreamBytes);
        // The cast keeps the low byte: i = 37 gives 259, stored as 3.
        for (int i = 0; i < kStreamBytes; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7);
        // The temporary ofstream closes at the end of this statement, so the file is flushed
        // before a benchmark opens it.
        std::ofstream(base + "/app/native/res/ints.bin", std::ios::binary).write(bytes.data(), kStreamBytes);
    }
};

BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

int readAllInts(midp::InputStream* stream) {
    midp::DataInputStream in(stream);
    int sum = 0;
    for (int i = 0; i < kStreamBytes / 4; ++i) sum += in.readInt();
    return sum;
}

void BM_ReadIntFileStream(benchmark::State& state) {
    std::string path = folder().base + "/app/native/res/ints.bin";
    // readAllInts consumes the whole stream in 262,144 four-byte reads, so each iteration needs a
    // new one.
    for (auto _ : state) benchmark::DoNotOptimize(readAllInts(new midp::FileInputStreamIPhone(path.c_str())));
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_ReadIntFileStream)->Unit(benchmark::kMillisecond);

void BM_ReadIntByteArrayStream(benchmark::State& state) {
    midp::array<signed char> bytes(kStreamBytes);
    for (int i = 0; i < kStreamBytes; ++i) bytes[i] = static_cast<signed char>(i * 7);
    for (auto _ : state) benchmark::DoNotOptimize(readAllInts(new midp::ByteArrayInputStream(bytes)));
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_ReadIntByteArrayStream)->Unit(benchmark::kMillisecond);

// The game's save: open the store, replace its one record, close (write the file) and release.
void BM_RecordStoreOpenChangeClose16K(benchmark::State& state) {
    folder();
    midp::array<signed char> record(16 * 1024);
    int round = 0;
    for (auto _ : state) {
        // Changes the first byte so that each save differs from the one before.
        record[0] = static_cast<signed char>(++round);
        midp::RecordStore* store =
            midp::RecordStore::openRecordStore(new midp::String("gamedata"), true, 1, true);
        // Only an empty store takes the add path; later iterations find record 1 and replace it.
        if (store->records.length == 0) {
            store->addRecord(record, 0, record.length);
        } else {
            store->setRecord(1, record, 0, record.length);
        }
        if (!store->closeRecordStore()) state.SkipWithError("save failed");
        midp::DECREF(store);
    }
}
BENCHMARK(BM_RecordStoreOpenChangeClose16K)->Unit(benchmark::kMicrosecond);

}  // namespace
