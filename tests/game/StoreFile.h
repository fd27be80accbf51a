#pragma once

// A small decoder of the game's saved stores for the tests, written from the file formats alone
// (not through the game's readers): the record store file, the career record of "gamedata" shaped
// by the e2e folder's stores.json, and the settings record of "gamesett". It accepts only what the
// game writes: the current store form with its checksums, one record, the current record format
// and no byte left over.

#include <string>
#include <utility>
#include <vector>

namespace storefile {

// The career record's shape as stores.json gives it (from the tables).
struct Shape {
    bool ok = false;
    int format = 0;
    std::vector<std::vector<std::vector<int>>> steps;  // [sector][event][slot]: cutscene steps
    int cars = 0;
    int tracks = 0;
    int quickSlots = 0;
    int driftEvents = 0;
    std::vector<std::vector<int>> upgradeItems;  // [type][group]: items
};

struct TrackRecord {
    int bestLap = 0;
    int bestRace = 0;
    int bestStyle = 0;
};

struct QuickSlot {
    int bestRace = 0;
    int bestLap = 0;
};

struct Career {
    bool ok = false;    // the file and the record were accepted
    std::string error;  // why not
    bool gameExists = false;
    int activeCar = -1;
    int cash = 0;
    int stylePoints = 0;
    int quickRaceUnlockLevel = 0;
    bool raceInProgress = false;
    int raceMode = 0;
    int raceSector = 0;
    int raceEvent = 0;
    int openingCount = 0;
    std::vector<bool> hints;                                         // [type]
    std::vector<std::vector<bool>> cleared;                          // [sector][event]
    std::vector<std::vector<std::vector<std::vector<bool>>>> shown;  // [sector][event][slot][step]
    std::vector<int> owned;                                          // owned-list entry per car, -1: none
    std::vector<int> colours;                                        // ARGB per car
    std::vector<int> forSale;                                        // for-sale-list entry per car, -1: none
    std::vector<TrackRecord> tracks;
    std::vector<QuickSlot> quickSlots;
    std::vector<int> driftScores;                       // per drift event, -1: none yet
    std::vector<std::vector<std::vector<int>>> levels;  // [type][group][car]

    // The cars of the owned list, in its order.
    std::vector<int> ownedCars() const;
    bool isCleared(int sector, int event) const;
};

struct Settings {
    bool ok = false;
    std::string error;
    float soundVolume = 0;
    float musicVolume = 0;
    bool vibration = false;
    bool carMarkers = false;
    bool unitsMiles = false;
    bool noticeShown = false;
    int callToActionCount = 0;
};

// What stores.json says of a seed.
struct SeedFacts {
    bool ok = false;
    bool gameExists = false;
    int activeCar = -1;
    int cash = 0;
    int stylePoints = 0;
    int openingCount = 0;
    std::vector<int> owned;                    // the owned cars
    std::vector<std::pair<int, int>> cleared;  // (sector, event)
};

// The record of a store file (record 1 of one), or false with the reason.
bool readRecord(const std::string& path, std::vector<unsigned char>& record, std::string* error);

Shape readShape(const std::string& storesJson);
SeedFacts readSeedFacts(const std::string& storesJson, const std::string& seed);

// The career of a "gamedata" file, shaped by the stores.json file at storesJson.
Career readCareer(const std::string& path, const std::string& storesJson);
Career decodeCareer(const std::vector<unsigned char>& record, const Shape& shape);
Settings readSettings(const std::string& path);

}  // namespace storefile
