#include "runtime/rms/RecordStoreIPhone.h"

#include "runtime/io/DataOutputStream.h"
#include "runtime/io/FileOutputStreamIPhone.h"
#include "runtime/io/FileSystem.h"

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
    DataOutputStream out(new FileOutputStreamIPhone(name, FileOutputStreamIPhone::REPLACE));
    bool ok = writeRecords(out, records);
    return out.close() && ok;
}

}  // namespace midp
