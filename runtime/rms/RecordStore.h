#pragma once

#include <mutex>
#include <string>

#include "runtime/util/array.h"

namespace midp {

class DataInputStream;
class DataOutputStream;

MIDP_DECLARE_CLASS_DESCRIPTOR(RecordStore);

// A named store of numbered byte records, kept wholly in memory: openRecordStore reads the store's
// file completely and closeRecordStore writes it back whole. Record ids run from 1 to the number
// of records; a deleted record stays as an empty record in its place, so ids never move. Ids
// outside that range read as empty records and change nothing.
//
// The file ("/data/" + name under the base folder), all integers 32-bit big-endian:
//   "VRSt" (0x56525374), format version (written as 1), number of records N,
//   N records: length L, L bytes, and when L > 0 and the version is 1 or more the FNV-1a hash of
//   the L bytes (a version of 0 or less has no hashes).
// A file without the magic is the legacy form: N, then N records of length and bytes only.
// Readers accept bytes after the last record; a count or length below 0 reads as none.
//
// There is no registry of open stores: two opens of one name give two independent stores, and
// the one closed last decides the file's contents. A store object is used by one thread at a time.
class RecordStore : public Object {
public:
    static constexpr int MAGIC = 0x56525374;
    static constexpr int FORMAT_VERSION = 1;
    // The most records a store file may hold: the game's stores hold one each, so a count above
    // this is a damaged or crafted file, refused before its table is made or a record read.
    static constexpr int MAX_RECORDS = 4096;

    String* name = nullptr;             // one counted reference
    array<array<signed char>> records;  // element k-1 is record k; its length is the number of records
    bool writable = true;
    long long lastModified = 0;  // milliseconds; changed by every add, set and delete
    int version = 0;             // counts the changes; neither is saved

    // The store of that name, holding one reference for the caller. A missing, short or damaged
    // file gives a new empty writable store when createIfNecessary is set, else null; a file that
    // is present but refused is named in one printed line. With createIfNecessary a refused file
    // of the data folder is first kept aside (keepAside), so saving the new store never destroys
    // what the file held; a file that cannot be kept aside gives null.
    // The authorisation mode is ignored. The name is held for the call, so a name that nobody
    // else holds is deleted.
    static RecordStore* openRecordStore(String* name, bool createIfNecessary, int authMode, bool writable);
    // Removes the store's file from the data folder: remove's result (0 on success).
    static int deleteRecordStore(String& name);

    // What keepAside did.
    struct Kept {
        bool kept = false;  // the file was moved (or there was none to move)
        std::string path;   // where it went; where it would have gone when it could not be moved
        std::string error;  // why it could not be moved
    };
    // The most kept copies of one store: "<file>.damaged", then "<file>.damaged.2" up to this.
    static constexpr int MAX_KEPT_COPIES = 99;
    // Moves the store's file of the data folder aside, unchanged, to the first of its kept-copy
    // names that nothing has, so a copy kept earlier is never replaced; a store with no file there
    // has nothing to keep. Takes the store's name lock, so no save of this process writes the
    // file in between. Prints nothing: the caller says why in its one line.
    static Kept keepAside(String* name);

    // Reads a whole record store file from the stream into records (left alone on failure). False
    // when the file is refused: too short, a count above MAX_RECORDS or running past the bytes
    // present (every record takes at least its 4-byte length), a length running past them, or a
    // checksum mismatch.
    static bool readRecords(DataInputStream& in, array<array<signed char>>& records);
    // Writes the records in the current form; true when every write succeeded.
    static bool writeRecords(DataOutputStream& out, const array<array<signed char>>& records);

    Class* getClass() override;

    // Writes the store's file; true when the whole file was written and put in place. The store
    // stays valid and may be closed (saved) again.
    virtual bool closeRecordStore() = 0;

    // Appends a copy of count bytes of data from offset; the new record's id, or -1 when the store
    // is not writable, already holds MAX_RECORDS or the range lies outside data.
    int addRecord(array<signed char>& data, int offset, int count);
    // Replaces record id with a copy of count bytes of data from offset (writable or not).
    void setRecord(int id, array<signed char>& data, int offset, int count);
    // A copy of record id (an empty array for an empty record or an id out of range).
    array<signed char> getRecord(int id);
    // Copies as much of record id as fits into buffer from offset on; the number of bytes copied.
    int getRecord(int id, array<signed char>& buffer, int offset);
    // Empties record id when the store is writable.
    void deleteRecord(int id);
    // The total number of bytes in all records.
    int getSize();

protected:
    RecordStore(String* name, const array<array<signed char>>& records, bool writable);
    ~RecordStore() override;

    // The lock that serialises the writers of one store name within the process.
    static std::mutex& nameLock(String* name);

private:
    bool validId(int id) const { return id >= 1 && id <= records.length; }
    void touch();
};

}  // namespace midp
