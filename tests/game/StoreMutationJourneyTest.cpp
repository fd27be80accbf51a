// Changed store files on the program: the e2e folder with a saved career (the sector0-last seed),
// one store file changed as a row of tests/engine/StoreMutations.h says, a start, and the start
// after it. The first start must come back to the saved career or settings, or begin anew with
// the changed file kept aside byte for byte and one line naming the copy; it ends with exit 0 and
// no sanitizer report, and the next start takes what it wrote without a word or another copy.
//
// CI runs the fixed sample below. VOSKET_STORE_ROWS=all runs every named row, a list of row names
// separated by "|" runs those; VOSKET_DAMAGE_JOBS runs that many at once (scripts/damaged stores
// runs them all). Each run is kept under journeys/store-mutations/, and summary.txt there lists
// every row's outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/engine/StoreMutations.h"
#include "tests/game/Journey.h"
#include "tests/game/StoreFile.h"

namespace {

namespace fs = std::filesystem;
using namespace storemutations;

const std::string kE2e = std::string(VOSKET_RESPACK_DIR) + "/e2e";
const std::string kStoresJson = kE2e + "/stores.json";
const std::string kSeed = kE2e + "/seeds/sector0-last";
const std::string kKept = std::string(VOSKET_JOURNEY_DIR) + "/store-mutations";
// Enough frames for a start to load both stores, save what it asked for and settle.
constexpr int kFrames = 200;

// What CI runs: a career record one byte too long (checksum right) and a store of no record, both
// of which once began a new career over the saved one without a copy (the engine's table runs
// every row).
const char* const kSample[] = {"gamedata: one byte appended, checksum right", "gamedata: no record"};

bool sanitizerReport(const journey::Run& run) {
    return run.err.find("Sanitizer") != std::string::npos ||
           run.err.find("runtime error:") != std::string::npos;
}

bool printsAStoreLine(const journey::Run& run) {
    const std::string text = run.out + run.err;
    for (const char* mark : {"refused", "damaged", "gamedata:", "gamesett:"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}

// The data folder's copies kept aside.
std::vector<std::string> keptCopies(const std::string& dataFolder) {
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dataFolder))
        if (entry.path().filename().string().find(".damaged") != std::string::npos)
            kept.push_back(entry.path().filename().string());
    return kept;
}

// The store file at path when it holds one record; when it holds more (a row adds a second
// record, which the game keeps), a copy beside it holding record 1 alone, for the test decoder.
std::string withRecordOneOnly(const std::string& path) {
    const Bytes file = fileBytes(path);
    auto intAt = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 4 && i < file.size(); ++i) value = value << 8 | file[i];
        return value;
    };
    if (file.size() < 16 || intAt(8) <= 1) return path;
    const size_t length = static_cast<size_t>(intAt(12));
    if (16 + length > file.size()) return path;
    const std::string copy = path + ".record1";
    putFile(copy, storeFile({Bytes(file.begin() + 16, file.begin() + 16 + static_cast<long>(length))}));
    return copy;
}

struct Result {
    std::string failure;  // empty when the row came to what it allows
    Outcome outcome = EITHER;
};

Result runRow(const Row& row, const Saved& saved) {
    Result result;
    std::string& wrong = result.failure;
    std::string name = row.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    journey::Journey j("store-mutations/" + name);
    j.useResources(kE2e);
    j.seed(kSeed);
    j.passOnErrors(false);
    const Bytes changed = row.file(saved);
    const std::string file = j.dataFile(kStoreNames[row.store]);
    putFile(file, changed);

    const journey::Run first = j.run("", kFrames);
    if (first.exitCode != 0) wrong += "the start ended with " + std::to_string(first.exitCode) + "; ";
    if (sanitizerReport(first)) wrong += "a sanitizer report; ";
    const storefile::Career career =
        storefile::readCareer(withRecordOneOnly(j.dataFile("gamedata")), kStoresJson);
    const storefile::Settings settings = storefile::readSettings(withRecordOneOnly(j.dataFile("gamesett")));
    const std::vector<std::string> kept = keptCopies(j.work() + "/data");
    if (!career.ok) wrong += "the career written does not read back: " + career.error + "; ";
    if (!settings.ok) wrong += "the settings written do not read back: " + settings.error + "; ";
    const bool careerBack = career.ok && career.isCleared(0, 6);
    if (kept.empty()) {
        result.outcome = BACK;
        if (!careerBack) wrong += "the saved career is gone and nothing was kept; ";
        if (printsAStoreLine(first)) wrong += "a line for a store taken; ";
    } else {
        result.outcome = KEPT;
        const std::string copy = file + ".damaged";
        if (kept != std::vector<std::string>{std::string(kStoreNames[row.store]) + ".damaged"})
            wrong += "kept copies other than one; ";
        if (fileBytes(copy) != changed) wrong += "the kept copy is not the file as it was; ";
        if ((first.out + first.err).find(copy) == std::string::npos) wrong += "no line names the kept copy; ";
        if (row.store == GAME_DATA && careerBack) wrong += "the career was kept aside but is still there; ";
        if (row.store == SETTINGS && !careerBack) wrong += "the career is gone with the settings; ";
    }
    if (row.outcome != EITHER && result.outcome != row.outcome)
        wrong += std::string("came to ") + kOutcomeNames[result.outcome] + "; ";

    const journey::Run next = j.run("", kFrames);
    if (next.exitCode != 0) wrong += "the next start ended with " + std::to_string(next.exitCode) + "; ";
    if (printsAStoreLine(next)) wrong += "the next start prints a store line (" + next.keptIn + "); ";
    if (keptCopies(j.work() + "/data") != kept) wrong += "the next start keeps another copy; ";
    if (!wrong.empty()) wrong += "(" + first.keptIn + ")";
    return result;
}

int jobs() {
    const char* value = std::getenv("VOSKET_DAMAGE_JOBS");
    return std::clamp(value != nullptr ? std::atoi(value) : 1, 1, 8);
}

TEST(StoreMutationJourney, EachStartComesBackToTheSavedStoresOrKeepsTheChangedFileAside) {
    Saved saved;
    saved.careerFile = fileBytes(kSeed + "/gamedata");
    saved.settingsFile = fileBytes(kSeed + "/gamesett");
    std::vector<unsigned char> record;
    std::string error;
    ASSERT_TRUE(storefile::readRecord(kSeed + "/gamedata", record, &error)) << error;
    saved.career = record;
    ASSERT_TRUE(storefile::readRecord(kSeed + "/gamesett", record, &error)) << error;
    saved.settings = record;

    bool all = false;
    std::vector<std::string> names = chosenRowNames(&all);
    if (!all && names.empty()) names.assign(std::begin(kSample), std::end(kSample));
    std::vector<Row> rows;
    for (const Row& row : namedRows())
        if (all || std::find(names.begin(), names.end(), row.name) != names.end()) rows.push_back(row);
    ASSERT_EQ(rows.size(), all ? namedRows().size() : names.size()) << "a row name is not a row";

    std::vector<Result> results(rows.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs(); ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < rows.size(); i = next++) results[i] = runRow(rows[i], saved);
        });
    }
    for (std::thread& worker : workers) worker.join();

    fs::create_directories(kKept);
    std::ofstream summary(kKept + "/summary.txt");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Result& r = results[i];
        summary << rows[i].name << " | " << kOutcomeNames[r.outcome]
                << (r.failure.empty() ? "" : " | FAILED: " + r.failure) << "\n";
        EXPECT_EQ(r.failure, "") << rows[i].name;
    }
    std::printf("store mutation journeys: %zu (%s/summary.txt)\n", rows.size(), kKept.c_str());
}

}  // namespace
