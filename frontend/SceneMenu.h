#pragma once

#include <atomic>
#include <memory>

#include "framework/Scene.h"
#include "frontend/QuickRace.h"
#include "frontend/SceneMenuGarage.h"
#include "m3g/Transform.h"
#include "runtime/util/array.h"
#include "sdk/SDKStringIM.h"

class AppEngine;
struct CutsceneStep;
struct Event;
struct Sector;
class FlashingEffects;
class SceneLoader;
class SceneMenuThread;
class WebView;
namespace midp {
class Graphics;
class Thread;
}  // namespace midp
namespace m3g {
class Background;
class Camera;
class Mesh;
}  // namespace m3g
struct UpgradeItem;

// The front end (scene 0 of the engine): one state machine over the states 0 to 50, from the
// logo at game start to the menus, the garage and the career map, and back after every race.
// Each state has an entry step, a per-frame update and a drawing; a phase (entering, active,
// leaving) lets it animate in and out. The scene owns a loading thread that fills its caches each
// time it starts and a saver thread that writes the settings and the career in the background.
//
// Members are declared in blocks, one per concern, each naming the files that hold its bodies.
class SceneMenu : public Scene {
public:
    explicit SceneMenu(AppEngine* engine);
    ~SceneMenu() override;

    // ---- lifecycle, states and the frame (SceneMenu.cpp, SceneMenuStates.cpp)
public:
    // The states, in the numbers of the state table. Those marked "never" have no path in.
    static constexpr int STATE_LOADING = 0;
    static constexpr int STATE_SPLASH_LOGO = 1;
    static constexpr int STATE_BB_LOGO = 2;          // never
    static constexpr int STATE_RESOURCES_ERROR = 3;  // never
    static constexpr int STATE_INTRO = 4;
    static constexpr int STATE_FILE_SAVE_ERROR = 5;
    static constexpr int STATE_CONFIRM_BLANK_BG = 6;
    static constexpr int STATE_PSA = 7;             // never
    static constexpr int STATE_CALL_TO_ACTION = 8;  // never
    static constexpr int STATE_BUY_CAR_INITIAL_SMS = 9;
    static constexpr int STATE_BUY_CAR = 10;
    static constexpr int STATE_NEW_CAREER_TRANSITION = 11;
    static constexpr int STATE_SAFEHOUSE_INTRO = 12;
    static constexpr int STATE_SAFEHOUSE_CAREER_COMPLETE = 13;
    static constexpr int STATE_SAFEHOUSE_BONUS_COMPLETE = 14;
    static constexpr int STATE_MAIN_MENU = 15;
    static constexpr int STATE_OPTIONS = 16;
    static constexpr int STATE_OPTIONS_SOUND = 17;
    static constexpr int STATE_MORE_GAMES = 18;  // never
    static constexpr int STATE_HELP = 19;
    static constexpr int STATE_ABOUT = 20;
    static constexpr int STATE_ABOUT_MENU = 21;
    static constexpr int STATE_ABOUT_BROWSER = 22;  // never
    static constexpr int STATE_EXIT = 23;
    static constexpr int STATE_CAREER_GARAGE = 24;
    static constexpr int STATE_GARAGE_BUY_CAR = 25;
    static constexpr int STATE_SELL_CAR = 26;
    static constexpr int STATE_CAR_SELECT = 27;
    static constexpr int STATE_FREE_LOOK = 28;
    static constexpr int STATE_TUNER_SHOP = 29;
    static constexpr int STATE_TUNER_SHOP_SUBMENU = 30;
    static constexpr int STATE_PERFORMANCE_UPGRADE = 31;
    static constexpr int STATE_BODY_KIT = 32;
    static constexpr int STATE_PAINT_JOB = 33;
    static constexpr int STATE_SPOILER = 34;
    static constexpr int STATE_SUS_HEIGHT = 35;
    static constexpr int STATE_VINYLS = 36;
    static constexpr int STATE_WHEELS = 37;
    static constexpr int STATE_SECTOR_SELECT = 38;
    static constexpr int STATE_EVENT_SELECT = 39;
    static constexpr int STATE_EVENT_SELECT_MOVIE = 40;
    static constexpr int STATE_SECTOR_SELECT_UNUSED = 41;  // never; behaves as 38
    static constexpr int STATE_SECTOR_SELECT_AFTER_RACE = 42;
    static constexpr int STATE_START_RACE = 43;
    static constexpr int STATE_NETWORK_CAR_SELECT = 44;  // never
    static constexpr int STATE_NETWORK_LOBBY = 45;       // never
    static constexpr int STATE_LEADERBOARD = 47;
    static constexpr int STATE_GAME_COMPLETE = 48;
    static constexpr int STATE_QUICK_RACE = 49;
    static constexpr int STATE_RESUME_RACE_PROMPT = 50;  // never
    static constexpr int STATE_COUNT = 51;

    static constexpr int PHASE_ENTERING = 0;
    static constexpr int PHASE_ACTIVE = 1;
    static constexpr int PHASE_LEAVING = 2;

    // The confirm windows (ids 1 and 18 are unused).
    static constexpr int CONFIRM_NONE = -1;
    static constexpr int CONFIRM_NEW_CAREER = 0;
    static constexpr int CONFIRM_BUY_PERFORMANCE = 2;
    static constexpr int CONFIRM_BUY_BODY_KIT = 3;
    static constexpr int CONFIRM_BUY_PAINT_JOB = 4;
    static constexpr int CONFIRM_BUY_SUS_HEIGHT = 5;
    static constexpr int CONFIRM_BUY_VISUAL = 6;
    static constexpr int CONFIRM_NOT_ENOUGH_MONEY = 7;
    static constexpr int CONFIRM_QUIT = 8;
    static constexpr int CONFIRM_BUY_CAR = 9;
    static constexpr int CONFIRM_BUY_FIRST_CAR = 10;
    static constexpr int CONFIRM_SELL_CAR = 11;
    static constexpr int CONFIRM_FILE_SAVE_ERROR = 12;
    static constexpr int CONFIRM_RESUME_RACE = 13;
    static constexpr int CONFIRM_UPGRADE_LOCKED = 14;
    static constexpr int CONFIRM_SELL_BODY_KIT = 15;
    static constexpr int CONFIRM_PLAY_TUTORIAL = 16;
    static constexpr int CONFIRM_TRADE_IN_CAR = 17;
    static constexpr int CONFIRM_LANGUAGE = 19;

    // Soft-key commands (bits).
    static constexpr int COMMAND_BACK = 1;
    static constexpr int COMMAND_NEXT = 2;
    static constexpr int COMMAND_MAP_BACK = 4;
    static constexpr int COMMAND_BUY = 8;
    static constexpr int COMMAND_LEADERBOARD = 16;

    // Bits of m_startupStatesDone.
    static constexpr int STARTUP_NEW_CAREER_STARTED = 0x10;
    // The new-career video and the tutorial's fixed car, sector and event.
    static constexpr int VIDEO_NEW_CAREER = 645;
    static constexpr int TUTORIAL_CAR = 17;
    static constexpr int TUTORIAL_SECTOR = 4;
    static constexpr int TUTORIAL_EVENT = 0;

    // Scene operations (the engine's frame loop, main thread).
    void start(int state) override;
    void pause() override;
    void resume() override;
    void end() override;
    void render(midp::Graphics* g) override;
    void processKeys(int keys, int commands) override;  // touch only: nothing
    void update(int dt) override;

    int getState() const { return m_state; }
    int getPhase() const { return m_statePhase; }
    int getPreviousState() const { return m_previousState; }
    int getNextState() const { return m_nextState; }
    int getStateTime() const { return m_stateTime; }

    // The transition mechanism: a state is left through its own update once its out-animation
    // or fade is over (stateTransitionIn). A request for the current state is ignored.
    void stateTransitionOut(signed char state);
    void stateTransitionFade(signed char state);
    void stateTransitionIn();
    void stateActive();
    bool inStateTransition() const;
    bool waitingForConfirm() const { return m_confirmType != CONFIRM_NONE; }
    void startTransitionOutAnimations();

    // The race launch: prepares the engine and enters STATE_START_RACE.
    void startRace(int raceMode, bool resume);
    void startRace();  // the current event again (the resume prompt's yes)
    // The start-up decision, once loading reaches 100.
    void doneLoading();
    void transitionToNextStartupState();

    void loadSounds();
    void unloadSounds();
    void setSoundPositions();
    void cheats() {}

    // Fills the display with colour 0 of the 2D animation palette.
    void clearScreen(midp::Graphics* g);

    // Bit flags that live for the whole process.
    static int m_startupStatesDone;

private:
    friend class SceneMenuTestAccess;  // the tests' access class (tests/frontend/SceneMenuTestAccess.h)
    // The state table (SceneMenuStates.cpp).
    void enterState(int state);
    void updateState(int dt);
    void renderState(midp::Graphics* g);

    int m_statePhase = -1;
    int m_state = -1;
    int m_nextState = -1;
    int m_previousState = -1;
    int m_stateTime = 0;
    int m_confirmType = CONFIRM_NONE;
    int m_blankBgConfirm = CONFIRM_NONE;
    int m_startState = -1;
    WebView* m_webView = nullptr;  // counted; never shown
    // Interface sound played when its time runs out; id -1 none.
    int m_delayedSoundId = -1;
    int m_delayedSoundTime = 0;
    // Layout values scaled from the 480 x 320 design.
    int m_iconMenuBottom = 0;
    int m_titleX = 0;
    int m_titleY = 0;
    // Texts lent by the engine's pool in initValues and given back by end.
    static constexpr int TEXT_SLOT_COUNT = 12;
    SDKStringIM m_textSlots[TEXT_SLOT_COUNT];

    // ---- loading and the saver (SceneMenuLoading.cpp; the saver in SceneMenuThread.h/.cpp)
public:
    // The loading control: the loading thread runs the steps, waits, or has ended. It changes
    // only RUN <-> PAUSED (pauseLoading, resumeLoading) and once to DONE, which is final.
    static constexpr int LOADING_RUN = 0;
    static constexpr int LOADING_PAUSED = 1;
    static constexpr int LOADING_DONE = 2;
    static constexpr int SMOOTH_LOAD_QUADS[5] = {48, 49, 50, 37, 40};
    // The last loading step: it ends the load.
    static constexpr int LOADING_STEP_LAST = 9;
    // How long stopThreads waits for the saver to finish a save in progress.
    static constexpr long SAVER_QUIT_WAIT_MS = 5000;

    // Every frame of loading (state 0, or the intro once its opening is over): starts the loading
    // thread once no fade and no video runs, paces the main thread while it runs and, at 100,
    // lets the thread go and calls doneLoading (once per load).
    void updateLoading(int dt);
    // The loading thread's body: the steps while the control is RUN, waits while PAUSED, ends at
    // DONE and then lets the saver poll fast.
    void run() override;
    // One loading step; its progress is published after its work.
    void updateLoadingState(int unused);
    // Pause and resume of a load in state 0 (SceneMenu::pause and resume): a step in progress
    // completes, the pause takes effect between steps; a finished load stays finished.
    void pauseLoading();
    void resumeLoading();
    int getLoadingControl() const { return m_loadingControl.load(std::memory_order_acquire); }
    int getLoadingStep() const { return m_loadingStep; }
    bool hasLoadingThread() const { return m_loadingThread != nullptr; }
    // Stops a running load after its current step and waits for the thread; the load then counts
    // as finished.
    void stopLoading();

    // The saver: made and started by the constructor (startSaver). stopThreads (end, before
    // anything the load uses is let go, and the destructor) stops a load (stopLoading), then asks
    // the saver to quit and waits (bounded) until a save in progress has finished, and lets it go.
    void startSaver();
    void stopThreads();
    SceneMenuThread* getSaver() const { return m_thread; }
    // Requests to the saver (main thread); each wakes it.
    void requestSaveGameData();
    void requestSaveSettings();
    // The saver's poll: slow (1 s) while loading, while paused and while a story message shows.
    void setSaverSlow(bool slow);

private:
    SceneMenuThread* m_thread = nullptr;     // counted
    int m_loadingStep = 0;                   // loading thread only while it runs
    int m_smoothLoadIndex = 0;               // loading thread only while it runs
    SceneLoader* m_loadingThread = nullptr;  // counted; main thread only
    std::atomic<int> m_loadingControl{LOADING_RUN};

    // ---- start-up screens (SceneMenuStartup.cpp)
public:
    void initStateZQLogo();
    void updateZQLogo(int dt);
    void renderZQLogo(midp::Graphics* g);
    void updateBBLogo(int dt);
    void initStateResourcesError();
    void updateResourcesError(int dt);
    void renderResourcesError(midp::Graphics* g);
    void initIntro();
    void updateIntro(int dt);
    void renderIntro(midp::Graphics* g);
    void deinitIntro();
    void initStateFileSaveError();
    void updateFileSaveError(int dt);
    void renderFileSaveError(midp::Graphics* g);
    void initConfirmBlankBg();
    void updateConfirmBlankBg(int dt);
    void renderConfirmBlankBg(midp::Graphics* g);
    void initStatePSA();
    void updatePSA(int dt);
    void renderPSA(midp::Graphics* g);
    void initStateCallToAction();
    void updateCallToAction(int dt);
    void renderCallToAction(midp::Graphics* g);

    // The logo's resources: image 412 and 2D animation 2 for Korean, else image 410 and animation 1.
    static constexpr int LOGO_IMAGE = 410;
    static constexpr int LOGO_IMAGE_KOREAN = 412;
    static constexpr int LOGO_ANIM = 1;
    static constexpr int LOGO_ANIM_KOREAN = 2;
    static constexpr int LOGO_MIN_MS = 3000;  // the logo shows at least this long
    static constexpr int INTRO_QUAD_GROUP = 0;
    static constexpr int INTRO_TITLE_GROUP = 19;  // shown once the opening passes keyframe 2
    static constexpr int INTRO_ANIM_OPENING = 0;
    static constexpr int INTRO_ANIM_PROGRESS = 1;  // follows the loading progress
    static constexpr int INTRO_ANIM_LOOP = 2;
    static constexpr int INTRO_FLASH_MESH = 0;  // the flashes start inside this mesh
    static constexpr int INTRO_FLASH_COUNT = 12;

private:
    // Deletes the intro's flashes (their type is incomplete here).
    struct FlashingEffectsDeleter {
        void operator()(FlashingEffects* effects) const;
    };
    // The logo's language notice and channel check are made once per process, not per scene; this
    // makes both due again (a test process runs many logos).
    static void resetStartupChecks();
    int logoImage() const { return m_logoKorean ? LOGO_IMAGE_KOREAN : LOGO_IMAGE; }
    bool m_logoKorean = false;  // the system's language when the logo was entered
    bool m_introQuadsLoaded = false;
    // The intro's flashes, from initIntro to deinitIntro.
    std::unique_ptr<FlashingEffects, FlashingEffectsDeleter> m_flashingEffects;

    // ---- menus: main menu, options, sound options, help and about, legal links, soft keys
    //      (SceneMenuMenus.cpp, SceneMenuLegal.cpp)
public:
    void initStateMainMenu();
    void initMenuMain();
    void updateMainMenu(int dt);
    void renderMainMenu(midp::Graphics* g);
    void initStateOptions();
    void updateOptions(int dt);
    void renderOptions(midp::Graphics* g);
    void initStateOptionsSound();
    void updateOptionsSound(int dt);
    void renderOptionsSound(midp::Graphics* g);
    void initMoreGames();
    void updateMoreGames(int dt);
    void initStateHelp();
    void initStateAbout();
    void updateHelpAbout(int dt);
    void renderHelpAbout(midp::Graphics* g);
    void initStateAboutMenu();
    void updateAboutMenu(int dt);
    void renderAboutMenu(midp::Graphics* g);
    void renderAboutMenuButtonLabel(midp::Graphics* g, int mesh, int string);
    void updateAboutBrowser(int dt);
    void renderAboutBrowser(midp::Graphics* g);
    // The soft keys of the current state.
    void setupSoftkeys();
    // Asks the system navigator to open url; quits the game afterwards when quitAfter is set.
    void initAboutBrowser(const char* url, bool quitAfter);
    // The legal document of about-menu button 1 to 3 (licence, privacy, terms) in the browser.
    void openLegalLink(int button);
    void initLanguageDependantValues();
    // The font of an about-menu label: 8 when the button is as wide as the text in it, else 4.
    int aboutMenuLabelFont(int mesh, int string);

private:
    // The frame of an icon-menu state (main menu, options): entering turns active at once, an
    // active state takes the chosen item, a leaving one waits for the menu to close (and for the
    // fade when waitForFade).
    void updateIconMenuState(int dt, bool waitForFade);
    midp::array<short> m_menuMain;
    midp::array<int> m_menuMainIcons;
    midp::array<short> m_menuOptions;
    midp::array<int> m_menuOptionsIcons;
    // One byte per about-menu button: its release animation runs.
    bool m_aboutButtonReleased[4] = {false, false, false, false};

    // ---- input and confirm windows (SceneMenuTouch.cpp: presses, drags and releases;
    //      SceneMenuSelect.cpp: the choice of an item; SceneMenuBack.cpp: the back action;
    //      SceneMenuConfirm.cpp)
public:
    void pointerPressed(int x, int y, int id, int extra) override;
    void pointerDragged(int x, int y, int id) override;
    void pointerReleased(int x, int y, int id) override;
    void processPointer(int kind, int x, int y, int id, int unused);
    void processMenuSelect();
    void processMenuBack();
    void processPointerRotateMenu(midp::array<short>& menu, int x, int y, int id);
    void processPointerOptionsSound(int kind, int x, int y, int id);
    void confirm(signed char id);
    void updateConfirm(int dt);
    void processActionConfirm(bool answered, bool yes);
    void processPointerReleaseConfirm(int x, int y, int id);
    void renderConfirm(midp::Graphics* g);
    int getConfirmType() const { return m_confirmType; }
    // What m_confirmType holds for a window raised with id -1, which would otherwise read as none.
    static constexpr int CONFIRM_UNLISTED = 127;

private:
    // The item a menu model has selected; -1 when the model is missing or has no item.
    static int selectedItemOf(const midp::array<short>& menu);
    // The release on the career map and on the event select that hit no soft key.
    void releaseOnSectorMap(int x, int y);
    void releaseOnEventMarkers(int x, int y);
    // The outcome of a yes answer to a confirm window.
    void confirmedYes(int id);
    bool m_freeLookTouch1Down = false;
    bool m_freeLookTouch1WasDown = false;
    int m_freeLookTouch1X = 0;
    int m_freeLookTouch1Y = 0;
    bool m_freeLookTouch2Down = false;
    bool m_freeLookTouch2WasDown = false;
    int m_freeLookTouch2X = 0;
    int m_freeLookTouch2Y = 0;
    int m_freeLookRefX = 0;
    int m_freeLookRefY = 0;
    int m_freeLookTaps = 0;
    int m_freeLookTouchId = -1;
    bool m_swipeMovedCarousel = false;
    bool m_smsPageRequested = false;

    // ---- the garage camera (SceneMenuCamera.cpp)
    // A pose is six 16.16 values: eye x, y, z and look-at x, y, z in camera units (the view uses
    // them times 8, the garage scene's units). The car stands at the origin, the floor at 0.
public:
    static constexpr int CAMERA_ROTATING = 0;     // slow orbit around the car
    static constexpr int CAMERA_FIXED = 1;        // the pose stays
    static constexpr int CAMERA_FREE_LOOK = 2;    // the player turns and zooms
    static constexpr int CAMERA_MOVE_LINEAR = 4;  // straight, both eyes on one side of the car
    static constexpr int CAMERA_MOVE_AROUND = 5;  // around the car, both eyes out of the look-at
    static constexpr int CAMERA_MOVE_OVER = 6;    // over the car on a vertical arc
    // Free look: distance, yaw speed (degrees per ms) and pitch (degrees) limits.
    static constexpr int MIN_ZOOM = 39321;  // 0.6
    static constexpr int MAX_ZOOM = 62259;  // 0.95
    static constexpr int MAX_VELOCITY = 40 << 16;
    static constexpr int MIN_PITCH = 5 << 16;
    static constexpr int MAX_PITCH = 45 << 16;
    // Orbit eye and look-at heights of the screens.
    static constexpr int ROTATE_FROM_HEIGHT_STANDARD = 16384;                  // 0.25
    static constexpr int ROTATE_AT_HEIGHT_STANDARD = 4587;                     // 0.07
    static constexpr int ROTATE_FROM_HEIGHT_TUNERSHOP = 19660;                 // 0.3
    static constexpr int ROTATE_AT_HEIGHT_TUNERSHOP = 3276;                    // 0.05
    static constexpr int ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_MENU = 13107;    // 0.2
    static constexpr int ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_MENU = 5242;       // 0.08
    static constexpr int ROTATE_FROM_HEIGHT_TUNERSHOP_VISUALS_NOMENU = 16384;  // 0.25
    static constexpr int ROTATE_AT_HEIGHT_TUNERSHOP_VISUALS_NOMENU = 6553;     // 0.1
    // Orbit radii: 1.14 until a request sets one (and for the menus), 1.0 for the car window's
    // creation, the garage and the tuner shop.
    static constexpr int CAMERA_RADIUS_DEFAULT = 74711;
    static constexpr int CAMERA_RADIUS_SHOP = 65536;
    // The fixed poses (eye, look-at), by row: the car pages, the career map, the four
    // performance groups from 3, the spoiler (of the tall-winged cars), the vinyls and the wheel,
    // whose row is an eye offset from the front wheel.
    static constexpr int CARCAMERA_POINT_COUNT = 11;
    static constexpr int CARCAMERA_POINT_CAR = 1;
    static constexpr int CARCAMERA_POINT_MAP = 2;
    static constexpr int CARCAMERA_POINT_PERFORMANCE = 3;
    static constexpr int CARCAMERA_POINT_SPOILER = 7;
    static constexpr int CARCAMERA_POINT_SPOILER_TALL = 8;
    static constexpr int CARCAMERA_POINT_VINYLS = 9;
    static constexpr int CARCAMERA_POINT_WHEEL = 10;
    static constexpr int CARCAMERA_ANIMS[CARCAMERA_POINT_COUNT][6] = {
        {-52428, 19660, 42598, 13107, 9830, 3276},   // unused
        {-68812, 13107, 0, 0, 6553, 0},              // car choice, sale and buying
        {50135, 20971, 27852, 98304, 20971, 27852},  // career map
        {-6553, 13107, 58982, 13107, 6553, 0},       // top speed
        {-3276, 13107, 42598, 6553, 6553, 13107},    // acceleration
        {-29491, 9830, 29491, -7864, 3932, 18350},   // handling
        {-32768, 7864, -36044, 0, 6553, -13107},     // nitro
        {-16384, 14417, -29491, 0, 11796, -19660},   // spoiler
        {-16384, 18350, -26214, 0, 15728, -16384},   // spoiler of the tall-winged cars
        {-36700, 9175, -18350, 0, 4587, 655},        // vinyls
        {-13107, 0, 9175, 0, 0, 0},                  // wheels: offset from the wheel
    };

    // The per-frame step: the current mode's pose, then the displayed pose filtered toward it and
    // the car window's view (m_carCameraTransform, m_hemisphereTransform) built from it. Called
    // while the garage car is parked.
    void updateCamera(int dt);
    // Moves to fixed pose `point` of CARCAMERA_ANIMS (at once when instant); a request toward the
    // point a move already heads for does not restart it.
    void cameraMoveToFixedPoint(int point, bool instant);
    // Orbits at the given eye height, look-at height and radius; a repeated request while
    // orbiting with the same values keeps the orbit's phase.
    void cameraRotate(bool instant, int fromHeight, int atHeight, int radius);
    // Enters free look from the current pose, remembering the mode to return to.
    void cameraFreeLook();
    // The frame of the free-look state.
    void updateFreeLook(int dt);
    bool isInFreeLookMenu() const;
    // Whether the camera still moves toward its pose (the map's screens draw the car window until
    // it arrives).
    bool isCameraInterpolating() const;

private:
    static bool isCameraMoveMode(int mode) { return mode >= CAMERA_MOVE_LINEAR && mode <= CAMERA_MOVE_OVER; }
    void updateCameraRotating();
    static void calculateRotationPositionFromAzimuth(midp::array<int>& pose, int azimuth, int radius);
    // The pose of a fixed point into out (6 values).
    void fixedPointPose(int point, int* out) const;
    // Chooses the move's shape from m_cameraStart and m_cameraTarget and starts it.
    void initInterpolation();
    void initInterpolationLinear();
    void initInterpolationAround();
    void initInterpolationOver();
    void updateCameraInterpolating();
    void updateCameraInterpolatingLinear(int a, int b);
    void updateCameraInterpolatingAround(int a, int b);
    void updateCameraInterpolatingOver(int a, int b);
    // pose[3], pose[4] = yaw and pitch of the viewing direction (pose[5] stays).
    static void convertLookAtToAngles(midp::array<int>& pose);
    // pose[0], pose[1] = azimuth and elevation of the eye (pose[2] stays).
    static void convertLookFromToAngles(midp::array<int>& pose);
    // Adds a full turn to the smaller angle when they lie more than half a turn apart.
    static void fixupRadAngles(int& a, int& b);
    void updateCameraFreeLookInput(int dt);
    void updateCameraFreeLook(int dt);
    // Distance in pixels between the two free-look fingers.
    float freeLookFingerDistance() const;

    midp::array<int> m_cameraDisplayed = midp::array<int>(6);  // drawn
    midp::array<int> m_cameraCurrent = midp::array<int>(6);    // computed by the mode
    // A move's start and target (partly rewritten as angles); in free look (yaw, pitch,
    // distance) and (-, pitch target, distance target, look-at target).
    midp::array<int> m_cameraStart = midp::array<int>(6);
    midp::array<int> m_cameraTarget = midp::array<int>(6);
    int m_cameraAzimuth = 0;  // the orbit's azimuth at its start
    int m_cameraRadius = CAMERA_RADIUS_DEFAULT;
    int m_cameraCurveA = 0;  // a move's height or radius curve
    int m_cameraCurveB = 0;
    int m_freeLookYawSpeed = 0;
    int m_freeLookYawSpeedTarget = 0;
    int m_cameraMode = CAMERA_FIXED;
    int m_cameraTime = 0;  // ms in the current mode
    int m_cameraDuration = 0;
    int m_carBeforeFreeLook = 0;
    int m_cameraNextMode = CAMERA_FIXED;
    int m_cameraFixedPoint = 0;
    int m_rotateFromHeight = 0;
    int m_rotateAtHeight = 0;
    float m_freeLookPinch = 0.0f;

    // ---- the car window, car choice, purchase and sale (SceneMenuCars.cpp)
public:
    // The car window's projection: 35 degrees, near 0.3 and far 100.0 (16.16).
    static constexpr int CAMERA_FOV_NORMAL = 35 << 16;
    static constexpr int CARCAM_NEARCLIP = 19661;
    static constexpr int CARCAM_FARCLIP = 100 << 16;
    // The statistics panel, per layout (0 car choice, 1 performance upgrades): the quad animation
    // sliding it in (forwards) and out (backwards), the mesh whose left edge and centre y place
    // it, the pixels from that edge to the bars' centre, the quad group of each of the four rows
    // and the bar animations of each row (maximum, base, current, preview, highlight; -1 none).
    static constexpr int CAR_STAT_LAYOUTS = 2;
    static constexpr int CAR_STAT_ROWS = 4;  // top speed, acceleration, handling, nitro
    static constexpr int CAR_STAT_BARS = 5;
    static constexpr int CAR_STAT_TRANS_ANIM[CAR_STAT_LAYOUTS] = {58, 79};
    static constexpr int CAR_STAT_ORIENTATION_MESH[CAR_STAT_LAYOUTS] = {164, 197};
    static constexpr int CAR_STAT_X_OFFSET[CAR_STAT_LAYOUTS] = {217, 264};
    static constexpr int CAR_STAT_BAR_GROUPS[CAR_STAT_LAYOUTS][CAR_STAT_ROWS] = {{29, 30, 31, 32},
                                                                                 {33, 34, 35, 36}};
    static constexpr int CAR_STAT_BAR_ANIMS[CAR_STAT_LAYOUTS][CAR_STAT_ROWS][CAR_STAT_BARS] = {
        {{46, 47, 48, -1, -1}, {49, 50, 51, -1, -1}, {52, 53, 54, -1, -1}, {55, 56, 57, -1, -1}},
        {{59, 60, 61, 62, 63}, {64, 65, 66, 67, 68}, {69, 70, 71, 72, 73}, {74, 75, 76, 77, 78}}};
    static constexpr int CAR_STAT_PANEL_GROUPS[CAR_STAT_LAYOUTS] = {22, 23};
    // Values of m_carStatsState.
    static constexpr int CAR_STATS_HIDDEN = 0;
    static constexpr int CAR_STATS_SLIDING_IN = 1;
    static constexpr int CAR_STATS_SHOWN = 2;
    static constexpr int CAR_STATS_SLIDING_OUT = 3;

    // Once, from the menu's loading: the car window's camera, viewport and background.
    void initializeCarSelect();
    // Draws the 3D garage with the car on show behind the menus.
    void renderCarWindow(midp::Graphics* g);
    // Keeps the garage, its camera and the padlock moving (once the garage has loaded).
    void updateCarSelect(int dt);
    // Whether the car on show is one of the player's (the garage dresses it with its upgrades).
    bool isCurrentCarOwned() const { return m_currentCarOwned; }
    // Whether the car the garage shows is still locked (the padlock shows over it).
    bool showPadlock() const;
    void initMenuCarSelect();
    void initMenuCareerBuyCar();
    void initStateCareerBuyCar();
    void initStateCarSelect();
    void initStateCareerGarage();
    void updateCareerGarage(int dt);
    void updateBuyCarInitialSms(int dt);
    void updateBuyCar(int dt);
    void updateSellCar(int dt);
    void updateQuickRaceCarSelect(int dt);
    void renderCarSelect(midp::Graphics* g);
    void renderCarPurseCostTextOnBacking(midp::Graphics* g);
    // Carousel moves (a swipe): the next or previous car of the list on show.
    void processMenuRight();
    void processMenuLeft();
    void setPlayerCashString();
    // The price text of a car: its resale worth on the sale page, else its price.
    void setCarPrice(int car);
    // The statistics panel: slides in with the car-choice or the upgrade layout, shows a car's
    // bars, moves, draws its labels and slides out.
    void initCarStats(int car);
    void initCarUpgradeStats(int car);
    void setCarStatsCar(int car);
    void updateCarStats(int dt);
    void renderCarStats(midp::Graphics* g);
    void clearCarStats();
    bool isQuickRaceCarChoice() const { return m_quickRaceCarChoice; }
    // The career cash and the price texts (text slots 11 and 6).
    SDKStringIM& cashText() { return m_textSlots[11]; }
    SDKStringIM& carPriceText() { return m_textSlots[6]; }

private:
    // One carousel step (+1 right, -1 left) in the car pages.
    void moveCarousel(int step);
    // The leaving phase of the car pages: the carousel slides out, then the next state is entered
    // once the fade (when waitForFade), the statistics panel and the garage car allow it.
    void leaveCarPage(bool waitForFade, int dt);
    // The frame of the buying and sale pages: the panels and the carousel move, an active page
    // takes the carousel's choice, a leaving one leaves through leaveCarPage. When waitForFade,
    // the page turns active and is left only once the fade's colour is reached.
    void updateCarPage(int dt, bool waitForFade);
    // The performance group the tuner's upgrade menu has selected (0 to 3), or -1.
    int selectedUpgradeGroup() const;
    void buildUnlockText(int car);
    // Lets the car window's camera and background go (the destructor).
    void releaseCarWindow();
    midp::array<short> m_garageMenu;
    midp::array<int> m_garageMenuIcons;
    midp::array<short> m_carouselMenu;
    midp::array<short> m_ownedCarMenu;
    midp::array<short> m_buyCarMenu;
    bool m_quickRaceCarChoice = false;
    bool m_currentCarOwned = false;
    bool m_noCarToBuy = false;
    int m_priceTextPrefixLength = 0;
    m3g::Camera* m_carCamera = nullptr;          // counted
    m3g::Background* m_carBackground = nullptr;  // counted; clears depth only
    m3g::Transform m_carCameraTransform;         // written by the camera every update
    m3g::Transform m_hemisphereTransform;        // its copy for the car's reflection map
    int m_carViewport[4] = {0, 0, 0, 0};
    int m_carAspect = 0;  // 16.16
    // Minimum and maximum of top speed, acceleration and handling over the buyable cars.
    int m_statRanges[6] = {0, 0, 0, 0, 0, 0};
    int m_carStatsState = CAR_STATS_HIDDEN;
    int m_carStatsLayout = 0;
    // The unlock condition of a locked car on show, built when the car changes.
    SDKStringIM m_unlockText;
    int m_unlockTextCar = -1;
    // The purse line of the car pages, composed each frame into a buffer made once.
    SDKStringIM m_purseText;

    // ---- tuner shop (SceneMenuTunerMenus.cpp: the first page and the group menu;
    //      SceneMenuTunerPages.cpp: the group pages and their texts; SceneMenuTunerPurchase.cpp: the
    //      prices, the purchases and back; SceneMenuTunerColour.cpp: the colour model and the paint
    //      knobs; SceneMenuTunerPaintBars.cpp: the paint bars' meshes; TunerShared.h: what they share)
public:
    static constexpr int PAINT_JOB_SLIDER_IDS[3] = {377, 379, 381};
    void initCareerTunerShop();
    void updateTunerShop(int dt);
    void renderCareerTunerShop(midp::Graphics* g);
    void initCareerTunerShopSubMenu();
    void updateTunerShopSubmenu(int dt);
    void renderCareerTunerShopSubmenu(midp::Graphics* g);
    void initTunerShopPerformanceUpgrade();
    void updateTunerShopPerformanceUpgrade(int dt);
    void renderTunerShopPerformanceUpgrade(midp::Graphics* g);
    void initCareerTunerShopBodyKit();
    void renderCareerTunerShopBodyKit(midp::Graphics* g);
    void initCareerTunerShopPaintJob();
    void updateTunerShopPaintJob(int dt);
    void renderCareerTunerShopPaintJob(midp::Graphics* g);
    void initCareerTunerShopSpoiler();
    void renderCareerTunerShopSpoiler(midp::Graphics* g);
    void initCareerTunerShopSusHeight();
    void renderCareerTunerShopSusHeight(midp::Graphics* g);
    void initCareerTunerShopVinyls();
    void renderCareerTunerShopVinyls(midp::Graphics* g);
    void initCareerTunerShopWheels();
    void renderCareerTunerShopWheels(midp::Graphics* g);
    void updateTunerShopVisualsMenu(int dt);
    bool selectedUpgradesLeft() const;
    int getCurrentCarUpgradePrice() const;
    int getCurrentCarUpgradePrice(int level) const;
    bool isVisUpgradeLocked(int type, int group, int level) const;
    void playTunershopPurchaseSfx(int sound);
    void processPointerDragPaintJob(int x, int y);
    void processPointerDragSusHeight(int x, int y);
    // The next option of the spoiler, vinyls or wheels page on a tap (states 34, 36, 37).
    void showNextTunerOption(int x, int y);
    // The purchase outcomes of the tuner-shop confirm windows (ids 2 to 6 and 15).
    void purchaseTunerConfirmed(int confirmId);
    // Back in a tuner page: the car models get back what is installed.
    void restoreInstalledTuning(int state);
    // Every group page's entry: the cash and item backings, their slide, the title.
    void initCareerTunerShopUpgradeCommon();
    // The selected group of the type on show (0 while its menu is not built).
    int getCurrentUpgradeGroupIndex() const;
    // The item at the installed level of the selected group (for a performance group the next
    // level's); null past the last level.
    const UpgradeItem* getCurrentUpgradeItem() const;
    // The paint colour model: hue 0-359 degrees, saturation and value 0-100, channels 0-255.
    static void convertHSVtoRGB(int* rgb, int h, int s, int v);
    static void convertRGBtoHSV(int* hsv, int r, int g, int b);
    void applyCarColorToPaintJobSliders();
    void applyCarColorToLastTunershopValue();
    void applyPaintJobSlidersToCarColor();
    void applyCarColorToSaturationBar();
    // The cash and the item's name and cost on the backings; cost -1 shows none, -2 the free text;
    // second 2 shows the name alone.
    void renderPurseCostTextOnBacking(midp::Graphics* g, int name, int second, int cost);
    // What every visual page draws: the car window, the quads, the item's texts and the title.
    void renderCareerTunerShopVisualsCommon(midp::Graphics* g, int group, int item);

private:
    // The knobs' travel on the paint page: centre y at the top, and the length (0 or less when the
    // track is no longer than the knob, and no colour can be read).
    struct PaintTrack {
        int top;
        int range;
    };
    PaintTrack paintTrack() const;
    // The three paint bars in the quad world, built once; detached and released by the destructor.
    void createPaintBars();
    void layPaintBars();
    void releasePaintBars();
    // The spoiler, vinyls and wheels pages' entry after the camera: the first item other than the
    // installed one on both car models, and the cash text.
    void initTunerShopItemPreview(int group);
    // The visual group a page shows (its state less STATE_BODY_KIT), -1 outside the pages.
    int visualGroupOfState(int state) const;
    // The car's saved ride height, or the model's default while none is saved.
    int savedRideHeight() const;
    // The saved ride height clamped to the car's range with or without the body kit, shown on
    // both models and saved.
    void storeClampedRideHeight(int car, bool bodykit);
    midp::array<short> m_tunerShopMenu;
    midp::array<int> m_tunerShopMenuIcons;
    midp::array<m3g::Mesh*> m_paintBars;  // counted: hue, saturation, brightness
    int m_upgradeType = 0;
    int m_paintSlider = -1;
    int m_susDragStartY = -1;
    int m_susDragStartValue = 0;
    int m_tunerValue = 0;
    // Texts composed per frame into buffers made once; the free-item text on first use.
    SDKStringIM m_backingText;
    SDKStringIM m_costText;
    int m_costTextValue = -1;  // the cost m_costText shows
    SDKStringIM m_cashTextFree;

    // ---- career map and event select (SceneMenuMap.cpp)
public:
    // Start-point images of an event on the career map and in the sector view: [1] in the bonus
    // sector, [0] elsewhere.
    static constexpr int QUAD_STARTPOINT_CLEARED[2] = {147, 149};
    static constexpr int QUAD_STARTPOINT_INCOMPLETE[2] = {141, 144};

    // Construction-time set-up: the text slots from the engine's pool, the career-complete layout
    // and the stat bars' ranges (m_statRanges).
    void initValues();
    // Sets every sector and start point of the career map from the career, and the next-race
    // marker.
    void initMapScreen();
    void startNewCareer();
    void initSectorSelect();
    void updateSectorSelect(int dt);
    void renderSectorSelect(midp::Graphics* g);
    void initEventSelect();
    // The event the event select opens at in the sector: the one chosen there last (the engine
    // keeps the choice across a race, AppEngine::getEventSelectChoice), else its first open,
    // uncleared one (then remembered).
    int eventToOpenIn(int sector);
    // Makes the sector the current race's, with the event the event select opens at: the current
    // race never names a sector with an event of another.
    void selectSector(int sector);
    void updateEventSelect(int dt);
    void renderEventSelect(midp::Graphics* g);
    void updateEventSelectPlayMovie(int dt);
    // A sector opens with every 8 events cleared: sector n needs 8 x n.
    bool isSectorLocked(int sector) const;
    // Fills the event window's text slots for the current sector and event.
    void setEventSelectWindowValues();
    // Shows the current event on the sector view: its preview, its markers, its selected start
    // point.
    void resetEventSelectTrackDisplay();
    // The rows of the event window for an event type (EVENT_ROW_* bits).
    static int getEventStatsRenderFlags(int type);
    // The event's start point in the sector view (its tap target and marker position): the
    // sector-view mesh, or the map mesh for an event that carries only that one.
    static int eventStartPointMesh(const Event& event);
    // Choosing a sector plays its zoom into the event select; leaving the event select plays it
    // back, and toMap snaps the map's animation to its end.
    void zoomIntoSector();
    void zoomOutOfSector(bool toMap);
    // Another event became the current one: its marker and the event window show it.
    void eventSelectionChanged(int previousEvent);

    // Rows of the event window.
    static constexpr int EVENT_ROW_TITLE = 0x01;
    static constexpr int EVENT_ROW_HEADER = 0x02;
    static constexpr int EVENT_ROW_DISTANCE = 0x04;
    static constexpr int EVENT_ROW_LAPS = 0x08;
    static constexpr int EVENT_ROW_BEST_TIME = 0x10;
    static constexpr int EVENT_ROW_BEST_RACE_TIME = 0x20;
    static constexpr int EVENT_ROW_BEST_LAP = 0x40;
    static constexpr int EVENT_ROW_PRIZE = 0x80;
    static constexpr int EVENT_ROW_TARGET_COUNT = 0x100;
    static constexpr int EVENT_ROW_TARGET_MONEY = 0x200;
    static constexpr int EVENT_ROW_BEST_MONEY = 0x400;
    static constexpr int EVENT_ROW_TARGET_SCORE = 0x800;
    static constexpr int EVENT_ROW_DRIFT_SCORE = 0x1000;

private:
    // The current sector when it is a row of the table, else null; the same for its event.
    Sector* currentMapSector();
    Event* currentMapEvent();
    // The frame's flicker of the map overlay.
    void flickerMapOverlay();
    // The map's sub-step of an entering or leaving phase (which animation runs).
    int m_mapStep = 0;
    // The event window's grouped numbers drawn per frame, formatted into one buffer.
    SDKStringIM m_mapNumberText;

    // ---- story messages and career milestones (SceneMenuStory.cpp)
public:
    // Non-zero when the story-message window took the frame.
    int updateSMS(int dt);
    // Opens the message window on the steps (the saver slows down while it shows).
    void showSms(const midp::array<CutsceneStep>& steps);
    // One message: text id, speaker (the step's kind) and animation.
    void showSms(int text, int speaker, int animation);
    // The next event's message of the cutscene slot, when one of its text steps is unplayed.
    void checkSmsMessage(int slot);
    bool isSmsShowing() const { return m_smsShowing; }
    void updateSafehouseIntro(int dt);
    void updateNewCareerTransition(int dt);
    void initGameComplete();
    void uninitGameComplete();
    void updateGameComplete(int dt);
    void renderGameComplete(midp::Graphics* g);

private:
    bool m_smsShowing = false;
    // The career-complete screen: panel place, text wrap and offset, step (0-3) and wait.
    int m_gameCompletePanelY = 0;
    int m_gameCompleteWrapWidth = 0;
    int m_gameCompleteTextDx = 0;
    int m_gameCompleteTextDy = 0;
    int m_gameCompleteStep = 0;
    int m_gameCompleteTimer = 0;

    // ---- leaderboard (SceneMenuLeaderboard.cpp)
public:
    void initLeaderboard();
    void updateLeaderboard(int dt);
    void renderLeaderboard(midp::Graphics* g);
    // A release on the leaderboard's page mesh: the next page, the last wrapping to the first.
    void nextLeaderboardPage(int x, int y);
    // Events a page lists.
    static constexpr int LEADERBOARD_ROWS = 8;
    // Pages of a book of this many events, eight a page, at least one.
    static int leaderboardPageCount(int events);

private:
    // The events the rows of a page list, in career order: their sectors and indices; the count.
    int leaderboardPageRows(int page, int (&sectors)[LEADERBOARD_ROWS],
                            int (&events)[LEADERBOARD_ROWS]) const;
    int m_leaderboardPage = 0;
    int m_leaderboardPageCount = 1;
    SDKStringIM m_leaderboardText;  // the row and footer texts, made once

    // ---- quick race (SceneMenuQuickRace.cpp; the chooser in QuickRace.h/.cpp)
public:
    void initQuickRace();
    void updateQuickRace(int dt);
    void renderQuickRace(midp::Graphics* g);
    QuickRace& getQuickRace() { return m_quickRace; }
    SceneMenuGarage& getGarage() { return m_garage; }

private:
    SceneMenuGarage m_garage;
    QuickRace m_quickRace;
};
