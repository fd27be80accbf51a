#include "tests/game/Journey.h"
#include "tests/TestPaths.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace journey {

namespace fs = std::filesystem;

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
    fs::remove_all(std::string(VOSKET_JOURNEY_DIR) + "/" + m_name);
}

Journey::~Journey() = default;

void Journey::useResources(const std::string& folder) {
    fs::remove(m_work + "/app");
    fs::create_directory_symlink(folder + "/app", m_work + "/app");
}

void Journey::seed(const std::string& dataFolder) {
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        fs::copy_file(entry.path(), m_work + "/data/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing);
    }
}

void Journey::setEnv(const std::string& name, const std::string& value) {
    if (value.empty()) {
        m_env.erase(name);
    } else {
        m_env[name] = value;
    }
}

Run Journey::run(const std::string& script, int frames, const std::string& captureFrames,
                 const std::vector<std::string>& extra, int seconds) {
    Run result;
    const int number = ++m_runs;
    std::ofstream(m_work + "/input.txt") << script;
    const std::string capture = m_work + "/capture";
    fs::remove_all(capture);

    std::vector<std::string> args = {
        VOSKET_PROGRAM, "--fixed-step", "--trace-states", "--input", "input.txt",   "--capture", "capture",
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
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The environment is made before the fork: only calls safe between fork and exec follow it.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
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

    const std::string out = m_work + "/stdout.txt";
    const std::string err = m_work + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || errFd < 0 || chdir(m_work.c_str()) != 0 || dup2(fd, STDOUT_FILENO) < 0 ||
            dup2(errFd, STDERR_FILENO) < 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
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
                    std::ifstream sofar(out);
                    m_watcher(
                        std::string(std::istreambuf_iterator<char>(sofar), std::istreambuf_iterator<char>()));
                }
            }
        }
        if (!ended) {
            ADD_FAILURE() << m_name << " run " << number << " did not end within "
                          << seconds * VOSKET_JOURNEY_TIME_SCALE << " s";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    result.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::ifstream in(out);
    result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream errIn(err);
    result.err.assign(std::istreambuf_iterator<char>(errIn), std::istreambuf_iterator<char>());
    if (m_passOnErrors) std::fputs(result.err.c_str(), stderr);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("menu ", 0) == 0 || line.rfind("race ", 0) == 0 || line.rfind("video ", 0) == 0)
            result.trace.push_back(line);
    }

    result.keptIn = std::string(VOSKET_JOURNEY_DIR) + "/" + m_name + "/run-" + std::to_string(number);
    fs::remove_all(result.keptIn);
    fs::create_directories(result.keptIn);
    if (fs::exists(capture)) {
        for (const auto& entry : fs::directory_iterator(capture)) {
            fs::copy_file(entry.path(), result.keptIn + "/" + entry.path().filename().string());
            result.frames.push_back(result.keptIn + "/" + entry.path().filename().string());
        }
    }
    std::sort(result.frames.begin(), result.frames.end());
    std::ofstream(result.keptIn + "/output.txt") << result.out;
    std::ofstream(result.keptIn + "/errors.txt") << result.err;
    std::ofstream(result.keptIn + "/input.txt") << script;
    return result;
}

bool longJourneysAsked() {
    const char* which = std::getenv("VOSKET_LONG_JOURNEYS");
    return which != nullptr && std::string(which) == "all";
}

std::string tap(int frame, int x, int y, int id) {
    return hold(frame, 1, x, y, id);
}

std::string hold(int frame, int frames, int x, int y, int id) {
    const std::string where =
        " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " down" + where + std::to_string(frame + frames) + " up" + where;
}

std::string swipe(int frame, int frames, int x0, int y0, int x1, int y1, int id) {
    std::string lines = std::to_string(frame) + " down " + std::to_string(id) + " " + std::to_string(x0) +
                        " " + std::to_string(y0) + "\n";
    for (int i = 1; i <= frames; ++i) {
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
