#pragma once

#include "runtime/rms/RecordStore.h"

namespace midp {

// The record store kept as a file in the data folder. Every store that openRecordStore returns is
// one of these.
class RecordStoreIPhone : public RecordStore {
public:
    // An empty writable store.
    explicit RecordStoreIPhone(String* name);
    // A store sharing the given records.
    RecordStoreIPhone(String* name, const array<array<signed char>>& records, bool writable);

    // Writes the whole store to its file in the data folder (even when it was read from the
    // resource folder; the folder is made when missing), safely: the new file is written beside the old one
    // and put in its place only once complete and on the disk, so a failed save leaves the old file as it
    // was. Saves of one name from several threads run one after the other.
    bool closeRecordStore() override;
};

}  // namespace midp
