#pragma once

#include <atomic>
#include <mutex>

#include "framework/QuadEffectManager.h"
#include "media/PlayerListener.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/array.h"

class MediaManager;
class Scene;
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
    // The sound manager; made by the start-up, null before it (the settings apply volumes to it).
    MediaManager* m_mediaManager = nullptr;

public:
    // The screen-space quad layer; the scenes and widgets reach it through getCanvas.
    QuadEffectManager m_quads;

    // ---- Version text and touch queue ----

    // ---- Keys, commands, soft keys and swipes (Keys.cpp, SoftKeys.cpp, Swipes.cpp) ----
public:
    // Soft-key commands: single bits; a key shows one command or none (0).
    static constexpr int COMMAND_BACK = 1;
    static constexpr int COMMAND_ACCEPT = 2;
    static constexpr int COMMAND_MAP_BACK = 4;
    static constexpr int COMMAND_PURCHASE = 8;
    static constexpr int COMMAND_LEADERBOARD = 16;

    // Key bits of the soft keys and the select key (translateKeyCode gives the others).
    static constexpr int KEY_BIT_SOFT_LEFT = 0x80000;
    static constexpr int KEY_BIT_SOFT_RIGHT = 0x100000;
    static constexpr int KEY_BIT_SELECT = 0x200000;
    // Room of the queue of released keys.
    static constexpr int KEY_EVENT_CAPACITY = 8;

    // Results of swipeDrag.
    static constexpr int SWIPE_NONE = 0;
    static constexpr int SWIPE_LEFT = 1;
    static constexpr int SWIPE_RIGHT = 2;
    static constexpr int SWIPE_UP = 3;
    static constexpr int SWIPE_DOWN = 4;

    // The columns of the command table, for commands 1 to 16; -1 for any other value.
    static int getCommandMeshId(int command);
    static int getCommandAnimId(int command);
    static int getCommandFlashId(int command);
    static int getCommandSfxId(int command);

    // Asks for the commands of the two keys. While the engine has a scene that shows no popup, the
    // pair is also kept as the one to restore when a popup closes.
    void setSoftKeys(int left, int right);
    // The story-message key set: no left command and accept on the right, whatever was asked for.
    void setSMSKeys();
    void unsetSMSKeys();
    // Shows the asked-for pair: the old commands slide out and the new ones in; a side whose key
    // still flashes is left alone until updateSoftKeys sees its flash end.
    void setRealSoftKeys();
    // The command of the key at a point (15 pixels around it count), which then flashes and
    // clicks; 0 for a miss, while a key slides, and while the hit key's flash still plays.
    int getSoftKeyCommandIDAt(int x, int y);
    // Advances the flashes of tapped keys; a side whose command changed during its flash swaps
    // when the flash ends.
    void updateSoftKeys(int dt);
    bool isSoftKeysAnimating() const;
    int getLeftCommandID() const { return m_softKeyLeft; }
    int getRightCommandID() const { return m_softKeyRight; }
    // The pair setSoftKeys kept last while no popup showed.
    int getPopupSoftKeyLeft() const { return m_popupSoftKeyLeft; }
    int getPopupSoftKeyRight() const { return m_popupSoftKeyRight; }

    // Key events. A press does nothing; a release queues its key bits.
    void keyPressed(int code) override;
    void keyReleased(int code) override;
    // The key bit of a key code; codes not listed go through their game action; 0 for none.
    int translateKeyCode(int code);
    // Takes the queued releases out of the keys held (and the command keys for the soft keys and
    // select); returns the bits of all of them and empties the queue.
    int updateKeyBuffer();
    void clearKeyBit(int bits);
    void clearKeysPressedDown();
    void clearCommandKeys();

    // The swipe tracker follows the first touch pressed until it is released or reset.
    void swipePress(int x, int y, int id);
    void swipeRelease(int x, int y, int id);
    void swipeReset();
    bool isCheckingSwipe() const { return m_swipeId != -1; }
    // The direction of the tracked touch's drag (SWIPE_*): along its main axis farther than that
    // axis' minimum distance, with the slope across it (16.16) below maxSlope.
    int swipeDrag(int x, int y, int id, int maxSlope, int minDistanceX, int minDistanceY);
    static int swipeDragHorizontal(int along, int across, int maxSlope, int minDistance);

private:
    // Plays a command's slide towards keyframe 0 (out) or 1 (in); nothing for no command.
    void slideSoftKey(int command, int keyframe);
    // The tap test of one key; sets hit when the point lies on it.
    int tapSoftKey(int command, int& flash, int x, int y, bool& hit);
    void finishSoftKeyFlash(int& flash, int shown, int dt);

    int m_softKeyLeft = 0;
    int m_softKeyRight = 0;
    int m_softKeyLeftRequest = 0;
    int m_softKeyRightRequest = 0;
    int m_softKeyLeftFlash = 0;
    int m_softKeyRightFlash = 0;
    bool m_smsKeys = false;
    int m_popupSoftKeyLeft = 0;
    int m_popupSoftKeyRight = 0;
    int m_keysHeld = 0;
    int m_keyCommands = 0;
    int m_keyEvents[KEY_EVENT_CAPACITY] = {};
    int m_keyEventCount = 0;
    int m_swipeId = -1;
    int m_swipeSecondId = -1;
    int m_swipeStartX = 0;
    int m_swipeStartY = 0;
    int m_swipeX = 0;
    int m_swipeY = 0;

    // ---- Menu model: static operations on a menu array (MenuModel.cpp) ----
public:
    // A menu is an array of 8 header shorts followed by the item ids: item count, toggle mask,
    // toggled mask, lock mask, selection, first visible row, visible rows, scroll direction.
    static constexpr int MENU_COUNT = 0;
    static constexpr int MENU_TOGGLES = 1;
    static constexpr int MENU_TOGGLED = 2;
    static constexpr int MENU_LOCKS = 3;
    static constexpr int MENU_SELECTION = 4;
    static constexpr int MENU_OFFSET = 5;
    static constexpr int MENU_HEIGHT = 6;
    static constexpr int MENU_SCROLL = 7;
    static constexpr int MENU_HEADER = 8;

    // An empty menu with room for n items.
    static midp::array<short> menuMake(int n);
    // Empties the menu and its window; the toggled mask keeps its bits.
    static void menuClear(midp::array<short>& menu);
    static void menuAppendItem(midp::array<short>& menu, int id);
    static void menuAppendItem(midp::array<short>& menu, int id, bool hasToggle, bool toggled);
    static void menuAppendItem(midp::array<short>& menu, int id, bool hasToggle, bool toggled, bool locked);
    // Also stores value at the item's index of the caller's parallel array.
    static void menuAppendItem(midp::array<short>& menu, int id, midp::array<int>& values, int value);
    static int menuGetLength(const midp::array<short>& menu);
    static int menuGetItem(const midp::array<short>& menu, int index);
    static int menuGetSelection(const midp::array<short>& menu);
    // The absolute value of the selected item's id.
    static short menuGetSelectedItem(const midp::array<short>& menu);
    // Selects without moving the window; the index is not checked.
    static void menuSetSelection(midp::array<short>& menu, short index);
    // Selects the last item whose id equals id, else item 0.
    static void menuSelectFromString(midp::array<short>& menu, short id);
    // Step the selection with wrap-around and move the window to show it; a menu with no items
    // stays as it is.
    static void menuSelectNext(midp::array<short>& menu);
    static void menuSelectPrev(midp::array<short>& menu);
    // Toggles and locks exist for items 0 to 15 only: other indices read 0 and change nothing.
    static int menuItemIsToggled(const midp::array<short>& menu, int index);
    static void menuSetItemToggled(midp::array<short>& menu, int index, bool on);
    static int menuItemHasToggle(const midp::array<short>& menu, int index);
    static int menuItemHasLock(const midp::array<short>& menu, int index);
    static int menuGetHeight(const midp::array<short>& menu);
    static void menuSetHeight(midp::array<short>& menu, int rows);
    static int menuGetOffset(const midp::array<short>& menu);
    static void menuSetOffset(midp::array<short>& menu, short row);
    static int menuGetScrollDirection(const midp::array<short>& menu);

    // ---- Fonts, language and text services (EngineText.cpp, StartupText.cpp) ----

    // ---- Post effects, fades and scenes ----
public:
    // The current scene; null until the first scene is built.
    Scene* getCurrentScene() const { return m_scene; }

private:
    friend class EngineTestAccess;  // the engine tests install a scene and a sound manager
    Scene* m_scene = nullptr;       // counted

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

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (Helpers3D.cpp) ----

    // ---- Utilities (EngineUtils.cpp) ----
};
