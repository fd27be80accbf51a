#pragma once

#include <atomic>
#include <memory>

#include "runtime/lang/Thread.h"

class MediaClock;

// A scene's worker thread: passes over the requests its subclass serves (record-store saves and
// the like), so that none blocks the frame loop. Other threads raise request flags and wake it;
// each pass serves the raised ones. Between passes it sleeps pollMs() of the media clock; a wake
// or quit request cuts the sleep short. Started with startOnClock it counts as work on that
// clock, so a clock that steps with the frames (--fixed-step) lets a frame begin only once the
// passes due by its time are done.
//
// Once quit is seen the loop makes one last pass (serve(true)), so a request raised before the
// quit is not dropped, and ends; the scene waits for that (finish) before it goes, so the process
// does not end in the middle of a save. The wait has a bound: a worker still running past it
// touches only what it owns, its share of the clock among them.
class SceneWorker : public midp::Thread {
public:
    void run() override;
    // Starts the thread, counted as working on the media clock until its loop ends.
    void startOnClock();

    // Raises quit and wakes the thread: it makes its last pass and ends.
    void requestQuit();
    // requestQuit, then waits until its loop has ended, at most boundMs milliseconds (polling
    // every 1 ms). True when it ended (or never started); otherwise prints one line and returns
    // false.
    bool finish(long boundMs);
    // Cuts the current sleep short, or the next one when the thread is not asleep (a new request
    // need not wait for the next pass).
    void wake();
    // Passes made so far (tests wait on it).
    int passes() const { return m_passes.load(std::memory_order_acquire); }

    std::atomic<bool> m_quit{false};

protected:
    // name: the worker's name in the line finish prints.
    explicit SceneWorker(const char* name);

    // One pass over the raised requests; last: quit was seen and no pass follows.
    virtual void serve(bool last) = 0;
    // The sleep before the next pass, in milliseconds.
    virtual long pollMs() const = 0;

private:
    void sleep(long ms);

    const char* m_name;
    // The clock installed when it was made, shared: a pass that outlasts finish's bound still
    // sleeps on it and ends its work on it.
    std::shared_ptr<MediaClock> m_clock;
    bool m_counted = false;  // set before the thread starts
    std::atomic<int> m_passes{0};
    // Raised by wake and requestQuit; the sleep returns once it is up, and the pass clears it.
    std::atomic<bool> m_wakeRequested{false};
};
