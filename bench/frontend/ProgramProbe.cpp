// The front-end benchmark program's entry point, which is also the measured game's (see
// ProgramProbe.h), and the parent's side: the working folder, the seeded career and the run.
#include "bench/frontend/ProgramProbe.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>

#include "bench/frontend/BenchMenu.h"
#include "engine/loop/AppEngine.h"
#include "m3g/Image2D.h"
#include "media/JukeboxBGM.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/program/Program.h"

namespace probe {

namespace {

// Set only in the environment of a child that runGame starts. Its presence alone makes main run
// the game instead of the benchmarks, and its value is the file the report goes to.
constexpr const char* REPORT_VARIABLE = "VOSKET_PROBE_REPORT";
constexpr const char* START_VARIABLE = "VOSKET_PROBE_T0";  // the parent's monotonic clock at the start (ns)
constexpr const char* FRAMES_VARIABLE = "VOSKET_PROBE_FRAMES";  // set: every frame is recorded
// onTimer matches labels by this prefix and reads the step number from the text right after it, so
// the trailing blank belongs to it.
constexpr const char* MENU_STEP_LABEL = "SceneMenu::updateLoading: step ";

// CLOCK_MONOTONIC is one clock for the whole system, so a reading taken in the parent can be
// subtracted from one taken in the child. 2 s and 500000000 ns give 2500 ms.
double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// User and system time together; the seconds and the microseconds are summed apart, then both
// brought to ms.
double rusageMs(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// ---- the child

struct ChildRecord {
    // Guards lastState and lines, which hooks on different threads reach. startMs and recordFrames
    // need no lock: runChild sets them before it installs the hooks.
    std::mutex lock;
    double startMs = 0;  // the parent's clock at the start
    bool recordFrames = false;
    std::string lastState;
    std::ostringstream lines;
};

// Built on first use and never deleted, so a hook on a thread that outlives main's return still
// finds a live record.
ChildRecord& record() {
    static ChildRecord* instance = new ChildRecord();
    return *instance;
}

// VmRSS and VmHWM of /proc/self/status, in kB.
void residentKb(long* rss, long* peak) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // The label is six characters long, so the number is read from offset 6; atol skips the
        // blanks and stops at the unit. A value whose line is missing keeps what the caller put
        // there.
        if (line.rfind("VmRSS:", 0) == 0) *rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) *peak = std::atol(line.c_str() + 6);
    }
}

// The bytes the heap has handed out and not taken back.
long long liveHeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and are not part of uordblks, so hblkhd is added to
    // count them too.
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The peak resident size starts again from the current one.
void resetPeak() {
    // Writing 5 here resets VmHWM. The temporary stream is closed at the end of the statement,
    // which flushes the write before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The calling thread's time runnable but waiting for a processor, in ms (the scheduler's
// statistics; exact up to the thread's last switch to a processor, so while it runs).
double queuedMs() {
    const int fd = open("/proc/thread-self/schedstat", O_RDONLY);
    if (fd < 0) return 0;
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long cpu = 0, wait = 0;
    // The first two fields are the time on a processor and the time queued for one, both in ns. If
    // they can't be read the result is 0, and Span then counts any queued time as waited.
    if (got <= 0 || std::sscanf(text, "%llu %llu", &cpu, &wait) != 2) return 0;
    return static_cast<double>(wait) / 1e6;
}

// A point of the main thread's clocks.
struct Mark {
    double wall = 0, cpu = 0, queued = 0;
    long minorFaults = 0, majorFaults = 0;

    static Mark now() {
        Mark m;
        // Read again should the thread have waited for a processor meanwhile, so that the three
        // clocks are of one moment.
        double before;
        do {
            before = queuedMs();
            m.wall = monotonicMs();
            m.cpu = clockMs(CLOCK_THREAD_CPUTIME_ID);
            m.queued = queuedMs();
        } while (m.queued != before);
        rusage usage{};
        // Unlike the clocks above, the fault counts are those of the whole process, so faults of
        // other threads during a frame are in them.
        getrusage(RUSAGE_SELF, &usage);
        m.minorFaults = usage.ru_minflt;
        m.majorFaults = usage.ru_majflt;
        return m;
    }
};

// Busy, CPU and waited time from `begin` to `end`.
struct Span {
    double busy = 0, cpu = 0, queued = 0, waited = 0;
    Span(const Mark& begin, const Mark& end)
        : busy(end.wall - begin.wall), cpu(end.cpu - begin.cpu), queued(end.queued - begin.queued) {
        // What is left is time the thread was blocked, neither running nor queued: busy 33, cpu 8
        // and queued 1 leave 24 ms.
        waited = busy - cpu - queued;
    }
};

// The frame loop's pass in progress (its hooks run on the main thread only).
struct FrameMarks {
    Mark frame, update, paint;
    long long textureBytes = 0;
    std::string state;
    double updateBusy = 0, updateCpu = 0, updateWaited = 0;
    double paintBusy = 0, paintCpu = 0, paintWaited = 0;
};
FrameMarks s_frame;

void onFrameTimer(const char* label, bool end) {
    ChildRecord& r = record();
    FrameMarks& f = s_frame;
    // Taken before the label is compared or the lock is awaited, so that this work stays out of a
    // span that ends here.
    const Mark now = Mark::now();
    if (std::strcmp(label, "frame") == 0) {
        if (!end) {
            // Clears the update and paint figures of the pass before, so a pass without one of
            // them reports 0 for it.
            f = FrameMarks{};
            f.frame = now;
            f.textureBytes = m3g::uploadedTextureBytes();
            std::lock_guard<std::mutex> hold(r.lock);
            // The state is taken as the pass begins: a frame during which the state changes is
            // booked to the state it started in.
            f.state = r.lastState;
            return;
        }
        const Span span(f.frame, now);
        AppEngine* engine = AppEngine::getCanvas();
        const int track = engine && engine->getJukebox() ? engine->getJukebox()->getCurrentTrack() : -1;
        std::lock_guard<std::mutex> hold(r.lock);
        // readReport reads these columns by position, so a column added or moved here must be
        // changed there in the same way. The deltas are against the marks taken at the frame's
        // start.
        r.lines << "frame\t" << f.state << '\t' << f.frame.wall - r.startMs << '\t' << span.busy << '\t'
                << span.cpu << '\t' << span.queued << '\t' << span.waited << '\t' << f.updateBusy << '\t'
                << f.updateCpu << '\t' << f.updateWaited << '\t' << f.paintBusy << '\t' << f.paintCpu << '\t'
                << f.paintWaited << '\t' << now.minorFaults - f.frame.minorFaults << '\t'
                << now.majorFaults - f.frame.majorFaults << '\t'
                << m3g::uploadedTextureBytes() - f.textureBytes << '\t' << track << '\n';
        return;
    }
    // Any frame label other than "frame" and "frame update" is counted as paint.
    const bool update = std::strcmp(label, "frame update") == 0;
    Mark& begin = update ? f.update : f.paint;
    if (!end) {
        begin = now;
        return;
    }
    const Span span(begin, now);
    (update ? f.updateBusy : f.paintBusy) = span.busy;
    (update ? f.updateCpu : f.paintCpu) = span.cpu;
    (update ? f.updateWaited : f.paintWaited) = span.waited;
}

// Each thread's open timing hook: its start on the thread's CPU clock and on the wall clock.
thread_local double t_cpuBegin = 0;
thread_local double t_wallBegin = 0;

void onTimer(const char* label, bool end) {
    // Frame labels branch off before the thread's start times are touched: update and paint are
    // timed inside a frame and keep their own marks in s_frame. Without recordFrames they cost
    // only this comparison.
    if (std::strncmp(label, "frame", 5) == 0) {
        if (record().recordFrames) onFrameTimer(label, end);
        return;
    }
    if (!end) {
        t_cpuBegin = clockMs(CLOCK_THREAD_CPUTIME_ID);
        t_wallBegin = monotonicMs();
        return;
    }
    // Both clocks are read before the lock is taken, so waiting for another thread's hook does not
    // lengthen the measured time.
    const double cpu = clockMs(CLOCK_THREAD_CPUTIME_ID) - t_cpuBegin;
    const double wall = monotonicMs() - t_wallBegin;
    ChildRecord& r = record();
    std::lock_guard<std::mutex> hold(r.lock);
    if (std::strncmp(label, MENU_STEP_LABEL, std::strlen(MENU_STEP_LABEL)) == 0) {
        // The report line reads "timer menu step 3" for step 3; readReport drops "timer " and uses
        // the rest as the key. Labels matched by neither branch leave no line.
        r.lines << "timer menu step " << std::atoi(label + std::strlen(MENU_STEP_LABEL)) << '\t' << cpu
                << '\t' << wall << '\n';
    } else if (std::strcmp(label, "AppEngine::start") == 0) {
        r.lines << "timer AppEngine::start\t" << cpu << '\t' << wall << '\n';
        r.lines << "engine-started\t" << monotonicMs() - r.startMs << '\t'
                << clockMs(CLOCK_PROCESS_CPUTIME_ID) << '\n';
    }
}

// Records one sample as the game enters a state. The clocks are read first, so that reading /proc
// is not in them, and the peak is read before it is reset, so each sample's peak covers the time
// since the one before.
void onState(const std::string& name) {
    ChildRecord& r = record();
    const double wall = monotonicMs() - r.startMs;
    const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    long rss = 0, peak = 0;
    residentKb(&rss, &peak);
    resetPeak();
    AppEngine* engine = AppEngine::getCanvas();
    const long long cache = engine ? engine->getResourceManager().cachedFileBytes() : 0;
    std::lock_guard<std::mutex> hold(r.lock);
    // Frames that begin from now on carry this name.
    r.lastState = name;
    r.lines << "state " << name << '\t' << wall << '\t' << cpu << '\t' << rss << '\t' << peak << '\t'
            << m3g::uploadedTextureBytes() << '\t' << cache << '\t' << platform::screen::test::frames()
            << '\t' << liveHeapBytes() << '\n';
}

int runChild(const char* reportFile, int argc, char** argv) {
    ChildRecord& r = record();
    const char* start = std::getenv(START_VARIABLE);
    // The parent passes ns, so 1234500000 becomes 1234.5 ms. Without the variable, times count
    // from this point and leave out the process's own start.
    r.startMs = start ? std::strtod(start, nullptr) / 1e6 : monotonicMs();
    r.recordFrames = std::getenv(FRAMES_VARIABLE) != nullptr;
    resetPeak();
    AppEngine::setTimerObserver(&onTimer);
    platform::screen::test::setStateObserver(&onState);
    const int code = midp::runProgram(argc, argv);
    platform::screen::test::setStateObserver(nullptr);
    AppEngine::setTimerObserver(nullptr);
    std::lock_guard<std::mutex> hold(r.lock);
    // The lines are held in memory and written only once the program has returned, so file output
    // does not disturb the measurements; a run that dies earlier leaves no report.
    std::ofstream(reportFile) << r.lines.str();
    return code;
}

// ---- the parent

void readReport(const std::string& file, Run& run) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string head;
        if (!std::getline(fields, head, '\t')) continue;
        if (head.rfind("timer ", 0) == 0) {
            // A label seen for the first time starts from an empty Timer, and repeats add up: two
            // loads of the menu give calls 2 and the sum of both times, not a mean.
            Timer& t = run.timers[head.substr(6)];
            double cpu = 0, wall = 0;
            fields >> cpu >> wall;
            ++t.calls;
            t.cpuMs += cpu;
            t.wallMs += wall;
        } else if (head == "engine-started") {
            fields >> run.engineStartEndWallMs >> run.engineStartEndCpuMs;
        } else if (head == "frame") {
            FrameSample f;
            // Read up to the tab because the name is empty until a first state is reported; >>
            // would skip the empty field and take the start time as the name.
            std::getline(fields, f.state, '\t');
            fields >> f.startMs >> f.busyMs >> f.cpuMs >> f.queuedMs >> f.waitedMs >> f.updateBusyMs >>
                f.updateCpuMs >> f.updateWaitedMs >> f.paintBusyMs >> f.paintCpuMs >> f.paintWaitedMs >>
                f.minorFaults >> f.majorFaults >> f.textureBytes >> f.track;
            run.frames.push_back(f);
        } else if (head.rfind("state ", 0) == 0) {
            StateSample s;
            s.name = head.substr(6);
            fields >> s.wallMs >> s.cpuMs >> s.rssKb >> s.peakKb >> s.textureBytes >> s.cacheBytes >>
                s.frames >> s.heapBytes;
            run.states.push_back(s);
        }
    }
}

}  // namespace

// Searches from index `from`, so a caller can look past an earlier visit to the same state. The
// pointer is into states and holds only while that vector is unchanged; null means no such state.
const StateSample* Run::find(const std::string& name, size_t from) const {
    for (size_t i = from; i < states.size(); ++i) {
        if (states[i].name == name) return &states[i];
    }
    return nullptr;
}

WorkFolder::WorkFolder() : folder("probe") {
    if (!folder.made()) return;
    path = folder.path();
    // The resources are only linked, while data is a real folder, so what a run saves stays in its
    // own work folder.
    std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", path + "/app");
    std::filesystem::create_directory(path + "/data");
}

WorkFolder::~WorkFolder() {
    if (path.empty()) return;
    // VOSKET_PROBE_KEEP keeps the folders (the run's output, report and input) for a look.
    if (std::getenv("VOSKET_PROBE_KEEP") != nullptr)
        std::fprintf(stderr, "kept %s\n", folder.release().c_str());
}

// Makes the save by running an engine in this process on its own base folder, then copies the file
// out while that folder still exists. False if the engine, the save or the copy fails.
bool seedCareer(const std::string& dataFolder) {
    benchmenu::MenuEngine sample;
    if (!sample.ok) return false;
    AppEngine& e = *sample.engine;
    e.rmsSetGameExists(true);
    e.setOpeningCount(1);
    e.purchaseCareerCar(0);
    e.rmsSetActiveCarIndex(0);
    if (!e.saveRMSGameData()) return false;
    std::error_code error;
    std::filesystem::copy_file(sample.base + "/data/gamedata", dataFolder + "/gamedata",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// Runs this same executable as the game in a child process with `work` as its current folder,
// waits for it and gathers its output, report and resource usage.
Run runGame(const std::string& work, const std::string& script, int frames, const RunOptions& options) {
    Run run;
    std::ofstream(work + "/input.txt") << script;
    const std::string report = work + "/report.txt";
    const std::string out = work + "/stdout.txt";
    // A report left by an earlier run in this folder would otherwise be read as this one's if the
    // child wrote none.
    std::filesystem::remove(report);
    std::vector<std::string> args = {
        "vosket",  "--headless", "--trace-states", "--frames", std::to_string(frames), "--input", "input.txt",
        "--audio", "null",       "--mmr-audio",    "fake"};
    if (options.fixedStep) args.push_back("--fixed-step");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change until execv has used them;
    // the closing null is how execv finds the end.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's variables, set here around the fork (only calls safe between fork and exec
    // follow it).
    std::vector<std::pair<std::string, std::string>> environment = options.environment;
    if (options.recordFrames) environment.emplace_back(FRAMES_VARIABLE, "1");
    environment.emplace_back(REPORT_VARIABLE, report);
    // Taken before the fork, so the child's times include the fork, the exec and the loading of
    // the program.
    const double start = monotonicMs();
    run.startMonotonicMs = start;
    environment.emplace_back(START_VARIABLE, std::to_string(static_cast<long long>(start * 1e6)));
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : environment) {
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The output file is opened before chdir, so its path is still resolved against the
        // parent's folder. _exit leaves without running the exit handlers or flushing the buffers
        // copied from the parent.
        if (fd < 0 || chdir(work.c_str()) != 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    for (const auto& [name, value] : saved) {
        // A variable that was not set must be removed, not emptied: the frames and report
        // variables count by presence alone, so a leftover would switch on recording in the next
        // run.
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. If the fork or the wait fails, the run goes back
    // with only its start time filled in.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
    run.wallMs = monotonicMs() - start;
    run.cpuMs = rusageMs(usage);
    run.maxRssKb = usage.ru_maxrss;
    // -1 stands for an end by signal; 127 also comes from a child that could not start the
    // program.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    readReport(report, run);
    return run;
}

bool useShortMusic(const std::string& work, int seconds) {
    namespace fs = std::filesystem;
    const fs::path sample = fs::path(VOSKET_RESPACK_DIR) / "folder/app/native/res";
    const fs::path res = fs::path(work) / "app/native/res";
    std::error_code error;
    // Removes the link that WorkFolder made, not the sample folder it points to, so a real folder
    // can take its place.
    fs::remove(fs::path(work) / "app", error);
    fs::create_directories(res, error);
    if (error) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
        const fs::path target = res / entry.path().filename();
        if (entry.path().extension() != ".mp3") {
            fs::create_symlink(entry.path(), target, error);
            if (error) return false;
            continue;
        }
        // The stream is cut to length and copied without encoding it again; -nostdin keeps ffmpeg
        // from reading this program's input.
        const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + entry.path().string() +
                                    "' -t " + std::to_string(seconds) + " -c copy '" + target.string() + "'";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}

}  // namespace probe

// The benchmarks, or the measured game when the parent asked for it.
int main(int argc, char** argv) {
    // Tested before the benchmark library sees the arguments, since the child's are the game's own
    // and would be reported as unrecognized.
    if (const char* report = std::getenv(probe::REPORT_VARIABLE)) return probe::runChild(report, argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
