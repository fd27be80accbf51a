#pragma once

#include <atomic>
#include <memory>

#include "runtime/lang/Thread.h"

class AppEngine;
class StoreSaves;

MIDP_DECLARE_CLASS_DESCRIPTOR(EngineThread);

// The engine's background saver. Writing a record store rewrites a file, which must not stall the
// frame loop, so other parts of the program raise a request flag and this thread writes the
// settings record ("gamesett") or the game-data record ("gamedata") at its next pass.
//
// Each pass takes at most one request, the settings first, with an exchange to false before the
// write: a request raised while that record is being written stays raised and gives one more
// write. Between passes it sleeps FAST_POLL_MS, or IDLE_POLL_MS while m_idle is set (paused,
// hidden or playing a video). Once m_exit is seen it writes every request still pending and ends.
//
// The flags are written by any thread and read by the saver; they are the whole interface for
// requests. While m_held is set (the engine's start-up is loading) requests wait, served once it
// is cleared and never if it stays set (a start that failed writes nothing). The engine starts
// the thread at the end of its construction, keeps a reference to it for its whole life, and at
// its destruction stops it with a bounded wait (finish). The saver writes through the engine's
// StoreSaves, which it shares, and never through the engine itself: a write still running past
// the bound touches nothing of an engine that has gone.
class EngineThread : public midp::Thread {
public:
    static constexpr long FAST_POLL_MS = 50;
    static constexpr long IDLE_POLL_MS = 1000;

    // The wait between passes. The program sleeps on the system clock, cut short when the thread
    // is asked to end; tests install a sleep of their own to step the passes one at a time.
    class Sleep {
    public:
        virtual ~Sleep() = default;
        // Waits ms milliseconds, or less once the saver's exit flag is set and wake() was called.
        virtual void sleep(EngineThread& saver, long ms) = 0;
        // Cuts short the sleeps of savers that are asked to end.
        virtual void wake() = 0;
    };
    // Installs the sleep every saver uses from its next pass on (not owned; null: the system's
    // again). Tests install theirs before making a saver and remove it after the saver has ended.
    static void installSleep(Sleep* sleep);

    // Request: write the game-data record.
    std::atomic<bool> m_saveGameData{false};
    // Request: write the settings record.
    std::atomic<bool> m_saveSettings{false};
    // Poll slowly: the game is paused, hidden or showing a video.
    std::atomic<bool> m_idle{true};
    // Leave the loop (after serving what is pending) and end the thread.
    std::atomic<bool> m_exit{false};
    // Requests wait (see above).
    std::atomic<bool> m_held{false};

    // The engine whose records are written (null: none; tests override the writes).
    explicit EngineThread(AppEngine* engine);

    midp::Class* getClass() override;
    void run() override;

    // Raises m_exit, wakes the thread and waits until its loop has ended, at most boundMs
    // milliseconds (polling every 1 ms). True when it ended; otherwise prints one line and returns
    // false. A thread that was never started counts as ended.
    bool finish(long boundMs);

protected:
    // The two writes of a pass: the engine's saves. Tests override them to watch the passes.
    virtual bool writeSettings();
    virtual bool writeGameData();

private:
    // Serves the requests raised, as one pass does (all of them when `all`); false when none was.
    bool serveRequests(bool all);

    std::shared_ptr<StoreSaves> m_stores;  // the engine's stores, shared; null without an engine
};
