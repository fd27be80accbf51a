#pragma once

#include <sys/types.h>

#include <signal.h>

#include <string>

// The tablet's persistent publish/subscribe objects, kept as text files under a root folder.
//
// An object path "/pps/services/navigator/control" is the file "<root>/services/navigator/control".
// Its text is "@control" on the first line, then one "name:encoding:value" line per attribute
// (plain strings have an empty encoding: "msg::exit").
//
// - open() gives a descriptor of its own numbering (it never collides with a real file descriptor);
//   an object opened without O_CREAT must exist; with it, a missing object is made (with its
//   folders). A failure leaves errno as the file system gave it.
// - read() returns the whole object from its start, up to the size asked for, each time. An object
//   whose file is not a regular file (a named pipe, a folder, a link loop) is never waited on: the
//   read fails, and the first such failure of each file prints one line naming it.
// - ionotify() in poll mode reports input when the object's file was rewritten since the last
//   read through this descriptor (or since the open): a change is reported once, however many
//   file events the writer caused, and the state found at open counts as seen.
// - write() is a request to the object's owner, as on the tablet: it is appended to the log
//   object "<file>.requests" and never changes the object itself, so the game's own requests do
//   not come back to it as messages.
// - publish() is the other side: another service rewriting the object (atomically, through a
//   temporary file and a rename). The window layer uses it for the navigator's messages.
namespace platform::pps {

// Conditions and actions of ionotify (poll mode only).
constexpr int NOTIFY_ACTION_POLL = 3;
constexpr int NOTIFY_COND_INPUT = 0x10000000;
constexpr int NOTIFY_COND_OUTPUT = 0x20000000;

int open(const char* path, int flags, ...);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t write(int fd, const void* buffer, size_t size);
int close(int fd);
// Poll mode: the subset of `conditions` that holds now; -1 with errno on a bad descriptor or an
// action other than poll. The event is not used in poll mode.
int ionotify(int fd, int action, int conditions, const struct sigevent* event);

// The root folder: set explicitly, else $VOSKET_PPS_ROOT, else "<cwd>/pps".
void setRoot(const std::string& folder);
std::string root();
// Empty when the root is a folder this process can write, or can be made (it is made with the
// first object); else what is wrong with it, in words for a printed line ("the PPS root <root>
// cannot be written: Read-only file system"). The services' stand-ins write their messages there.
std::string rootProblem();
// The file of an object path ("/pps/..."); empty for a path outside "/pps" or one with "..".
std::string hostPath(const char* objectPath);

// Rewrites the object as another service would: "@<name>\n" followed by `attributes` (lines of
// "name::value\n"). Creates the folders. False when the file cannot be written.
bool publish(const std::string& objectPath, const std::string& attributes);
// The requests written to the object so far (each one "@<name>\n" and the bytes written), or "".
std::string requests(const std::string& objectPath);

}  // namespace platform::pps
