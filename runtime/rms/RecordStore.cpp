#include "runtime/rms/RecordStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "framework/MathExt.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileInputStreamIPhone.h"
#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "runtime/rms/RecordStoreIPhone.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(RecordStore, "javax.microedition.rms.RecordStore", nullptr)

namespace {

int checksum(const array<signed char>& record) {
    return MathExt::fnv1(record.elements(), record.length, true);
}

// A copy of count bytes of data from offset into result: empty for a count of 0 or less, false
// when the range lies outside the array.
bool copyRange(array<signed char>& data, int offset, int count, array<signed char>& result) {
    if (count <= 0) {
        result = array<signed char>();
        return true;
    }
    if (offset < 0 || count > data.length - offset) return false;
    array<signed char> copy(count);
    std::memcpy(copy.elements(), data.elements() + offset, static_cast<size_t>(count));
    result = std::move(copy);
    return true;
}

}  // namespace

RecordStore::RecordStore(String* storeName, const array<array<signed char>>& storeRecords, bool isWritable)
    : records(storeRecords), writable(isWritable) {
    assignRef(name, storeName);
}

RecordStore::~RecordStore() {
    releaseRef(name);
}

Class* RecordStore::getClass() {
    return new RecordStoreClass();
}

namespace {

// RecordStore::keepAside with the store's name lock held.
RecordStore::Kept keepAsideLocked(String* storeName) {
    namespace fs = std::filesystem;
    RecordStore::Kept result;
    String* path = FileOutputStreamIPhone::getPathToPersistantFile(storeName);
    const std::string file = path->c_str();
    delete path;
    // A name counts as free only when it is known to name nothing.
    auto free = [](const std::string& name) {
        std::error_code error;
        return fs::symlink_status(name, error).type() == fs::file_type::not_found;
    };
    if (free(file)) {
        result.kept = true;
        return result;
    }
    // Only this process writes the data folder, and every writer of the store holds its name
    // lock, so a name found free stays free until the move.
    for (int copy = 1; copy <= RecordStore::MAX_KEPT_COPIES; ++copy) {
        result.path = file + ".damaged" + (copy == 1 ? "" : "." + std::to_string(copy));
        if (!free(result.path)) continue;
        result.kept = std::rename(file.c_str(), result.path.c_str()) == 0;
        if (!result.kept) result.error = std::strerror(errno);
        return result;
    }
    result.path = file + ".damaged";
    result.error = "all " + std::to_string(RecordStore::MAX_KEPT_COPIES) + " kept copies are there already";
    return result;
}

// True when the store's file is the one in the data folder (no asset of that name shadows it).
bool readFromDataFolder(String* storeName) {
    String* assetPath = FileInputStreamIPhone::getPathToAssetFile(storeName);
    bool shadowed = assetPath != nullptr;
    delete assetPath;
    return !shadowed;
}

// Keeps an unreadable store file of the data folder aside, so that the empty store made in its
// place never overwrites what the file held. False when the file could not be moved: then no
// store is made over it. The caller holds the store's name lock.
bool keepDamagedFile(String* storeName) {
    const RecordStore::Kept kept = keepAsideLocked(storeName);
    if (kept.kept) {
        std::printf("RecordStore: file of store %s is damaged, kept as %s, new empty store\n",
                    storeName->c_str(), kept.path.c_str());
    } else {
        std::printf("RecordStore: file of store %s is damaged and cannot be kept as %s (%s), not opened\n",
                    storeName->c_str(), kept.path.c_str(), kept.error.c_str());
    }
    return kept.kept;
}

}  // namespace

RecordStore* RecordStore::openRecordStore(String* storeName, bool createIfNecessary, int, bool isWritable) {
    INCREF(storeName);
    RecordStore* store = nullptr;
    bool mayCreate = createIfNecessary;
    {
        // Saves of this name wait, so the file read (and moved aside) is the one last saved.
        std::lock_guard<std::mutex> guard(nameLock(storeName));
        if (InputStream* file = Class::getResourceAsStream(storeName)) {
            DataInputStream* in = new DataInputStream(file);
            in->_incRef();
            array<array<signed char>> loaded;
            bool read = readRecords(*in, loaded);
            in->close();
            DECREF(in);
            if (read) {
                store = new RecordStoreIPhone(storeName, loaded, isWritable);
            } else if (createIfNecessary && readFromDataFolder(storeName)) {
                mayCreate = keepDamagedFile(storeName);
            } else {
                std::printf("RecordStore: file of store %s is damaged, not loaded\n", storeName->c_str());
            }
        }
    }
    if (!store && mayCreate) store = new RecordStoreIPhone(storeName);
    INCREF(store);
    DECREF(storeName);
    return store;
}

RecordStore::Kept RecordStore::keepAside(String* storeName) {
    std::lock_guard<std::mutex> guard(nameLock(storeName));
    return keepAsideLocked(storeName);
}

int RecordStore::deleteRecordStore(String& storeName) {
    std::lock_guard<std::mutex> guard(nameLock(&storeName));
    String* path = FileOutputStreamIPhone::getPathToPersistantFile(&storeName);
    int result = std::remove(path->c_str());
    delete path;
    return result;
}

bool RecordStore::readRecords(DataInputStream& in, array<array<signed char>>& result) {
    if (in.available() < 4) return false;
    int first = in.readInt();
    bool checksums = false;
    int count = first;
    if (first == MAGIC) {
        if (in.available() < 8) return false;
        // Every version from 1 on follows each non-empty record with its checksum; 0 or less
        // means none.
        checksums = in.readInt() >= 1;
        count = in.readInt();
    }
    // A negative count is a store without records.
    if (count < 0) count = 0;
    // Every record takes at least its 4-byte length, which bounds the table by the bytes present
    // before it is made. That alone lets a large (sparse) file of empty records cost gigabytes and
    // minutes, so the count is also held to what a store of the game may hold.
    if (count > MAX_RECORDS || count > in.available() / 4 || !array<array<signed char>>::fits(count))
        return false;

    array<array<signed char>> loaded(count);
    for (int i = 0; i < count; ++i) {
        if (in.available() < 4) return false;
        int length = in.readInt();
        // A length of 0 or less is an empty record: no bytes, no checksum.
        if (length <= 0) continue;
        if (length > in.available()) return false;
        array<signed char> record(length);
        if (record.length != length) return false;
        in.readFully(record);
        if (checksums && (in.available() < 4 || in.readInt() != checksum(record))) return false;
        loaded[i] = std::move(record);
    }
    // Bytes after the last record are left unread.
    if (in.eof) return false;
    result = std::move(loaded);
    return true;
}

bool RecordStore::writeRecords(DataOutputStream& out, const array<array<signed char>>& storeRecords) {
    bool ok = out.writeInt(MAGIC) && out.writeInt(FORMAT_VERSION) && out.writeInt(storeRecords.length);
    for (int i = 0; ok && i < storeRecords.length; ++i) {
        const array<signed char>& record = storeRecords[i];
        ok = out.writeInt(record.length);
        if (ok && record.length > 0)
            ok = out.write(record.elements(), record.length) && out.writeInt(checksum(record));
    }
    return ok;
}

std::mutex& RecordStore::nameLock(String* storeName) {
    // One lock per name, made on first use and kept: a process uses a handful of store names.
    // The table is never destroyed, so a save made while the process exits still finds it.
    struct Table {
        std::mutex lock;
        std::map<std::string, std::mutex> locks;
    };
    static Table* table = new Table();
    std::lock_guard<std::mutex> guard(table->lock);
    return table->locks[storeName ? storeName->c_str() : ""];
}

void RecordStore::touch() {
    lastModified = System::currentTimeMillis();
    ++version;
}

int RecordStore::addRecord(array<signed char>& data, int offset, int count) {
    // A store is never made larger than its file may be read back.
    if (!writable || records.length >= MAX_RECORDS) return -1;
    array<signed char> record;
    if (!copyRange(data, offset, count, record)) return -1;
    touch();
    // The existing records are shared with the grown table, not copied.
    array<array<signed char>> grown(records.length + 1LL);
    if (grown.length == 0) return -1;
    for (int i = 0; i < records.length; ++i) grown[i] = records[i];
    grown[records.length] = std::move(record);
    records = std::move(grown);
    return records.length;
}

void RecordStore::setRecord(int id, array<signed char>& data, int offset, int count) {
    if (!validId(id)) return;
    array<signed char> record;
    if (!copyRange(data, offset, count, record)) return;
    records[id - 1] = std::move(record);
    touch();
}

array<signed char> RecordStore::getRecord(int id) {
    if (!validId(id)) return array<signed char>();
    array<signed char> copy;
    copyRange(records[id - 1], 0, records[id - 1].length, copy);
    return copy;
}

int RecordStore::getRecord(int id, array<signed char>& buffer, int offset) {
    if (!validId(id) || offset < 0) return 0;
    const array<signed char>& record = records[id - 1];
    int n = std::min(buffer.length - offset, record.length);
    if (n <= 0) return 0;
    std::memcpy(buffer.elements() + offset, record.elements(), static_cast<size_t>(n));
    return n;
}

void RecordStore::deleteRecord(int id) {
    if (!writable || !validId(id)) return;
    touch();
    records[id - 1] = array<signed char>();
}

int RecordStore::getSize() {
    int total = 0;
    for (int i = 0; i < records.length; ++i) total += records[i].length;
    return total;
}

}  // namespace midp
