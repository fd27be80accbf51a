/*
 * Starts the built game as a child process in a temporary working folder and gathers what it
 * leaves. Control goes from start, which writes the script, builds arguments and environment,
 * forks and executes the program, through an optional waitFor, to finish, which reaps the child
 * and turns its output files and captures into a Run. The two halves share the Started record, and
 * m_going counts children between them, which decides where a new run captures. Settings such as
 * the environment, display and full folders are read by start, so they must be set before it. The
 * free functions at the end build the text of input scripts.
 */
#include "tests/game/Journey.h"
#include "tests/TestPaths.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace journey {

namespace fs = std::filesystem;

// Each search resumes one past the last match, so a line listed twice needs two occurrences in the
// trace. With the trace "menu 15", "race 4", "menu 15", the list "race 4", "menu 15" matches, but
// "race 4", "race 4" does not. An empty list is true.
bool Run::traced(const std::vector<std::string>& lines) const {
    auto at = trace.begin();
    for (const std::string& line : lines) {
        at = std::find(at, trace.end(), line);
        if (at == trace.end()) return false;
        ++at;
    }
    return true;
}

std::string Run::frame(int n) const {
    char name[32];
    // Zero-padded to five digits: frame 30 is looked up as frame-00030.png.
    std::snprintf(name, sizeof name, "frame-%05d.png", n);
    const std::string path = keptIn + "/" + name;
    return fs::exists(path) ? path : std::string();
}

Journey::Journey(std::string name) : m_name(std::move(name)) {
    EXPECT_TRUE(m_workDir.made());
    m_work = m_workDir.path();
    fs::create_directory(m_work + "/data");
    fs::create_directory(m_work + "/pps");
    useResources(kSampleFolder);
    // Runs kept by an earlier journey of this name go here, so two journeys that should both keep
    // their results need different names.
    fs::remove_all(std::string(VOSKET_JOURNEY_DIR) + "/" + m_name);
}

Journey::~Journey() = default;

void Journey::useResources(const std::string& folder) {
    // Removes the link itself, not the folder it points to. Creating the new link would throw
    // while the old one stands; on the constructor's first call there is nothing to remove.
    fs::remove(m_work + "/app");
    fs::create_directory_symlink(folder + "/app", m_work + "/app");
}

void Journey::seed(const std::string& dataFolder) {
    // Goes one level deep. A later seed replaces files of the same name and leaves the others in
    // place.
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        fs::copy_file(entry.path(), m_work + "/data/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing);
    }
}

void Journey::setEnv(const std::string& name, const std::string& value) {
    if (value.empty()) {
        // Drops this journey's own setting only; start still begins from the test process's
        // environment.
        m_env.erase(name);
    } else {
        m_env[name] = value;
    }
}

namespace {

// The pieces of a full folder, made in the child between its fork and its exec (where only plain
// system calls are safe): prepared before the fork.
struct FullFolder {
    // The paths in this struct are absolute, since the child uses them before it changes folder.
    std::string mountPoint;
    std::vector<std::string> folders;                        // to make in it, outer first
    std::vector<std::pair<std::string, std::string>> files;  // path and text
    std::string filler;
};

// The size of each full folder's file system: a few pages, filled before the program starts.
constexpr const char* FULL_FOLDER_OPTIONS = "size=64k";

// write may take fewer bytes than asked, so the rest is offered again until all are out or a call
// fails.
bool writeAllOf(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the child: a mount namespace of its own, each folder a full tmpfs. False on any failure.
bool mountFullFolders(const std::vector<FullFolder>& full) {
    // Runs without full folders stay in the test's namespace and need no right to mount.
    if (full.empty()) return true;
    // Marking the whole tree private keeps the mounts below from spreading back to the parent's
    // namespace, where they would cover the test's own folders.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const FullFolder& f : full) {
        if (mount("tmpfs", f.mountPoint.c_str(), "tmpfs", 0, FULL_FOLDER_OPTIONS) != 0) return false;
        // Files in the same subfolder list it more than once, so a folder that already exists is
        // no failure.
        for (const std::string& folder : f.folders)
            if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
        for (const auto& [path, text] : f.files) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || !writeAllOf(fd, text.data(), text.size())) return false;
            close(fd);
        }
        const int fd = open(f.filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        static char page[4096];
        // Whole pages go in until the file system refuses one; the loop after it then uses up what
        // remains byte by byte.
        while (write(fd, page, sizeof page) > 0) {
        }
        while (write(fd, page, 1) > 0) {
        }
        close(fd);
    }
    return true;
}

}  // namespace

bool fullFoldersWork() {
    // Probed once per test process and remembered. The child does the mounting, so its namespace
    // and the tmpfs in it vanish when it exits.
    static const bool works = [] {
        testsupport::TempDir folder("full-probe");
        if (!folder.made()) return false;
        std::vector<FullFolder> probe(1);
        probe[0].mountPoint = folder.path();
        probe[0].filler = folder.path() + "/filler";
        const pid_t child = fork();
        // _exit skips the exit handlers and buffered output copied from the test process.
        if (child == 0) _exit(mountFullFolders(probe) ? 0 : 1);
        int status = 1;
        if (child > 0) waitpid(child, &status, 0);
        return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return works;
}

Run Journey::run(const std::string& script, int frames, const std::string& captureFrames,
                 const std::vector<std::string>& extra, int seconds) {
    return finish(start(script, frames, captureFrames, extra), seconds);
}

Started Journey::start(const std::string& script, int frames, const std::string& captureFrames,
                       const std::vector<std::string>& extra) {
    Started started;
    started.number = ++m_runs;
    started.script = script;
    const std::string suffix = "-" + std::to_string(started.number);
    const std::string input = "input" + suffix + ".txt";
    std::ofstream(m_work + "/" + input) << script;
    // A run beside another of the journey captures apart from it.
    const std::string captureName = m_going == 0 ? "capture" : "capture" + suffix;
    started.capture = m_work + "/" + captureName;
    // Captures left by an earlier run would otherwise be copied by finish as this run's.
    fs::remove_all(started.capture);

    std::vector<std::string> args = {
        VOSKET_PROGRAM, "--fixed-step", "--trace-states", "--input", input,         "--capture", captureName,
        "--pps-root",   "pps",          "--audio",        "null",    "--mmr-audio", "fake"};
    if (m_display.empty()) args.push_back("--headless");
    if (frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(frames));
    }
    // Without a list the default would capture every 30th frame: only the script's are wanted.
    args.push_back("--capture-frames");
    args.push_back(captureFrames.empty() ? "0" : captureFrames);
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must not change from here until the
    // exec.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The environment is made before the fork: only calls safe between fork and exec follow it.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Taken out before m_env is applied, so values inherited from the test's shell do not steer
    // the run but setEnv can still set them. A DISPLAY given through setEnv also wins over
    // inWindow's.
    env.erase("VOSKET_HEADLESS");
    env.erase("VOSKET_INPUT");
    env.erase("VOSKET_FRAMES");
    env.erase("DISPLAY");
    if (!m_display.empty()) env["DISPLAY"] = m_display;
    for (const auto& [name, value] : m_env) env[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // So are the full folders' pieces.
    std::vector<FullFolder> full;
    for (const std::string& folder : m_fullFolders) {
        FullFolder f;
        f.mountPoint = m_work + "/" + folder;
        fs::create_directories(f.mountPoint);
        for (const auto& [path, text] : m_fullFiles) {
            // The slash keeps a folder "data" from claiming a file under "data2/".
            if (path.rfind(folder + "/", 0) != 0) continue;
            // Walks up from the file to the mount point, putting each parent in front. For folder
            // "data" and path "data/a/b/c.txt" it adds data/a/b, then data/a before it, and stops
            // at data, which is no longer than the folder's name.
            for (fs::path part = fs::path(path).parent_path(); part.string().size() > folder.size();
                 part = part.parent_path())
                f.folders.insert(f.folders.begin(), m_work + "/" + part.string());
            f.files.emplace_back(m_work + "/" + path, text);
        }
        f.filler = f.mountPoint + "/.filler";
        full.push_back(std::move(f));
    }

    started.out = m_work + "/stdout" + suffix + ".txt";
    started.err = m_work + "/stderr" + suffix + ".txt";
    const std::string out = started.out;
    const std::string err = started.err;
    static const char kMountFailed[] = "journey: the full folders could not be mounted\n";
    const pid_t child = fork();
    if (child == 0) {
        // Opened before the mounts, so a failed mount can still be reported in the error file.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || errFd < 0) _exit(127);
        if (!mountFullFolders(full)) {
            writeAllOf(errFd, kMountFailed, sizeof kMountFailed - 1);
            // 126 tells a failed mount from 127, which covers the output files, the folder change
            // and the exec itself.
            _exit(126);
        }
        // The arguments name the script, capture folder and PPS root relative to the working
        // folder, so the child must be in it before the exec.
        if (chdir(m_work.c_str()) != 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    started.pid = child;
    // Counted only when the fork succeeded, matching finish, which counts down under the same
    // condition.
    if (child > 0) ++m_going;
    return started;
}

bool Journey::waitFor(const Started& started, const std::string& traceLine, int seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds * VOSKET_JOURNEY_TIME_SCALE);
    while (started.pid > 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(started.out);
        const std::string sofar{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Matches a whole line closed by its newline, at the start of the output or after another
        // line: "menu 1" is not found in "menu 15", nor is a line still being written.
        if (sofar.rfind(traceLine + "\n", 0) == 0 || sofar.find("\n" + traceLine + "\n") != std::string::npos)
            return true;
        // Ended (a zombie until finish waits for it): the line will not come.
        siginfo_t info{};
        // WNOWAIT leaves the ended child to be reaped by finish, which needs its status. While the
        // child runs, si_pid stays 0.
        if (waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == started.pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Reaps the child and lowers m_going, so call it once for each Started.
Run Journey::finish(const Started& started, int seconds) {
    Run result;
    const int number = started.number;
    const pid_t child = started.pid;
    int status = 0;
    bool ended = false;
    if (child > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(seconds * VOSKET_JOURNEY_TIME_SCALE);
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            const pid_t got = waitpid(child, &status, WNOHANG);
            if (got == child) {
                ended = true;
            } else if (got < 0) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (m_watcher) {
                    std::ifstream sofar(started.out);
                    m_watcher(
                        std::string(std::istreambuf_iterator<char>(sofar), std::istreambuf_iterator<char>()));
                }
            }
        }
        if (!ended) {
            ADD_FAILURE() << m_name << " run " << number << " did not end within "
                          << seconds * VOSKET_JOURNEY_TIME_SCALE << " s";
            kill(child, SIGKILL);
            // Waits for the killed child, so it leaves no zombie and has stopped writing before
            // its output is read.
            waitpid(child, &status, 0);
        }
        --m_going;
    }
    // ended stays false for a run killed at the deadline, so it gives -1 like one that died by a
    // signal.
    result.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::ifstream in(started.out);
    result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream errIn(started.err);
    result.err.assign(std::istreambuf_iterator<char>(errIn), std::istreambuf_iterator<char>());
    if (m_passOnErrors) std::fputs(result.err.c_str(), stderr);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Other output stays in result.out; the trace takes only lines starting with one of these
        // words and a space.
        if (line.rfind("menu ", 0) == 0 || line.rfind("race ", 0) == 0 || line.rfind("video ", 0) == 0)
            result.trace.push_back(line);
    }

    result.keptIn = std::string(VOSKET_JOURNEY_DIR) + "/" + m_name + "/run-" + std::to_string(number);
    fs::remove_all(result.keptIn);
    fs::create_directories(result.keptIn);
    if (fs::exists(started.capture)) {
        for (const auto& entry : fs::directory_iterator(started.capture)) {
            fs::copy_file(entry.path(), result.keptIn + "/" + entry.path().filename().string());
            result.frames.push_back(result.keptIn + "/" + entry.path().filename().string());
        }
    }
    // A directory is listed in no set order; the padded numbers make name order frame order.
    std::sort(result.frames.begin(), result.frames.end());
    std::ofstream(result.keptIn + "/output.txt") << result.out;
    std::ofstream(result.keptIn + "/errors.txt") << result.err;
    std::ofstream(result.keptIn + "/input.txt") << started.script;
    return result;
}

bool longJourneysAsked() {
    const char* which = std::getenv("VOSKET_LONG_JOURNEYS");
    return which != nullptr && std::string(which) == "all";
}

std::string tap(int frame, int x, int y, int id) {
    return hold(frame, 1, x, y, id);
}

// The touch lifts `frames` frames after it goes down: hold(10, 5, 100, 200) gives "10 down 0 100
// 200" and "15 up 0 100 200".
std::string hold(int frame, int frames, int x, int y, int id) {
    const std::string where =
        " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down" + where + std::to_string(frame + frames) + " up" + where;
}

std::string swipe(int frame, int frames, int x0, int y0, int x1, int y1, int id) {
    std::string lines = std::to_string(frame) + " down " + std::to_string(id) + " " + std::to_string(x0) +
                        " " + std::to_string(y0) + "\n";
    for (int i = 1; i <= frames; ++i) {
        // Multiplying before dividing spreads the rounding, and the last step lands exactly on the
        // end point. swipe(10, 4, 0, 0, 100, 40) goes down at frame 10, moves to x 25, 50, 75 and
        // 100 in frames 11 to 14, and lifts at 15. With 0 frames the loop, and so the division, is
        // skipped.
        const int x = x0 + (x1 - x0) * i / frames;
        const int y = y0 + (y1 - y0) * i / frames;
        lines += std::to_string(frame + i) + " move " + std::to_string(id) + " " + std::to_string(x) + " " +
                 std::to_string(y) + "\n";
    }
    lines += std::to_string(frame + frames + 1) + " up " + std::to_string(id) + " " + std::to_string(x1) +
             " " + std::to_string(y1) + "\n";
    return lines;
}

}  // namespace journey
