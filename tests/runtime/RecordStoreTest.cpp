/*
 * Tests the record store's file format, its saves and its in-memory record rules. A store is
 * opened by name from the data folder, or failing that from the resource folder, changed through
 * record ids starting at 1, and written by closeRecordStore. Saves go through a .tmp file that is
 * renamed into place, so a save that fails or is cut off leaves the old file. The tests build
 * files byte by byte, open them, and compare both the records and the bytes written back. Forked
 * children are used where a test ends or limits a process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "TempFolder.h"
#include "runtime/rms/RecordStoreIPhone.h"

namespace {

using namespace streamtest;
using midp::RecordStore;
using midp::String;

using RecordStoreFile = TempFolderTest;
using RecordStoreRecords = TempFolderTest;

// A store reference released at the end of the scope.
struct StoreRef {
    // Owns one reference, or is null when the store did not open.
    RecordStore* store;
    // Takes over the reference that openRecordStore returned and adds none. The implicit copy
    // would release that reference twice, so a StoreRef must not be copied.
    explicit StoreRef(RecordStore* s) : store(s) {}
    ~StoreRef() { midp::DECREF(store); }
    RecordStore* operator->() const { return store; }
    explicit operator bool() const { return store != nullptr; }
};

// Returns the result without a copy, as C++17 guarantees for an object built in the return
// statement. The last two arguments are the same in every call of this file. With create false, a
// missing or damaged store gives a null reference.
StoreRef open(const char* name, bool create) {
    return StoreRef(RecordStore::openRecordStore(new String(name), create, 1, true));
}

std::vector<Bytes> recordsOf(RecordStore* store) {
    std::vector<Bytes> result;
    // Record ids run from 1 to the length; emptied records keep their place and come back as empty
    // Bytes.
    for (int id = 1; id <= store->records.length; ++id) result.push_back(toBytes(store->getRecord(id)));
    return result;
}

// Four bytes that mark the format, then the version as a big-endian 1. The record count follows as
// four more bytes, then each record: a length, its data and, when the record is not empty, a
// four-byte checksum.
const Bytes kHeader{0x56, 0x52, 0x53, 0x74, 0, 0, 0, 1};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(RecordStoreFile, MissingFileAndTheEmptyStore) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(open("gamesett", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing store is not damaged";
    StoreRef store = open("gamesett", true);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getRefCount(), 1) << "one reference for the caller";
    EXPECT_EQ(store->records.length, 0);
    EXPECT_TRUE(store->writable);
    EXPECT_TRUE(store->closeRecordStore());
    // An empty store is 12 bytes: the header and a count of 0.
    EXPECT_EQ(get(data("gamesett")), concat({kHeader, {0, 0, 0, 0}}));
    EXPECT_TRUE(open("gamesett", false)) << "the empty store opens once saved";
}

TEST_F(RecordStoreFile, OneRecordByteExactAndBack) {
    {
        StoreRef store = open("gamedata", true);
        midp::array<signed char> record = toArray({1, 2, 3});
        EXPECT_EQ(store->addRecord(record, 0, 3), 1);
        EXPECT_TRUE(store->closeRecordStore());
        EXPECT_EQ(store->records.length, 1) << "the store stays in memory after close";
    }
    // 8 + 4 + 4 + 3 + 4 = 23 bytes: header, count, length, data and checksum.
    EXPECT_EQ(get(data("gamedata")),
              concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 3}, {1, 2, 3}, {0x56, 0xCF, 0x37, 0xAB}}));
    StoreRef again = open("gamedata", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(recordsOf(again.store), (std::vector<Bytes>{{1, 2, 3}}));
}

TEST_F(RecordStoreFile, EmptyRecordsKeepTheirIds) {
    {
        StoreRef store = open("ids", true);
        midp::array<signed char> a = toArray({0xA1, 0xA2}), b = toArray({0xB1}),
                                 c = toArray({0xC1, 0xC2, 0xC3});
        EXPECT_EQ(store->addRecord(a, 0, 2), 1);
        EXPECT_EQ(store->addRecord(b, 0, 1), 2);
        EXPECT_EQ(store->addRecord(c, 0, 3), 3);
        // Deleting empties record 2 but leaves its slot, so ids 1 and 3 stay valid and the next
        // add gives 4.
        store->deleteRecord(2);
        EXPECT_EQ(store->addRecord(c, 0, 0), 4) << "an emptied id is never handed out again";
        // 2 + 0 + 3 + 0 bytes: the size counts record data without lengths or checksums.
        EXPECT_EQ(store->getSize(), 5);
        EXPECT_TRUE(store->closeRecordStore());
    }
    // Record 2 begins at offset 22: 12 bytes of header and count, then record 1 with 4 of length,
    // 2 of data and 4 of checksum.
    Bytes file = get(data("ids"));
    EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 26), (Bytes{0, 0, 0, 0}))
        << "a deleted record is its length alone";
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0, 0, 0, 0})) << "the last record is empty";
    StoreRef again = open("ids", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(recordsOf(again.store), (std::vector<Bytes>{{0xA1, 0xA2}, {}, {0xC1, 0xC2, 0xC3}, {}}));
}

TEST_F(RecordStoreFile, LegacyFileIsReadAndUpgradedOnClose) {
    // The old form has no header: the file begins with the count, and no checksum follows a
    // record's data.
    put(data("old"), {0, 0, 0, 1, 0, 0, 0, 2, 0xAA, 0xBB});
    {
        StoreRef store = open("old", false);
        ASSERT_TRUE(store);
        EXPECT_EQ(recordsOf(store.store), (std::vector<Bytes>{{0xAA, 0xBB}}));
        EXPECT_TRUE(store->closeRecordStore());
    }
    Bytes upgraded = get(data("old"));
    // The 10 bytes grow by the 8-byte header and a 4-byte checksum. The comparison below stops at
    // 18, before the checksum.
    ASSERT_EQ(upgraded.size(), 22u);
    EXPECT_EQ(Bytes(upgraded.begin(), upgraded.begin() + 18),
              concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 2}, {0xAA, 0xBB}}));
    StoreRef again = open("old", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(recordsOf(again.store), (std::vector<Bytes>{{0xAA, 0xBB}}));

    // Other shapes that open.
    struct Case {
        const char* what;
        Bytes file;
        std::vector<Bytes> records;
    } cases[] = {
        {"legacy with bytes after the last record", {0, 0, 0, 1, 0, 0, 0, 1, 0x11, 0xEE, 0xEE}, {{0x11}}},
        {"legacy without records", {0, 0, 0, 0}, {}},
        {"current form without checksums",
         concat({{0x56, 0x52, 0x53, 0x74, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0x42}}),
         {{0x42}}},
    };
    // In the last case version 0 means that no checksum is looked for after the data.
    for (const Case& c : cases) {
        put(data("shape"), c.file);
        StoreRef store = open("shape", false);
        ASSERT_TRUE(store) << c.what;
        EXPECT_EQ(recordsOf(store.store), c.records) << c.what;
    }
}

// A saved store with a record, an empty record and a longer last record.
Bytes validStore() {
    // 40 bytes: count at 8, record 1 at 12 with its data at 16 and checksum at 19, the empty
    // record at 23, the last one at 27 with its data at 31 and checksum at 36. The tests below
    // change and cut the file by these offsets.
    return concat({kHeader,
                   {0, 0, 0, 3},
                   {0, 0, 0, 3},
                   {1, 2, 3},
                   {0x56, 0xCF, 0x37, 0xAB},
                   {0, 0, 0, 0},
                   {0, 0, 0, 5},
                   {10, 20, 30, 40, 50},
                   {0x47, 0xC4, 0xDF, 0x95}});
}

const char kDamagedLine[] = "RecordStore: file of store career is damaged, not loaded\n";

std::string keptLine(const std::string& dataFolder) {
    return "RecordStore: file of store career is damaged, kept as " + dataFolder +
           "career.damaged, new empty store\n";
}

TEST_F(RecordStoreFile, DamageTheFormatDetectsIsRefusedAndTheFileKeptAside) {
    const Bytes valid = validStore();
    auto changed = [&](size_t at, unsigned char value) {
        Bytes file = valid;
        file[at] = value;
        return file;
    };
    // Two cases fail for less direct reasons. With length 4, the first record takes 0x56 as its
    // fourth byte, and the next four bytes do not match as its checksum. With the first magic byte
    // changed, the file no longer has the header, and as the old form it would claim 0x55525374
    // records, far more than 40 bytes can hold.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a data byte", changed(17, 0x99)},
        {"a checksum byte", changed(20, 0x57)},
        {"a data byte of the last record", changed(valid.size() - 6, 0)},
        {"a record length", changed(15, 4)},
        {"the record count raised", changed(11, 4)},
        {"the magic", changed(0, 0x55)},
        {"cut inside the last checksum", Bytes(valid.begin(), valid.end() - 1)},
        {"cut inside a record", Bytes(valid.begin(), valid.begin() + 18)},
        {"cut inside the header", Bytes(valid.begin(), valid.begin() + 6)},
        {"three bytes", Bytes(valid.begin(), valid.begin() + 3)},
    };
    for (const Case& c : cases) {
        put(data("career"), c.file);
        // Without this the next damaged file would be kept under a numbered name, and the check of
        // career.damaged would fail.
        std::remove(data("career.damaged").c_str());

        testing::internal::CaptureStdout();
        EXPECT_FALSE(open("career", false)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kDamagedLine) << c.what;
        EXPECT_EQ(get(data("career")), c.file) << c.what << ": opening without create moves nothing";

        testing::internal::CaptureStdout();
        StoreRef created = open("career", true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), keptLine(base + "/data/")) << c.what;
        ASSERT_TRUE(created) << c.what;
        EXPECT_EQ(created->records.length, 0) << c.what;
        EXPECT_EQ(get(data("career.damaged")), c.file) << c.what << ": the old bytes are kept";
        EXPECT_TRUE(created->closeRecordStore()) << c.what;
        EXPECT_EQ(get(data("career")), concat({kHeader, {0, 0, 0, 0}})) << c.what;
        EXPECT_EQ(get(data("career.damaged")), c.file) << c.what << ": the save leaves them alone";
    }
}

// The name of the n-th copy of "career" kept aside (from 1).
std::string keptName(int n) {
    return "career.damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
}

TEST_F(RecordStoreFile, ADamagedFileThatCannotBeKeptAsideIsNotReplaced) {
    // Folders in the way of every kept-copy name make the move fail: no store is made over the file.
    const Bytes valid = validStore();
    const Bytes damaged(valid.begin(), valid.begin() + 18);
    put(data("career"), damaged);
    // Occupies each name the store may try. One free name would let the move succeed and the open
    // return a new store. The inner folder keeps each of them from being empty.
    for (int n = 1; n <= midp::RecordStore::MAX_KEPT_COPIES; ++n)
        std::filesystem::create_directories(data(keptName(n)) + "/full");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(open("career", true));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("cannot be kept"), std::string::npos) << printed;
    EXPECT_EQ(get(data("career")), damaged);
    for (int n = 1; n <= midp::RecordStore::MAX_KEPT_COPIES; ++n)
        std::filesystem::remove_all(data(keptName(n)));
}

// A file kept aside earlier (or anything else under a kept-copy name) is never replaced: the next
// damaged file goes to the next free name.
TEST_F(RecordStoreFile, AnEarlierKeptCopyIsNeverReplaced) {
    const Bytes valid = validStore();
    // A folder takes the second name, so the three damaged files are expected under 1, 3 and 4:
    // the search skips whatever holds a name, not just files.
    std::filesystem::create_directories(data(keptName(2)));
    const Bytes first(valid.begin(), valid.begin() + 18);
    const Bytes second(valid.begin(), valid.begin() + 6);
    const Bytes third(valid.begin(), valid.end() - 1);
    const struct {
        const Bytes& file;
        int keptAs;
    } damages[] = {{first, 1}, {second, 3}, {third, 4}};
    for (const auto& d : damages) {
        put(data("career"), d.file);
        testing::internal::CaptureStdout();
        StoreRef created = open("career", true);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(created);
        // The comma that follows the name in the message makes the match exact; without it
        // career.damaged would also be found inside career.damaged.3.
        EXPECT_NE(printed.find(data(keptName(d.keptAs)) + ","), std::string::npos) << printed;
        EXPECT_TRUE(created->closeRecordStore());
    }
    EXPECT_EQ(get(data(keptName(1))), first);
    EXPECT_EQ(get(data(keptName(3))), second);
    EXPECT_EQ(get(data(keptName(4))), third);
    for (int n = 1; n <= 4; ++n) std::filesystem::remove_all(data(keptName(n)));
}

TEST_F(RecordStoreFile, ShapesTheFormatAllowsAreRead) {
    const Bytes valid = validStore();
    const std::vector<Bytes> records{{1, 2, 3}, {}, {10, 20, 30, 40, 50}};
    // Replaces bytes 4 to 7, the version, and leaves the rest of the valid file.
    auto withVersion = [&](Bytes version) {
        Bytes file = valid;
        std::copy(version.begin(), version.end(), file.begin() + 4);
        return file;
    };
    // A count of -2 gives no records and the bytes after it are ignored. A length of -1 gives an
    // empty record with no checksum, so the next length follows at once. In the last case a count
    // of 1 is put before three records, and the reader stops after the first.
    struct Case {
        const char* what;
        Bytes file;
        std::vector<Bytes> records;
    } cases[] = {
        {"one byte after the last record", concat({valid, {0}}), records},
        {"four bytes after the last record", concat({valid, {1, 2, 3, 4}}), records},
        {"version 2", withVersion({0, 0, 0, 2}), records},
        {"the highest version", withVersion({0x7F, 0xFF, 0xFF, 0xFF}), records},
        {"a negative version has no checksums",
         concat({{0x56, 0x52, 0x53, 0x74, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 1, 0x42}}),
         {{0x42}}},
        {"a negative count", concat({kHeader, {0xFF, 0xFF, 0xFF, 0xFE}, {1, 2, 3}}), {}},
        {"a negative record length is an empty record",
         concat(
             {kHeader, {0, 0, 0, 2}, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 1}, {7}, {0x02, 0x0C, 0x58, 0x66}}),
         {{}, {7}}},
        {"a lower record count leaves the rest unread",
         concat({kHeader, {0, 0, 0, 1}, Bytes(valid.begin() + 12, valid.end())}),
         {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        put(data("career"), c.file);
        testing::internal::CaptureStdout();
        {
            // Create is true here, so a file taken for damaged would be moved and reported; the
            // empty output and the absent kept copy show that it was read.
            StoreRef store = open("career", true);
            ASSERT_TRUE(store) << c.what;
            EXPECT_EQ(recordsOf(store.store), c.records) << c.what;
            EXPECT_TRUE(store->closeRecordStore()) << c.what;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_FALSE(exists(data("career.damaged"))) << c.what;
        // The close above rewrote the file in the current form, so this checks the saved version
        // too.
        StoreRef again = open("career", false);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(recordsOf(again.store), c.records) << c.what << ": the save keeps every record";
    }
}

TEST_F(RecordStoreFile, NoOneByteChangeOrTruncationLosesTheFile) {
    // Whatever one changed byte or a cut does, opening with create and saving either keeps the
    // records that were read or keeps the file's bytes as career.damaged.
    const Bytes valid = validStore();
    std::vector<Bytes> files;
    // Three flips for each of 40 bytes give 120 files: the lowest bit, the highest bit and the
    // whole byte. Some go unnoticed: byte 6 flipped by 0x01 makes version 257, which still reads
    // like version 1.
    for (size_t at = 0; at < valid.size(); ++at)
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            Bytes file = valid;
            file[at] ^= flip;
            files.push_back(file);
        }
    // Adds the 40 cuts, from an empty file to one lacking just its last byte.
    for (size_t length = 0; length < valid.size(); ++length)
        files.emplace_back(valid.begin(), valid.begin() + static_cast<long>(length));

    testing::internal::CaptureStdout();
    int read = 0, kept = 0;
    for (const Bytes& file : files) {
        put(data("career"), file);
        std::remove(data("career.damaged").c_str());
        StoreRef store = open("career", true);
        ASSERT_TRUE(store);
        // The kept copy was removed before the open, so its presence now shows which way this file
        // went.
        bool loaded = !exists(data("career.damaged"));
        int records = store->records.length;
        ASSERT_TRUE(store->closeRecordStore());
        if (loaded) {
            ++read;
            StoreRef again = open("career", false);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->records.length, records);
        } else {
            ++kept;
            EXPECT_EQ(records, 0);
            EXPECT_EQ(get(data("career.damaged")), file);
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GT(kept, read) << "most damage is detected";
    EXPECT_GT(read, 0) << "damage the format cannot see still opens";
}

TEST_F(RecordStoreFile, HugeCountOverAHugeFileIsRefusedWithoutCrashing) {
    // 2^28 records of 4 zero bytes each: the count fits the bytes present, but the table of
    // records (16 bytes each, 4 GiB) is too large to make. The file is sparse.
    const Bytes header = concat({kHeader, {0x10, 0, 0, 0}});
    put(data("career"), header);
    // Extends the file to 12 + 4 * 2^28 bytes. The added part reads as zeros, so each four bytes
    // form the length of an empty record and the count agrees with the size.
    ASSERT_EQ(truncate(data("career").c_str(), (1LL << 30) + 12), 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(open("career", false));
    StoreRef created = open("career", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kDamagedLine + keptLine(base + "/data/"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->records.length, 0);
    EXPECT_EQ(std::filesystem::file_size(data("career.damaged")), (1ULL << 30) + 12);
}

TEST_F(RecordStoreFile, ACountAboveWhatAStoreMayHoldIsRefusedAndKeptAside) {
    // Empty records take 4 bytes each, so the bytes present carry these counts: one record past
    // the limit in a real file, and INT_MAX / 24 records over a sparse file (a 2 GiB table read
    // record by record). Each is refused at once, with the one line, and kept aside.
    struct Case {
        const char* what;
        long long count;
    } cases[] = {{"one past the limit", RecordStore::MAX_RECORDS + 1LL}, {"INT_MAX / 24", 0x7FFFFFFF / 24}};
    for (const Case& c : cases) {
        // Split into big-endian bytes for the count field; INT_MAX / 24 is 89478485, which gives
        // 05 55 55 55.
        const auto n = static_cast<uint32_t>(c.count);
        put(data("career"), concat({kHeader,
                                    {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                     static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)}}));
        ASSERT_EQ(truncate(data("career").c_str(), 12 + 4 * c.count), 0);
        std::remove(data("career.damaged").c_str());
        testing::internal::CaptureStdout();
        StoreRef created = open("career", true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), keptLine(base + "/data/")) << c.what;
        ASSERT_TRUE(created) << c.what;
        EXPECT_EQ(created->records.length, 0) << c.what;
        EXPECT_EQ(std::filesystem::file_size(data("career.damaged")), 12 + 4ULL * c.count) << c.what;
    }
    // Nor does a store grow past what it may read back.
    StoreRef store = open("career", true);
    midp::array<signed char> none;
    // Fills the store to its limit with empty records. ASSERT stops at the first wrong id instead
    // of reporting each later one.
    for (int i = 0; i < RecordStore::MAX_RECORDS; ++i) ASSERT_EQ(store->addRecord(none, 0, 0), i + 1);
    EXPECT_EQ(store->addRecord(none, 0, 0), -1);
    ASSERT_TRUE(store->closeRecordStore());
    StoreRef again = open("career", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->records.length, RecordStore::MAX_RECORDS);
}

TEST_F(RecordStoreFile, ADamagedResourceCopyIsNotMoved) {
    const Bytes valid = validStore();
    // Lacks the last byte of a checksum, so the copy is refused. The message is the one for a file
    // left in place, though create is true, and the caller still gets an empty store.
    put(res("career"), Bytes(valid.begin(), valid.end() - 1));
    testing::internal::CaptureStdout();
    StoreRef created = open("career", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kDamagedLine);
    ASSERT_TRUE(created);
    EXPECT_TRUE(exists(res("career")));
    EXPECT_FALSE(exists(data("career.damaged")));
}

TEST_F(RecordStoreFile, ResourceFolderCopyOpensAndTheSaveGoesToData) {
    put(res("shipped"), concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 3}, {1, 2, 3}, {0x56, 0xCF, 0x37, 0xAB}}));
    StoreRef store = open("shipped", false);
    ASSERT_TRUE(store);
    EXPECT_EQ(recordsOf(store.store), (std::vector<Bytes>{{1, 2, 3}}));
    midp::array<signed char> other = toArray({9});
    store->setRecord(1, other, 0, 1);
    EXPECT_TRUE(store->closeRecordStore());
    EXPECT_EQ(get(data("shipped")),
              concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 1}, {9}, {0x0C, 0x0C, 0x68, 0x24}}));
    EXPECT_EQ(get(res("shipped")).size(), 23u) << "the resource folder is never written";
}

TEST_F(RecordStoreFile, FailedSaveKeepsTheOldFile) {
    {
        StoreRef store = open("gamedata", true);
        midp::array<signed char> record = toArray({1, 2, 3});
        store->addRecord(record, 0, 3);
        ASSERT_TRUE(store->closeRecordStore());
    }
    const Bytes saved = get(data("gamedata"));
    // Each failed save says so in one line: the store, the folder and the system's reason.
    const std::string notSaved = "RecordStore: store gamedata not saved in " + base + "/data/: ";
    struct Case {
        const char* what;
        midp::FileSystem::Fault fault;
        // How much may be written before the fault strikes. 14 bytes are the header, the count and
        // two bytes of the first record's length.
        long afterBytes;
        const char* reason;
    } cases[] = {
        {"disk full at the start", midp::FileSystem::WRITE_FAULT, 0, "No space left on device"},
        {"disk full inside the record", midp::FileSystem::WRITE_FAULT, 14, "No space left on device"},
        {"sync fails", midp::FileSystem::SYNC_FAULT, 0, "Input/output error"},
        {"rename fails", midp::FileSystem::RENAME_FAULT, 0, "Input/output error"},
    };
    for (const Case& c : cases) {
        // Reads the saved file again, so each case starts from the three-byte record.
        StoreRef store = open("gamedata", false);
        ASSERT_TRUE(store);
        midp::array<signed char> bigger(100);
        store->setRecord(1, bigger, 0, 100);
        // Set after the open and cleared before the reread, so that the fault meets the save
        // alone.
        midp::test::injectFault(c.fault, c.afterBytes);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(store->closeRecordStore()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), notSaved + c.reason + "\n") << c.what;
        midp::test::injectFault(midp::FileSystem::NO_FAULT);
        EXPECT_EQ(store->getRecord(1).length, 100) << "the store in memory is unchanged";
        EXPECT_EQ(get(data("gamedata")), saved) << c.what;
        EXPECT_FALSE(exists(data("gamedata.tmp"))) << c.what;
        StoreRef reread = open("gamedata", false);
        ASSERT_TRUE(reread) << c.what;
        EXPECT_EQ(recordsOf(reread.store), (std::vector<Bytes>{{1, 2, 3}}));
    }

    // A data folder that cannot be made (a file holds its name): the save fails, the file stays.
    std::filesystem::remove_all(base + "/data");
    put(base + "/data", {4, 2});
    // Opening with create still gives a store here; the trouble shows at the save.
    StoreRef store = open("gamedata", true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(store->closeRecordStore()) << "data is a file";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), notSaved + "Not a directory\n");
    EXPECT_EQ(get(base + "/data"), (Bytes{4, 2}));
}

TEST_F(RecordStoreFile, TheFirstSaveMakesAMissingDataFolder) {
    std::filesystem::remove_all(base + "/data");
    StoreRef store = open("gamesett", true);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->closeRecordStore());
    EXPECT_EQ(get(data("gamesett")), concat({kHeader, {0, 0, 0, 0}}));
}

TEST_F(RecordStoreFile, SaveOverTheFileSizeLimitFailsAndKeepsTheOldFile) {
    {
        StoreRef store = open("gamedata", true);
        midp::array<signed char> record = toArray({1, 2, 3});
        store->addRecord(record, 0, 3);
        ASSERT_TRUE(store->closeRecordStore());
    }
    const Bytes saved = get(data("gamedata"));
    // A child process with a file-size limit of 64 bytes saves a 1000-byte record: the write
    // must fail and be reported rather than end the process.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Soft and hard limit of 64 bytes. Writing past it raises SIGXFSZ, which by default ends
        // the process, so the parent checks that the child did not die by a signal.
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        RecordStore* store = RecordStore::openRecordStore(new String("gamedata"), false, 1, true);
        if (!store) _exit(4);
        midp::array<signed char> bigger(1000);
        store->setRecord(1, bigger, 0, 1000);
        // Exit 0 stands for the save having reported failure, and 1 for an unexpected success; 3
        // and 4 are failed preparations.
        _exit(store->closeRecordStore() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports the failure";
    EXPECT_EQ(get(data("gamedata")), saved);
    EXPECT_FALSE(exists(data("gamedata.tmp")));
}

TEST_F(RecordStoreFile, StrayTemporaryFileIsNeverReadAndGoesAtTheNextSave) {
    const Bytes store = concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 3}, {1, 2, 3}, {0x56, 0xCF, 0x37, 0xAB}});
    put(data("other"), {9, 9, 9});
    struct Case {
        const char* what;
        // Puts gamedata.tmp in place for the case. The link can be created because the case before
        // it ended with the temporary file gone.
        std::function<void()> leave;
    } cases[] = {
        {"a partial file", [&] { put(data("gamedata.tmp"), Bytes(store.begin(), store.end() - 5)); }},
        {"a whole store", [&] { put(data("gamedata.tmp"), store); }},
        {"a link to another file",
         [&] { std::filesystem::create_symlink(data("other"), data("gamedata.tmp")); }},
    };
    for (const Case& c : cases) {
        // Leaves the temporary file as the sole trace of the store, so a successful open would
        // mean it had been read.
        std::remove(data("gamedata").c_str());
        c.leave();
        EXPECT_FALSE(open("gamedata", false)) << c.what << ": the temporary file is not read";
        {
            StoreRef created = open("gamedata", true);
            ASSERT_TRUE(created) << c.what;
            EXPECT_EQ(created->records.length, 0) << c.what;
            midp::array<signed char> record = toArray({4, 5});
            created->addRecord(record, 0, 2);
            EXPECT_TRUE(created->closeRecordStore()) << c.what;
        }
        EXPECT_FALSE(exists(data("gamedata.tmp"))) << c.what;
        // If the save wrote through the link and renamed it, gamedata would itself be a link and
        // the other file would hold the store.
        EXPECT_FALSE(std::filesystem::is_symlink(data("gamedata"))) << c.what;
        EXPECT_EQ(get(data("other")), (Bytes{9, 9, 9})) << c.what << ": nothing is written through it";
        StoreRef again = open("gamedata", false);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(recordsOf(again.store), (std::vector<Bytes>{{4, 5}})) << c.what;
    }
}

TEST_F(RecordStoreFile, ACutSaveEndsTheProcessBeforeTheRenameAndLosesNothing) {
    {
        StoreRef store = open("gamedata", true);
        midp::array<signed char> record = toArray({1, 2, 3});
        store->addRecord(record, 0, 3);
        ASSERT_TRUE(store->closeRecordStore());
    }
    const Bytes saved = get(data("gamedata"));
    // Texts that set no cut; a child process checks them (one wrongly taken would end this
    // process at a later save), then cuts the second save of gamedata from now on: a save of
    // another store does not count, a failed save does not either.
    const char* const refused[] = {
        "gamedata",    "gamedata:",     ":2",    "gamedata:0", "gamedata:-1",        "gamedata:2x",
        "gamedata: 2", "../gamedata:1", "a/b:1", "..:1",       "gamedata:1234567890"};
    // Saves bytes as record 1 of the named store, adding or replacing as needed, and returns
    // whether the close succeeded.
    auto save = [](const char* name, Bytes bytes) {
        RecordStore* store = RecordStore::openRecordStore(new String(name), true, 1, true);
        midp::array<signed char> record = toArray(bytes);
        if (store->records.length == 0) {
            store->addRecord(record, 0, record.length);
        } else {
            store->setRecord(1, record, 0, record.length);
        }
        const bool ok = store->closeRecordStore();
        midp::DECREF(store);
        return ok;
    };
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A text wrongly accepted ends the child with 10 plus its index, so the parent can name
        // it.
        for (size_t i = 0; i < std::size(refused); ++i)
            if (midp::FileSystem::setSaveCut(refused[i])) _exit(static_cast<int>(10 + i));
        // Cut at the second save of gamedata. {4, 5} is the first; the save of the other store and
        // the failed one do not count, so {8, 9, 10, 11} is the second and ends the child.
        if (!midp::FileSystem::setSaveCut("gamedata:2")) _exit(3);
        if (!save("gamedata", {4, 5}) || !save("other", {6})) _exit(4);
        midp::test::injectFault(midp::FileSystem::SYNC_FAULT);
        if (save("gamedata", {7})) _exit(5);
        midp::test::injectFault(midp::FileSystem::NO_FAULT);
        save("gamedata", {8, 9, 10, 11});
        _exit(6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    // The range test also keeps code - 10 a valid index for the message.
    ASSERT_FALSE(code >= 10 && code < 10 + static_cast<int>(std::size(refused)))
        << "\"" << refused[code - 10] << "\" was taken as a cut";
    ASSERT_EQ(code, midp::FileSystem::SAVE_CUT_EXIT_CODE);

    // The first save is in place, the cut one waits whole in the temporary file; a start after it
    // reads the store's own file only, and its next save replaces the temporary file.
    const Bytes first = concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 2}, {4, 5}});
    const Bytes kept = get(data("gamedata"));
    ASSERT_EQ(kept.size(), first.size() + 4);
    EXPECT_EQ(Bytes(kept.begin(), kept.end() - 4), first);
    EXPECT_NE(kept, saved);
    // 8 + 4 + 4 + 4 + 4 = 24: the temporary file was complete, so the cut came after the writing
    // and before the rename.
    const Bytes cut = get(data("gamedata.tmp"));
    ASSERT_EQ(cut.size(), 24u);
    EXPECT_EQ(Bytes(cut.begin(), cut.begin() + 20),
              concat({kHeader, {0, 0, 0, 1}, {0, 0, 0, 4}, {8, 9, 10, 11}}));
    {
        // The cut was set in the child, so saves in this process run to the end.
        StoreRef store = open("gamedata", false);
        ASSERT_TRUE(store);
        EXPECT_EQ(recordsOf(store.store), (std::vector<Bytes>{{4, 5}}));
        EXPECT_TRUE(store->closeRecordStore());
    }
    EXPECT_FALSE(exists(data("gamedata.tmp")));
    EXPECT_EQ(get(data("other")).size(), 21u);
}

TEST_F(RecordStoreFile, SavesOfOneNameFromTwoThreadsDoNotMix) {
    // The saver thread and the main thread may save one store at once; each save must complete
    // whole, and the file must be one of the two stores.
    auto saver = [](int size, int rounds, bool* allSaved) {
        // Each round opens the store afresh and may find the other thread's last save, so it adds
        // or replaces record 1. The close is the left operand of the &&, so it runs even after an
        // earlier failure.
        for (int i = 0; i < rounds; ++i) {
            StoreRef store = open("gamedata", true);
            midp::array<signed char> record(size);
            for (int k = 0; k < size; ++k) record[k] = static_cast<signed char>(size);
            if (store->records.length == 0) {
                store->addRecord(record, 0, size);
            } else {
                store->setRecord(1, record, 0, size);
            }
            *allSaved = store->closeRecordStore() && *allSaved;
        }
    };
    // One flag for each thread, read after the joins, so the threads share no test state.
    bool savedA = true, savedB = true;
    std::thread a(saver, 3000, 40, &savedA);
    std::thread b(saver, 17, 40, &savedB);
    a.join();
    b.join();
    EXPECT_TRUE(savedA);
    EXPECT_TRUE(savedB);
    // Reopening also verifies the checksum, so a file mixed from both saves would not load.
    StoreRef result = open("gamedata", false);
    ASSERT_TRUE(result);
    int length = result->getRecord(1).length;
    EXPECT_TRUE(length == 3000 || length == 17) << length;
}

TEST_F(RecordStoreFile, DeleteRecordStore) {
    StoreRef store = open("gone", true);
    ASSERT_TRUE(store->closeRecordStore());
    String name("gone");
    EXPECT_EQ(RecordStore::deleteRecordStore(name), 0);
    EXPECT_FALSE(exists(data("gone")));
    // Zero means deleted; with the file already gone the result is another value.
    EXPECT_NE(RecordStore::deleteRecordStore(name), 0);
}

TEST_F(RecordStoreRecords, IdsOutsideTheStoreChangeNothing) {
    put(data("blank"), concat({kHeader, {0, 0, 0, 0}}));
    StoreRef store = open("blank", false);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getRecord(1).length, 0) << "the loaders ask for record 1 of an empty store";
    // From here data is this array and hides the helper that builds paths, which is why the file
    // is written first.
    midp::array<signed char> buffer(4), data = toArray({1, 2});
    // The returned number is the count of bytes copied, 0 when there is no such record.
    EXPECT_EQ(store->getRecord(1, buffer, 0), 0);
    store->setRecord(1, data, 0, 2);
    store->deleteRecord(1);
    EXPECT_EQ(store->version, 0);
    EXPECT_EQ(store->records.length, 0);

    EXPECT_EQ(store->addRecord(data, 0, 2), 1);
    // 2 is one past the last id, the nearest value above the range that has to be refused; 0 is
    // the nearest below.
    for (int id : {0, -1, 2, 1000}) {
        EXPECT_EQ(store->getRecord(id).length, 0) << id;
        EXPECT_EQ(store->getRecord(id, buffer, 0), 0) << id;
        store->setRecord(id, data, 0, 1);
        store->deleteRecord(id);
    }
    EXPECT_EQ(store->version, 1);
    EXPECT_EQ(recordsOf(store.store), (std::vector<Bytes>{{1, 2}}));
}

TEST_F(RecordStoreRecords, CopiesRangesAndWritableRules) {
    StoreRef store = open("ranges", true);
    midp::array<signed char> source = toArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(store->addRecord(source, 0, 10), 1);
    EXPECT_GT(store->lastModified, 0);
    EXPECT_EQ(store->version, 1);
    // Offset 2 and count 3 replace the ten bytes with three, so the record shrinks.
    store->setRecord(1, source, 2, 3);
    EXPECT_EQ(toBytes(store->getRecord(1)), (Bytes{2, 3, 4}));
    source[2] = 99;
    EXPECT_EQ(toBytes(store->getRecord(1)), (Bytes{2, 3, 4})) << "records are copies";

    store->setRecord(1, source, 0, 10);
    midp::array<signed char> buffer(5);
    // With offset 3, a five-byte buffer has room for 2 of the 10 bytes. The copy stops at the end
    // of the buffer, and an offset at or past it copies nothing.
    EXPECT_EQ(store->getRecord(1, buffer, 3), 2);
    EXPECT_EQ(toBytes(buffer), (Bytes{0, 0, 0, 0, 1}));
    EXPECT_EQ(store->getRecord(1, buffer, 5), 0);
    EXPECT_EQ(store->getRecord(1, buffer, 9), 0);
    EXPECT_EQ(store->getRecord(1, buffer, -1), 0);

    // Ranges outside the source array are refused.
    EXPECT_EQ(store->addRecord(source, 8, 3), -1);
    // Above, 8 + 3 exceeds the ten source bytes; here the offset is negative. Ids start at 1, so
    // -1 can stand for refusal.
    EXPECT_EQ(store->addRecord(source, -1, 2), -1);
    // 5 + 6 = 11 is past the end, so record 1 keeps its ten bytes.
    store->setRecord(1, source, 5, 6);
    EXPECT_EQ(store->getRecord(1).length, 10);
    EXPECT_EQ(store->addRecord(source, 50, 0), 2) << "a count of 0 adds an empty record";

    midp::array<midp::array<signed char>> shared(1);
    shared[0] = toArray({5});
    midp::RecordStoreIPhone readOnly(new String("ro"), shared, false);
    // The object is on the stack. With this count of one, a paired INCREF and DECREF in a call
    // cannot reach 0 and delete it.
    readOnly._incRef();
    // A store that is not writable refuses adding and deleting, so the record still has its one
    // byte.
    EXPECT_EQ(readOnly.addRecord(source, 0, 1), -1);
    readOnly.deleteRecord(1);
    EXPECT_EQ(readOnly.getRecord(1).length, 1);
    readOnly.setRecord(1, source, 0, 2);
    EXPECT_EQ(toBytes(readOnly.getRecord(1)), (Bytes{0, 1})) << "set works on any store";
    EXPECT_EQ(toBytes(shared[0]), (Bytes{0, 1})) << "the store shares the records it was given";

    midp::Class* cls = readOnly.getClass();
    std::unique_ptr<String> className(cls->getName());
    EXPECT_EQ(text(className.get()), "javax.microedition.rms.RecordStore");
    delete cls;
}

}  // namespace
