/*
 * Reads and writes a store's single record as a byte array through the record store layer. Reading
 * opens a store without creating it, writing creates it when needed, and both release the
 * reference they were given before returning. A caller that refuses what it read sets the file
 * aside first and may write only if that worked.
 */
#include "engine/career/SavedRecords.h"

#include <cstdio>
#include <filesystem>

#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/lang/String.h"
#include "runtime/rms/RecordStore.h"

namespace SavedRecords {

namespace {

// The store of that name with one reference for the caller, or null.
midp::RecordStore* open(const char* store, bool create) {
    return midp::RecordStore::openRecordStore(new midp::String(store), create, 0, true);
}

}  // namespace

bool read(const char* store, midp::array<signed char>& record, int* records) {
    if (records) *records = -1;
    midp::RecordStore* opened = open(store, false);
    if (!opened) return false;
    if (records) *records = opened->records.length;
    const bool present = opened->records.length >= 1;
    if (present) record = opened->getRecord(1);
    midp::DECREF(opened);
    return present;
}

bool exists(const char* store) {
    midp::String* name = new midp::String(store);
    midp::String* path = midp::FileOutputStreamIPhone::getPathToPersistantFile(name);
    std::error_code error;
    // The error_code overload reports failure without throwing; a query that fails reads as no
    // file.
    const bool present = std::filesystem::exists(path->c_str(), error);
    delete path;
    delete name;
    return present;
}

bool keepRefused(const char* store, const std::string& why, const char* then) {
    midp::String name(store);
    const midp::RecordStore::Kept kept = midp::RecordStore::keepAside(&name);
    if (!kept.kept) {
        std::printf("%s: %s; its file cannot be kept as %s (%s), so it is not written this run\n", store,
                    why.c_str(), kept.path.c_str(), kept.error.c_str());
    } else if (kept.path.empty()) {
        // A success with an empty path has no kept file to name.
        std::printf("%s: %s; %s\n", store, why.c_str(), then);
    } else {
        std::printf("%s: %s; its file is kept as %s, %s\n", store, why.c_str(), kept.path.c_str(), then);
    }
    return kept.kept;
}

bool write(const char* store, midp::array<signed char>& record) {
    midp::RecordStore* opened = open(store, true);
    if (!opened) return false;
    bool stored = true;
    if (opened->records.length == 0) {
        // The new record must get id 1, the one read asks for.
        stored = opened->addRecord(record, 0, record.length) == 1;
    } else {
        opened->setRecord(1, record, 0, record.length);
    }
    // Closing decides whether the write succeeded. It is skipped after a failed add, but the
    // reference is released either way.
    const bool written = stored && opened->closeRecordStore();
    midp::DECREF(opened);
    return written;
}

}  // namespace SavedRecords
