// The program as a player starts it: `vosket` headless in a working folder of its own over the
// sample folder, with a saved career (one car owned, the new-career video already seen), on the
// null sound device and the media renderer's fake sink. Input scripts wait on the menu's states;
// the state trace, the navigator's requests and captured frames show what the player saw. Where
// a script touches a button, its place is read from the front end built here over the same
// sample folder.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/support/TempDir.h"

namespace {

using enginetest::CapturedFrame;
using enginetest::Rgb;

class MenuProgramRun : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().sizeChanged(1024, 600);  // the program's screen, where the places are read
        ASSERT_TRUE(m_workDir.made());
        m_work = m_workDir.path();
        std::filesystem::create_directory_symlink(kSampleFolder + std::string("/app"), m_work + "/app");
        std::filesystem::create_directory(m_work + "/data");
        saveCareerWithOneCar();
    }
    void TearDown() override {
        m_workDir.remove();
        MenuFixture::TearDown();
    }

    // A career saved by the engine's own writer into the run's data folder: begun, the new-career
    // video seen (its counter 1) and the first car bought and driven.
    void saveCareerWithOneCar() {
        AppEngine& e = engine();
        e.rmsSetGameExists(true);
        e.setOpeningCount(1);
        e.purchaseCareerCar(0);
        e.rmsSetActiveCarIndex(0);
        ASSERT_TRUE(e.saveRMSGameData());
        std::filesystem::copy_file(dataFile("gamedata"), m_work + "/data/gamedata");
    }

    // Runs the program in a child process in the working folder for at most `frames` frames with
    // the input script, capturing the script's frames into the working folder's "capture"; its
    // standard output is kept in m_stdout. Returns its exit code (-1 when it did not exit).
    int run(int frames, const std::string& script) {
        std::ofstream(m_work + "/input.txt") << script;
        const std::vector<std::string> args = {VOSKET_PROGRAM,     "--headless",
                                               "--fixed-step",     "--trace-states",
                                               "--frames",         std::to_string(frames),
                                               "--input",          "input.txt",
                                               "--capture",        "capture",
                                               "--capture-frames", "0",
                                               "--audio",          "null",
                                               "--mmr-audio",      "fake"};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = m_work + "/stdout.txt";
        const pid_t child = fork();
        if (child == 0) {
            // Only calls that are safe between fork and exec.
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || chdir(m_work.c_str()) != 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        std::ifstream in(out);
        m_stdout.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The scene lines of the trace ("menu start", "menu 15", "race start", ...), in order.
    std::vector<std::string> trace() const {
        std::vector<std::string> lines;
        std::istringstream in(m_stdout);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("menu ", 0) == 0 || line.rfind("race ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    // The captured frames in frame order (the first frame, then the script's), copied for a look
    // into the pictures folder under `name` with the program's output (output.txt).
    std::vector<std::string> keepCaptures(const std::string& name) const {
        const std::string kept = std::string(VOSKET_PICTURE_DIR) + "/" + name;
        std::filesystem::remove_all(kept);
        std::filesystem::copy(m_work + "/capture", kept);
        std::ofstream(kept + "/output.txt") << m_stdout;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(kept)) {
            if (entry.path().extension() == ".png") files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // A tap as script lines: down at `frame`, up the frame after.
    static std::string tapAt(int frame, std::pair<int, int> at) {
        const std::string where = std::to_string(at.first) + " " + std::to_string(at.second) + "\n";
        return std::to_string(frame) + " down 0 " + where + std::to_string(frame + 1) + " up 0 " + where;
    }
    // The centre of a quad mesh as the front end built here places it.
    std::pair<int, int> centreOf(int mesh) {
        QuadEffectManager& quads = engine().m_quads;
        return {quads.getMeshX(mesh), quads.getMeshY(mesh)};
    }
    // Frames until the icon menu rests on screen.
    bool iconMenuRests() {
        return framesUntil([this] { return engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE; }, 100);
    }

    // Where the main menu's icons rest: the front end built here enters the main menu after its
    // loading, as the program does.
    std::vector<std::pair<int, int>> mainMenuIcons() {
        startMenu(SceneMenu::STATE_MAIN_MENU);
        EXPECT_TRUE(loadHere());
        EXPECT_TRUE(iconMenuRests());
        std::vector<std::pair<int, int>> icons;
        for (int i = 0; i < AppEngine::ICON_MENU_MAX_ITEMS; ++i) {
            if (engine().m_quads.getGroupVisible(AppEngine::ICON_MENU_BUTTON_GROUPS[i]))
                icons.push_back(centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[i]));
        }
        return icons;
    }
    // Frames until the front end has entered the state and its icon menu (if any) rests.
    bool entered(int state) {
        return framesUntil([&] { return menu().getState() == state && !menu().inStateTransition(); }, 200);
    }

    testsupport::TempDir m_workDir{"menu-run"};
    std::string m_work;
    std::string m_stdout;
};

// The number of pixels of the frame's rectangle within tol of the colour on every channel.
int countNear(const CapturedFrame& frame, const Rgb& colour, int left, int top, int right, int bottom,
              int tol = 24) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb p = frame.at(x, y);
            if (std::abs(p[0] - colour[0]) <= tol && std::abs(p[1] - colour[1]) <= tol &&
                std::abs(p[2] - colour[2]) <= tol)
                ++n;
        }
    }
    return n;
}

// The sample title's colours: the mark's red ground, the wordmark's chrome and the line under it.
constexpr Rgb MARK_RED = {200, 24, 40};
constexpr Rgb CHROME = {195, 201, 218};

}  // namespace

TEST_F(MenuProgramRun, StartsThroughTheLogoAndTheIntroToTheMainMenu) {
    const std::vector<std::pair<int, int>> icons = mainMenuIcons();
    ASSERT_EQ(icons.size(), 5u);  // no bonus events before 24 cleared
    // The logo once it has faded in, the intro with its title shown, the main menu once its icons
    // are in; then the navigator's exit.
    const std::string script =
        "after menu 1\n60 capture\n"
        "after menu 4\n45 capture\n"
        "after menu 15\n30 capture\n40 navigator exit\n";
    ASSERT_EQ(run(3000, script), 0) << m_stdout;
    EXPECT_EQ(trace(), (std::vector<std::string>{"menu start", "menu 1", "menu 4", "menu 15"})) << m_stdout;
    const std::vector<std::string> files = keepCaptures("program-run-start");
    ASSERT_EQ(files.size(), 4u);  // the first frame and the three chosen

    // The logo: the whole title picture, its mark on the left and its chrome wordmark above the
    // middle, over the night sky.
    const CapturedFrame logo(files[1]);
    EXPECT_GT(countNear(logo, MARK_RED, 0, 0, 300, 300), 8000);
    EXPECT_GT(countNear(logo, CHROME, 300, 0, 1024, 300, 40), 10000);
    EXPECT_LT(logo.at(20, 20)[0] + logo.at(20, 20)[1], 60);
    EXPECT_GT(logo.at(20, 20)[2], logo.at(20, 20)[0]);
    // The intro: the title quad (mark and wordmark, smaller) over the night city that fills the
    // screen.
    const CapturedFrame intro(files[2]);
    EXPECT_GT(countNear(intro, MARK_RED, 0, 0, 1024, 600), 3000);
    EXPECT_GT(countNear(intro, CHROME, 0, 0, 1024, 600, 40), 3000);
    EXPECT_LT(countNear(intro, {0, 0, 0}, 0, 0, 1024, 600, 4), 1024 * 600 / 10)
        << "the splash fills the screen";
    // The main menu: five icons where the front end built here rests them, each a disc of its own
    // colour (sampled left of the pictogram on it), none the same.
    const CapturedFrame mainMenu(files[3]);
    std::vector<Rgb> discs;
    for (const auto& [x, y] : icons) {
        const Rgb disc = mainMenu.at(x - 36, y);
        const int spread = std::max({disc[0], disc[1], disc[2]}) - std::min({disc[0], disc[1], disc[2]});
        EXPECT_GT(spread, 40) << "icon at " << x << "," << y << " shows no coloured disc";
        for (const Rgb& other : discs) {
            EXPECT_FALSE(std::abs(disc[0] - other[0]) <= 30 && std::abs(disc[1] - other[1]) <= 30 &&
                         std::abs(disc[2] - other[2]) <= 30)
                << "two icons alike at " << x << "," << y;
        }
        discs.push_back(disc);
    }
}

TEST_F(MenuProgramRun, TheOptionsOpenALegalPageAndStartTheTutorial) {
    // The places the script touches, from the front end built here walking the same way: the
    // options icon, then in the options the about and tutorial icons, the licence button of the
    // about menu, the back soft key, and the confirm window's yes.
    const std::pair<int, int> options = mainMenuIcons()[3];  // quick race, career, garage, options, help
    SceneMenu& m = menu();
    m.stateTransitionOut(SceneMenu::STATE_OPTIONS);
    ASSERT_TRUE(entered(SceneMenu::STATE_OPTIONS) && iconMenuRests());
    const std::pair<int, int> tutorial = centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[3]);
    const std::pair<int, int> about = centreOf(AppEngine::ICON_MENU_BUTTON_MESHES[5]);
    m.stateTransitionOut(SceneMenu::STATE_ABOUT_MENU);
    ASSERT_TRUE(entered(SceneMenu::STATE_ABOUT_MENU));
    frames(20);  // the soft keys slide in
    constexpr int LICENCE_BUTTON = 30, BACK_KEY = 383, YES_BUTTON = 428;
    const std::pair<int, int> licence = centreOf(LICENCE_BUTTON);
    const std::pair<int, int> back = centreOf(BACK_KEY);
    EXPECT_EQ(engine().getSoftKeyCommandIDAt(back.first, back.second), 1) << "the back key";
    m.stateTransitionOut(SceneMenu::STATE_OPTIONS);
    ASSERT_TRUE(entered(SceneMenu::STATE_OPTIONS));
    m.confirm(SceneMenu::CONFIRM_PLAY_TUTORIAL);
    frames(20);  // the window opens
    const std::pair<int, int> yes = centreOf(YES_BUTTON);

    std::filesystem::create_directory(m_work + "/config");
    std::ofstream(m_work + "/config/service.conf") << "legal_host = https://legal.example.com\n";
    const std::string script = "after menu 15\n" + tapAt(20, options) + "after menu 16\n" + tapAt(20, about) +
                               "after menu 21\n" + tapAt(30, licence) + "40 capture\n" + tapAt(50, back) +
                               "after menu 16\n" + tapAt(20, tutorial) + tapAt(40, yes) +
                               "after race 0\n5 navigator exit\n";
    ASSERT_EQ(run(4000, script), 0) << m_stdout;
    keepCaptures("program-run-options");

    // Start-up to the main menu, the options, the about menu, back to the options, the tutorial's
    // launch: the race starts and loads.
    std::vector<std::string> lines = trace();
    const std::vector<std::string> expected = {"menu start", "menu 1",  "menu 4",  "menu 15",    "menu 16",
                                               "menu 21",    "menu 16", "menu 43", "race start", "race 0"};
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected) << m_stdout;
    // The licence button asked the navigator to open the page under the legal host.
    std::ifstream in(m_work + "/pps/services/navigator/control.requests");
    const std::string requests((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(requests.find("msg::invoke\ndat::https://legal.example.com/legalapp/mobileeula/US/"),
              std::string::npos)
        << requests;
}
