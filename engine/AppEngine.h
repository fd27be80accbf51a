#pragma once

#include <atomic>
#include <mutex>

#include "engine/Event.h"
#include "engine/UpgradeTree.h"
#include "framework/ResourceManager.h"
#include "media/PlayerListener.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/array.h"

class VosketApp;

MIDP_DECLARE_CLASS_DESCRIPTOR(AppEngine);

// The game's engine: its one full-screen canvas, the owner of every framework service, the
// holder of the game data tables, the career and the settings, and the home of the interface
// widgets both scenes share. There is exactly one; every subsystem reaches it through getCanvas.
//
// The class is large, so its operations live in files named after what they hold (CarTable.cpp,
// Helpers3D.cpp, ...). Members are declared below in their construction order, one block per
// concern; a block's comment says which file defines its operations.
class AppEngine : public midp::Canvas, public midp::PlayerListener {
public:
    // Makes the single engine for the MIDlet and stores it as the instance getCanvas returns.
    static AppEngine* createAppEngine(VosketApp* midlet);
    // The single engine; null before createAppEngine has finished and after it is destroyed.
    static AppEngine* getCanvas();

    explicit AppEngine(VosketApp* midlet);
    ~AppEngine() override;
    AppEngine(const AppEngine&) = delete;
    AppEngine& operator=(const AppEngine&) = delete;

    midp::Class* getClass() override;
    void paint(midp::Graphics* graphics) override;
    void playerUpdate(const midp::Player* player, const char* event, midp::Object* data) override;

    // ---- Record stores: busy bytes and the saved-state lock (Career.cpp, Settings.cpp) ----
private:
    // Taken by a save while it writes its store; the loaders wait for them to be free.
    std::atomic_flag m_settingsBusy;
    std::atomic_flag m_gameDataBusy;
    // Held by every change of a saved member and while a save builds its bytes.
    std::mutex m_savedStateMutex;

    // ---- Life cycle (AppEngine.cpp) ----
private:
    VosketApp* m_midlet = nullptr;

    // ---- Interface state ----

    // ---- Framework services ----
private:
    ResourceManager m_resourceManager;

    // ---- Version text and touch queue ----

    // ---- Keys, commands, soft keys and swipes (Keys.cpp, SoftKeys.cpp) ----

    // ---- Fonts, language and text services (EngineText.cpp, StartupText.cpp) ----

    // ---- Post effects, fades and scenes ----

    // ---- Settings (Settings.cpp) ----

    // ---- Tuner-shop table (TunerShopTable.cpp) ----
public:
    // Reads tunershop.bin (resource 413) into the catalogue. Returns whether the table was
    // taken; a refused file keeps the previous catalogue and prints one line naming the file.
    // The career sizes every group's m_carLevels later, so this runs before it is reset or loaded.
    bool loadTunershopData();
    // The same over the file's bytes.
    bool loadTunershopData(const midp::array<signed char>& bytes);
    // The catalogue: UpgradeType::COUNT types. The front end's shop builds each type's m_menu.
    midp::array<UpgradeType>& getUpgradeTypes() { return m_upgradeTypes; }

private:
    midp::array<UpgradeType> m_upgradeTypes;

    // ---- Career state (Career.cpp, CareerRules.cpp) ----
public:
    // The car the car table's active-car forms read: the front end's temporary choice while it
    // has one, else the career's active car.
    signed char rmsGetActiveCarIndex() const { return m_tempActiveCar >= 0 ? m_tempActiveCar : m_activeCar; }

private:
    signed char m_activeCar = 0;       // the career's active car; -1 none
    signed char m_tempActiveCar = -1;  // the quick-race chooser's car while it is open; -1 none

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----
public:
    // Read tracks.bin (resource 644) and splines.bin (resource 67). Each returns whether its
    // table was taken; a refused file keeps the previous columns and prints one line naming it.
    bool loadTrackData();
    bool loadSplineData();
    // The same over a file's bytes (the loaders above read the whole file first).
    bool loadTrackData(const midp::array<signed char>& bytes);
    bool loadSplineData(const midp::array<signed char>& bytes);

    // The track of the current or next race. Selecting one loads nothing: the accessors below
    // follow the index.
    void loadTrack(int track) { m_currentTrack = track; }
    int getCurrentTrack() const { return m_currentTrack; }

    int getNumEnvironments() const { return m_envSceneIds.length; }
    int getNumTracks() const { return m_trackEnvironments.length; }
    int getNumSplinePieces() const { return m_splineBoxes.length; }

    // The current track's environment and what it names; the current track must be a row of the
    // table.
    int getTrackEnvironment() const;
    int getTrackEnvironmentResID() const;
    int getTrackEnvironmentMapResID() const;
    int getTrackSkyDomeGeomResID() const;  // merged object id of the sky-dome node
    int getTrackSkyDomeTextureResID() const;
    int getTrackFogColor() const;   // 0xRRGGBB
    int getTrackDataResID() const;  // the current track's layout file

    // By track index (a row of the table).
    int getTrackFlags(int track) const;     // TRACK_FLAG_* bits, sign-extended
    int getTrackDistance(int track) const;  // 16.16 length of one lap

    // A piece's ground rectangle (x0, z0, x1, z1) and its centre-line nodes (x, y, z, corner
    // rating), 16.16 in the piece's own coordinates. Both share the table's storage: callers read
    // them and never write.
    midp::array<int> getSplineBoundingBox(int piece) const;
    midp::array<midp::array<int>> getSplineNodes(int piece) const;

    // A stored value nothing reads.
    void setLastTrackLength(int length) { m_lastTrackLength = length; }
    int getLastTrackLength() const { return m_lastTrackLength; }

    static constexpr int TRACK_FLAG_COUNT_LAPS = 1;      // laps counted when the distance wraps
    static constexpr int TRACK_FLAG_POINT_TO_POINT = 2;  // open spline with a finish line
    static constexpr int MAX_CORNER_RATING = 3;          // ratings run from -3 to 3

private:
    // Environments, one element per environment.
    midp::array<short> m_envSceneIds;       // scenery scene resource
    midp::array<short> m_envMapIds;         // environment-map image resource
    midp::array<short> m_envSkyDomeIds;     // merged object id of the sky-dome node
    midp::array<short> m_envSkyTextureIds;  // sky-dome image resource
    midp::array<int> m_envFogColors;        // 0xRRGGBB
    // Tracks, one element per track.
    midp::array<short> m_trackEnvironments;  // environment row
    midp::array<short> m_trackDataIds;       // layout file resource
    midp::array<signed char> m_trackFlags;
    midp::array<int> m_trackDistances;  // 16.16
    int m_currentTrack = 0;
    int m_lastTrackLength = 0;
    // Track pieces: a box of four values and N nodes of four values each.
    midp::array<midp::array<int>> m_splineBoxes;
    midp::array<midp::array<midp::array<int>>> m_splineNodes;

    // ---- Racing car parameters (RaceSetup.cpp) ----

    // ---- Icon menu, car carousel, message window, title bar, loading screen ----

    // ---- Car table (CarTable.cpp, LoadBlock.cpp) ----
public:
    // The whole content of a resource as a new array, sized by the file's size; empty when the
    // resource cannot be opened.
    midp::array<signed char> loadBlock(short resource);

    // Reads cars.bin into the columns below. A damaged file is refused with one printed line
    // naming it and the previous columns stay; returns whether the table was taken.
    bool loadCarData();
    // The same over the bytes of a car table file.
    bool loadCarData(const midp::array<signed char>& bytes);
    // The number of cars N; car indices are 0 to N - 1. Accessors take a valid car index and a
    // gear index below the car's gear count; they do not check them.
    int getNumCars() const { return m_carMakeIds.length; }
    int getCarMakeStringID(short car) const { return m_carMakeIds[car]; }
    int getCarDescriptionStringID(int car) const { return m_carDescriptionIds[car]; }
    int getCarSector(int car) const { return m_carSectors[car]; }
    int getCarMeshChassisResID(int car) const { return m_carChassisMeshIds[car]; }
    int getCarTextureResID(int car) const { return m_carTextureIds[car]; }
    int getCarTextureBodykitResID(int car) const { return m_carBodykitTextureIds[car]; }
    int getCarPrice(int car) const { return m_carPrices[car]; }
    int getCarUpgradeScale(int car) const { return m_carUpgradeScales[car]; }  // 16.16
    // True when the car's flag word has any bit of the mask (1: sold in the shop).
    bool getCarFlags(int car, int mask) const { return (m_carFlags[car] & mask) != 0; }
    int getCarDefaultColor(int car) const { return m_carDefaultColors[car]; }  // ARGB, alpha 0xFF
    int getCarDefaultWheelMeshId(int car) const { return m_carDefaultWheels[car]; }
    // Chassis heights (16.16), of the body kit when bodykit is set.
    int getCarChassisYMinF(int car, bool bodykit) const;
    int getCarChassisYMaxF(int car, bool bodykit) const;
    int getCarParamTyres(int car) const { return m_carTyres[car]; }
    int getCarParamSteeringInc(int car) const { return m_carSteeringInc[car]; }
    int getCarParamSteeringRecentreInc(int car) const { return m_carSteeringRecentreInc[car]; }
    int getCarParamSteeringMax(int car) const { return m_carSteeringMax[car]; }
    int getCarParamRollOffset(int car) const { return m_carRollOffset[car]; }
    int getCarParamRollSlope(int car) const { return m_carRollSlope[car]; }
    int getCarParamRollSteer(int car) const { return m_carRollSteer[car]; }
    int getCarNumGears(int car) const { return m_carNumGears[car]; }
    int getCarGearAccel(int car, int gear) const { return m_carGearAccel[car][gear]; }
    int getCarGearMinSpeed(int car, int gear) const { return m_carGearMinSpeed[car][gear]; }  // 16.16
    int getCarGearMaxSpeed(int car, int gear) const { return m_carGearMaxSpeed[car][gear]; }  // 16.16
    // The car's per-gear arrays themselves (shared, not copied).
    midp::array<int>& getCarGearAccelData(int car) { return m_carGearAccel[car]; }
    midp::array<int>& getCarGearMinSpeedData(int car) { return m_carGearMinSpeed[car]; }
    midp::array<int>& getCarGearMaxSpeedData(int car) { return m_carGearMaxSpeed[car]; }
    int getCarEngineSoundHi(int car) const { return m_carEngineSoundHi[car]; }
    int getCarEngineSoundMed(int car) const { return m_carEngineSoundMed[car]; }
    int getCarEngineSoundLo(int car) const { return m_carEngineSoundLo[car]; }

    // The same for the active car (rmsGetActiveCarIndex).
    int getCarParamTyres() const { return getCarParamTyres(rmsGetActiveCarIndex()); }
    int getCarParamSteeringInc() const { return getCarParamSteeringInc(rmsGetActiveCarIndex()); }
    int getCarParamSteeringRecentreInc() const {
        return getCarParamSteeringRecentreInc(rmsGetActiveCarIndex());
    }
    int getCarParamSteeringMax() const { return getCarParamSteeringMax(rmsGetActiveCarIndex()); }
    int getCarParamRollOffset() const { return getCarParamRollOffset(rmsGetActiveCarIndex()); }
    int getCarParamRollSlope() const { return getCarParamRollSlope(rmsGetActiveCarIndex()); }
    int getCarParamRollSteer() const { return getCarParamRollSteer(rmsGetActiveCarIndex()); }
    int getCarNumGears() const { return getCarNumGears(rmsGetActiveCarIndex()); }
    midp::array<int>& getCarGearAccelData() { return getCarGearAccelData(rmsGetActiveCarIndex()); }
    midp::array<int>& getCarGearMinSpeedData() { return getCarGearMinSpeedData(rmsGetActiveCarIndex()); }
    midp::array<int>& getCarGearMaxSpeedData() { return getCarGearMaxSpeedData(rmsGetActiveCarIndex()); }
    int getCarGearAccel(signed char gear) const { return getCarGearAccel(rmsGetActiveCarIndex(), gear); }
    int getCarGearMinSpeed(signed char gear) const {
        return getCarGearMinSpeed(rmsGetActiveCarIndex(), gear);
    }
    int getCarGearMaxSpeed(signed char gear) const {
        return getCarGearMaxSpeed(rmsGetActiveCarIndex(), gear);
    }

    // The number of cars sold in the shop (flag bit 1).
    int getNumCarsBuyable() const;
    // The lowest car whose description text id is id, or -1.
    int getCarFromDescriptionStringID(short id) const;
    // The number of cars with this texture resource.
    int getNumCarsWithTexture(int texture) const;
    // The car at which the count of cars with this texture (counted from 0 in index order,
    // skipping the excluded car) reaches n, or -1.
    int getNthCarWithTexture(int texture, int n, int excluded) const;
    int getNthCarWithTexture(int texture, int n) const { return getNthCarWithTexture(texture, n, -1); }
    // Removes the last occurrence of car from a per-car list (N entries, -1 for empty ones): the
    // entries after it move one place forward and the last entry becomes -1. Absent: no change.
    void removeCarFromList(midp::array<short>& list, signed char car) const;

    // The fewest cars a table may hold: the game names cars up to 17 by number.
    static constexpr int MIN_CAR_COUNT = 18;

private:
    midp::array<short> m_carMakeIds;
    midp::array<short> m_carDescriptionIds;
    midp::array<short> m_carSectors;
    midp::array<short> m_carChassisMeshIds;
    midp::array<short> m_carTextureIds;
    midp::array<short> m_carBodykitTextureIds;
    midp::array<short> m_carUnlockSectors;
    midp::array<short> m_carUnlockEvents;
    midp::array<int> m_carStylePoints;
    midp::array<int> m_carPrices;
    midp::array<int> m_carUpgradeScales;  // 16.16
    midp::array<int> m_carFlags;
    midp::array<int> m_carDefaultColors;
    midp::array<int> m_carDefaultWheels;
    midp::array<int> m_carChassisYMin;  // 16.16, and the three below
    midp::array<int> m_carChassisYMax;
    midp::array<int> m_carBodykitChassisYMin;
    midp::array<int> m_carBodykitChassisYMax;
    midp::array<int> m_carTyres;
    midp::array<int> m_carSteeringInc;
    midp::array<int> m_carSteeringRecentreInc;
    midp::array<int> m_carSteeringMax;
    midp::array<int> m_carRollOffset;
    midp::array<int> m_carRollSlope;
    midp::array<int> m_carRollSteer;
    midp::array<signed char> m_carNumGears;
    midp::array<midp::array<int>> m_carGearAccel;
    midp::array<midp::array<int>> m_carGearMaxSpeed;  // 16.16
    midp::array<midp::array<int>> m_carGearMinSpeed;  // 16.16, five sixths of the gear below's top
    midp::array<int> m_carEngineSoundHi;
    midp::array<int> m_carEngineSoundMed;
    midp::array<int> m_carEngineSoundLo;

    // ---- Track-side object table (ObjectTable.cpp) ----
public:
    // Reads objects.bin into the columns below (after the car table, whose car count bounds the
    // car types). A damaged file is refused with one printed line naming it and the previous
    // columns stay; returns whether the table was taken.
    bool loadObjectData();
    // The same over the bytes of an object table file.
    bool loadObjectData(const midp::array<signed char>& bytes);
    // The number of object types; accessors take a type below it and do not check it.
    int getNumObjectTypes() const { return m_objectCarTypes.length; }
    int getObjectCarType(int type) const { return m_objectCarTypes[type]; }  // car index, -1 none
    int getObjectMesh(int type) const { return m_objectMeshes[type]; }       // merged object id
    int getObjectFlags(int type) const { return m_objectFlags[type]; }
    int getObjectCost(int type) const { return m_objectCosts[type]; }
    int getObjectWeight(int type) const { return m_objectWeights[type]; }
    int getObjectHealthMultiplier(int type) const { return m_objectHealthMultipliers[type]; }  // 16.16
    // ARGB with alpha 0xFF; 0xFF000000 keeps the model's own colour.
    int getObjectColor(int type) const { return m_objectColors[type]; }

private:
    midp::array<short> m_objectCarTypes;
    midp::array<short> m_objectMeshes;
    midp::array<short> m_objectFlags;
    midp::array<short> m_objectCosts;
    midp::array<int> m_objectWeights;
    midp::array<int> m_objectHealthMultipliers;
    midp::array<int> m_objectColors;

    // ---- Sectors, events and cutscenes (EventTable.cpp) ----
public:
    // Reads events.bin (resource 43) and replaces the sectors. The events name tracks and cars,
    // so the track and car tables are loaded first. A missing or refused file keeps the previous
    // sectors, prints one line naming the file and gives false.
    bool loadEventSectorData();
    // The first sector (in table order) holding an event on the track, or -1.
    int findTrackEventSectorIndex(signed char track);
    // Sets rival slot's car in the tutorial event (event 0 of sector 4), which the network lobby
    // races; a slot the event does not have is ignored.
    void setMultiplayerOpponent(int slot, int car);

private:
    midp::array<Sector> m_sectors;

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (Helpers3D.cpp) ----

    // ---- Utilities (EngineUtils.cpp) ----
};
