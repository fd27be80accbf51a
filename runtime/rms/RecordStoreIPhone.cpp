#include "runtime/rms/RecordStoreIPhone.h"

#include <cstdio>
#include <string>

#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/io/FileSystem.h"
#include "runtime/lang/String.h"

namespace midp {

RecordStoreIPhone::RecordStoreIPhone(String* storeName)
    : RecordStore(storeName, array<array<signed char>>(), true) {}

RecordStoreIPhone::RecordStoreIPhone(String* storeName, const array<array<signed char>>& storeRecords,
                                     bool isWritable)
    : RecordStore(storeName, storeRecords, isWritable) {}

bool RecordStoreIPhone::closeRecordStore() {
    std::lock_guard<std::mutex> guard(nameLock(name));
    // The first save of a fresh installation makes the data folder.
    FileSystem::makeDataFolder();
    auto* file = new FileOutputStreamIPhone(name, FileOutputStreamIPhone::REPLACE);
    INCREF(file);
    bool ok = false;
    {
        DataOutputStream out(file);
        ok = writeRecords(out, records);
        ok = out.close() && ok;
    }
    // The old file stays; the line says which store and why (a full disk, a read-only folder).
    if (!ok) {
        const std::string why = file->failure().empty() ? "a write failed" : file->failure();
        std::printf("RecordStore: store %s not saved in %s: %s\n", name ? name->c_str() : "",
                    FileSystem::dataPrefix().c_str(), why.c_str());
    }
    DECREF(file);
    return ok;
}

}  // namespace midp
