#pragma once

// Random walks of the whole program: for a walk seed, a journey from one of the e2e folder's store
// seeds with a script of random input (taps at the places the screen draws, taps anywhere,
// swipes, held touches, tilts, two-finger swipes, pauses, minimising and restoring, the input
// panel), cut by the navigator's exit at a random frame, sometimes with an interrupted save. Then
// the checks: the run ended well, the stores it left read back whole with both decoders and
// nothing to mend, the career kept what it had, and the next start from the same folder reaches
// the main menu (or the resume prompt, or the opening of a career not yet begun).
//
// A walk is made from its seed alone, so a failure replays exactly: the failing seed, its script
// and the run's output are kept under the build folder (journeys/walk-<seed>).

#include <string>
#include <vector>

namespace walk {

// The e2e store seeds the walks start from, in walk-seed order (walk seed s starts from
// kStoreSeeds[s % count]).
extern const std::vector<std::string> kStoreSeeds;

struct Walk {
    unsigned seed = 0;
    int frames = 0;         // the run's frame bound
    int exitFrame = 0;      // where the script posts the navigator's exit
    std::string storeSeed;  // the e2e seed folder it starts from
    std::string saveCut;    // VOSKET_TEST_SAVE_CUT for the run, or empty
    std::string script;     // the input script
};

// The walk of a seed over about `frames` frames.
Walk make(unsigned seed, int frames);

// Runs the walk and its checks; the problems found (empty when none), each on a line.
std::string run(const Walk& walk);

// The seeds a list names: "1-200", "3,17,40" or a mix ("1-5,9").
std::vector<unsigned> parseSeeds(const std::string& list);

}  // namespace walk
