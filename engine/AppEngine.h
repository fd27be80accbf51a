#pragma once

#include <atomic>
#include <mutex>

#include "engine/Event.h"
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

    // ---- Career state (Career.cpp, CareerRules.cpp) ----

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----

    // ---- Racing car parameters (RaceSetup.cpp) ----

    // ---- Icon menu, car carousel, message window, title bar, loading screen ----

    // ---- Car table (CarTable.cpp) ----

    // ---- Track-side object table (ObjectTable.cpp) ----

    // ---- Sectors, events and cutscenes (EventTable.cpp) ----
public:
    // Reads events.bin (resource 43) and replaces the sectors. The events name tracks and cars,
    // so the track and car tables are loaded first. A missing or refused file keeps the previous
    // sectors, prints one line naming the file and gives false.
    bool loadEventSectorData();
    // The same over the file's bytes.
    bool loadEventSectorData(const midp::array<signed char>& bytes);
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
