#pragma once

// Measured runs of the whole program. The front-end benchmark program is also the game: started
// again (its own executable) with VOSKET_PROBE_REPORT naming a file, it runs midp::runProgram with
// the arguments it was given, as `vosket` does, and writes to that file what it saw on the way:
// the engine's timing hooks (its start, each loading step of the menu) and, at every state the game
// reports, the time and CPU time since the start, the resident memory (and its peak since the last
// state: each report resets the peak), the bytes of the uploaded 3D textures, the file bytes the
// resource cache holds and the live heap. The benchmarks run it in a working folder of their own over the
// sample folder.

#include <map>
#include <string>
#include <vector>

namespace probe {

// One state report, as the child saw it when the game reported it.
struct StateSample {
    std::string name;   // "menu 15", "race 6", ...
    double wallMs = 0;  // since the parent started the child
    double cpuMs = 0;   // the process's CPU time (all threads)
    long rssKb = 0;
    long peakKb = 0;  // the largest resident size since the state before
    long long textureBytes = 0;
    long long cacheBytes = 0;
    int frames = 0;           // the frames the program had ended by then
    long long heapBytes = 0;  // the live heap: what malloc has handed out and not taken back
};

// A timing hook's totals: the calls and their time on the calling thread.
struct Timer {
    int calls = 0;
    double cpuMs = 0;
    double wallMs = 0;
};

struct Run {
    int exitCode = -1;                    // -1: it did not exit normally
    double wallMs = 0;                    // from the start to the end of the process
    double cpuMs = 0;                     // the process's user and system time (the parent's rusage of it)
    long maxRssKb = 0;                    // the process's peak resident size
    double engineStartEndWallMs = -1;     // when the engine's start ended (since the start)
    double engineStartEndCpuMs = -1;      // and the process's CPU time by then
    std::map<std::string, Timer> timers;  // "AppEngine::start", "menu step 0" ... "menu step 9"
    std::vector<StateSample> states;
    std::string out;  // its standard output

    // The first sample of a state at or after index `from`, or null.
    const StateSample* find(const std::string& name, size_t from = 0) const;
};

// A fresh working folder under the temporary folder (the sample's app folder linked in, an
// empty data folder); removed by the destructor unless VOSKET_PROBE_KEEP is set.
struct WorkFolder {
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    std::string path;
};

// Writes a saved career into dataFolder/gamedata: begun, the new-career video seen, the first car
// bought and driven, so the program starts into the main menu. False when the engine could not
// write it.
bool seedCareer(const std::string& dataFolder);

// Runs the game headless with --fixed-step and --trace-states on the null sound device and the
// media renderer's fake sink, in `work`, for at most `frames` frames with the input script.
Run runGame(const std::string& work, const std::string& script, int frames);

}  // namespace probe
