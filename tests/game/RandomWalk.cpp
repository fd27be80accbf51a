/*
 * Turns a seed number into a script of random input, runs the program on that script, and gathers
 * whatever went wrong as text, one problem to a line. The script comes from a single generator
 * seeded once, so the order of the draws is part of what a seed means. The run goes through the
 * program twice on the same journey folder: once with the script, then with no input, to see what
 * the next start makes of the stores left behind. Between the two, the stores are decoded and
 * compared with the facts of the store seed. An empty result means no check objected.
 */
#include "tests/game/RandomWalk.h"
#include "tests/TestPaths.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "engine/career/CareerRecord.h"
#include "engine/career/SettingsRecord.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace walk {

namespace {

const std::string kE2e = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStoresJson = kE2e + "/stores.json";

constexpr int SCREEN_W = 1024;
constexpr int SCREEN_H = 600;
// The front end's state that starts a new career from the options.
constexpr const char* NEW_CAREER_STATE = "menu 11";
// The states a next start may settle in: the main menu, the resume prompt, and for a career not
// yet begun the first car's message or the opening (new-career video and tutorial race).
const std::vector<std::string> kSettled = {"menu 15", "menu 6", "menu 9", "race start"};
constexpr const char* FILE_SAVE_ERROR_STATE = "menu 5";
// The frames a next start is given to settle.
constexpr int NEXT_START_FRAMES = 700;

// Output that no walk may print: sanitizer reports, and a store or table refused, damaged or mended.
const std::vector<std::string> kBadOutput = {
    "AddressSanitizer", "LeakSanitizer",      "runtime error",      "refused", "damaged", "is kept",
    "are kept",         "did not end within", "cannot be allocated"};

// The seed's numbers: mt19937's sequence is the same everywhere, and so is taking it modulo n.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    // The cast keeps the modulo unsigned, as the engine's results are. n must be above zero, since
    // the modulo by zero is undefined. Each call uses up one draw, so adding or removing a call
    // shifts every later choice of the walk.
    int below(int n) { return static_cast<int>(m_engine() % static_cast<unsigned>(n)); }
    // Both ends are included: between(5, 40) is 5 + below(36), so 5 to 40.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    std::mt19937 m_engine;
};

std::string line(int frame, const std::string& rest) {
    return std::to_string(frame) + " " + rest + "\n";
}

std::string touch(int frame, const char* kind, int id, int x, int y) {
    return line(frame, std::string(kind) + " " + std::to_string(id) + " " + std::to_string(x) + " " +
                           std::to_string(y));
}

// A two-finger swipe: both fingers down, moved together by (dx, dy) over `frames`, up.
std::string twoFingers(int frame, int frames, int x, int y, int dx, int dy) {
    std::string lines;
    // Runs frames + 2 times: down, one move per frame, then up. The step stops at `frames`, so the
    // fingers lift where the last move left them: with 3 frames and dy 80 the offsets are 0, 26,
    // 53, 80, 80. `frames` must not be zero, as the offset is divided by it.
    for (int i = 0; i <= frames + 1; ++i) {
        const char* kind = i == 0 ? "down" : i == frames + 1 ? "up" : "move";
        const int step = std::min(i, frames);
        for (int id = 0; id < 2; ++id)
            lines += touch(frame + i, kind, id, x + 200 * id + dx * step / frames, y + dy * step / frames);
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

midp::array<signed char> toArray(const std::vector<unsigned char>& bytes) {
    midp::array<signed char> a(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) a[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return a;
}

// A career record of the shape stores.json gives, for the engine's own reader.
CareerRecord recordOfShape(const storefile::Shape& shape) {
    // Every list is sized from the shape before the decoding, with cutscene slots beyond
    // CUTSCENE_SLOTS left out. Levels are indexed by upgrade type, then item, then car.
    CareerRecord r;
    r.sectors.resize(shape.steps.size());
    for (size_t s = 0; s < shape.steps.size(); ++s) {
        r.sectors[s].resize(shape.steps[s].size());
        for (size_t e = 0; e < shape.steps[s].size(); ++e)
            for (size_t slot = 0; slot < shape.steps[s][e].size() && slot < CareerRecord::CUTSCENE_SLOTS;
                 ++slot)
                r.sectors[s][e].shown[slot].resize(static_cast<size_t>(shape.steps[s][e][slot]));
    }
    r.cars.resize(static_cast<size_t>(shape.cars));
    r.tracks.resize(static_cast<size_t>(shape.tracks));
    r.quickSlots.resize(static_cast<size_t>(shape.quickSlots));
    r.driftScores.resize(static_cast<size_t>(shape.driftEvents));
    r.levels.resize(shape.upgradeItems.size());
    for (size_t t = 0; t < shape.upgradeItems.size(); ++t) {
        r.levels[t].resize(shape.upgradeItems[t].size());
        for (auto& cars : r.levels[t]) cars.resize(static_cast<size_t>(shape.cars));
    }
    return r;
}

// The problems of the stores a run left: each read whole by the test decoder and by the engine's
// readers, with nothing mended.
std::string checkStores(const journey::Journey& j, storefile::Career& career) {
    // `career` is filled for the caller even when decoding fails, so its `ok` has to be looked at
    // before its fields are used.
    std::string problems;
    career = storefile::readCareer(j.dataFile("gamedata"), kStoresJson);
    if (!career.ok) problems += "gamedata does not decode: " + career.error + "\n";
    const storefile::Settings settings = storefile::readSettings(j.dataFile("gamesett"));
    if (!settings.ok) problems += "gamesett does not decode: " + settings.error + "\n";

    std::vector<unsigned char> record;
    std::string error;
    // The engine's reader is tried only on a record that could be taken out of its file. A decode
    // that succeeds but lists repairs still counts as a problem, because a store the program wrote
    // itself should need none.
    if (storefile::readRecord(j.dataFile("gamedata"), record, &error)) {
        const storefile::Shape shape = storefile::readShape(kStoresJson);
        CareerRecord engineRecord = recordOfShape(shape);
        std::vector<std::string> repairs;
        if (!engineRecord.decode(toArray(record), shape.upgradeItems, &error, &repairs))
            problems += "the engine refuses gamedata: " + error + "\n";
        for (const std::string& repair : repairs) problems += "the engine mends gamedata: " + repair + "\n";
    }
    if (storefile::readRecord(j.dataFile("gamesett"), record, &error)) {
        SettingsRecord engineSettings;
        int repairs = 0;
        if (!engineSettings.decode(toArray(record), &repairs) || repairs > 0)
            problems += "the engine refuses or mends gamesett\n";
    }
    return problems;
}

std::string badOutput(const journey::Run& run) {
    std::string problems;
    std::istringstream lines(run.out + run.err);
    for (std::string text; std::getline(lines, text);) {
        for (const std::string& bad : kBadOutput) {
            if (contains(text, bad)) {
                problems += "printed: " + text + "\n";
                // A line is reported once, even when it holds several of the bad phrases.
                break;
            }
        }
    }
    return problems;
}

// What the career must still hold, unless the walk chose a new career: the game, a car when the
// seed owned one, and every event the seed had cleared.
std::string checkKept(const storefile::SeedFacts& seed, const storefile::Career& career) {
    std::string problems;
    // A career that did not decode has been reported by checkStores already; comparing its fields
    // would only add misleading problems.
    if (!career.ok) return problems;
    if (seed.gameExists && !career.gameExists) problems += "the career is gone\n";
    if (!seed.owned.empty() && career.ownedCars().empty()) problems += "every car is gone\n";
    for (const auto& [s, e] : seed.cleared) {
        if (!career.isCleared(s, e))
            problems += "event " + std::to_string(s) + "/" + std::to_string(e) + " is no longer cleared\n";
    }
    return problems;
}

}  // namespace

// The order matters: walk seed 7 takes index 7 % 5 = 2, sector0-last. Adding or moving a name
// changes the starting store of existing walk seeds.
const std::vector<std::string> kStoreSeeds = {"no-career", "one-car", "sector0-last", "sector2-last",
                                              "bonus-last"};

Walk make(unsigned seed, int frames) {
    Dice dice(seed);
    Walk w;
    w.seed = seed;
    w.frames = frames;
    w.storeSeed = kStoreSeeds[seed % kStoreSeeds.size()];
    // The exit falls between a third of the run and 11 frames before its bound: for 1500 frames,
    // 500 + below(990) gives 500 to 1489. `frames` must be at least 16, or below() gets no
    // positive range.
    w.exitFrame = frames / 3 + dice.below(frames - frames / 3 - 10);
    // One walk in four has a save cut. The number after the colon says which save of that store is
    // interrupted, from the first to the sixth.
    if (dice.below(4) == 0) {
        w.saveCut =
            std::string(dice.below(2) ? "gamedata" : "gamesett") + ":" + std::to_string(dice.between(1, 6));
    }
    std::string& s = w.script;
    // The kind and the point are drawn on every pass, even when the branch taken does not use the
    // point. Kinds 93 to 99 match no branch and leave a gap without input.
    for (int frame = dice.between(5, 40); frame < w.exitFrame; frame += dice.between(3, 28)) {
        const int kind = dice.below(100);
        const int x = dice.below(SCREEN_W);
        const int y = dice.below(SCREEN_H);
        if (kind < 52) {
            // A tap on something the screen shows now.
            s += line(frame, "tap-place " + std::to_string(dice.below(1000)));
        } else if (kind < 64) {
            s += journey::tap(frame, x, y);
        } else if (kind < 72) {
            const bool across = dice.below(2) == 0;
            const int length = dice.between(-500, 500);
            // The swipe runs along one axis, at half length when vertical, and its end is held on
            // the screen: from x 900 with length 300 it ends at 1023.
            const int x1 = std::clamp(across ? x + length : x, 0, SCREEN_W - 1);
            const int y1 = std::clamp(across ? y : y + length / 2, 0, SCREEN_H - 1);
            const int steps = dice.between(2, 8);
            s += journey::swipe(frame, steps, x, y, x1, y1);
            // Moving `frame` on by the length of the gesture keeps the next action from starting
            // in the middle of it.
            frame += steps;
        } else if (kind < 77) {
            const int held = dice.between(10, 60);
            s += journey::hold(frame, held, x, y);
            frame += held;
        } else if (kind < 83) {
            s += line(frame, "tilt " + std::to_string(dice.between(-45, 45)));
            // `frame` is not moved on here, so later touches can land while the tilt is held. The
            // script's lines can therefore be out of frame order.
            s += line(frame + dice.between(20, 150), "tilt 0");
        } else if (kind < 87) {
            const int steps = dice.between(3, 6);
            const bool down = dice.below(3) != 0;
            // The start is held to y 500 at most, so a downward swipe of 80 ends on the screen at
            // 580.
            s += twoFingers(frame, steps, std::min(x, SCREEN_W - 260), std::min(y, SCREEN_H - 100),
                            down ? 0 : 150, down ? 80 : 0);
            frame += steps + 1;
        } else if (kind < 91) {
            // Minimised and restored, or the system's sleep and wake.
            const bool sleep = dice.below(3) == 0;
            s += line(frame, std::string("navigator windowState ") + (sleep ? "sleep" : "thumbnail"));
            const int away = dice.between(5, 90);
            s += line(frame + away, std::string("navigator windowState ") + (sleep ? "wake" : "fullscreen"));
            // No new action starts while the window is away, since the loop resumes after its
            // return.
            frame += away;
        } else if (kind < 93) {
            s += line(frame, "input show");
            s += line(frame + dice.between(5, 60), "input hide");
        }
    }
    s += line(w.exitFrame, "navigator exit");
    return w;
}

std::string run(const Walk& w) {
    journey::Journey j("walk-" + std::to_string(w.seed));
    j.useResources(kE2e);
    j.seed(kE2e + "/seeds/" + w.storeSeed);
    j.setEnv("VOSKET_TEST_SAVE_CUT", w.saveCut);
    const journey::Run walked = j.run(w.script, w.frames);

    std::string problems;
    // The test hook ends the process with 75 when it cuts a save, so that code is accepted only if
    // a cut was asked for. A walk may also end with 0 because the chosen save was never reached.
    const bool cut = !w.saveCut.empty() && walked.exitCode == 75;
    if (walked.exitCode != 0 && !cut)
        problems += "the walk ended with " + std::to_string(walked.exitCode) + "\n";
    problems += badOutput(walked);
    storefile::Career career;
    problems += checkStores(j, career);
    // Starting a new career discards the old one by design, so the comparison with the seed
    // applies only if that state was never entered.
    if (!walked.traced({NEW_CAREER_STATE}))
        problems += checkKept(storefile::readSeedFacts(kStoresJson, w.storeSeed), career);

    // The next start from what the walk left.
    j.setEnv("VOSKET_TEST_SAVE_CUT", "");
    // The hook is cleared first, so this start can save normally. It runs in the same journey
    // folder without reseeding, which is what makes it read the walk's own stores.
    const journey::Run next = j.run("", NEXT_START_FRAMES);
    if (next.exitCode != 0) problems += "the next start ended with " + std::to_string(next.exitCode) + "\n";
    problems += badOutput(next);
    if (next.traced({FILE_SAVE_ERROR_STATE})) problems += "the next start shows the storage error\n";
    const bool settled = std::any_of(kSettled.begin(), kSettled.end(),
                                     [&](const std::string& state) { return next.traced({state}); });
    if (!settled) problems += "the next start reaches neither the main menu nor the resume prompt\n";

    if (!problems.empty()) {
        // The heading is added only when there are problems, because callers take an empty string
        // as success.
        problems = "walk " + std::to_string(w.seed) + " from " + w.storeSeed + " (" +
                   std::to_string(w.frames) + " frames, exit at " + std::to_string(w.exitFrame) +
                   (w.saveCut.empty() ? "" : ", save cut " + w.saveCut) + "), script and output in " +
                   walked.keptIn + ":\n" + problems;
    }
    return problems;
}

std::vector<unsigned> parseSeeds(const std::string& list) {
    std::vector<unsigned> seeds;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        // "1-5,9" gives 1, 2, 3, 4, 5, 9. Both ends of a range are parsed before any seed is
        // added, so "3-" adds nothing, and a range whose start is above its end is empty. Repeated
        // seeds are kept.
        const size_t dash = part.find('-');
        try {
            if (dash == std::string::npos) {
                seeds.push_back(static_cast<unsigned>(std::stoul(part)));
            } else {
                const unsigned from = static_cast<unsigned>(std::stoul(part.substr(0, dash)));
                const unsigned to = static_cast<unsigned>(std::stoul(part.substr(dash + 1)));
                for (unsigned s = from; s <= to; ++s) seeds.push_back(s);
            }
        } catch (const std::exception&) {
            // A part that is no number names no seed.
        }
    }
    return seeds;
}

}  // namespace walk
