// Damaged resource folders: the sample folder with one file that the start-up or the first race
// reads missing, emptied, cut to half or zero-filled (or, for one file of each kind and the PPS
// objects read at the start, a named pipe, a folder, a link to itself or a sparse file of 4 GB), run as a
// player's first start runs: the logo, the intro, the new career's tutorial race, its pause menu's quit and
// back to the menus. Every run ends with exit 0 (the game ran with the file refused) or exit 1 with one line
// naming the file; never a signal, a sanitizer report, a hang or a screen that sits in one state for 600
// frames with no input to wait for there.
//
// CI runs the fixed sample below. VOSKET_DAMAGE_ROWS=all runs every row with every damage, a
// comma-separated list of file names runs those rows, "kinds" the rows of one file of each kind with
// what is not a file of its kind in its place; VOSKET_DAMAGE_JOBS runs that many at once
// (scripts/damaged runs them all). Each run is kept under journeys/damaged-folder/, and
// summary.txt there lists every run's outcome.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/game/Journey.h"
#include "tests/game/MenuPlaces.h"

namespace {

namespace fs = std::filesystem;

const std::string kSampleRes = std::string(journey::Journey::kSampleFolder) + "/app/native/res";
const std::string kKept = std::string(VOSKET_JOURNEY_DIR) + "/damaged-folder";

// The first four damage a file's bytes; the others put something that is not a file of its kind in
// its place: a named pipe, a folder, a symbolic link to itself, a sparse file of 4 GB (its real
// bytes first).
enum Damage { MISSING, EMPTIED, HALVED, ZEROED, PIPE, FOLDER, SELF_LINK, HUGE, DAMAGE_COUNT };
const char* const kDamageNames[DAMAGE_COUNT] = {"missing", "emptied", "cut-to-half", "zero-filled",
                                                "pipe",    "folder",  "self-link",   "4-GB-sparse"};
constexpr int kByteDamages = PIPE;

// The files the first start and the tutorial race read, but for sounds, music and videos.
const char* const kRows[] = {
    // the data tables, read at the engine's construction and its start
    "image.bin", "animdata.bin", "color.bin", "anim3d.bin", "tracks.bin", "splines.bin", "cars.bin",
    "objects.bin", "appearance_library.m3g", "tunershop.bin", "events.bin", "quads.bin", "version.bin",
    // the texts and the fonts
    "hdr", "t_en1", "0font_small.rff", "0font_small_allcaps.rff", "0font_small_ar.rff", "0font_small_ja.rff",
    "0font_small_th.rff", "0font_small_zh_cn.rff", "0font_small_zh_tw.rff", "0font_med.rff",
    "0font_med_allcaps.rff", "0font_large.rff", "0font_numbers.rff", "0font_tacho.rff",
    "0font_small_grey.png", "0font_small_white.png", "0font_small_orange.png", "0font_small_yellow.png",
    "0font_small_greywhite.png", "0font_small_white_ar.png", "0font_small_white_ja.png",
    "0font_small_white_th.png", "0font_small_white_zh_cn.png", "0font_small_white_zh_tw.png",
    "0font_numbers.png", "0font_tacho.png", "0font_med_orange.png", "0font_med_grey.png",
    "0font_med_greyblack.png", "0font_med_bluegrey.png", "0font_large_bluegrey.png", "0font_large_white.png",
    // the 2D animations' pictures
    "loading.png", "title.png", "padlock.png", "ui_character_speak.png", "ui_character_chase.png",
    "ui_character_carmen.png", "ui_character_gmac.png", "ui_character_nickel.png", "ui_character_rose.png",
    "ui_character_zack.png", "ui_character_boss.png",
    // the player's car, its effects and wheels, loaded with the front end
    "texture_civilian_and_cop_mastertexture.m3g", "fx.m3g", "animrig_car.m3g", "wheels.m3g",
    "texture_wheels_01.m3g", "texture_wheels_02.m3g", "car_firebird.m3g", "texture_car_firebird.m3g",
    "texture_car_firebird_bodykit.m3g",
    // the race: heads-up display, cameras, scenery, track, rivals, traffic, sky and weather
    "texture_hud_element_nitro_flash.m3g", "texture_hud_element_nitro_locked.m3g",
    "texture_hud_element_nitro_unlocked.m3g", "texture_hud_element_nitro_fill_upgrades.m3g",
    "texture_hud_element_pos_backing.m3g", "texture_hud_element_chronoslipbar.m3g",
    "texture_hud_element_chronoslipbar_fill.m3g", "texture_tutorial_steering_01.m3g",
    "texture_tutorial_steering_02.m3g", "texture_hud_element_tacho_main.m3g",
    "texture_hud_element_tacho_needle.m3g", "texture_hud_event_infobanner.m3g",
    "texture_race_message_backing.m3g", "texture_pause_menu_pause_backingstrip.m3g", "animrig_camera.m3g",
    "321go_add.m3g", "texture_321GO.m3g", "chopper.m3g", "chopper_add.m3g", "texture_chopper.m3g",
    "downtown.m3g", "downtown_tutorial.bin", "objects.m3g", "texture_envmap_downtown.m3g",
    "texture_health_bar.m3g", "car_civ_hatch.m3g", "car_civ_lorry.m3g", "car_civ_sedan.m3g",
    "car_civ_suv.m3g", "car_civ_taxi.m3g", "car_civ_van.m3g", "car_civ_wagon.m3g", "car_67mustang.m3g",
    "texture_car_67mustang.m3g", "texture_car_67mustang_bodykit.m3g", "car_mazda3.m3g",
    "texture_car_mazda3.m3g", "texture_car_mazda3_bodykit.m3g", "car_rx8.m3g", "texture_car_rx8.m3g",
    "texture_car_rx8_bodykit.m3g", "car_fordgt.m3g", "texture_car_fordgt.m3g",
    "texture_car_fordgt_bodykit.m3g", "skydomes.m3g", "texture_skyline_downtown.m3g", "rain_add.m3g",
    "texture_rain.m3g", "lightning_A_01.m3g", "lightning_A_02.m3g", "lightning_B_01.m3g",
    "lightning_B_02.m3g", "lightning_C_01.m3g", "lightning_C_02.m3g", "lightning_D_01.m3g",
    "lightning_D_02.m3g", "texture_skyline_lightning_01.m3g", "texture_skyline_lightning_02.m3g"};

// One file of each kind, and the PPS objects read at the start (under the PPS root, named from it),
// with each of the damages that are not a file of the kind.
const char* const kKindRows[] = {"cars.bin",
                                 "0font_med.rff",
                                 "title.png",
                                 "downtown.m3g",
                                 "sfx_Accept.wav",
                                 "bgm_lowtide_harbour_lights.mp3",
                                 "Movie01.m4v",
                                 "t_en1",
                                 "services/confstr/_CS_LOCALE",
                                 "services/audio/status"};

bool isPpsObject(const std::string& file) {
    return file.rfind("services/", 0) == 0;
}

struct Case {
    std::string file;
    Damage damage;
};

// What CI runs: files the game cannot run without, each ending the start (every damage of
// quads.bin, a table missing), and two damaged files run with, to the race and back: a font's
// metrics cut to half and the race's track zero-filled.
const Case kRefusedSample[] = {
    {"quads.bin", MISSING}, {"quads.bin", EMPTIED}, {"quads.bin", HALVED},
    {"quads.bin", ZEROED},  {"cars.bin", MISSING},
};
const Case kRunSample[] = {{"0font_med.rff", HALVED}, {"downtown_tutorial.bin", ZEROED}};
// Of the kinds that are not files: a table of 4 GB (refused at its open with its true size), and a
// named pipe in place of the sound the first tap plays and of the locale's PPS object, run to the
// race and back (neither may hold the game).
const Case kKindSample[] = {
    {"cars.bin", HUGE}, {"sfx_Accept.wav", PIPE}, {"services/confstr/_CS_LOCALE", PIPE}};

// The cases VOSKET_DAMAGE_ROWS names: "all" rows, "kinds" (the rows of one file of each kind), or
// a comma-separated list of files; each row of the file rows with every damage of its bytes, each
// of the kind rows with every damage that is not a file. None when it is not set.
std::vector<Case> chosenCases() {
    const char* rows = std::getenv("VOSKET_DAMAGE_ROWS");
    if (rows == nullptr || *rows == '\0') return {};
    auto listed = [](const auto& list, const std::string& file) {
        return std::find(std::begin(list), std::end(list), file) != std::end(list);
    };
    std::vector<Case> cases;
    auto add = [&](const std::string& file, int from, int to) {
        for (int d = from; d < to; ++d) cases.push_back({file, static_cast<Damage>(d)});
    };
    const std::string chosen = rows;
    if (chosen == "all" || chosen == "kinds") {
        if (chosen == "all")
            for (const char* file : kRows) add(file, 0, kByteDamages);
        for (const char* file : kKindRows) add(file, kByteDamages, DAMAGE_COUNT);
        return cases;
    }
    std::istringstream list(chosen);
    for (std::string file; std::getline(list, file, ',');) {
        if (file.empty()) continue;
        if (listed(kRows, file) || !listed(kKindRows, file)) add(file, 0, kByteDamages);
        if (listed(kKindRows, file)) add(file, kByteDamages, DAMAGE_COUNT);
    }
    return cases;
}

// Puts the damage that is not a file of the kind at the path (its real bytes, when any, are there).
void makeNotAFile(const std::string& path, Damage damage) {
    fs::remove_all(path);
    fs::create_directories(fs::path(path).parent_path());
    if (damage == PIPE) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    }
    if (damage == FOLDER) fs::create_directory(path);
    if (damage == SELF_LINK) fs::create_symlink(fs::path(path).filename(), path);
}

int jobs() {
    const char* value = std::getenv("VOSKET_DAMAGE_JOBS");
    const int n = value != nullptr ? std::atoi(value) : 1;
    return std::clamp(n, 1, 8);
}

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A resource folder under root made of hard links to the sample folder's files (copies where a link
// cannot be made), but for the damaged file.
void makeFolder(const std::string& root, const Case& c) {
    const fs::path res = fs::path(root) / "app/native/res";
    fs::create_directories(res);
    for (const auto& entry : fs::directory_iterator(kSampleRes)) {
        const std::string name = entry.path().filename().string();
        if (name == c.file) continue;
        std::error_code linked;
        fs::create_hard_link(entry.path(), res / name, linked);
        if (linked) fs::copy_file(entry.path(), res / name);
    }
    if (c.damage == MISSING || isPpsObject(c.file)) return;
    if (c.damage >= kByteDamages && c.damage != HUGE) {
        makeNotAFile((res / c.file).string(), c.damage);
        return;
    }
    std::vector<char> bytes = fileBytes(kSampleRes + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file << " is not in the sample folder";
    if (c.damage == EMPTIED) bytes.clear();
    if (c.damage == HALVED) bytes.resize(bytes.size() / 2);
    if (c.damage == ZEROED) std::fill(bytes.begin(), bytes.end(), '\0');
    std::ofstream(res / c.file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (c.damage == HUGE) fs::resize_file(res / c.file, 4ULL << 30);
}

// A damaged PPS object under the run's PPS root: its usual text, then 4 GB of nothing, or a
// named pipe, a folder or a link to itself.
void damagePpsObject(const std::string& ppsRoot, const Case& c) {
    const fs::path object = fs::path(ppsRoot) / c.file;
    if (c.damage != HUGE) return makeNotAFile(object.string(), c.damage);
    fs::create_directories(object.parent_path());
    std::ofstream(object) << "@" << object.filename().string() << "\n";
    fs::resize_file(object, 4ULL << 30);
}

// The lines of a run's output that name the file.
std::vector<std::string> linesNaming(const journey::Run& run, const std::string& file) {
    std::vector<std::string> named;
    std::istringstream lines(run.out + run.err);
    for (std::string line; std::getline(lines, line);)
        if (line.find(file) != std::string::npos) named.push_back(line);
    return named;
}

bool sanitizerReport(const journey::Run& run) {
    for (const char* mark : {"Sanitizer", "runtime error:"})
        if (run.err.find(mark) != std::string::npos) return true;
    return false;
}

// One section of the script: the state it waits for (empty: the start), its lines, and the frame
// by which the next section's state must have come: a state that holds the run longer has left
// it on a dead screen, and the section's deadline ends the run there. A section that waits on a
// load or a video has no deadline (0): its frames pass as fast as the machine runs them, so only
// the run's time bound catches one that never ends.
struct Section {
    std::string anchor;
    std::string lines;
    int bound;
};

// A state that waits for nothing but its own time or input given in the script.
constexpr int kStuckFrames = 600;
constexpr int kLoading = 0;
// The logo stands for at least 3 s of the game's 33 ms frames.
constexpr int kLogoFrames = 91;
constexpr int kFrameLimit = 1000000;

using Place = std::pair<int, int>;

// Where the script touches: the right soft key (story messages), the race's pause menu's quit and
// the yes of its confirm window. A start that is refused touches nothing.
struct Places {
    Place accept, quit, yes;
};

std::string tap(int frame, Place p) {
    return journey::tap(frame, p.first, p.second);
}

// The first start to the tutorial race and back: the story before the start paged, two fingers
// swiped down once racing, the pause menu's quit confirmed, and the exit on the buy-car message.
std::vector<Section> path(const Places& at) {
    std::string stories, confirm, swipe;
    for (int frame = 30; frame <= 300; frame += 30) stories += tap(frame, at.accept);
    for (int frame = 70; frame <= 130; frame += 20) confirm += tap(frame, at.yes);
    for (int i = 0; i <= 5; ++i) {
        const char* kind = i == 0 ? " down " : i == 5 ? " up " : " move ";
        for (int id = 0; id < 2; ++id)
            swipe += std::to_string(20 + i) + kind + std::to_string(id) + " " +
                     std::to_string(300 + 200 * id) + " " + std::to_string(200 + 30 * std::min(i, 4)) + "\n";
    }
    return {{"", "", kLogoFrames + kStuckFrames},
            {"menu 4", "", kLoading},
            {"menu 43", "", kLoading},
            {"race start", "", kLoading},
            {"race 4", stories, 300 + kStuckFrames},
            {"race 6", swipe + tap(50, at.quit) + confirm, 130 + kStuckFrames},
            {"menu start", "", kLoading},
            {"menu 9", "20 navigator exit\n", kStuckFrames}};
}

std::string script(const std::vector<Section>& sections) {
    std::string text;
    for (const Section& s : sections) {
        if (!s.anchor.empty()) text += "after " + s.anchor + "\n";
        text += s.lines;
        if (s.bound > 0) text += std::to_string(s.bound) + " deadline\n";
    }
    return text;
}

// Empty when the run ended as it may, else what went wrong; the outcome in words.
std::string verdict(const journey::Run& run, const std::string& file, const std::vector<Section>& sections,
                    std::string* outcome) {
    const std::vector<std::string> named = linesNaming(run, file);
    *outcome = "exit " + std::to_string(run.exitCode) + ", " + std::to_string(named.size()) + " lines";
    if (!named.empty()) *outcome += ": " + named.front();
    if (sanitizerReport(run)) return "a sanitizer report (" + run.keptIn + "/errors.txt)";
    if (run.exitCode == 1) {
        if (named.size() != 1) return std::to_string(named.size()) + " lines name " + file + ", not one";
        return {};
    }
    if (run.exitCode != 0) return "ended by a signal or the time bound, in " + run.keptIn;
    std::vector<std::string> anchors;
    for (const Section& s : sections)
        if (!s.anchor.empty()) anchors.push_back(s.anchor);
    // A deadline that ended the run says so on standard error.
    const bool missed = run.err.find("screen: input script: no ") != std::string::npos;
    if (missed || !run.traced(anchors))
        return "stuck after \"" + (run.trace.empty() ? std::string("the start") : run.trace.back()) + "\" (" +
               run.keptIn + ")";
    return {};
}

// What a run of a case left: what went wrong (empty when it ended as it may), its outcome in
// words and its exit code.
struct Result {
    std::string failure, outcome;
    int exitCode = -1;
};

// Runs the case in a folder of its own, with the stores of a seed (none: a first start).
Result runCase(const Case& c, const Places& at, const std::string& seed = "") {
    std::string name = c.file + "-" + kDamageNames[c.damage];
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string root = kKept + "/folders/" + name;
    fs::remove_all(root);
    makeFolder(root, c);
    journey::Journey j("damaged-folder/" + name);
    j.useResources(root);
    if (isPpsObject(c.file)) damagePpsObject(j.ppsRoot(), c);
    if (!seed.empty()) j.seed(seed);
    j.passOnErrors(false);
    const std::vector<Section> sections = path(at);
    const journey::Run run = j.run(script(sections), kFrameLimit);
    fs::remove_all(root);
    Result result;
    result.failure = verdict(run, c.file, sections, &result.outcome);
    result.exitCode = run.exitCode;
    return result;
}

// The places, read from the front end built here over the sample folder.
class DamagedFolder : public MenuPlaces {
protected:
    void SetUp() override {
        MenuPlaces::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(mainMenuIcons().size(), 5u);
        at.accept = rightKey(SceneMenu::COMMAND_NEXT);
        const std::vector<Place> pauseIcons = iconMenuAt(4, 600 * 154 / 320);
        ASSERT_EQ(pauseIcons.size(), 4u);
        at.quit = pauseIcons[1];
        engine().initWindowConfirm(AppEngine::TEXT_MONEY, 600 * 100 / 320, 600 * 150 / 320);
        for (int i = 0; i < 200 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
            engine().updateWindow(33);
        at.yes = centreOf(AppEngine::WINDOW_MESH_ACCEPT);
    }

    Places at;
};

const std::string kSeed = std::string(VOSKET_RESPACK_DIR) + "/e2e/seeds/one-car";

TEST(DamagedFolderStart, AFileTheGameCannotRunWithoutEndsTheStartInOneLine) {
    std::vector<Case> refused(std::begin(kRefusedSample), std::end(kRefusedSample));
    refused.push_back(kKindSample[0]);
    for (const Case& c : refused) {
        const Result r = runCase(c, Places{}, kSeed);
        const std::string label = c.file + " " + kDamageNames[c.damage];
        EXPECT_EQ(r.failure, "") << label << ": " << r.outcome;
        EXPECT_EQ(r.exitCode, 1) << label << ": " << r.outcome;
    }
}

TEST_F(DamagedFolder, DamagedFilesAreRunWithOrRefusedInOneLine) {
    std::vector<Case> cases = chosenCases();
    if (cases.empty()) {
        cases.assign(std::begin(kRunSample), std::end(kRunSample));
        cases.insert(cases.end(), std::begin(kKindSample) + 1, std::end(kKindSample));
    } else {
        // The intact folder first: the path itself must hold, or every row would fail for its sake.
        const Result intact = runCase({"(intact)", MISSING}, at);
        ASSERT_EQ(intact.failure, "") << "the sample folder itself: " << intact.outcome;
    }

    std::vector<Result> results(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs(); ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < cases.size(); i = next++) results[i] = runCase(cases[i], at);
        });
    }
    for (std::thread& worker : workers) worker.join();

    std::ofstream summary(kKept + "/summary.txt");
    int failed = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string label = cases[i].file + " " + kDamageNames[cases[i].damage];
        const Result& r = results[i];
        summary << label << " | " << r.outcome << (r.failure.empty() ? "" : " | FAILED: " + r.failure)
                << "\n";
        EXPECT_EQ(r.failure, "") << label << ": " << r.outcome;
        failed += r.failure.empty() ? 0 : 1;
    }
    std::printf("damaged folder runs: %zu, failed: %d (%s/summary.txt)\n", cases.size(), failed,
                kKept.c_str());
}

}  // namespace
