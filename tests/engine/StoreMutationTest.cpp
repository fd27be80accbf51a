// Hostile store files: a saved career and settings, one store file changed (a record one byte
// longer or shorter with a correct checksum, an older or newer format, the other store's bytes, an
// empty record before the real one, no record at all, bit flips, cuts), then the start's loads and
// the saves they ask for. Each start must come back to what was saved, or begin anew with the old
// file kept aside byte for byte and one line naming the kept copy; the start after it takes what
// was written without a word.
//
// ctest runs the named rows and a fixed sample of flips and cuts; VOSKET_STORE_ROWS=all flips and
// cuts at many more places (storemutations::flipAndCutRows; scripts/damaged stores).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/rms/RecordStore.h"
#include "tests/engine/CareerFixture.h"
#include "tests/engine/StoreMutations.h"

namespace {

namespace fs = std::filesystem;
using namespace storemutations;

constexpr int OWNED_CAR = 3;

Bytes toBytes(const midp::array<signed char>& a) {
    return Bytes(a.elements(), a.elements() + a.length);
}

bool allRows() {
    bool all = false;
    chosenRowNames(&all);
    return all;
}

class StoreMutation : public CareerFixture {
protected:
    // A career played a little (cash, a car, style points, cleared events), and settings away
    // from the defaults, both saved.
    Saved saveCareerAndSettings() {
        AppEngine& e = engine();
        e.rmsSetGameExists(true);
        e.purchaseCareerCar(OWNED_CAR);
        e.rmsSetActiveCarIndex(OWNED_CAR);
        for (int event = 0; event < 4; ++event) e.setEventCleared(0, event, 3500);
        e.setSoundVolume(0.25f);
        e.setMusicVolume(1.0f);
        e.setCarMarkersEnabled(true);
        e.setCallToActionCount(2);
        EXPECT_TRUE(e.saveRMSGameData());
        EXPECT_TRUE(e.saveRMSAppSettings());
        return {toBytes(e.careerRecord().encode()), toBytes(e.settingsRecord()),
                fileBytes(dataFile("gamedata")), fileBytes(dataFile("gamesett"))};
    }

    // The start's loads (as the start-up runs them) and the saves they ask for, as the saver
    // serves them; what they printed.
    std::string start() {
        AppEngine& e = engine();
        testing::internal::CaptureStdout();
        e.loadRMSAppSettings();
        e.resetRMSGameData();
        e.loadRMSGameData();
        if (saver().m_saveSettings.exchange(false)) e.saveRMSAppSettings();
        if (saver().m_saveGameData.exchange(false)) e.saveRMSGameData();
        return testing::internal::GetCapturedStdout();
    }

    // The copies kept aside in the data folder.
    std::vector<std::string> keptCopies() {
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(dataFile("")))
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                kept.push_back(entry.path().string());
        return kept;
    }

    EngineThread& saver() { return *engine().getSaver(); }

    // Runs a row over the saved stores; empty when the start came to what the row allows, else
    // what went wrong. outcome receives what it came to.
    std::string runRow(const Row& row, const Saved& saved, const Bytes& newCareer, Outcome* outcome) {
        for (const std::string& kept : keptCopies()) fs::remove(kept);
        putFile(dataFile("gamedata"), saved.careerFile);
        putFile(dataFile("gamesett"), saved.settingsFile);
        const Bytes changed = row.file(saved);
        const std::string file = dataFile(kStoreNames[row.store]);
        putFile(file, changed);
        // The start before this one left other values in force.
        engine().setSoundVolume(0.5f);

        const std::string printed = start();
        const std::vector<std::string> kept = keptCopies();
        const Bytes career = toBytes(engine().careerRecord().encode());
        const Bytes settings = toBytes(engine().settingsRecord());
        std::string wrong;
        if (kept.empty()) {
            *outcome = BACK;
            if (career != saved.career) wrong += "the career is not the saved one; ";
            if (settings != saved.settings) wrong += "the settings are not the saved ones; ";
            if (!printed.empty()) wrong += "a line for a store taken: " + printed;
        } else {
            *outcome = KEPT;
            if (kept.size() != 1 || kept[0] != file + ".damaged") wrong += "kept copies other than one; ";
            if (fileBytes(kept[0]) != changed) wrong += "the kept copy is not the file as it was; ";
            if (printed.find(kept[0]) == std::string::npos)
                wrong += "no line names the kept copy: " + printed;
            // The other store is back as it was saved; this one begins anew.
            if (row.store == SETTINGS && career != saved.career) wrong += "the career is not the saved one; ";
            if (row.store == GAME_DATA && career != newCareer) wrong += "not a new career; ";
            if (row.store == GAME_DATA && settings != saved.settings) wrong += "the settings changed; ";
        }
        if (row.outcome != EITHER && *outcome != row.outcome) wrong += "not the row's outcome; ";
        // The next start takes what this one wrote without a word.
        const std::string next = start();
        if (!next.empty()) wrong += "the next start prints: " + next;
        if (keptCopies() != kept) wrong += "the next start keeps a copy; ";
        if (toBytes(engine().careerRecord().encode()) != career) wrong += "the next start's career differs; ";
        return wrong;
    }
};

TEST_F(StoreMutation, EachStartComesBackToTheSavedStoresOrKeepsTheChangedFileAside) {
    const Bytes newCareer = toBytes(engine().careerRecord().encode());
    const Saved saved = saveCareerAndSettings();
    std::vector<Row> rows = namedRows();
    const std::vector<Row> more = flipAndCutRows(saved, allRows());
    rows.insert(rows.end(), more.begin(), more.end());
    int counts[2] = {};
    for (const Row& row : rows) {
        Outcome outcome = EITHER;
        const std::string wrong = runRow(row, saved, newCareer, &outcome);
        EXPECT_EQ(wrong, "") << row.name;
        ++counts[outcome == BACK ? 0 : 1];
    }
    std::printf("store mutation rows: %zu, back: %d, kept aside: %d\n", rows.size(), counts[0], counts[1]);
}

// Refusals one after another never lose a copy kept before: a refused record, then a damaged
// file, then a refused record again, each kept under a name of its own.
TEST_F(StoreMutation, AKeptCopyIsNeverReplacedByALaterOne) {
    const Saved saved = saveCareerAndSettings();
    const std::vector<Bytes> changes = {storeFile({withFormat(saved.career, 56)}),
                                        cut(saved.careerFile, saved.careerFile.size() / 2), storeFile({})};
    const std::string names[] = {"gamedata.damaged", "gamedata.damaged.2", "gamedata.damaged.3"};
    for (size_t i = 0; i < changes.size(); ++i) {
        putFile(dataFile("gamedata"), changes[i]);
        const std::string printed = start();
        EXPECT_NE(printed.find(dataFile(names[i])), std::string::npos) << printed;
        for (size_t k = 0; k <= i; ++k) EXPECT_EQ(fileBytes(dataFile(names[k])), changes[k]) << names[k];
    }
}

// When the refused file cannot be kept aside (every kept-copy name is taken), nothing is written
// over it this run, and the failed save is there for the front end to tell.
TEST_F(StoreMutation, ARefusedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    const Saved saved = saveCareerAndSettings();
    for (int copy = 1; copy <= midp::RecordStore::MAX_KEPT_COPIES; ++copy)
        fs::create_directory(dataFile("gamedata.damaged" + (copy == 1 ? "" : "." + std::to_string(copy))));
    const Bytes changed = storeFile({withFormat(saved.career, 56)});
    putFile(dataFile("gamedata"), changed);
    const std::string printed = start();
    EXPECT_NE(printed.find("cannot be kept"), std::string::npos) << printed;
    EXPECT_FALSE(engine().saveRMSGameData());
    EXPECT_TRUE(engine().hasSaveFailed());
    EXPECT_EQ(fileBytes(dataFile("gamedata")), changed);
    EXPECT_EQ(toBytes(engine().settingsRecord()), saved.settings) << "the settings are not touched";
}

}  // namespace
