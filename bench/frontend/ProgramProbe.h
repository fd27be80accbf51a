#pragma once

// Measured runs of the whole program. The front-end benchmark program is also the game: started
// again (its own executable) with VOSKET_PROBE_REPORT naming a file, it runs midp::runProgram with
// the arguments it was given, as `vosket` does, and writes to that file what it saw on the way:
// the engine's timing hooks (its start, each loading step of the menu) and, at every state the game
// reports, the time and CPU time since the start, the resident memory (and its peak since the last
// state: each report resets the peak), the bytes of the uploaded 3D textures, the file bytes the
// resource cache holds and the live heap. On request it also records every frame of the frame
// loop (the engine's frame timing hooks): the main thread's busy time (the pass without the pacing
// sleep), its CPU time, its time waiting for a processor (the scheduler's run-queue delay) and what
// is left, the time it waited (blocked on a lock, a condition, a file); the same for the frame's
// update and paint. The benchmarks run it in a working folder of their own over the sample folder.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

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

// One frame of the frame loop on the main thread, in milliseconds. busy = cpu + queued + waited.
struct FrameSample {
    std::string state;   // the last state reported before the frame began ("race 6", ...)
    double startMs = 0;  // when its busy part began, since the start
    double busyMs = 0;
    double cpuMs = 0;
    double queuedMs = 0;  // runnable, waiting for a processor
    double waitedMs = 0;  // neither running nor runnable: blocked
    double updateBusyMs = 0, updateCpuMs = 0, updateWaitedMs = 0;
    double paintBusyMs = 0, paintCpuMs = 0, paintWaitedMs = 0;
    long minorFaults = 0, majorFaults = 0;  // page faults of the whole process during the frame
    long long textureBytes = 0;             // 3D texture bytes uploaded during the frame
    int track = -1;                         // the jukebox's current track at its end (-1: none)
};

// A timing hook's totals: the calls and their time on the calling thread.
struct Timer {
    int calls = 0;
    double cpuMs = 0;
    double wallMs = 0;
};

struct Run {
    int exitCode = -1;                    // -1: it did not exit normally
    double startMonotonicMs = 0;          // the start on the monotonic clock (to match other tools' times)
    double wallMs = 0;                    // from the start to the end of the process
    double cpuMs = 0;                     // the process's user and system time (the parent's rusage of it)
    long maxRssKb = 0;                    // the process's peak resident size
    double engineStartEndWallMs = -1;     // when the engine's start ended (since the start)
    double engineStartEndCpuMs = -1;      // and the process's CPU time by then
    std::map<std::string, Timer> timers;  // "AppEngine::start", "menu step 0" ... "menu step 9"
    std::vector<StateSample> states;
    std::vector<FrameSample> frames;  // with RunOptions::recordFrames
    std::string out;                  // its standard output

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
    testsupport::TempDir folder;  // given up at the end when VOSKET_PROBE_KEEP is set
    std::string path;
};

// Writes a saved career into dataFolder/gamedata: begun, the new-career video seen, the first car
// bought and driven, so the program starts into the main menu. False when the engine could not
// write it.
bool seedCareer(const std::string& dataFolder);

// How a run differs from the usual one.
struct RunOptions {
    bool fixedStep = true;      // false: the real clock, as a player's run
    bool recordFrames = false;  // every frame's sample (Run::frames)
    // Variables set for the child only (for example LP_NUM_THREADS for the renderer's threads).
    std::vector<std::pair<std::string, std::string>> environment;
};

// Runs the game headless with --fixed-step (unless the options say otherwise) and --trace-states
// on the null sound device and the media renderer's fake sink (GStreamer decoding the music into
// it), in `work`, for at most `frames` frames with the input script.
Run runGame(const std::string& work, const std::string& script, int frames, const RunOptions& options = {});

// Replaces the working folder's link to the sample's app folder by a folder of links to the
// sample's files, with every .mp3 track cut to its first `seconds` (ffmpeg): a jukebox of short
// tracks changes track every few seconds. False when a track could not be cut.
bool useShortMusic(const std::string& work, int seconds);

}  // namespace probe
