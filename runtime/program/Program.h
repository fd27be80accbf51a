#pragma once

#include <string>

namespace midp {

// The program's settings from its command line, each falling back to the environment variable of
// the service layer that takes it.
struct ProgramOptions {
    bool help = false;
    bool headless = false;      // --headless (VOSKET_HEADLESS)
    int frames = 0;             // --frames N (VOSKET_FRAMES); 0: no limit
    std::string input;          // --input FILE (VOSKET_INPUT)
    std::string capture;        // --capture DIR (VOSKET_CAPTURE)
    std::string captureFrames;  // --capture-frames LIST (VOSKET_CAPTURE_FRAMES)
    std::string ppsRoot;        // --pps-root DIR (VOSKET_PPS_ROOT)
    std::string audio;          // --audio null|openal (VOSKET_AUDIO)
    std::string mmr;            // --mmr gstreamer|scripted (VOSKET_MMR)
    std::string mmrAudio;       // --mmr-audio device|fake (VOSKET_MMR_AUDIO)
    bool fixedStep = false;     // --fixed-step (VOSKET_FIXED_STEP)
    bool traceStates = false;   // --trace-states (VOSKET_TRACE_STATES)
};

// False, with one line in *error, for an unknown option, a missing or bad value.
bool parseProgramOptions(int argc, char** argv, ProgramOptions* options, std::string* error);
// Configures the service layers: the options given, the environment for the rest. The sound
// output is only chosen here: openSoundOutput opens it.
void applyProgramOptions(const ProgramOptions& options);
// Opens the sound output the applied options chose (OpenAL Soft's device, or the null device). The
// runtime calls it once the window is there, so that a start without one prints only its own line.
void openSoundOutput();
const char* programUsage();
// The options the program last applied (the defaults before that); the application reads the
// ones the service layers do not take (--fixed-step, --trace-states).
const ProgramOptions& programOptions();

// The program: reads its options, starts the runtime (which runs the application's MIDlet until
// it ends) and shuts it down. 0 when the application ran (or the status it set); 1 when it could not start
// (no display); 2 for a bad command line or a bad VOSKET_FRAMES.
int runProgram(int argc, char** argv);

}  // namespace midp
