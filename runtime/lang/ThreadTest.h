#pragma once

// Test controls of the threads.
namespace midp::test {

// The next Thread::start behaves as if the system refused to create the POSIX thread.
void failNextThreadStart();

}  // namespace midp::test
