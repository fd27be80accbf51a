#pragma once

// A journey: the built program started as a player starts it, headless with --fixed-step, the
// state trace and an input script, on the null sound device and the media renderer's fake sink,
// in a working folder of its own over a resource folder (the sample folder unless another is
// chosen), with the stores of a seed in its data folder. Each run's captured frames and output are
// kept under the build folder (journeys/<name>/run-N) for a look.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/support/TempDir.h"

namespace journey {

// A run started and not yet waited for (Journey::start).
struct Started {
    int pid = -1;         // the program's process
    int number = 0;       // the run's number in its journey
    std::string script;   // its input script
    std::string capture;  // its capture folder
    std::string out;      // its standard output's file
    std::string err;      // its standard error's file
};

// What one run of the program left.
struct Run {
    int exitCode = -1;                // -1: killed by a signal or by the time bound
    std::string out;                  // its standard output
    std::string err;                  // its standard error (also passed on to the test's own)
    std::vector<std::string> trace;   // the state lines ("menu start", "menu 15", "race 4", "video 645", ...)
    std::vector<std::string> frames;  // the captured PNG files, in frame order (kept copies)
    std::string keptIn;               // the folder holding the kept copies and output.txt
    // Whether the trace holds these lines in this order (others may stand between them).
    bool traced(const std::vector<std::string>& lines) const;
    // The kept capture of a script frame (numbered as in the script: --capture-frames counts them),
    // or an empty string.
    std::string frame(int n) const;
};

class Journey {
public:
    static inline const std::string kSampleFolder = std::string(VOSKET_RESPACK_DIR) + "/folder";

    // A fresh working folder for the journey `name` (its captures are kept under that name), its
    // resources linked from the sample folder, an empty data folder and a PPS root of its own.
    explicit Journey(std::string name);
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // Links another resource folder (one holding app/native/res) in place of the sample folder.
    void useResources(const std::string& folder);
    // Copies every file of `dataFolder` into the working folder's data folder.
    void seed(const std::string& dataFolder);
    // Sets a variable for the runs that follow (an empty value removes it).
    void setEnv(const std::string& name, const std::string& value);
    // Whether a run's standard error is passed on to the test's own (the default) or only kept.
    void passOnErrors(bool on) { m_passOnErrors = on; }
    // The runs that follow open a window on the X display `display` (empty: headless, the default).
    void inWindow(const std::string& display) { m_display = display; }
    // Called about every 20 ms while a run goes on, with its standard output so far (the test's
    // hand on the window, for example); null: none.
    void whileRunning(std::function<void(const std::string& out)> watcher) { m_watcher = std::move(watcher); }

    // Runs the program for at most `frames` frames (0: no limit) with the script (its lines as --input reads
    // them), capturing the script's `capture` frames and those of --capture-frames `captureFrames`
    // (empty: none but the script's); extra arguments follow. A run that has not ended after
    // `seconds` is killed: a guard against a hang only, since a run counts frames, not time. It is
    // set for a two-core machine under a heavy load of other work, where a tutorial race has taken
    // 300 s; ctest's bound of a journey's entry covers two such runs.
    Run run(const std::string& script, int frames, const std::string& captureFrames = "",
            const std::vector<std::string>& extra = {}, int seconds = 600);
    // run in two steps, for runs side by side in one working folder and for a hand on the running
    // program (a signal to its process): start starts the program; waitFor waits, at most `seconds`,
    // until its standard output holds the trace line (false when it ended or the time ran out first);
    // finish waits for its end as run does. A run started while another of this journey goes on
    // captures into a folder of its own ("capture-<number>"), not the journey's "capture".
    Started start(const std::string& script, int frames, const std::string& captureFrames = "",
                  const std::vector<std::string>& extra = {});
    bool waitFor(const Started& started, const std::string& traceLine, int seconds);
    Run finish(const Started& started, int seconds = 600);

    // The runs that follow see each of these folders of the working folder (made when missing) as
    // a file system of its own that is full, as on a full disk: in a mount namespace of the run's
    // own, a small tmpfs is mounted there, given the files listed (a path under the folder and its
    // text) and filled to its last byte. Only where fullFoldersWork().
    void fullFolders(std::vector<std::string> folders, std::map<std::string, std::string> files = {}) {
        m_fullFolders = std::move(folders);
        m_fullFiles = std::move(files);
    }

    std::string work() const { return m_work; }
    std::string dataFile(const std::string& store) const { return m_work + "/data/" + store; }
    std::string ppsRoot() const { return m_work + "/pps"; }

private:
    std::string m_name;
    testsupport::TempDir m_workDir{"journey"};
    std::string m_work;
    int m_runs = 0;
    bool m_passOnErrors = true;
    std::string m_display;
    std::function<void(const std::string& out)> m_watcher;
    std::map<std::string, std::string> m_env;
    std::vector<std::string> m_fullFolders;
    std::map<std::string, std::string> m_fullFiles;
    int m_going = 0;  // runs started and not yet finished
};

// Whether a run can be given full folders here (a test process that may mount file systems in a
// mount namespace of its own, as root can).
bool fullFoldersWork();

// Whether the journeys that take minutes run: VOSKET_LONG_JOURNEYS=all, which scripts/long-journeys
// sets. CI leaves them to that script.
bool longJourneysAsked();

// Script lines: a tap (down at `frame`, up the frame after) and a held touch.
std::string tap(int frame, int x, int y, int id = 0);
std::string hold(int frame, int frames, int x, int y, int id = 0);
// A swipe from (x0, y0) to (x1, y1) over `frames` frames (down, moves, up).
std::string swipe(int frame, int frames, int x0, int y0, int x1, int y1, int id = 0);

}  // namespace journey
