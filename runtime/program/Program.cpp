#include "runtime/program/Program.h"

#include <cstdio>
#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/mmr/Mmr.h"
#include "platform/pps/Pps.h"
#include "platform/screen/Capture.h"
#include "platform/screen/Screen.h"
#include "runtime/io/FileSystem.h"
#include "runtime/lang/Runtime.h"
#include "runtime/program/CloseSignals.h"
#include "runtime/program/FolderLock.h"

namespace midp {

namespace {

// The sound output the options choose: the option, else $VOSKET_AUDIO, else OpenAL Soft's default
// device in a window and the null device headless. A bad $VOSKET_AUDIO is reported in one line and
// leaves the null device.
platform::audio::Backend chosenSoundOutput(const std::string& option, bool window) {
    const char* name = option.empty() ? std::getenv("VOSKET_AUDIO") : option.c_str();
    platform::audio::Backend backend =
        window ? platform::audio::Backend::OpenAL : platform::audio::Backend::Null;
    if (name != nullptr && *name != '\0' && !platform::audio::parseBackend(name, &backend)) {
        std::fprintf(stderr, "vosket: VOSKET_AUDIO must be null or openal, not \"%s\"; no sound output\n",
                     name);
        return platform::audio::Backend::Null;
    }
    return backend;
}

// The sound output the applied options chose, opened by openSoundOutput.
platform::audio::Backend& soundOutput() {
    static platform::audio::Backend backend = platform::audio::Backend::Null;
    return backend;
}

// Under --fixed-step a medium's preroll is bounded only against a stalled file: on a busy machine
// the decoder's first frame may take far longer than the renderer's usual bound, and a run's
// outcome must not depend on the machine's speed.
constexpr int FIXED_STEP_PREROLL_MS = 60000;

// The multimedia renderer's backend and audio sink: the options, else $VOSKET_MMR and
// $VOSKET_MMR_AUDIO, else GStreamer on the sound device; with `fixedStep` the preroll's bound of
// a fixed-step run. Set before the game makes a connection.
void applyMmrOptions(const std::string& backendOption, const std::string& sinkOption, bool fixedStep) {
    namespace mmr = platform::mmr;
    mmr::Settings settings = mmr::settings();
    if (fixedStep) settings.prerollTimeoutMs = FIXED_STEP_PREROLL_MS;
    const char* backend = backendOption.empty() ? std::getenv("VOSKET_MMR") : backendOption.c_str();
    if (backend != nullptr && *backend != '\0' && !mmr::parseBackend(backend, &settings.backend))
        std::fprintf(stderr, "vosket: VOSKET_MMR must be gstreamer or scripted, not \"%s\"\n", backend);
    const char* sink = sinkOption.empty() ? std::getenv("VOSKET_MMR_AUDIO") : sinkOption.c_str();
    if (sink != nullptr && *sink != '\0' && !mmr::parseAudioSink(sink, &settings.audioSink))
        std::fprintf(stderr, "vosket: VOSKET_MMR_AUDIO must be device or fake, not \"%s\"\n", sink);
    mmr::configure(settings);
}

// A save the tests cut short: $VOSKET_TEST_SAVE_CUT ("<store>:<n>") ends the process inside the
// n-th save of that store (FileSystem::setSaveCut). Only the program's entry reads it.
void applySaveCut() {
    const char* value = std::getenv("VOSKET_TEST_SAVE_CUT");
    if (value == nullptr || *value == '\0') return;
    if (!FileSystem::setSaveCut(value))
        std::fprintf(stderr, "vosket: VOSKET_TEST_SAVE_CUT must be <store>:<n>, not \"%s\"; ignored\n",
                     value);
}

ProgramOptions& appliedOptions() {
    static ProgramOptions options;
    return options;
}

bool environmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::string(value) != "0";
}

}  // namespace

const ProgramOptions& programOptions() {
    return appliedOptions();
}

const char* programUsage() {
    return "usage: vosket [options]\n"
           "  --headless             no window, even with DISPLAY set (VOSKET_HEADLESS)\n"
           "  --frames N             end after N frames, as if the window was closed (VOSKET_FRAMES)\n"
           "  --input FILE           headless input script (VOSKET_INPUT)\n"
           "  --capture DIR          write chosen frames as PNG files into DIR (VOSKET_CAPTURE)\n"
           "  --capture-frames LIST  which frames: N, A-B, /K (every K-th), last, all; comma-separated;\n"
           "                         default /30,last (VOSKET_CAPTURE_FRAMES)\n"
           "  --pps-root DIR         folder of the PPS objects, default ./pps (VOSKET_PPS_ROOT)\n"
           "  --audio null|openal    sound output: none, or OpenAL (VOSKET_AUDIO); default openal in\n"
           "                         a window, null headless\n"
           "  --mmr gstreamer|scripted\n"
           "                         music and video: GStreamer, or scripted test media (VOSKET_MMR)\n"
           "  --mmr-audio device|fake\n"
           "                         their sound: the sound device, or a fake sink that plays\n"
           "                         nothing (VOSKET_MMR_AUDIO)\n"
           "  --fixed-step           every frame counts 33 ms and nothing waits, so a run does not\n"
           "                         depend on the machine's speed (VOSKET_FIXED_STEP)\n"
           "  --trace-states         one line per scene start and per state a scene enters\n"
           "                         (VOSKET_TRACE_STATES)\n"
           "  --help                 this text\n";
}

bool parseProgramOptions(int argc, char** argv, ProgramOptions* options, std::string* error) {
    *options = ProgramOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = option + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        if (option == "--help" || option == "-h") {
            options->help = true;
        } else if (option == "--headless") {
            options->headless = true;
        } else if (option == "--fixed-step") {
            options->fixedStep = true;
        } else if (option == "--trace-states") {
            options->traceStates = true;
        } else if (option == "--frames") {
            std::string text;
            if (!value(&text)) return false;
            if (!platform::screen::parseFrameCount(text.c_str(), &options->frames)) {
                *error = "--frames needs a positive number, not \"" + text + "\"";
                return false;
            }
        } else if (option == "--input") {
            if (!value(&options->input)) return false;
        } else if (option == "--capture") {
            if (!value(&options->capture)) return false;
        } else if (option == "--capture-frames") {
            if (!value(&options->captureFrames)) return false;
            platform::screen::FrameSet frames;
            std::string why;
            if (!frames.parse(options->captureFrames, &why)) {
                *error = "--capture-frames: " + why;
                return false;
            }
        } else if (option == "--pps-root") {
            if (!value(&options->ppsRoot)) return false;
        } else if (option == "--audio") {
            platform::audio::Backend backend;
            if (!value(&options->audio)) return false;
            if (!platform::audio::parseBackend(options->audio.c_str(), &backend)) {
                *error = "--audio needs null or openal, not \"" + options->audio + "\"";
                return false;
            }
        } else if (option == "--mmr") {
            platform::mmr::Backend backend;
            if (!value(&options->mmr)) return false;
            if (!platform::mmr::parseBackend(options->mmr.c_str(), &backend)) {
                *error = "--mmr needs gstreamer or scripted, not \"" + options->mmr + "\"";
                return false;
            }
        } else if (option == "--mmr-audio") {
            platform::mmr::AudioSink sink;
            if (!value(&options->mmrAudio)) return false;
            if (!platform::mmr::parseAudioSink(options->mmrAudio.c_str(), &sink)) {
                *error = "--mmr-audio needs device or fake, not \"" + options->mmrAudio + "\"";
                return false;
            }
        } else {
            *error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

void applyProgramOptions(const ProgramOptions& options) {
    namespace screen = platform::screen;
    screen::Settings settings = screen::environmentSettings();
    if (options.headless) settings.backend = screen::Backend::Headless;
    if (options.frames > 0) settings.frameLimit = options.frames;
    if (!options.input.empty()) settings.inputScript = options.input;
    if (!options.capture.empty()) settings.captureFolder = options.capture;
    if (!options.captureFrames.empty()) settings.captureFrames = options.captureFrames;
    screen::configure(settings);
    if (!options.ppsRoot.empty()) platform::pps::setRoot(options.ppsRoot);
    const bool fixedStep = options.fixedStep || environmentFlag("VOSKET_FIXED_STEP");
    soundOutput() = chosenSoundOutput(options.audio, settings.backend == screen::Backend::X11);
    applyMmrOptions(options.mmr, options.mmrAudio, fixedStep);
    ProgramOptions& applied = appliedOptions();
    applied = options;
    applied.fixedStep = fixedStep;
    applied.traceStates = options.traceStates || environmentFlag("VOSKET_TRACE_STATES");
}

void openSoundOutput() {
    platform::audio::selectBackend(soundOutput());
}

int runProgram(int argc, char** argv) {
    ProgramOptions options;
    std::string error;
    if (!parseProgramOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "vosket: %s (vosket --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(programUsage(), stdout);
        return 0;
    }
    // Without --frames, the environment's limit, under the same rules.
    const char* frames = std::getenv("VOSKET_FRAMES");
    if (options.frames == 0 && frames != nullptr && frames[0] != '\0' &&
        !platform::screen::parseFrameCount(frames, &options.frames)) {
        std::fprintf(stderr, "vosket: VOSKET_FRAMES needs a positive number, not \"%s\"\n", frames);
        return 2;
    }
    // One copy of the game per working folder, before any store or PPS object is touched: the
    // stores and the default PPS root are under it.
    std::string folder = FileSystem::dataPrefix();
    folder.resize(folder.size() - std::string("/data/").size());
    const FolderLock lock(folder);
    if (lock.outcome() == FolderLock::Outcome::TAKEN) {
        std::fprintf(stderr, "vosket: another copy of the game uses this folder (%s); one at a time\n",
                     folder.c_str());
        return 1;
    }
    if (lock.outcome() == FolderLock::Outcome::UNLOCKED) {
        std::fprintf(stderr,
                     "vosket: %s cannot be locked (%s): nothing stops another copy of the game "
                     "from using this folder meanwhile\n",
                     lock.path().c_str(), lock.why().c_str());
    }
    applyProgramOptions(options);
    applySaveCut();
    // Every service's objects live under the PPS root, and the navigator's stand-in writes its
    // messages there (the window's minimise and restore): a root that cannot hold them ends the
    // start here, in one line, before the window needs the navigator's object.
    const std::string ppsProblem = platform::pps::rootProblem();
    if (!ppsProblem.empty()) {
        std::fprintf(stderr, "vosket: %s\n", ppsProblem.c_str());
        return 1;
    }
    // A root that can be written may still be unable to take an object (a full disk): the start
    // ends in the object's line, not in the window's failure that would follow.
    if (!platform::screen::makeNavigatorObject()) return 1;

    // From here a close signal ends the game as the window's close does. A run in a test process
    // starts without the exit an earlier run asked for.
    platform::screen::clearExitRequest();
    bool ran = false;
    int status = 0;
    {
        const CloseSignals signals;
        Runtime* runtime = Runtime::getRuntime();
        INCREF(runtime);
        ran = runtime->initialize();
        status = runtime->getExitStatus();
        // The last reference: the runtime shuts down (the MIDlet is destroyed, the timers cancelled).
        DECREF(runtime);
    }
    platform::screen::clearExitRequest();
    // The sound device is closed once the application's sound has ended; the sound library would
    // otherwise report it still open when the process ends.
    platform::audio::closeBackendIfIdle();
    return ran ? status : 1;
}

}  // namespace midp
