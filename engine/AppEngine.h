#pragma once

#include <atomic>
#include <mutex>

#include "engine/UpgradeTree.h"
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
    // The catalogue: UpgradeType::COUNT types. The front end's shop builds each type's m_menu.
    midp::array<UpgradeType>& getUpgradeTypes() { return m_upgradeTypes; }

private:
    midp::array<UpgradeType> m_upgradeTypes;

    // ---- Career state (Career.cpp, CareerRules.cpp) ----

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----
public:
    // Read tracks.bin (resource 644) and splines.bin (resource 67). Each returns whether its
    // table was taken; a refused file keeps the previous columns and prints one line naming it.
    bool loadTrackData();
    bool loadSplineData();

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

    // ---- Car table (CarTable.cpp) ----

    // ---- Track-side object table (ObjectTable.cpp) ----

    // ---- Sectors, events and cutscenes (EventTable.cpp) ----

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (Helpers3D.cpp) ----

    // ---- Utilities (EngineUtils.cpp) ----
};
