// The working folder's lock: one holder at a time, across processes and within one; dropped when
// its holder goes, however it goes; and taken on the folder itself where no lock file can be made
// (a read-only folder), so that such a start still runs.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "runtime/program/FolderLock.h"
#include "tests/support/TempDir.h"

namespace {

using midp::FolderLock;
using Outcome = FolderLock::Outcome;

// Runs `body` in a child process and gives its exit code (-1 when it did not exit).
template <class Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(FolderLock, OneHolderAtATimeAndTheNextOnceItGoes) {
    testsupport::TempDir folder("lock");
    ASSERT_TRUE(folder.made());
    {
        const FolderLock first(folder.path());
        EXPECT_EQ(first.outcome(), Outcome::HELD) << first.why();
        EXPECT_EQ(first.path(), folder / ".vosket.lock");
        // Another process, and another holder in this one (a second run of the program in a test).
        EXPECT_EQ(inChild([&] { return static_cast<int>(FolderLock(folder.path()).outcome()); }),
                  static_cast<int>(Outcome::TAKEN));
        const FolderLock second(folder.path());
        EXPECT_EQ(second.outcome(), Outcome::TAKEN);
    }
    const FolderLock after(folder.path());
    EXPECT_EQ(after.outcome(), Outcome::HELD) << "released with its holder";
}

// A process that ends without letting its lock go (a crash, a kill) leaves none behind.
TEST(FolderLock, TheSystemDropsTheLockOfAProcessThatEnds) {
    testsupport::TempDir folder("lock");
    ASSERT_TRUE(folder.made());
    int ready[2];
    int hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(hold[1]);
        auto* lock = new FolderLock(folder.path());  // never destroyed: the process just ends
        char c = lock->outcome() == Outcome::HELD ? 'y' : 'n';
        // Holds the lock until the parent closes its end of `hold`.
        if (write(ready[1], &c, 1) != 1 || read(hold[0], &c, 1) < 0) _exit(2);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    close(hold[0]);
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(FolderLock(folder.path()).outcome(), Outcome::TAKEN);
    close(hold[1]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(FolderLock(folder.path()).outcome(), Outcome::HELD);
    close(ready[0]);
}

// Where the lock file cannot be made (here its name is a link into a folder that is not there),
// the folder itself is locked: a start runs, and a second copy is still kept out.
TEST(FolderLock, WithoutALockFileTheFolderItselfIsLocked) {
    testsupport::TempDir folder("lock");
    ASSERT_TRUE(folder.made());
    std::filesystem::create_symlink(folder / "missing/lock", folder / ".vosket.lock");
    const FolderLock first(folder.path());
    EXPECT_EQ(first.outcome(), Outcome::HELD) << first.why();
    EXPECT_EQ(first.path(), folder.path());
    EXPECT_EQ(FolderLock(folder.path()).outcome(), Outcome::TAKEN);
}

// A read-only working folder (no store can be written there either): the start still runs, and a
// second copy is kept out. Mounted in a mount namespace of a child's own, where that can be done.
TEST(FolderLock, AReadOnlyFolderIsLockedAsAFolder) {
    testsupport::TempDir folder("lock");
    ASSERT_TRUE(folder.made());
    enum : int { HELD_AND_KEPT_OUT = 0, NO_MOUNT = 1, WRONG = 2 };
    const int code = inChild([&] {
        const std::string mounted = folder / "read-only";
        std::filesystem::create_directory(mounted);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mounted.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            return static_cast<int>(NO_MOUNT);
        const FolderLock first(mounted);
        const bool held = first.outcome() == Outcome::HELD && first.path() == mounted;
        const bool keptOut = FolderLock(mounted).outcome() == Outcome::TAKEN;
        return static_cast<int>(held && keptOut ? HELD_AND_KEPT_OUT : WRONG);
    });
    if (code == NO_MOUNT) GTEST_SKIP() << "no file system can be mounted here";
    EXPECT_EQ(code, HELD_AND_KEPT_OUT);
}

// A folder that is not there cannot be locked: the outcome says so, with the system's reason.
TEST(FolderLock, AMissingFolderIsNotLocked) {
    testsupport::TempDir folder("lock");
    ASSERT_TRUE(folder.made());
    const FolderLock lock(folder / "missing");
    EXPECT_EQ(lock.outcome(), Outcome::UNLOCKED);
    EXPECT_EQ(lock.why(), "No such file or directory");
}

}  // namespace
