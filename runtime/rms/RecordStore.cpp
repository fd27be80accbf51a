#include "runtime/rms/RecordStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "framework/MathExt.h"
#include "runtime/io/DataInputStream.h"
#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/rms/RecordStoreIPhone.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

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

RecordStore* RecordStore::openRecordStore(String* storeName, bool createIfNecessary, int, bool isWritable) {
    INCREF(storeName);
    RecordStore* store = nullptr;
    if (InputStream* file = Class::getResourceAsStream(storeName)) {
        DataInputStream* in = new DataInputStream(file);
        in->_incRef();
        array<array<signed char>> loaded;
        if (readRecords(*in, loaded)) {
            store = new RecordStoreIPhone(storeName, loaded, isWritable);
        } else {
            std::printf("RecordStore: file of store %s is damaged, not loaded\n", storeName->c_str());
        }
        in->close();
        DECREF(in);
    }
    if (!store && createIfNecessary) store = new RecordStoreIPhone(storeName);
    INCREF(store);
    DECREF(storeName);
    return store;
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
    bool currentForm = first == MAGIC;
    bool checksums = false;
    int count = first;
    if (currentForm) {
        if (in.available() < 8) return false;
        int formatVersion = in.readInt();
        // Version 0 is the current form without checksums; a later version has a layout this
        // reader cannot vouch for.
        if (formatVersion != 0 && formatVersion != FORMAT_VERSION) return false;
        checksums = formatVersion == FORMAT_VERSION;
        count = in.readInt();
    }
    // Every record takes at least its 4-byte length, which bounds the table before it is made.
    if (count < 0 || count > in.available() / 4) return false;

    array<array<signed char>> loaded(count);
    for (int i = 0; i < count; ++i) {
        if (in.available() < 4) return false;
        int length = in.readInt();
        if (length < 0 || length > in.available()) return false;
        if (length == 0) continue;
        array<signed char> record(length);
        in.readFully(record);
        if (checksums && (in.available() < 4 || in.readInt() != checksum(record))) return false;
        loaded[i] = std::move(record);
    }
    // The writer leaves nothing after the last record: bytes there mean a damaged count or length.
    if (in.eof || (currentForm && in.available() != 0)) return false;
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
    if (!writable) return -1;
    array<signed char> record;
    if (!copyRange(data, offset, count, record)) return -1;
    touch();
    // The existing records are shared with the grown table, not copied.
    array<array<signed char>> grown(records.length + 1);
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
