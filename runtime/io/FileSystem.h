#pragma once

#include <string>

namespace midp {

// The two folders every file name is looked up in. Tests move them and make writes fail through
// runtime/io/FileSystemTest.h.
//
// The folders sit under the base folder, which is the process's working directory when first
// asked for: the resource folder base + "/app/native/res/" (read-only assets) and the data folder
// base + "/data/" (record store files). A later change of the working directory does not move them.
class FileSystem {
public:
    static std::string resourcePrefix();  // base + "/app/native/res/"
    static std::string dataPrefix();      // base + "/data/"

    // Makes the data folder when it is missing (its parent, the base folder, must exist). False
    // when it cannot be made; a save then fails as it would without the folder.
    static bool makeDataFolder();

    // True when the path names an existing file or folder (resolved with realpath), or a symbolic
    // link that loops (whose open then fails with the reason).
    static bool pathResolves(const char* path);

    // The steps of writing a data file that a test can make fail (FileSystemTest.h).
    // WRITE_FAULT: every data file write fails once a given number of bytes more have been
    // written (a full disk); SYNC_FAULT: flushing a replacement file to the disk fails;
    // RENAME_FAULT: putting a replacement file in place fails.
    enum Fault { NO_FAULT, WRITE_FAULT, SYNC_FAULT, RENAME_FAULT };

    // Consulted by the file output streams: whether a write of len bytes may go ahead (counting it
    // when it may), and whether the given step must fail.
    static bool writeAllowed(long len);
    static bool faultAt(Fault step);

    // A save cut short on purpose, for tests of an interrupted save (the program sets it from
    // VOSKET_TEST_SAVE_CUT): the n-th replacement (counted from 1) of the named store in this
    // process that is ready to be put in place ends the process with _exit(SAVE_CUT_EXIT_CODE),
    // after its temporary file is written and synced and before the rename. The text is
    // "<store>:<n>": a plain file name of the data folder and n from 1 to 999999999. False, with
    // nothing changed, for any other text. The count starts again at every call.
    static bool setSaveCut(const std::string& value);
    static constexpr int SAVE_CUT_EXIT_CODE = 75;
    // Called by a replacement of the store whose temporary file is written and synced: counts it
    // and ends the process when it is the cut one.
    static void replacementReady(const std::string& storeName);
};

}  // namespace midp
