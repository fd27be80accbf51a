#pragma once

#include <atomic>
#include <mutex>

#include "media/PlayerListener.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/JRandom.h"
#include "runtime/util/array.h"

class EngineThread;
class MediaManager;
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
public:
    // The background saver (EngineThread.cpp): its request flags are how the rest of the program
    // asks for a save. Valid for the engine's whole life.
    EngineThread* getSaver() const { return m_saver; }

private:
    VosketApp* m_midlet = nullptr;
    // One counted reference; started at the end of the constructor, stopped by the destructor.
    EngineThread* m_saver = nullptr;
    // Makes and starts the saver; ends it with a bounded wait and releases it (EngineThread.cpp).
    void startSaver();
    void stopSaver();

    // ---- Interface state ----

    // ---- Framework services ----
private:
    // The sound manager; made by the start-up, null before it (the settings apply volumes to it).
    MediaManager* m_mediaManager = nullptr;

    // ---- Version text and touch queue ----

    // ---- Keys, commands, soft keys and swipes (Keys.cpp, SoftKeys.cpp) ----

    // ---- Fonts, language and text services (EngineText.cpp, StartupText.cpp) ----

    // ---- Post effects, fades and scenes ----

    // ---- Settings (Settings.cpp) ----
public:
    // Volumes from 0 to 1 (the member keeps what it was given; the media manager clamps).
    float getSoundVolume() const { return m_soundVolume; }
    float getMusicVolume() const { return m_musicVolume; }
    // The setters change a saved member, so they take the saved-state lock; the volume setters
    // also pass the value to the media manager when it exists.
    void setSoundVolume(float volume);
    void setMusicVolume(float volume);
    bool isVibrationEnabled() const { return m_vibrationEnabled; }
    void setVibrationEnabled(bool enabled);
    bool areCarMarkersEnabled() const { return m_carMarkersEnabled; }
    void setCarMarkersEnabled(bool enabled);
    bool areUnitsMiles() const { return m_unitsMiles; }
    void setUnitsMiles(bool miles);
    // The start-up notice screens' records.
    bool isNoticeShown() const { return m_noticeShown; }
    void setNoticeShown(bool shown);
    int getCallToActionCount() const { return m_callToActionCount; }
    void setCallToActionCount(int count);
    // Vibration does nothing on this platform.
    void vibrate(int) {}

    // Writes the settings record to "gamesett"; true when the store was written. A failure sets
    // the settings store's failure flag, which the next settings save clears.
    bool saveRMSAppSettings();
    // Reads the settings record into the members and applies the volumes. A missing or refused
    // record raises both of the saver's requests.
    void loadRMSAppSettings();
    // True on the first run ("gamesett" missing or unreadable): then writes the settings, and the
    // first-run game data unless "gamedata" holds a readable store. Otherwise rewrites "gamesett"
    // as it is and returns false.
    bool isFirstLaunch();
    // True when the last save of either store failed (each store keeps its own flag); the front
    // end asks once after its start-up loading.
    bool hasSaveFailed() const;
    // Sound 0.7, music 0.5, vibration and car markers on, notice not shown, no call to action,
    // miles unless text 466 of the current language starts with "k".
    void resetRMSAppSettings();

    // The record of the settings as saveRMSAppSettings writes it (taken under the saved-state
    // lock).
    midp::array<signed char> settingsRecord();
    // Applies a settings record as loadRMSAppSettings does; true when it was accepted whole.
    bool applySettingsRecord(const midp::array<signed char>& record);

    // The language index (1 to 14) of the system locale, 0 when it matches none or cannot be read.
    int getOSLanguage();
    // The text id of the prompt offering the system's language, or -1 when the system language has
    // no prompt or is the language already loaded (its key is text 531).
    int getMessageOnOSLanguage();
    // Makes the language current and loads its string chunk 1.
    void loadLanguageChunks(int language);
    int getNumLanguages() const { return m_languageCount; }
    // A new string holding the current language's name; the caller owns it.
    midp::String* getCurrentLanguageName();
    bool isFirstLaunchAfterUpgrade() const { return false; }
    void setTrackingEnabled(bool) {}
    bool getTrackingEnabled() const { return false; }

    static constexpr int SETTINGS_FORMAT = 58;         // written
    static constexpr int SETTINGS_OLDEST_FORMAT = 57;  // oldest read
    static constexpr int SETTINGS_RECORD_BYTES = 17;

private:
    float m_soundVolume = 0.7f;
    float m_musicVolume = 0.7f;
    bool m_vibrationEnabled = false;
    bool m_carMarkersEnabled = false;
    bool m_unitsMiles = true;
    bool m_noticeShown = false;
    int m_callToActionCount = 0;
    // The number of languages of the text header, set by the start-up text.
    int m_languageCount = 0;
    // Set when the last settings save failed (the game-data store has its own flag).
    std::atomic<bool> m_settingsSaveFailed{false};

    // ---- Tuner-shop table (TunerShopTable.cpp) ----

    // ---- Career state (Career.cpp, CareerRules.cpp) ----

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----

    // ---- Racing car parameters (RaceSetup.cpp) ----

    // ---- Icon menu, car carousel, message window, title bar, loading screen ----

    // ---- Car table (CarTable.cpp) ----

    // ---- Track-side object table (ObjectTable.cpp) ----

    // ---- Sectors, events and cutscenes (EventTable.cpp) ----

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (Helpers3D.cpp) ----

    // ---- Utilities (EngineUtils.cpp) ----
public:
    // Every element becomes v (the low 8 or 16 bits of it for the narrow forms).
    static void fillArray(midp::array<bool>& a, bool v);
    static void fillArray(midp::array<signed char>& a, int v);
    static void fillArray(midp::array<short>& a, int v);
    static void fillArray(midp::array<int>& a, int v);
    // The first index from start on (0 for a negative start) whose element equals v, elements
    // compared sign-extended; -1 when there is none.
    static int indexOf(int v, const midp::array<int>& a, int start = 0);
    static int indexOf(int v, const midp::array<short>& a, int start = 0);
    static int indexOf(int v, const midp::array<signed char>& a, int start = 0);
    // How many elements equal v.
    static int countOf(int v, const midp::array<signed char>& a);
    // A new array with storage of its own holding a's elements.
    static midp::array<int> copyArray(const midp::array<int>& a);
    // A uniform integer from min to max, both included, from the engine's generator (main thread).
    int rand(int min, int max);
    // rand(0, 99).
    int randPercent() { return rand(0, 99); }
    // Reseeds the engine's generator (tests).
    void seedRandom(long long seed);

private:
    midp::JRandom m_random;
};
