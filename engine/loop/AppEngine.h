#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/career/StoreSaves.h"
#include "engine/tables/Event.h"
#include "engine/tables/UpgradeTree.h"
#include "framework/AnimPlayer.h"
#include "framework/AnimationManager.h"
#include "framework/AnimationManager3D.h"
#include "framework/PostEffects.h"
#include "framework/QuadEffectManager.h"
#include "framework/ResourceManager.h"
#include "media/PlayerListener.h"
#include "runtime/device/PPSImplementation.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/JRandom.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"
#include "sdk/SDKStringIM.h"

struct CareerRecord;
class SDKFont;
class EngineThread;
class JukeboxBGM;
class MediaManager;
struct SettingsRecord;
class Scene;
class VosketApp;
class AppEngineThread;
class JukeboxBGM;
namespace framepacing {
class Clock;
}
namespace midp {
class Graphics;
class Image;
class String;
class ThreadMutex;
}  // namespace midp

namespace m3g {
class Appearance;
class Graphics3D;
class Camera;
class Fog;
class Image2D;
class Node;
class Texture2D;
class Transform;
class Transformable;
}  // namespace m3g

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

    // ---- Record stores: their saves and the saved-state lock (StoreSaves.cpp, Career.cpp,
    //      Settings.cpp) ----
public:
    // The stores' saves, shared with every thread that saves for the engine (StoreSaves.h): such a
    // thread holds this and never the engine, so a save still writing when the engine goes
    // touches nothing of it.
    const std::shared_ptr<StoreSaves>& getStoreSaves() const { return m_stores; }

private:
    std::shared_ptr<StoreSaves> m_stores = std::make_shared<StoreSaves>(this);
    // Held by every change of a saved member and while a save builds its bytes.
    std::mutex m_savedStateMutex;

    // ---- Life cycle (AppEngine.cpp, Startup.cpp, AppEngineThread.cpp) ----
public:
    // The background saver (EngineThread.cpp): its request flags are how the rest of the program
    // asks for a save. Valid for the engine's whole life.
    EngineThread* getSaver() const { return m_saver; }
    // The navigator's control object, read by the frame loop and written by the front end's
    // requests to the system (open a web address); null when it could not be opened.
    midp::PPSImplementation::PPS_MSG_DATA* getNavigatorPPS() const { return m_navigatorPPS; }

    // The start-up load order; run once, by the first startApp (Startup.cpp). False when the
    // resource folder, a data table or quads.bin is missing or refused (one printed line names
    // it): the game cannot run.
    bool start();
    // Reads quads.bin into the quad layer (QuadLayer.cpp). False, with one line, when it is
    // missing, unreadable, refused or holds fewer groups, meshes or animations than the game
    // addresses.
    bool loadQuadLayer();
    // Reads version.bin once and loads quad groups 17 and 18; later calls do nothing.
    void doStartupLoading();
    // The version text of version.bin's stream (one length byte, then the characters), which it
    // releases: the characters present, with a line when the file is short, empty or cannot be
    // read.
    static std::string readVersionText(midp::InputStream* stream);
    void loadAnimManager3D();
    const SDKStringIM& getVersionString() const { return m_versionString; }

    midp::ThreadMutex* getMutex() const { return m_mutex; }
    m3g::Graphics3D* getGraphics3D() const { return m_graphics3D; }

    // The frame loop (AppEngineThread.cpp). startThread sets the running flag and, the first time,
    // runs the loop on the calling thread until the game exits; later calls only set the flag.
    void startThread();
    // Ends the loop (when it still runs), waits for it and releases its thread object.
    void stopThread();
    // One frame of game logic: the key bits of the key buffer, update, the bits cleared.
    void runLoop(int dt);
    // Ends the loop after one more full pass, without the final saves (and end saves nothing).
    void quit();
    // Stops all media and clears the running flag: the loop polls events but neither updates nor
    // paints (the front end's exit state).
    void endGame();
    // The centres of the quad meshes the last paint drew and that still show, in mesh order, as
    // screen points (DrawnPlaces.cpp): where a player can touch something now.
    void drawnPlaces(std::vector<std::pair<int, int>>& places) const;
    // Offers drawnPlaces to the screen layer's input scripts ("tap-place"), or takes it back.
    static void offerDrawnPlaces(bool offer);
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    bool isSplashShowing() const { return m_splashShowing.load(std::memory_order_acquire); }
    // Cleared by the front end when its start-up logo screen ends.
    void setSplashShowing(bool showing) { m_splashShowing.store(showing, std::memory_order_release); }

private:
    friend class AppEngineThread;
    // The constructor's and the destructor's steps of this block (Startup.cpp).
    void initLifeCycle();
    void endLifeCycle();

    midp::ThreadMutex* m_mutex = nullptr;      // owned; handed out by getMutex, locked by nobody
    AppEngineThread* m_frameThread = nullptr;  // counted; built by the first startThread
    // The loop's clock, for the engine's whole life: with --fixed-step also the media clock, so it
    // is made before the media manager and ended after it. Shared with the threads that use it as
    // the media clock: one still running past its bounded wait keeps it.
    std::shared_ptr<framepacing::Clock> m_clock;
    std::atomic<bool> m_painting{false};
    std::atomic<bool> m_updating{false};
    VosketApp* m_midlet = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_splashShowing{true};  // the loop updates even while paused
    m3g::Graphics3D* m_graphics3D = nullptr;
    // "/pps/services/navigator/control", read and written; null when it could not be opened.
    midp::PPSImplementation::PPS_MSG_DATA* m_navigatorPPS = nullptr;
    // One counted reference; started at the end of the constructor, stopped by the destructor.
    EngineThread* m_saver = nullptr;
    // Makes and starts the saver; ends it with a bounded wait and releases it (EngineThread.cpp).
    void startSaver();
    void stopSaver();

    // ---- Interface state ----

    // ---- Framework services ----
public:
    AnimationManagerData& getAnimationData() { return m_animData; }
    AnimationManager3D& getAnimationManager3D() { return m_anim3D; }
    ResourceManager& getResourceManager() { return m_resourceManager; }
    MediaManager* getMediaManager() const { return m_mediaManager; }
    JukeboxBGM* getJukebox() const { return m_jukebox; }

private:
    ResourceManager m_resourceManager;
    AnimationManagerData m_animData;
    AnimationManager3D m_anim3D;
    // The sound manager; made by the start-up, null before it (the settings apply volumes to it).
    MediaManager* m_mediaManager = nullptr;
    // The music jukebox over media group 0; made by the start-up, null before it.
    JukeboxBGM* m_jukebox = nullptr;

public:
    // The screen-space quad layer; the scenes and widgets reach it through getCanvas.
    QuadEffectManager m_quads;

    // ---- Version text and touch queue ----
private:
    SDKStringIM m_versionString;  // the text of version.bin; fills the placeholder of text 34
    bool m_startupLoaded = false;

    // ---- Touch queue (TouchQueue.cpp) ----
    // Touches arrive from the frame loop while it drains the screen's events and wait here until
    // the next update with a scene that shows no popup, which hands them over in arrival order.
    // The queue has two halves: the update drains one while new events go into the other.
    // Main thread only.
public:
    static constexpr int POINTER_PRESSED = 0;
    static constexpr int POINTER_DRAGGED = 1;
    static constexpr int POINTER_RELEASED = 2;
    static constexpr int TOUCH_QUEUE_CAPACITY = 150;  // events per half

    // The canvas' pointer operations queue their event (extra 0 for moves and releases).
    void pointerPressed(int x, int y, int id, int extra) override;
    void pointerDragged(int x, int y, int id) override;
    void pointerReleased(int x, int y, int id) override;
    // Appends one event to the write half; a full half drops it with one printed line.
    void addPointerEvent(int kind, int x, int y, int id, int extra);
    // Hands the write half's events to the scene, in order, after making the other half the
    // write half; nothing while there is no scene or its popup is up (the events wait).
    void processPointerEvents();
    // Drops every queued event.
    void clearPointerEvents();
    int getQueuedPointerEventCount() const { return m_touchCounts[m_touchWriteHalf]; }

private:
    int m_touchWriteHalf = 0;
    std::array<int, 2> m_touchCounts{};
    std::array<std::array<int, TOUCH_QUEUE_CAPACITY>, 2> m_touchKinds{};
    std::array<std::array<int, TOUCH_QUEUE_CAPACITY>, 2> m_touchX{};
    std::array<std::array<int, TOUCH_QUEUE_CAPACITY>, 2> m_touchY{};
    std::array<std::array<int, TOUCH_QUEUE_CAPACITY>, 2> m_touchIds{};
    std::array<std::array<int, TOUCH_QUEUE_CAPACITY>, 2> m_touchExtras{};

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
    // The widest item in the font, the item ids taken as text ids, plus the toggle's width when
    // any item has a toggle.
    static int menuGetWidth(int font, const midp::array<short>& menu);

    // ---- Fonts, language and text services (EngineText*.cpp, StartupText.cpp) ----
    // Text ids are those of the language tables; a font is an index 0 to 22 into m_fonts, made
    // the text layer's current font before anything is measured or drawn in it. Text is drawn
    // into the Graphics the frame gave SDKUtils::setGraphics; the Graphics arguments of the
    // drawing operations are not drawn on. Main thread only.
public:
    static constexpr int FONT_COUNT = 23;
    static constexpr int STRING_RING_SIZE = 10;
    static constexpr int STRING_POOL_SIZE = 25;
    static constexpr int STRING_POOL_CAPACITY = 75;  // two-byte characters per pool buffer
    static constexpr int WRAP_CHUNK_COUNT = 4;
    static constexpr int TEXT_SCROLLER_COUNT = 2;
    static constexpr short WRAP_BREAK_CHAR = '|';  // a forced line break in wrapped texts

    // Texts the services use by role.
    static constexpr int TEXT_ON = 92;  // the two toggle state words
    static constexpr int TEXT_OFF = 93;
    static constexpr int TEXT_NO_RECORD = 105;       // a record not set yet
    static constexpr int TEXT_TIME_SEPARATOR = 106;  // between hours, minutes and seconds
    static constexpr int TEXT_MONEY = 371;           // money template, the amount in its placeholder
    static constexpr int TEXT_THOUSANDS_SEPARATOR = 372;
    static constexpr int TEXT_DECIMAL_SEPARATOR = 488;  // before the fraction of seconds

    // Start-up (StartupText.cpp): the text header, language 0 and the 23 fonts; the wrap slots.
    void loadTextSDKStrings();
    // A new image whose every channel of every pixel (alpha included) is scaled by the 16.16 factor;
    // null for no image.
    static midp::Image* copyImageDimmed(midp::Image* image, int factor);
    void initWraps();

    // Strings and buffers (EngineText.cpp).
    //
    // Text id into the next of ten ring buffers: the result stays valid for ten further calls.
    SDKStringIM getString(int id);
    // Lends an empty pool buffer, given back with releaseStringBuffer. When all 25 are lent, a
    // buffer from outside the pool is lent instead (one printed line the first time).
    static SDKStringIM getStringBuffer();
    static SDKStringIM getStringBuffer(midp::String& s);
    // Lends an empty pool buffer only: with all 25 lent (or no engine) the handle has no data.
    static SDKStringIM getPoolStringBuffer();
    // Gives a pool buffer back; a text that is not from the pool is ignored.
    static void releaseStringBuffer(SDKStringIM& s);
    void initTempStringBuffers();
    void testStringsReleased() {}
    // Append one character per byte of c or t, text id, or text t to s; copyString empties s first.
    void appendString(SDKStringIM& s, const char* c);
    void appendString(SDKStringIM& s, midp::String& t);
    void appendString(SDKStringIM& s, int id);
    void appendString(SDKStringIM& s, SDKStringIM& t);
    void copyString(SDKStringIM& s, const char* c);
    void copyString(SDKStringIM& s, midp::String& t);
    void copyString(SDKStringIM& s, int id);
    void copyString(SDKStringIM& s, SDKStringIM& t);
    SDKStringIM stringToSDKString(midp::String& s);

    // Numbers, money, times and records (EngineTextNumbers.cpp).
    void intToSDKString(int v, bool grouped, SDKStringIM& out);
    void appendInt(SDKStringIM& s, int v);
    // The number right-aligned in three characters (blanks in front).
    void appendInt000(SDKStringIM& s, int v);
    void moneyToSDKString(int v, SDKStringIM& out);
    // Hours (when any), minutes and seconds, then up to three digits of fraction.
    void timeToSDKString(int ms, int fractionDigits, SDKStringIM& out);
    void setRecordToString(SDKStringIM& out, int eventType, int value);
    void setRecordForEventToString(SDKStringIM& out, int sector, int event);

    // Measuring (EngineTextDraw.cpp).
    int getStringWidth(SDKStringIM& s, int font);
    int getStringWidth(int id, int font);
    int getStringLength(int id);
    int stringHasSpaces(int id);
    int getLineHeight(int font);
    int getLineHeightAllCaps(int font);
    int getFontLeading(int font);
    int getSpaceWidth(int font);
    static int getToggleWidth(int font);

    // Drawing and wrapping (EngineTextDraw.cpp).
    void drawString(midp::Graphics* g, SDKStringIM& s, int font, int x, int y, int anchor);
    void drawString(midp::Graphics* g, int id, int font, int x, int y, int anchor);
    void drawString(midp::Graphics* g, midp::String& s, int font, int x, int y, int anchor);
    int wrapString(int id, int font, int width);
    int getNumWrappedLines();
    void drawWrappedString(midp::Graphics* g, int font, int x, int y, int anchor);
    // At most maxLines lines of the last wrap from line firstLine (counted from 0).
    void drawPartWrappedString(midp::Graphics* g, int font, int x, int y, int anchor, int firstLine,
                               int maxLines);
    int wrapStringChunk(int chunk, int id, int font, int width);
    int getNumWrappedLinesChunk(int chunk);
    void drawWrappedStringChunk(int chunk, midp::Graphics* g, int font, int x, int y, int anchor);

    // The font at an index, and the number of objects the engine keeps alive for its fonts.
    SDKFont* getFont(int font) const { return m_fonts[font]; }
    int getHeldObjectCount() const { return m_heldObjects.size(); }

private:
    // Makes the font current in the text layer.
    void selectFont(int font);
    // Leaves the text layer pointing at none of this engine's fonts (the destructor's).
    void endText();
    // The lending of getStringBuffer on this engine.
    SDKStringIM lendStringBuffer();
    void giveBackStringBuffer(SDKStringIM& s);
    // v in decimal into out, ungrouped or with the thousands separator; out is emptied first.
    void formatInt(long long v, bool grouped, SDKStringIM& out);

    // Keeps the fonts' glyph images and their SDKFontIM wrappers alive as long as the engine.
    midp::VectorSE<midp::Object> m_heldObjects{10};
    std::array<SDKFont*, FONT_COUNT> m_fonts{};  // owned by their wrappers in m_heldObjects
    std::array<SDKStringIM, STRING_RING_SIZE> m_stringRing;
    int m_stringRingIndex = 0;
    std::array<SDKStringIM, STRING_POOL_SIZE> m_stringPool;
    std::array<bool, STRING_POOL_SIZE> m_stringPoolUsed{};
    int m_stringPoolNextFree = -1;  // -1: no free buffer known
    bool m_stringPoolOverflowReported = false;
    SDKStringIM m_numberScratch{12, 0};
    SDKStringIM m_wrapText;
    midp::array<short> m_wrapLines;
    std::array<SDKStringIM, WRAP_CHUNK_COUNT> m_chunkTexts;
    std::array<midp::array<short>, WRAP_CHUNK_COUNT> m_chunkWrapLines;
    // The two text scrollers: text id (-1 for a text given directly), that text, its width, the
    // time since set-up and how far it has moved left.
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerIds{};
    std::array<SDKStringIM, TEXT_SCROLLER_COUNT> m_scrollerTexts;
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerWidths{};
    std::array<long long, TEXT_SCROLLER_COUNT> m_scrollerTimes{};
    std::array<int, TEXT_SCROLLER_COUNT> m_scrollerOffsets{};

    // ---- Fades and background dim (Fades.cpp) ----
    // One fade for the whole game: a packed grey level (0xFFFFFF clear, 0 black) that the update
    // moves by the step per 8 ms of frame time, drawn over the frame by a full-screen quad that
    // multiplies every pixel by it. A fade's end is not waited for: isFading is false at all
    // times, so isFadedOut and isFadedIn tell the direction of the last fade at once while the
    // level goes on moving. Main thread only.
public:
    static constexpr int FADE_CLEAR = 0xFFFFFF;

    void startFadeOut();
    void startFadeOutDim();
    void startFadeIn();
    // Clear at once, no fade running (every scene change).
    void stopFade();
    void setFadeStep(int step) { m_fadeStep = step; }
    int getFadeDir() const { return m_fadeDir; }
    int getFadeLevel() const { return m_fadeLevel; }
    static bool fadeColourReached() { return true; }
    bool isFading() const { return m_fading && !fadeColourReached(); }
    bool isFadingOut() const { return isFading() && m_fadeDir == -1; }
    bool isFadingIn() const { return isFading() && m_fadeDir == 1; }
    bool isFadedOut() const { return !isFading() && m_fadeDir == -1; }
    bool isFadedIn() const { return !isFading() && m_fadeDir == 1; }
    // Moves a running fade by dt (already clamped by the update) and stops it at its end value.
    void updateFade(int dt);
    // The fade quad in the fade level, multiplying the frame.
    void renderFade(midp::Graphics* g);
    // The quad in the given blending and colour (0xAARRGGBB); it always covers the screen, the
    // last four values are not used.
    void renderFade(midp::Graphics* g, int blending, int argb, int x, int y, int width, int height);
    // Black one-pixel lines across the canvas on every second row from row 0 (the flag is not
    // used).
    void renderBackgroundDim(midp::Graphics* g, bool flag);
    void renderBackgroundDim(midp::Graphics* g) { renderBackgroundDim(g, false); }

private:
    PostEffects m_postEffects;
    bool m_fading = false;
    int m_fadeLevel = 0;
    int m_fadeDir = 0;
    int m_fadeStep = 0;

    // ---- Scenes (Scenes.cpp) ----
public:
    static constexpr int SCENE_MENU = 0;  // the front end
    static constexpr int SCENE_GAME = 1;  // the race
    // Frame times above this reach the scene, the soft keys and the fade clamped to it.
    static constexpr int MAX_FRAME_TIME = 135;

    // The current scene; null until the first scene is built.
    Scene* getCurrentScene() const { return m_scene; }
    Scene* getSceneGame() const { return m_sceneId == SCENE_GAME ? m_scene : nullptr; }
    Scene* getSceneMenu() const { return m_sceneId == SCENE_MENU ? m_scene : nullptr; }
    int getSceneId() const { return m_sceneId; }
    // Stores a request; the next update carries it out (a later request replaces it).
    void changeScene(int id, int arg);
    void changeScene(int id) { changeScene(id, -1); }
    // Ends and releases the current scene, builds the new one and starts it; an unknown id prints
    // one line and changes nothing. Called only by update.
    void performChangeScene(int id, int arg);
    // One frame of logic, frame time in ms.
    void update(int dt);
    // Hides the loading screen's quad group.
    void doneLoading();
    // A scene entered one of its states: "<scene> <state>" on standard output with the program's
    // --trace-states, and the input script's "after" anchors hear of it. Scene starts are reported
    // as "<scene> start" ("menu" the front end, "race" the race).
    void reportSceneState(const char* scene, int state);

private:
    friend class EngineTestAccess;  // the engine tests install a scene and a sound manager
    Scene* m_scene = nullptr;       // counted
    int m_sceneId = -1;
    int m_requestedScene = -1;  // -1: no change pending
    int m_requestedSceneArg = 0;
    int m_channelProbeTimer = 0;  // ms accumulated while the scene shows its popup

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

    // Writes the settings record to "gamesett"; true when the store was written (StoreSaves::save:
    // nothing before loadRMSAppSettings). A failure sets the settings store's failure flag, which
    // the next settings save clears.
    bool saveRMSAppSettings();
    // Reads the settings record into the members and applies the volumes, and lets saves write
    // the store from then on. A missing or refused record raises both of the saver's requests, a
    // mended one the settings request. A store that is read but refused (its record, or no record
    // at all) is kept aside first, with one line (SavedRecords::keepRefused); one that cannot be
    // is not written this run.
    void loadRMSAppSettings();
    // True on the first run: "gamesett" has no file. Writes nothing (the start-up's loaders make
    // the stores once the tables are there).
    bool isFirstLaunch();
    // True when the last save of either store failed (each store keeps its own flag); the front
    // end asks once after its start-up loading.
    bool hasSaveFailed() const;
    // Sound 0.7, music 0.5, vibration and car markers on, notice not shown, no call to action,
    // miles unless text 466 of the current language starts with "k".
    void resetRMSAppSettings();

    // The settings as saveRMSAppSettings writes them, taken under the saved-state lock.
    SettingsRecord settingsSnapshot();
    // Their record's bytes.
    midp::array<signed char> settingsRecord();
    // Applies a settings record as loadRMSAppSettings does (SettingsRecord::decode, its mended
    // fields counted in repairs); true when it was accepted whole, else why in refused.
    bool applySettingsRecord(const midp::array<signed char>& record, int* repairs = nullptr,
                             std::string* refused = nullptr);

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

    // ---- Pause, resume and exit; sound channels and video (PauseResume.cpp, ChannelProbe.cpp,
    //      Video.cpp) ----
    // Main thread, except playerUpdate, which runs on the thread of the player's event.
public:
    static constexpr int PROBE_CHANNEL_LIMIT = 24;  // the most PCM channels the game may hold
    static constexpr int MEDIA_GROUP_UI = 1;        // the interface sounds' media group
    static constexpr int UI_SOUND_COUNT = 9;
    static const int UI_SOUND_IDS[UI_SOUND_COUNT];

    // The game leaves the foreground: the saver idles, keys clear, the scene pauses, sound is
    // suspended, a playing video stops (to be replayed), and a paint in progress is waited for.
    void pauseGame();
    // Probes the channels the game may still need; sound resumes only when all of them are free,
    // otherwise the scene shows the channel popup (which enough free channels hide again).
    void resumeGame();
    void showNotify() override;
    void hideNotify() override;
    bool isPaused() const { return m_paused.load(std::memory_order_acquire); }
    // Shuts the engine down after the loop: the scene ends, both saves are requested (none after
    // quit), the media are freed and the saver is told to stop (the destructor waits for it).
    void end();
    // How many of count PCM playback channels (at most PROBE_CHANNEL_LIMIT are tried) open and
    // take parameters now; each opened channel is closed again. 0 for a count below 1.
    static int GetDeviceAvailableChannelCount(int count);
    // The channels the game may still need: 24 minus those the sound manager holds.
    int getChannelsNeeded() const;
    int getAvailableChannels() const { return m_availableChannels; }
    // The sound manager's record of what its own probe found.
    void setAvailableChannels(int count) { m_availableChannels = count; }
    void loadSounds();
    void unloadSounds();

    // Plays a video resource full screen over the suspended music. A resource with no player
    // (missing or damaged file) prints one line and leaves the music playing.
    void playVideo(int resourceId);
    // Stops a playing video, closes its player and marks it to be replayed at the next update.
    void stopVideo();
    bool isVideoPlaying() const { return m_videoPlaying.load(std::memory_order_acquire); }
    bool isVideoReplayPending() const { return m_videoReplayPending; }
    int getVideoResourceId() const { return m_videoResourceId; }

    // Timing hooks around the loading steps and the engine's start, called on the thread doing the
    // work. They report to the process's timer observer when a measuring program has set one, and
    // do nothing otherwise (timerEnd returns its argument).
    using TimerObserver = void (*)(const char* label, bool end);
    static void setTimerObserver(TimerObserver observer) {
        s_timerObserver.store(observer, std::memory_order_release);
    }
    static void timerBegin(const char* label) {
        if (TimerObserver observer = s_timerObserver.load(std::memory_order_acquire)) observer(label, false);
    }
    static const char* timerEnd(const char* label) {
        if (TimerObserver observer = s_timerObserver.load(std::memory_order_acquire)) observer(label, true);
        return label;
    }
    midp::String* timerEnd(midp::String* name) { return name; }
    void debug(midp::String*) {}
    void doGC() {}
    void requestGC(bool) {}

private:
    static inline std::atomic<TimerObserver> s_timerObserver{nullptr};

    // Releases the video player after closing it (its window and file) and resumes the music.
    void releaseVideoPlayer();

    std::atomic<bool> m_paused{true};
    int m_availableChannels = 0;
    midp::Player* m_videoPlayer = nullptr;  // counted
    std::atomic<bool> m_videoPlaying{false};
    bool m_videoReplayPending = false;
    int m_videoResourceId = -1;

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

public:
    // Makes the state a new career; the first call after the tables are loaded also sizes the
    // per-sector, per-car, per-track, quick-race, drift and upgrade-level arrays from them.
    void resetRMSGameData();
    // Reads the "gamedata" record into the state, and lets saves write the store from then on. A
    // missing or damaged record (CareerRecord::decode) changes nothing read from it: the career
    // starts anew and a save is requested; a mended one is kept and saved again. A store that is
    // read but refused (its record, or no record at all) is kept aside first, with one line
    // (SavedRecords::keepRefused); one that cannot be is not written this run.
    void loadRMSGameData();
    // Writes the state as the "gamedata" record; true when the store was written (StoreSaves::save:
    // nothing before loadRMSGameData). The bytes are built under the saved-state lock, the file is
    // written outside it.
    bool saveRMSGameData();
    // The saved career as its record, taken under the saved-state lock (what a save writes).
    CareerRecord careerRecord();
    // Set by the last game-data save when its store could not be opened or written.
    bool gameDataSaveFailed() const;

    bool rmsGameExists() const { return m_gameExists; }
    void rmsSetGameExists(bool exists);
    bool rmsRaceInProgress() const { return m_raceInProgress != 0; }
    void rmsSetRaceInProgress(bool inProgress);
    // The quick-race chooser's car while its car choice is open in the front end, else the career's.
    void rmsSetActiveCarIndex(signed char car);
    // Drops the quick-race chooser's car: the career's active car counts again.
    void rmsClearTempActiveCarIndex();
    int rmsGetCareerMoney() const { return m_careerMoney; }
    int rmsGetCareerStylepoints() const { return m_careerStylePoints; }
    int getOpeningCount() const { return m_openingCount; }
    void setOpeningCount(int count);
    int rmsGetTrackBestLapTime(int track) const { return m_trackBestLap[track]; }
    int rmsGetTrackBestRaceTime(int track) const { return m_trackBestRace[track]; }
    int rmsGetTrackBiggestStylepoints(int track) const { return m_trackBestStyle[track]; }
    // The records of a quick-race slot; a slot outside the table (a track index of -1) reads 0.
    int rmsGetQuickRaceTrackBestRaceTime(int type, int trackIndex, signed char difficulty) const;
    int rmsGetQuickRaceTrackBestLapTime(int type, int trackIndex, signed char difficulty) const;
    // The best score of a drift event; an event outside the drift sector reads 0.
    int rmsGetDriftEventScore(int event) const;
    bool rmsGetCurrentCarSusHeightSet() const;
    int rmsGetCurrentCarSusHeight() const;
    void rmsSetCurrentCarSusHeight(int height);
    // The same for any car (false, 0 and nothing for a car outside the table).
    bool rmsGetCarSusHeightSet(int car) const;
    int rmsGetCarSusHeight(int car) const;
    void rmsSetCarSusHeight(int car, int height);
    int getCarAccessoryLevel(int car, int type, int group) const;
    int getTunershopCurrentGroupLevel(int type, int group) const;
    bool rmsGetCarBodyKit(int car) const;
    bool rmsGetCurrentCarBodyKit() const;
    int rmsGetCurrentCarWheelIndex() const;
    // The saved paint of a car (ARGB); 0 for a car outside the table.
    int rmsGetCarColor(int car) const { return car >= 0 && car < m_carColors.length ? m_carColors[car] : 0; }
    // Stores a car's paint (ARGB); a car outside the table is ignored.
    void rmsSetCarColor(int car, int argb);
    // True when some entry of the owned list holds the car (so -1 while the list has room).
    bool careerCarOwned(signed char car) const;
    int getCareerNumCarsOwned() const { return m_ownedCount; }
    int getNthOwnedCar(signed char n) const { return m_ownedCars[n]; }
    int getNthNonOwnedCar(signed char n) const { return m_carsForSale[n]; }
    // Writes the car into the first free (-1) entry of one of the two car lists.
    static void addCarToList(midp::array<short>& list, signed char car);

    // Career rules (CareerRules.cpp). Sectors 0 to S - 4 are the career proper, S - 3 the bonus
    // sector, sector 3 the drift events.
    static constexpr int DRIFT_SECTOR = 3;
    static constexpr int BODY_KIT_GROUP = 0;  // visual group: 0 or 1, fitted or not
    static constexpr int WHEELS_GROUP = 5;    // visual group: the chosen wheels
    static constexpr int NITRO_GROUP = 3;     // performance group

    int getNumSectors() const { return m_sectors.length; }
    int getNumSectorsInCareer() const { return m_sectors.length - 3; }
    int getNumSectorsInCareerIncludingBonuses() const { return m_sectors.length - 2; }
    Sector& getSector(int s) { return m_sectors[s]; }
    int getEventCount(int s) const { return static_cast<signed char>(m_sectors[s].m_events.length); }
    Event& getEvent(int s, int e) { return m_sectors[s].m_events[e]; }
    Cutscene& getEventCutscene(int s, int e, int slot) { return getEvent(s, e).m_cutscenes[slot]; }
    Sector& getCurrentSector() { return m_sectors[m_raceSector]; }
    // The quick race's own event in a quick race, else the table's event of the current race.
    Event& getCurrentEvent();
    // The current event's type; -1 when the current race names no event of the table.
    int getCurrentEventType();
    Cutscene& getCurrentEventCutscene(int slot) { return getCurrentEvent().m_cutscenes[slot]; }
    int getTotalEvents() const;
    int getTotalEventsAndDrift() const;
    int getMaxEvents() const;
    static int getEventName(int type);
    static bool isRaceEvent(int type);

    bool getEventClearedStatus(int s, int e) const { return m_eventCleared[s][e]; }
    // Clears the event, adds its style points and asks the saver for a game-data save.
    void setEventCleared(int s, int e, int stylePoints);
    // Open when cleared or when every event its progression mask names is cleared; events outside
    // the progression table have no mask.
    bool isEventUnlocked(int s, int e) const;
    int getFirstIncompleteEventIndex(int s) const;
    int getEventClearedCount() const;
    int getEventClearedCountWithDrift() const;
    int getEventClearedCount(int s) const;
    bool eventsCompletedInSector(int s) const;
    bool isNonBossEventsUnlocked(int s) const { return eventsCompletedInSector(s); }
    bool isGameFinished() const { return getEventClearedCount() > 23; }
    bool isSectorLocked(int s) const;
    int getCurrentIncompleteSectorIndex() const;
    bool getEventTypeHintShown(int type) const { return m_hintShown[type]; }
    void setEventTypeHintShown(int type);
    int getEventSectorQuickRaceUnlockLevel() const { return m_quickRaceUnlockLevel; }
    void cheatProgression(int n, bool cars);

    int getRequiredStylePointsForCar(int car) const;
    int getCarUnlockSector(int car) const;
    int getCarUnlockEvent(int car) const;
    bool isCarUnlocked(int car) const;
    int numCarsUnlocked() const;
    void purchaseCareerCar(signed char car);
    int getCareerCarWorth(int car) const;
    void sellCareerCar(signed char car);

    void awardCareerPrizeMoney(int amount);
    int getEventPurse(int s, int e) const;
    // An item outside its group costs nothing.
    int getCarAccessoryCost(int car, int type, int group, int item) const;
    // The price of an item of the given cost for a car of the given 16.16 cost scale: scaled for
    // a performance item, 500 more per whole unit (rounded up) the scale exceeds 1.0 for the body
    // kit, unscaled otherwise.
    static int upgradeCost(int cost, int type, int group, int scale);
    void purchaseCareerTunerAccessory(int car, int type, int group, signed char level);
    void sellBodyKit();

    // Records of the current track (m_currentTrack); a track outside the table keeps none.
    void submitBestLapTime(int time);
    void submitBestRaceTime(int time);
    void submitBestRaceSpeed(int value);
    void submitStylepoints(int points);
    // The drift score of event m_raceEvent; ignored outside the drift sector.
    void submitDriftEventScore(int points);
    // The quick-race records of the current event's slot; ignored when it has none.
    void submitQuickRaceBestRaceTime(int time);
    void submitQuickRaceBestLapTime(int time);
    int getRecordForEvent(int s, int e);
    static bool isRecordBeaten(int type, int record, int result);
    int rmsGetBiggestStylepoints() const;

private:
    // Sizes the career arrays and every group's car levels by the tables (kept when they fit).
    void sizeCareerArrays();
    // The saved state as its record; the caller holds m_savedStateMutex.
    CareerRecord captureCareer() const;
    // Puts an accepted record into the state, under m_savedStateMutex.
    void applyCareer(const CareerRecord& record);
    std::vector<std::vector<int>> upgradeItemCounts() const;
    // Sets the saver's game-data request.
    void requestGameDataSave();
    bool isCar(int car) const { return car >= 0 && car < m_ownedCars.length; }
    // The index of a quick-race slot in m_quickBestRace / m_quickBestLap, or -1.
    int quickRaceSlot(int type, int trackIndex, int difficulty) const;
    int quickRaceSlotOfCurrentEvent();
    // The best-record arrays' index of the current track, or -1.
    int currentTrackRecord() const;
    // Keeps the lower time: a stored time of 0 or less is no record, so any time replaces it.
    static void keepLowerTime(int& stored, int time);
    // Keeps the higher score (a bounty score, style points): a stored 0 is no record.
    static void keepHigherScore(int& stored, int score);
    signed char& carLevel(int car, int type, int group) {
        return m_upgradeTypes[type].m_groups[group].m_carLevels[car];
    }

    bool m_gameExists = false;
    int m_tutorialSavedCar = 0;
    int m_careerMoney = 0;
    int m_careerStylePoints = 0;
    signed char m_quickRaceUnlockLevel = 0;
    int m_raceInProgress = 0;
    int m_openingCount = 0;
    signed char m_ownedCount = 0;
    midp::array<bool> m_hintShown{10};
    midp::array<midp::array<bool>> m_eventCleared;
    midp::array<short> m_ownedCars;
    midp::array<short> m_carsForSale;
    midp::array<int> m_carColors;
    midp::array<bool> m_susHeightSet;
    midp::array<int> m_susHeights;
    midp::array<int> m_trackBestLap;
    midp::array<int> m_trackBestRace;
    midp::array<int> m_trackBestStyle;
    midp::array<int> m_quickBestRace;
    midp::array<int> m_quickBestLap;
    midp::array<int> m_driftScores;

    // ---- Race set-up (RaceSetup.cpp) ----
public:
    static constexpr int RACE_MODE_TUTORIAL = 0;
    static constexpr int RACE_MODE_QUICK = 1;
    static constexpr int RACE_MODE_CAREER = 2;
    static constexpr int RACE_MODE_NETWORK = 3;

    // Sets the race mode and computes the racing car's parameters for it.
    void setRaceParameters(int mode);
    bool isCurrentRaceTutorial() const { return m_raceMode == RACE_MODE_TUTORIAL; }
    bool isCurrentRaceQuick() const { return m_raceMode == RACE_MODE_QUICK; }
    bool isCurrentRaceCareer() const { return m_raceMode == RACE_MODE_CAREER; }
    int getCurrentRaceSectorIndex() const { return m_raceSector; }
    void setCurrentRaceSectorIndex(int sector);
    int getCurrentRaceEventIndex() const { return m_raceEvent; }
    void setCurrentRaceEventIndex(int event);
    // Both at once, so that no save (on any thread) takes a sector with another sector's event.
    void setCurrentRaceSectorAndEvent(int sector, int event);
    void setNextRaceNumLaps(int laps) { m_nextRaceLaps = static_cast<signed char>(laps); }
    int getNextRaceNumLaps() const { return m_nextRaceLaps; }
    // Keeps the career's active car while the tutorial race drives its own car.
    void keepCareerCarForTutorial();
    // At the end of the tutorial race: the kept car becomes the active car again, the kept value
    // goes back to 0 and a game-data save is requested.
    void restoreCareerCarAfterTutorial();
    // The quick race's own event, which the quick-race screen fills with its choice.
    Event& getQuickRaceEvent() { return m_quickRaceEvent; }

    // The event select's choice in each of its first EVENT_SELECT_SECTORS sectors: the event it
    // opens on, -1 for the sector's first open, uncleared event. Kept by the engine so that it
    // outlives the front end across a race, for the rest of the run (it is not saved); main thread.
    static constexpr int EVENT_SELECT_SECTORS = 4;
    // -1 for a sector without a choice or beyond those remembered.
    int getEventSelectChoice(int sector) const;
    // Ignored for a sector beyond those remembered.
    void setEventSelectChoice(int sector, int event);
    // Every sector back to -1 (a new career).
    void clearEventSelectChoices();

    // Plays the first video step of the current event's cutscene slot (with once set: only a step
    // not shown before, which it marks shown) after a pause; true when a video was started.
    bool checkPlayCutsceneVideo(int slot, bool once);
    // How checkPlayCutsceneVideo pauses and starts its video. The pause is midp::Thread::sleep;
    // the start is set by the engine's video playback (tests set their own).
    using VideoPause = void (*)(long ms);
    using VideoStart = void (*)(AppEngine& engine, int movie);
    void setCutsceneVideoHooks(VideoPause pause, VideoStart start);
    // Makes a random cleared career event the current one (sector 0, event 0 when none is).
    void setRandomCurrentRaceEvent();
    // The default colour of a random car (0 without cars).
    int getRandomCarColor();

private:
    Event m_quickRaceEvent;
    int m_raceMode = 0;
    signed char m_raceSector = 0;
    signed char m_raceEvent = 0;
    signed char m_nextRaceLaps = 0;
    int m_eventSelectChoices[EVENT_SELECT_SECTORS] = {-1, -1, -1, -1};
    VideoPause m_videoPause = nullptr;  // null: midp::Thread::sleep
    VideoStart m_videoStart = nullptr;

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
public:
    // Computes the racing parameters from the active car's table values and its performance
    // upgrades (none in a hot-car event, where the player drives the event's car).
    void setCarNowRacingParameters();
    int getCarNowRacingParamTyres() const { return m_racingTyres; }
    int getCarNowRacingParamSteeringInc() const { return m_racingSteeringInc; }
    int getCarNowRacingParamSteeringRecentreInc() const { return m_racingSteeringRecentreInc; }
    int getCarNowRacingParamSteeringMax() const { return m_racingSteeringMax; }
    int getCarNowRacingParamRollOffset() const { return m_racingRollOffset; }
    int getCarNowRacingParamRollSlope() const { return m_racingRollSlope; }
    int getCarNowRacingParamRollSteer() const { return m_racingRollSteer; }
    midp::array<int>& getCarNowRacingGearAccelData() { return m_racingGearAccel; }
    midp::array<int>& getCarNowRacingGearMaxSpeedData() { return m_racingGearMaxSpeed; }
    midp::array<int>& getCarNowRacingGearMinSpeedData() { return m_racingGearMinSpeed; }
    int getCarNowRacingNitroExtra() const { return m_racingNitroExtra; }
    // The active car's nitro level; 0 in a hot-car event.
    int getCarNowRacingNitroLevel();
    int getCarNowRacingAccessoryLevel(int group) const;
    // The 16.16 multiplier of a performance group's level (1.0 for level 0 or less).
    int getUpgradeAdjustment(int group, int level) const;
    int getCareerAccessoryAdjustment(int group, int car) const;
    int getCareerAccessoryAdjustment(int group) const;
    int getMaxCareerAccessoryAdjustment(int group) const;

private:
    int m_racingTyres = 0;
    int m_racingSteeringInc = 0;
    int m_racingSteeringRecentreInc = 0;
    int m_racingSteeringMax = 0;
    int m_racingRollOffset = 0;
    int m_racingRollSlope = 0;
    int m_racingRollSteer = 0;
    midp::array<int> m_racingGearAccel;
    midp::array<int> m_racingGearMaxSpeed;
    // The car table's own array, shared.
    midp::array<int> m_racingGearMinSpeed;
    int m_racingNitroExtra = 0x10000;

    // ---- Title bar and icon menu (TitleBar.cpp, IconMenu.cpp) ----
    // The title bar slides in at the top of the screen with a title, an optional extra text and an
    // optional subtitle (text id 2 means none). The icon menu is a bar of two to six icon buttons
    // along the bottom of the screen over a menu model: the finger that pressed an item may slide
    // across the buttons and chooses the item under it on release; a floating label shows the
    // pressed item's text. Scenes forward their touches and call the update every frame. Main
    // thread only.
public:
    static constexpr int ICON_MENU_MAX_ITEMS = 6;
    // Quad numbers by button position (the slide animations by item count - 1; one item has none).
    static const int ICON_MENU_BUTTON_MESHES[ICON_MENU_MAX_ITEMS];
    static const int ICON_MENU_ICON_MESHES[ICON_MENU_MAX_ITEMS];
    static const int ICON_MENU_BUTTON_GROUPS[ICON_MENU_MAX_ITEMS];
    static const int ICON_MENU_SLIDE_ON_ANIMS[ICON_MENU_MAX_ITEMS];
    static const int ICON_MENU_SLIDE_OFF_ANIMS[ICON_MENU_MAX_ITEMS];

    // Values of m_iconMenuState.
    static constexpr int ICON_MENU_CLOSED = 0;
    static constexpr int ICON_MENU_IDLE = 1;
    static constexpr int ICON_MENU_SLIDING_IN = 2;
    static constexpr int ICON_MENU_SLIDING_OUT = 3;
    static constexpr int ICON_MENU_CHOSEN = 4;       // reported by the next update
    static constexpr int ICON_MENU_PRESSED = 5;      // a finger is on an item, its label shows
    static constexpr int ICON_MENU_DRAGGED_OFF = 6;  // the pressing finger left the buttons

    // Shows the title bar: the layout without texts when text is 2, the title-only layout when only
    // the subtitle is 2, else the title with its subtitle; it slides in. The two-argument form keeps
    // the stored extra text.
    void initTitle(int text, int subtitle);
    void initTitle(int text, int extra, int subtitle);
    // Slides the title bar out; updateTitle hides it once it is back at its start.
    void clearTitle();
    void updateTitle(int dt);
    // The title texts, while the title bar shows.
    void renderTitle(midp::Graphics* g);
    // Twice the top of the left soft key plus its height: where content below the title starts.
    int getTitleHeight();

    // Opens the icon menu over menu (shared, not copied) with the quad texture of each item's icon,
    // its bar centred at y pixels. A menu of fewer than 2 or more than 6 items is refused with one
    // printed line and the menu stays closed; returns whether it opened.
    bool initIconMenu(midp::array<short>& menu, midp::array<int>& icons, int y);
    // Slides the menu out (the bar too when withBar) together with the title; ignored while closed
    // or already sliding out.
    void clearIconMenu(bool withBar);
    // Touches; only the touch id that pressed an item is followed.
    void iconMenuPressed(int x, int y, int id);
    void iconMenuDragged(int x, int y, int id);
    void iconMenuReleased(int x, int y, int id);
    // Selects the first button under the point (no margin) and places the highlight and the label
    // on it; a point on no button changes nothing.
    void iconMenuProcessPointer(int x, int y);
    // Advances the slides; returns 1 once after an item was chosen (read it with menuGetSelection),
    // else 0.
    int updateIconMenu(int dt);
    // The default quad scope, the title texts and, while pressed, the item's label text.
    void renderIconMenu(midp::Graphics* g);

    int m_iconMenuState = ICON_MENU_CLOSED;  // read by the scenes

private:
    // The label's style, place and width for the item at button position i.
    void placeIconMenuLabel(int i);
    void playInterfaceSound(int sound, bool restart);
    // The items shown, 0 to 6: the menu is the caller's, who may change it while it shows.
    int iconMenuCount() const;
    // The slide animations' index for the items shown.
    int iconMenuSlideIndex() const { return std::max(iconMenuCount(), 2) - 1; }

    midp::array<short> m_iconMenu;  // the menu shown; empty while closed
    int m_iconMenuTouchId = -1;
    int m_titleText = 2;
    int m_titleExtra = 2;
    int m_titleSubtitle = 2;

    // ---- Car carousel (CarCarousel.cpp) ----
    // The cars of a menu model (its item ids are car indices) as a horizontal row of names that
    // wraps around: the selected car in the middle under a select button. Dragging or flinging the
    // row moves the selection card by card; a tap on the select button chooses. Main thread only.
public:
    // Values of m_carMenuState.
    static constexpr int CAR_MENU_IDLE = 0;
    static constexpr int CAR_MENU_SLIDING_IN = 1;
    static constexpr int CAR_MENU_SLIDING_OUT = 2;
    static constexpr int CAR_MENU_SELECT_PRESSED = 3;
    static constexpr int CAR_MENU_SELECT_CLOSING = 4;  // select pressed, close requested
    static constexpr int CAR_MENU_PRESSED = 5;         // pressed, not yet dragged
    static constexpr int CAR_MENU_DRAGGING = 6;
    static constexpr int CAR_MENU_SETTLING = 7;
    // The most cards one fling steps the selection.
    static constexpr int MAX_FLING_CARDS = 64;
    // Results of carMenuReleased.
    static constexpr int CAR_MENU_RELEASE_NONE = 0;
    static constexpr int CAR_MENU_RELEASE_SELECT = 1;
    static constexpr int CAR_MENU_RELEASE_DRAG = 3;

    // Opens the carousel over menu (shared, not copied); it slides in.
    void initCarMenu(midp::array<short>& menu, bool selectEnabled);
    // Slides it out with the title; while the select press plays, closes once it has ended.
    void clearCarMenu();
    bool isCarMenuVisible() const;
    void enableCarSelectButton(bool enabled);
    // Touches of one finger at a time. The release returns CAR_MENU_RELEASE_*.
    void carMenuPressed(int x, int y, int id);
    void carMenuDragged(int x, int y, int id);
    int carMenuReleased(int x, int y, int id);
    // For callers that moved the selection themselves: the row glides in from one card away.
    void carMenuSlideLeft();
    void carMenuSlideRight();
    // Advances the carousel; returns 1 once when a select press has finished, else 0.
    int updateCarMenu(int dt);
    void renderCarMenu(midp::Graphics* g);

    int m_carMenuState = CAR_MENU_IDLE;  // read by the scenes

private:
    // The distance between two cards: 3/8 of the screen width.
    int carMenuSpacing() const { return getWidth() / 2 * 3 / 4; }
    void carMenuSlide(int offset);
    void showCarSelectButton(bool shown);
    // The cards to draw: their menu indices from the left, the x of the first and which card is
    // the selected one; returns how many (0 without items).
    int carMenuCards(std::array<int, 4>& indices, int& x, int& selected) const;

    midp::array<short> m_carMenu;  // the menu shown; empty while closed
    int m_carMenuTouchId = -1;
    int m_carMenuPressX = 0;
    int m_carMenuPressY = 0;
    int m_carMenuOffset = 0;  // the row's drawn offset in pixels
    int m_carMenuTarget = 0;  // where the offset moves; while dragging, the finger's distance
    bool m_carMenuSelectEnabled = false;

    // ---- Message window (MessageWindow*.cpp) ----
    // One boxed window for every text the scenes show in a frame: multi-page texts, message
    // boxes, confirmations, notices, statistics panels, unlocked cars and story messages with a
    // speaker's portrait. Quads of scope 4 draw the frame and buttons; the engine draws the text,
    // the page counter and the portrait. Main thread only.
public:
    // States (m_windowState).
    static constexpr int WINDOW_CLOSED = 0;
    static constexpr int WINDOW_OPEN = 1;              // waiting for the player
    static constexpr int WINDOW_OPENING = 2;           // animation 127 forwards
    static constexpr int WINDOW_CLOSING = 3;           // animation 127 backwards
    static constexpr int WINDOW_SPEAKER_ARRIVING = 4;  // story: the portrait's arrival
    static constexpr int WINDOW_SPEAKING = 5;          // story: the step's text shows
    static constexpr int WINDOW_SPEAKER_LEAVING = 6;   // story: the portrait's departure
    static constexpr int WINDOW_BUTTON_PRESSED = 7;    // a button flashes, then the window closes

    // Results (m_windowResult).
    static constexpr int WINDOW_RESULT_NONE = 0;
    static constexpr int WINDOW_RESULT_ACCEPT = 1;
    static constexpr int WINDOW_RESULT_DECLINE = 2;

    // Kinds of the reopen record: the opener that made the last window.
    static constexpr int WINDOW_KIND_NONE = -1;
    static constexpr int WINDOW_KIND_MULTI_PAGE = 0;
    static constexpr int WINDOW_KIND_MESSAGE_BOX = 1;
    static constexpr int WINDOW_KIND_CONFIRM = 2;
    static constexpr int WINDOW_KIND_DECLINE = 3;
    static constexpr int WINDOW_KIND_SMS = 4;
    static constexpr int WINDOW_KIND_STATS = 5;
    static constexpr int WINDOW_KIND_STATS_TITLED = 6;
    static constexpr int WINDOW_KIND_CARS_UNLOCKED = 7;
    static constexpr int WINDOW_KIND_QUICK_RACE = 8;  // the front end's quick-race screen, no window

    // Quad-layer ids of the window.
    static constexpr int WINDOW_MESH_EXTRA = 425;
    static constexpr int WINDOW_MESH_FRAME = 426;
    static constexpr int WINDOW_MESH_HEADER = 427;
    static constexpr int WINDOW_MESH_ACCEPT = 428;  // the accept button's hit area
    static constexpr int WINDOW_MESH_NOTICE = 431;
    static constexpr int WINDOW_MESH_DECLINE = 435;  // the decline button's hit area
    static constexpr int WINDOW_GROUP_ACCEPT = 71;
    static constexpr int WINDOW_GROUP_NOTICE = 72;
    static constexpr int WINDOW_GROUP_DECLINE = 74;
    static constexpr int WINDOW_ANIM_OPEN = 127;  // forwards opens, backwards closes
    // The portrait's 2D animations between story speakers.
    static constexpr int WINDOW_PORTRAIT_ARRIVING = 19;
    static constexpr int WINDOW_PORTRAIT_LEAVING = 18;
    // How long a story step's speaker animation plays before its follow-up (ms).
    static constexpr int WINDOW_SPEAKING_TIME = 4000;
    static constexpr int WINDOW_COUNTER_GAP = 8;
    // The system language whose texts get an extra notice page.
    static constexpr int LANGUAGE_KOREAN = 14;

    // Opens the window on the rectangle (x, y, w, h) with the text (2: none), the story steps
    // (empty: none), the WINDOW_FLAG_* bits and the text's anchor bits. The title and subtitle
    // are only kept in the reopen record.
    void initWindow(int titleId, int subtitleId, int textId, const midp::array<CutsceneStep>& steps,
                    int flags, int x, int y, int w, int h, int textAnchor);
    // The openers; each records its kind and arguments first (not while a popup shows).
    void initWindowMultiPageText(int titleId, int subtitleId, int textId);
    void initWindowMessageBox(int textId);
    void initWindowConfirm(int textId, int y, int h);
    void initWindowDecline(int textId, int y, int h);
    void initWindowStats(int lines, int y, int w);
    void initWindowStatsTitled(int lines, int font, int extra);
    void initWindowCarsUnlocked(int textId);
    // With no steps opens nothing; tag is only kept in the reopen record.
    void initWindowSms(const midp::array<CutsceneStep>& steps, int tag, bool skipPlayed);
    // Opens the recorded window again with its recorded arguments (the popup's close). Kind 8
    // opens an empty message box that is not recorded and hides the frame; other kinds open
    // nothing.
    void reopenWindow();

    void setConfirmFont(int font) { m_confirmFont = font; }
    int getConfirmFont() const { return m_confirmFont; }
    // Advances the state machine by dt ms; every frame while the window may show.
    void updateWindow(int dt);
    void renderWindow(midp::Graphics* g);
    // Turns the page (open state, more than one page) or moves the story on.
    void nextPage();
    void prevPage();
    // A release at a point: in the open state, on a button, presses it.
    void windowPointerReleased(int x, int y);
    // Closes the window: at once when immediate, else through the closing animation.
    void clearWindow(bool immediate);
    // Story stepping: the current step's text, paging and speaking time; and the move past
    // steps without text (or already played, when skipping them).
    void windowInitCutsceneStep();
    void windowMoveToValidSMSMessage();

    int getWindowState() const { return m_windowState; }
    int getWindowResult() const { return m_windowResult; }
    // The scene has taken the answer (back to none).
    void setWindowResult(int result) { m_windowResult = result; }
    int getWindowPage() const { return m_windowPage; }
    int getWindowPageCount() const { return m_windowPageCount; }
    int getWindowLinesPerPage() const { return m_windowLinesPerPage; }
    int getWindowStep() const { return m_windowStep; }
    // The text area and the text's anchor point ((-1, -1): no text).
    int getWindowTextX() const { return m_windowTextX; }
    int getWindowTextY() const { return m_windowTextY; }
    int getWindowTextW() const { return m_windowTextW; }
    int getWindowTextH() const { return m_windowTextH; }
    int getWindowAnchorX() const { return m_windowAnchorX; }
    int getWindowAnchorY() const { return m_windowAnchorY; }
    int getWindowCounterX() const { return m_windowCounterX; }
    int getWindowCounterY() const { return m_windowCounterY; }
    const AnimPlayer& getWindowPortrait() const { return m_windowPortrait; }
    // The reopen record's kind; the front end's quick-race screen sets 8.
    int getWindowKind() const { return m_windowKind; }
    void setWindowKind(int kind) { m_windowKind = kind; }

private:
    // The layout constants from the screen size (the constructor's).
    void initWindowLayout();
    // False while the current scene shows a popup (and during the quick-race stand-in): only
    // otherwise do the openers write the reopen record.
    bool windowRecords() const;
    void recordWindow(int kind);
    // The page count of a text of so many lines at the current lines per page.
    int windowPagesOf(int lines);
    // Starts one of the portrait's 2D animations from its start.
    void startWindowPortrait(int anim, bool loop);
    // Marks the current story step played, under the saved-state lock (the career save reads it).
    void markWindowStepPlayed();
    // The closing of a story after its last step: no text from here on.
    void closeWindowAfterStory();
    // The counter's page text from m_windowPage (the two counter texts are made at first use).
    void setWindowPageText();
    // The text lines of the page shown, or all lines without paging.
    void renderWindowText(midp::Graphics* g);

    int m_windowScreenW = 0;
    int m_windowScreenH = 0;
    int m_windowMarginX = 0;
    int m_windowMarginTop = 0;
    int m_windowMarginBottom = 0;
    int m_windowBottomReserve = 0;
    int m_windowState = WINDOW_CLOSED;
    int m_windowResult = WINDOW_RESULT_NONE;
    int m_confirmFont = 1;
    int m_windowTextX = 0;
    int m_windowTextY = 0;
    int m_windowTextW = 0;
    int m_windowTextH = 0;
    int m_windowTextAnchor = 0;
    int m_windowAnchorX = -1;
    int m_windowAnchorY = -1;
    int m_windowPage = -1;
    int m_windowPageCount = -1;
    int m_windowLinesPerPage = -1;
    int m_windowCounterX = -1;
    int m_windowCounterY = -1;
    SDKStringIM m_windowPageText;
    SDKStringIM m_windowPageCountText;
    midp::array<CutsceneStep> m_windowSteps;
    int m_windowStep = 0;
    bool m_windowSkipPlayed = false;
    int m_windowTalkTimer = 0;
    AnimPlayer m_windowPortrait;
    int m_windowPortraitX = 0;
    int m_windowPortraitY = 0;
    // The reopen record.
    int m_windowKind = WINDOW_KIND_NONE;
    int m_windowTextId = 2;
    int m_windowTitleId = 2;
    int m_windowSubtitleId = 2;
    int m_windowArgY = 0;
    int m_windowArgH = 0;
    int m_windowArgLines = 0;
    int m_windowArgWidth = 0;
    int m_windowArgFont = 0;
    int m_windowArgExtra = -1;
    midp::array<CutsceneStep> m_windowReopenSteps;
    int m_windowReopenSkip = 0;
    bool m_windowRecordingOff = false;

    // ---- Loading screen (LoadingScreen.cpp) ----
    // A black screen with a progress bar and a tip: a fixed text, or thirteen illustrated tips
    // each held for 4 s and cross-faded into the next over 1 s. The tip shares the engine's one
    // wrap buffer. Main thread only.
public:
    static constexpr int LOADING_TIP_COUNT = 13;
    // Per tip: its picture mesh (-1: none) and its text id.
    static const short LOADING_TUTES[LOADING_TIP_COUNT][2];
    static constexpr int LOADING_GROUP = 77;
    static constexpr int LOADING_HOLD_MS = 4000;
    static constexpr int LOADING_FADE_MS = 1000;

    void initLoadingFixed(int textId);
    // A tip outside 0 to 12 is ignored.
    void initLoadingCycling(int tip);
    // A random tip, 0 to 12.
    void initLoadingCycling();
    void updateLoading(int dt);
    // progress in percent; at 100 the bar is not drawn. The third argument is not used.
    void renderLoading(midp::Graphics* g, int progress) { renderLoading(g, progress, 0); }
    void renderLoading(midp::Graphics* g, int progress, int unused);
    int getLoadingText() const { return m_loadingText; }
    int getLoadingTip() const { return m_loadingTip; }
    int getLoadingWrapWidth() const { return m_loadingWrapWidth; }
    int getLoadingHold() const { return m_loadingHold; }
    int getLoadingFade() const { return m_loadingFade; }
    // Wraps the tip text again (after another wrapString user, such as the popup's box).
    void wrapLoadingText();

private:
    // The tip's wrap width from the screen width (the constructor's).
    void initLoadingLayout();
    // Shows the screen's group with the tip text wrapped; the hold starts.
    void openLoading(int textId, int tip);
    // The alpha of a tip picture (0 to 1); a mesh of -1 is skipped.
    void setLoadingTipAlpha(int mesh, float alpha);

    int m_loadingScreenW = 0;
    int m_loadingScreenH = 0;
    int m_loadingWrapWidth = 0;
    int m_loadingText = 2;
    int m_loadingTip = -1;
    int m_loadingHold = 0;
    int m_loadingFade = 0;

    // ---- Text scrollers (TextScrollers.cpp) ----
    // Two slots (members in the text services' block) that keep a text's slide: still for
    // 1.5 s, then 20 pixels per 1024 ms to the left in an endless loop, a second copy 20 pixels
    // behind. Main thread only.
public:
    void setupScroller(int slot, int font, int id);
    void setupScroller(int slot, int font, SDKStringIM& text);
    void updateScrollers(long long dt);
    void renderScroller(int slot, midp::Graphics* g, int id, int font, int x, int y, int width, int anchor);
    void renderScroller(int slot, midp::Graphics* g, SDKStringIM& text, int font, int x, int y, int width,
                        int anchor);
    int getScrollerWidth(int slot) const;
    int getScrollerOffset(int slot) const;
    long long getScrollerTime(int slot) const;
    void resetScrollers();

private:
    static bool validScroller(int slot) { return slot >= 0 && slot < TEXT_SCROLLER_COUNT; }
    // The slot's text (by id or its own) at a point.
    void drawScrollerText(int slot, midp::Graphics* g, int font, int x, int y, int anchor);
    // Plain when the text fits the box, else clipped to the box, twice, moved left by its offset.
    void drawScroller(int slot, midp::Graphics* g, int font, int x, int y, int width, int anchor);

    // ---- Car table (CarTable.cpp, LoadBlock.cpp) ----
public:
    // The whole content of a resource as a new array, sized by the file's size; empty when the
    // resource cannot be opened. With `problem`, also why the file could not be read (empty when
    // it was read whole: ResourceManager::fileProblem).
    midp::array<signed char> loadBlock(short resource, std::string* problem = nullptr);
    // The bytes of a file the game cannot run without; false, with one printed line naming the
    // file and what is wrong with it, when it is missing or cannot be read.
    bool loadRequiredBlock(short resource, midp::array<signed char>& bytes);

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
    // The same over the file's bytes (the loader above reads the whole file first).
    bool loadEventSectorData(const midp::array<signed char>& bytes);
    // The first sector (in table order) holding an event on the track, or -1.
    int findTrackEventSectorIndex(signed char track);
    // Sets rival slot's car in the tutorial event (event 0 of sector 4), which the network lobby
    // races; a slot the event does not have is ignored.
    void setMultiplayerOpponent(int slot, int car);

private:
    midp::array<Sector> m_sectors;

    // ---- Post-tutorial state (RaceSetup.cpp) ----
public:
    void setPostTutorialState(int state) { m_postTutorialState = state; }
    int getPostTutorialState() const { return m_postTutorialState; }

private:
    int m_postTutorialState = 0;

    // ---- Appearance library and matrix scratch (AppearanceLibrary.cpp, TreeHelpers.cpp,
    //      FixedPointHelpers.cpp, MatrixHelpers.cpp) ----
    //
    // Static helpers over the scene graph. The tree helpers treat a node alike: a mesh (skinned
    // ones too) is processed, a group is descended into (children in index order), any other node
    // is left alone; a null node or a null appearance changes nothing.
public:
    // Library entries that dress track-side objects by their blending.
    static constexpr int OBJECT_APPEARANCE_OPAQUE = 15;
    static constexpr int OBJECT_APPEARANCE_ADDITIVE = 16;
    static constexpr int OBJECT_APPEARANCE_ALPHA = 17;

    // Loads resource 6 and builds the library: its 33 appearances in file order, then for each
    // car from 1 to getNumCars() - 1 duplicates of entries 29 to 32. A file whose roots are not
    // exactly 33 appearances is refused with one printed line naming it; the library is then left
    // as it was and the result is false.
    static bool initAppearanceLibrary();
    // The same for the given number of cars.
    static bool initAppearanceLibrary(int cars);
    // Empties texture units 0 and 1 of every library appearance.
    static void flushAppearanceLibrary();
    // The library entry, or null outside the library.
    static m3g::Appearance* getLibraryAppearance(int index);
    static int getAppearanceLibrarySize();

    // For every mesh: the unit-0 texture of submesh 0's own appearance (when it has one) moves
    // onto the appearance, which then dresses submesh 0 (a committed mesh keeps its own).
    static void helperApplyAppearance(m3g::Node* node, m3g::Appearance* appearance);
    static void helperApplyAppearance(m3g::Node* node, int index);
    // Entry index for the shared car parts (18 to 24), else entry index + 4 x car.
    static void helperApplyCarAppearance(m3g::Node* node, int index, int car);
    // A private duplicate of entry index, held only by the tree's meshes.
    static void helperApplyUniqueAppearance(m3g::Node* node, int index);
    // Entry 15, 16 or 17 by the blending of submesh 0's appearance (none or REPLACE, ALPHA_ADD,
    // ALPHA), carrying the mesh's own unit-0 texture; other blendings leave the mesh alone.
    static void helperApplyObjectAppearance(m3g::Node* node);

    // The texture on unit 0 of submesh 0, giving a mesh without an appearance a new one; a null
    // texture empties unit 0 of the meshes that have an appearance.
    static void helperApplyTexture(m3g::Node* node, m3g::Texture2D* texture);
    // The same with a new modulating texture of the image (nearest level, linear image filter).
    static void helperApplyTexture(m3g::Node* node, m3g::Image2D* image);
    // The image of the first unit-0 texture on submesh 0, depth first; null if none.
    static m3g::Image2D* helperGetTexture(m3g::Node* node);
    // The texture on unit 1 of submesh 0; byte normals become unit 1's coordinates, mapped onto
    // about -1..1. Meshes without an appearance are skipped.
    static void helperApplyHemisphereMappedTexture(m3g::Node* node, m3g::Texture2D* texture);
    // Makes the texture's transform turn those coordinates, rotated, into hemisphere-map
    // coordinates: s = 0.5 x normal.x + 0.5, t = 0.5 x normal.z + 0.5.
    static void helperTransformHemisphereMap(m3g::Texture2D* texture, m3g::Transform* rotation);
    // Scrolls submesh 0's unit-0 texture to (0, offset, 0); meshes without one are skipped.
    static void helperAdjustTextureCoords(m3g::Node* node, float offset);
    // The fog on every appearance of every submesh, except additive (ALPHA_ADD) ones.
    static void helperApplyFog(m3g::Node* node, m3g::Fog* fog);
    // The alpha factor (16.16) of every mesh; groups keep theirs.
    static void helperApplyAlphax(m3g::Node* node, int alpha);
    // The default colour (0xAARRGGBB) of every mesh's vertex buffer.
    static void helperApplyColor(m3g::Node* node, int argb);
    static void helperCommitMesh(m3g::Node* node);
    // Makes the renderer's converted vertex copies of every mesh under the node, hidden ones too,
    // so that no frame that first shows one of them has to make them. On the thread that draws.
    static void helperPrepareMesh(m3g::Node* node);
    // Removes the node from its parent, if any, and returns it. It outlives the removal even when
    // the parent held its last reference (its count is then 0 and the caller takes one).
    static m3g::Node* helperOrphan(m3g::Node* node);

    // 16.16 forms of the 3D engine's setters; a null object changes nothing.
    static void setPerspectivex(m3g::Camera* camera, int fovy, int aspect, int nearDistance, int farDistance);
    static void getTranslationx(m3g::Transformable* object, midp::array<int>& out);
    static void setTranslationx(m3g::Transformable* object, int x, int y, int z);
    static void setOrientationx(m3g::Transformable* object, int angle, int ax, int ay, int az);
    static void setScalex(m3g::Transformable* object, int sx, int sy, int sz);
    static void setScalex(m3g::Transformable* object, int s);
    static void setScaleSafex(m3g::Transformable* object, int s);
    static void setScaleSafeByJSR184_CAR_SCALE(m3g::Transformable* object);
    static void postScalex(m3g::Transform* transform, int sx, int sy, int sz);
    static void postTranslatex(m3g::Transform* transform, int x, int y, int z);
    static void postRotatex(m3g::Transform* transform, int angle, int ax, int ay, int az);

    // Matrix routines on 16.16 points. They allocate nothing and use scratch of the calling
    // thread, so a loading thread may run them beside the main thread.
    //
    // v = m v for the 4-vector v (results truncated, saturated to the int range).
    static void transformx(m3g::Transform* m, midp::array<int>& v);
    // v from the space of `from` into the space of `to` (the caller sets v[3]: 65536 for a
    // point); v is left as it is when neither node is an ancestor of the other.
    static void getTransformedPointx(m3g::Node* from, m3g::Node* to, midp::array<int>& v);
    // out = the camera's projection x the inverse of cameraToWorld: world to clip space.
    static void helperWorldToScreenPrepTrans(m3g::Camera* camera, m3g::Transform* cameraToWorld,
                                             m3g::Transform* out);
    // The screen pixel of a world point: x = width / 2 + width x (clip x / w) / 3.0,
    // y = height / 2 - height x (clip y / w) / 1.5, saturated to the int range. A point behind the
    // camera or on its plane (w <= 0) gives (OFF_SCREEN, OFF_SCREEN), as does a result that is not
    // a number.
    static constexpr int OFF_SCREEN = 2147483647;
    static void helperWorldToScreen(midp::array<int>& screen, midp::array<int>& point, int width, int height,
                                    m3g::Transform* worldToClip);
    // t = the camera-to-world transform of a camera at the eye looking at the target, world Y up.
    // Looking straight up or down, the camera's right is world X; a target at the eye is looked at
    // down world -Z.
    static void helperCreateLookAtTransform(m3g::Transform* t, int eyeX, int eyeY, int eyeZ, int targetX,
                                            int targetY, int targetZ);

private:
    // Releases every library appearance and empties the library.
    void releaseAppearanceLibrary();

    // Entries 0 to 32 from the file, then four per car after the first; each holds a reference.
    midp::array<m3g::Appearance*> m_appearanceLibrary;
    // Scratch of the matrix routines, one set per thread.
    static thread_local m3g::Transform m_tmpPointTransform;
    static thread_local m3g::Transform m_tmpViewTransform;
    static thread_local float m_tmpVector[4];
    static thread_local float m_tmpMatrix[16];

    // ---- Image sets and cache flags (ImageSets.cpp, CacheFlags.cpp) ----
public:
    // Sets of the 2D images the scenes load and unload together (bits of a 64-bit mask).
    static constexpr long long IMAGE_SET_LOADING = 1;
    static constexpr long long IMAGE_SET_PORTRAITS = 2;
    static constexpr long long IMAGE_SET_PADLOCK = 4;
    // Rows of (resource id, set mask), ending with a resource id of -1.
    static const long long IMAGE_IDS[][2];

    void initCache();
    // The resource's cache flags: permanent (ResourceManager::CACHE_FLAG_PERMANENT) for the
    // shared car, wheel, effect and object files, group 1 for car textures, group 2 for the merged
    // files holding car chassis meshes, group 3 for the rest. Reads only tables filled at start-up,
    // so any loading thread may ask.
    int getCacheFlags(int resourceId) const;
    // Loads or unloads the images of the rows whose set shares a bit with mask.
    void loadImages(long long mask);
    void unloadImages(long long mask);
    // Unloads every image that is not a portrait.
    void unloadSceneGame();
    // loadImages over any table of the same shape; an id the animation data does not take is
    // reported with one line and skipped.
    static void loadImageRows(ResourceManager& resources, const long long (*rows)[2], long long mask);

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
    // The generator's seed in a --fixed-step run (otherwise the wall clock seeds it), so that a
    // scripted run's traffic and rivals replay.
    static constexpr long long FIXED_STEP_SEED = 20261217;

private:
    midp::JRandom m_random;
};
