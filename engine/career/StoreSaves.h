#pragma once

#include <atomic>
#include <mutex>

#include "runtime/util/array.h"

class AppEngine;

// The engine's two record stores ("gamesett" and "gamedata") as every thread that saves them sees
// them. The engine and each thread that saves for it (the engine's saver, the scenes' workers)
// share this object, so a save never needs the engine once it has its bytes: it takes the store's
// busy byte, captures the record from the engine under the link lock, and writes the file with no
// engine at all. The engine detaches itself in its destructor, after its saver's bounded end; a
// save still writing then goes on with its own bytes and touches nothing of the engine, and a
// later one writes nothing.
//
// A store is written only once this run has loaded it (or made it new where none existed): until
// open is called for it, saves write nothing, so a run that stops before its loads leaves the
// files as they were.
class StoreSaves {
public:
    enum Store { SETTINGS = 0, GAME_DATA = 1 };

    explicit StoreSaves(AppEngine* engine);
    StoreSaves(const StoreSaves&) = delete;
    StoreSaves& operator=(const StoreSaves&) = delete;

    // Writes the store's record as the engine holds it now; true when the file was written. Waits
    // (1 ms at a time) for a save of the same store in progress. A store not yet open, or an engine
    // that has gone, writes nothing and returns false without counting as a failure; any other
    // failure sets the store's failure flag, which its next save clears first.
    bool save(Store store);
    // This run has loaded the store: saves may write it from now on.
    void open(Store store);
    // The store's file holds what must not be written over and could not be kept aside: saves
    // write nothing more this run, and its failure flag is set, so the player is told that saving
    // failed.
    void refuseWrites(Store store);
    bool isOpen(Store store) const;
    // Waits until no save of the store is writing (the loaders read only what was last saved).
    void awaitWriter(Store store) const;
    // Whether the store's last save failed.
    bool failed(Store store) const;
    // The engine is going: waits for a capture in progress; no later save touches it.
    void detach();

private:
    struct Slot {
        const char* name;
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
        std::atomic<bool> failed{false};
        std::atomic<bool> open{false};
    };

    // The record's bytes from the engine; empty when it has gone.
    midp::array<signed char> capture(Store store);

    std::mutex m_link;  // guards m_engine and every capture
    AppEngine* m_engine;
    Slot m_slots[2] = {{"gamesett"}, {"gamedata"}};
};
