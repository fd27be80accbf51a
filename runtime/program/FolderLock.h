#pragma once

#include <string>

namespace midp {

// One copy of the game per working folder. Two copies on one folder would share its record stores
// (each writing back the career it read, removing the other's temporary files) and the PPS root
// under it (a close of one would end both), so the program takes this lock before it reads or
// writes either, and keeps it until it ends.
//
// The lock is an flock on the file `.vosket.lock` in the folder (made when missing, left in place
// afterwards: removing it would let a third copy lock a new file while the first still holds the
// old one). Where that file cannot be made (a read-only folder, where no store could be written
// either), the folder itself is locked through a descriptor opened for reading, so a start that
// ran before still runs. The system drops the lock when the process ends, however it ends; the
// descriptors are closed on exec, so no child keeps it.
class FolderLock {
public:
    enum class Outcome {
        HELD,      // this process holds the lock
        TAKEN,     // another process holds it: another copy of the game runs in the folder
        UNLOCKED,  // the folder cannot be locked here (the file system refuses locks); why() says why
    };

    // Tries the lock of `folder` once, without waiting.
    explicit FolderLock(const std::string& folder);
    // Releases the lock (a program run in a test process ends without ending the process).
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return m_outcome; }
    // What was locked (the lock file, or the folder), or what could not be.
    const std::string& path() const { return m_path; }
    // For UNLOCKED: the system's reason, in words.
    const std::string& why() const { return m_why; }

private:
    int m_fd = -1;
    Outcome m_outcome = Outcome::UNLOCKED;
    std::string m_path;
    std::string m_why;
};

}  // namespace midp
