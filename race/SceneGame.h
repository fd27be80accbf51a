#pragma once

#include <atomic>

#include "engine/tables/Event.h"
#include "framework/Scene.h"
#include "m3g/Transform.h"
#include "race/BoundingRectangle.h"
#include "race/ObjectNodePool.h"
#include "race/StatEntry.h"
#include "race/StylePointStats.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"
#include "track/CarModel.h"
#include "track/RaceScene.h"
#include "track/TrackCollisionPolygon.h"

class AnimPlayer3D;
class AnimationManager3D;
class MediaManager;
class MiniMap;
class NonUniformSpline;
class QuadEffectManager;
class SceneLoader;
class SceneGameThread;
class SignalFilter;
class TrackLayout;
class TrackObject;
namespace m3g {
class Background;
class Camera;
class Fog;
class Group;
class Image2D;
class Graphics3D;
class Node;
class Transform;
class World;
}  // namespace m3g

// The race scene (scene 1 of the engine): one race from loading to the post-race pages. It owns
// everything on the road for its lifetime: the 40 road-object slots, the track spline with one
// tracker per slot, the mini map and the car model pools; a retry reuses them. It is the only
// implementation of the road objects' view of the scene (RaceScene).
//
// Members are declared in blocks, one per concern, each naming the files that hold its bodies.
class SceneGame : public Scene, public RaceScene {
public:
    static constexpr int MAX_TRACK_OBJECTS = 40;

    SceneGame(AppEngine* engine, AnimationManager3D& anim3D);
    ~SceneGame() override;

    // ---- lifecycle, states and the frame (SceneGame.cpp, SceneGameStates.cpp)
public:
    // The race states, in the numbers of the state table.
    static constexpr int STATE_LOADING = 0;        // loading thread runs under the loading screen
    static constexpr int STATE_START_RACE = 1;     // the field is set up anew, then the intro
    static constexpr int STATE_PRERACE_STATS = 2;  // never entered
    static constexpr int STATE_INTRO = 3;          // intro camera flight over the standing grid
    static constexpr int STATE_CUTSCENE = 4;       // story messages before the start
    static constexpr int STATE_COUNTDOWN = 5;      // 3-2-1-go lights, the cars stand
    static constexpr int STATE_MAIN = 6;           // racing
    static constexpr int STATE_CUTSCENE_2 = 7;     // never entered
    static constexpr int STATE_WON = 8;            // won camera shot and result
    static constexpr int STATE_LOST = 9;           // lost camera shot and result
    static constexpr int STATE_BUSTED = 10;        // caught by the police
    static constexpr int STATE_POST_RACE = 11;     // the post-race pages
    static constexpr int STATE_RETRY = 12;         // "race again?" after a lost race
    static constexpr int STATE_EXIT = 13;          // asks the engine for the front end
    static constexpr int STATE_UPLOAD = 14;        // never entered
    static constexpr int STATE_LOGIN = 15;         // never entered
    static constexpr int STATE_LOGIN_ERROR = 16;   // never entered
    static constexpr int STATE_COUNT = 17;

    // Overlay menus over the race.
    static constexpr int MENU_NONE = 0;
    static constexpr int MENU_PAUSE = 1;
    static constexpr int MENU_HELP = 2;
    static constexpr int MENU_ABOUT = 3;
    static constexpr int MENU_OPTIONS = 4;
    static constexpr int MENU_VOLUMES = 5;
    static constexpr int MENU_CONFIRM_QUIT = 6;
    static constexpr int MENU_CONFIRM_RESTART = 7;

    // Race results.
    static constexpr int RESULT_NONE = 0;
    static constexpr int RESULT_WON = 1;
    static constexpr int RESULT_LOST = 2;

    // Post-race pages, one bit each, shown lowest bit first.
    static constexpr int PAGE_RESULTS = 0x1;
    static constexpr int PAGE_NEW_RECORD = 0x2;
    static constexpr int PAGE_STYLE_POINTS = 0x4;
    static constexpr int PAGE_STORY = 0x8;         // the outro story
    static constexpr int PAGE_AFTER_STORY = 0x10;  // the after-race story of the career event
    static constexpr int PAGE_SECTOR = 0x20;       // a new sector opened
    static constexpr int PAGE_CARS_UNLOCKED = 0x40;
    static constexpr int PAGE_PHASE_DONE = 6;  // the current page has finished

    // Front-end states the race returns to.
    static constexpr int FRONT_END_BUY_CAR_INITIAL_SMS = 9;
    static constexpr int FRONT_END_SAFEHOUSE_BONUS_COMPLETE = 14;
    static constexpr int FRONT_END_MAIN_MENU = 15;
    static constexpr int FRONT_END_EVENT_SELECT = 39;
    static constexpr int FRONT_END_SECTOR_SELECT_AFTER_RACE = 42;
    static constexpr int FRONT_END_GAME_COMPLETE = 48;

    // Media groups of the race.
    static constexpr int MEDIA_GROUP_MUSIC = 0;
    static constexpr int MEDIA_GROUP_RACE = 2;
    static constexpr int MEDIA_GROUP_PLAYER_CAR = 3;
    static constexpr int MEDIA_GROUP_COLLISION = 4;
    static constexpr int MEDIA_GROUP_TYRES = 5;
    static constexpr int MEDIA_GROUP_POLICE_FIRST = 6;  // four police groups, 6 to 9
    static constexpr int POLICE_GROUP_COUNT = 4;
    static constexpr int MEDIA_GROUP_HORN = 10;
    static constexpr int MEDIA_GROUP_WHOOSH = 11;
    static constexpr int SOUND_NITRO_LOOP = 38;  // in the player car's group
    static constexpr float MUSIC_VOLUME = 0.75f;

    // Timers (ms).
    static constexpr int CHOPPER_SHOW_TIME = 10000;
    static constexpr int FLASH_TIME = 1000;

    // Above this busted meter the player is caught.
    static constexpr int BUSTED_LIMIT = 9000;
    // Field of view (degrees) held during the end shots and at each start.
    static constexpr float STEADY_FOV = 52.0f;
    // Intro revving: the highest target (16.16 speed) and its fall per ms once reached.
    static constexpr int REV_TARGET_MAX_F = 61440;  // 0.9375
    // The cop takeout spawner: distance ahead of the player and lateral range (16.16).
    static constexpr int COP_SPAWN_AHEAD_MIN_F = 1300000;
    static constexpr int COP_SPAWN_AHEAD_MAX_F = 2300000;
    static constexpr int COP_SPAWN_LATERAL_MIN_F = 44892;
    static constexpr int COP_SPAWN_LATERAL_MAX_F = 89784;

    // Quad groups, meshes and animations of the quad layer the scene core uses.
    static constexpr int QUAD_GROUP_HUD = 6;
    static constexpr int QUAD_GROUP_HUD_BASE = 5;
    static constexpr int QUAD_ANIM_HOT_CAR_WARNING = 34;
    static constexpr int QUAD_ANIM_WON = 29;
    static constexpr int QUAD_ANIM_TUTORIAL_HAND = 31;
    static constexpr int QUAD_ANIM_POLICE_METER = 37;
    static constexpr int QUAD_GROUP_HELP_FRAME = 60;
    static constexpr int QUAD_ANIM_HELP = 132;
    static constexpr int TUTORIAL_HAND_MESHES[3] = {109, 110, 111};

    // Track flags: laps are counted where the spline distance wraps; a finish line (point to point).
    static constexpr int TRACK_FLAG_LAPS = 0x1;
    static constexpr int TRACK_FLAG_POINT_TO_POINT = 0x2;
    // The tilt side bits of each steering side.
    static constexpr int TILT_LEFT_BITS = 7;
    static constexpr int TILT_RIGHT_BITS = 56;

    // The engine's message window's states the scene waits on.
    static constexpr int WINDOW_CLOSED = 0;
    static constexpr int WINDOW_CLOSING = 3;
    static constexpr int WINDOW_STORY_STEP = 5;
    // Answers of a confirm window.
    static constexpr int ANSWER_YES = 1;
    static constexpr int ANSWER_NO = 2;
    // The retry question.
    static constexpr int TEXT_RETRY = 113;

    void run() override;
    void start(int arg) override;
    void pause() override;
    void resume() override;
    void end() override;
    void render(midp::Graphics* g) override;
    void processKeys(int keys, int commands) override;
    void pointerDragged(int x, int y, int id) override;
    void pointerPressed(int x, int y, int id, int extra) override;
    void pointerReleased(int x, int y, int id) override;
    void update(int dt) override;

    // Enters a state and runs its entry actions (a state above 16 is stored and runs none).
    void stateTransition(int state);
    // Leaves the current state for its successor.
    void endState();
    // Starts the engine's fade out; the state is entered once the fade has reached its colour.
    void fadeStateTransition(int state);
    // The racing step (states 1, 5 and 6).
    void updateMain(int dt);
    // The countdown step: true while the countdown animation plays.
    bool updateStartLights(int dt);
    // The police light bars and lightning before the start, and the standing player car's revving.
    void updateIntroObjects(int dt);
    void updateIntroReving(int dt);
    // kind: AppEngine::POINTER_PRESSED, POINTER_DRAGGED or POINTER_RELEASED.
    void processPointer(int kind, int x, int y, int id, int extra);
    // True when the soft keys are drawn instead of the HUD: outside the countdown and the race,
    // or with an overlay menu open.
    bool renderMainSoftKeys();

    int getState() const { return m_state; }
    int getPendingFadedState() const { return m_pendingFadedState; }
    int getMenuState() const { return m_menuState; }
    int getRaceResult() const { return m_raceResult; }
    int getPagesToShow() const { return m_pagesToShow; }
    int getCurrentPage() const { return m_currentPage; }
    int getPagePhase() const { return m_pagePhase; }
    const midp::array<TrackObject*>& getAllObjects() const { return m_allObjects; }

    // Camera shows the helicopter, the screen flash and the focus on a car (run by the cameras).
    void startChopperShow();
    void startFlash();
    void updateFlash(int dt);
    // kind 1 focuses at once and without the flag the cameras read; any other kind after 200 ms.
    void startFocus(TrackObject* car, int kind);
    // Whether a car with the first lap count and distance is ahead of one with the second: laps
    // count first where the track counts laps at the wrap.
    bool carIsAhead(int lapsA, int distA, int lapsB, int distB);

protected:
    // Whether the engine's fade has reached its colour; the scene's tests stand in for the fade.
    virtual bool fadeColourReached();

private:
    friend class SceneGameTestAccess;  // the race tests' access class (tests/race/SceneGameTestAccess.h)

    // World time: dt, or a quarter of it (at least 1 ms) while the Chronoslip or a focus runs.
    int worldTime(int dt) const;
    // Entry actions, per-frame work and drawing of the current state (SceneGameStates.cpp).
    void enterState(int state);
    void updateState(int dt);
    void renderState(midp::Graphics* g);
    void pointerInState(int kind, int x, int y, int id);
    // The successor of the main state, and the fade of the race sound that goes with it.
    void endMainState();
    // The overlay menu's frame; true when the frame ends there (a fade out under way).
    void updateOverlayMenu(int dt);
    // The racing step's event rules, after the countdown; false when the race has ended.
    bool updateEventRules(int w);
    void spawnTakeoutCop();
    // Post-race pages: the set to show, then one page after another.
    void setUpPages();
    void updatePages();
    void updateRetry(int dt);
    // State 13: the front-end state to return to (after a career race also the event the event
    // select opens on), and the request.
    int frontEndStateAfterRace();
    void returnToFrontEnd();
    // The HUD's quad groups: loaded with the scene, hidden while the soft keys show, freed last.
    void loadHudQuads();
    void hideHudQuads();
    void freeHudQuads();
    // The engine's fade has gone to black.
    bool isFadedOut();
    static bool isDrivingState(int state) {
        return state == STATE_INTRO || state == STATE_COUNTDOWN || state == STATE_MAIN;
    }
    // The engine's quad layer.
    QuadEffectManager& quads();
    MediaManager* media();
    void setSoftKeys(int left, int right);

    AnimationManager3D& m_anim3D;
    SignalFilter* m_fovFilter = nullptr;      // owned
    SignalFilter* m_revvingFilter = nullptr;  // owned
    bool m_driftBoosting = false;
    int m_musicRestoreTimer = 0;
    int m_confirmWindowY = 0;
    int m_confirmWindowH = 0;
    int m_state = -1;
    int m_pendingFadedState = -1;
    bool m_sectorCleared = false;
    bool m_eventClearedByRace = false;  // this race won the career event not cleared before
    int m_sectorIndexAtStart = 0;
    int m_unlockedCarsAtStart = 0;
    int m_newlyUnlockedCars = 0;
    int m_menuState = MENU_NONE;
    int m_menuStateAfterVolumes = MENU_NONE;
    int m_pagesToShow = 0;
    int m_currentPage = 0;
    int m_pagePhase = PAGE_PHASE_DONE;
    bool m_postRaceView = true;
    midp::array<short> m_pauseMenuModel;
    midp::array<short> m_optionsMenuModel;
    int m_introCameraAnim = -1;
    int m_wonCameraAnim = -1;
    int m_lostCameraAnim = -1;
    int m_eventType = 0;
    signed char m_trackFlags = 0;
    TrackObject* m_playerCar = nullptr;
    midp::array<TrackObject*> m_allObjects;
    midp::array<TrackObject*> m_raceOrder;
    NonUniformSpline* m_trackSpline = nullptr;  // counted
    int m_bustedMeter = 0;
    int m_eventTimer = 0;
    int m_slipstreamState = 0;
    int m_activeCops = 0;
    int m_copsInPlay = 0;
    bool m_copSpawnAllowed = false;
    short m_wreckCount = 0;
    midp::array<TrackObject*> m_pursuers;
    bool m_policeAmbience = false;
    SignalFilter* m_policeFilter = nullptr;  // counted
    int m_chopperShowTimer = 0;
    bool m_chopperShowOn = false;
    bool m_helicopterAnimRunning = false;
    int m_policeGroupsInUse = 0;
    midp::array<m3g::Node*> m_raceIndicatorNodes;
    bool m_focusActive = false;
    int m_flashTimer = 0;
    m3g::Node* m_countdownNode = nullptr;        // counted
    AnimPlayer3D* m_countdownPlayer = nullptr;   // owned
    m3g::Node* m_helicopterNode = nullptr;       // counted
    AnimPlayer3D* m_helicopterPlayer = nullptr;  // owned
    m3g::Node* m_rainNode = nullptr;             // counted
    AnimPlayer3D* m_rainPlayer = nullptr;        // owned
    bool m_cameraAnimPlaying = false;
    bool m_cameraAnimFinished = false;
    int m_chasedownWreckTarget = 0;
    int m_civCount = 0;
    int m_latCivCount = 0;
    int m_racerCount = 0;
    bool m_cutsceneOpening = false;
    TrackObject* m_chasedownTarget = nullptr;
    StylePointStats m_stylePointStats;
    midp::array<StatEntry> m_messageQueue;
    int m_driftMiniGameState = 0;
    bool m_chronoslip = false;
    int m_raceResult = RESULT_NONE;
    midp::array<StatEntry> m_resultsTable;
    midp::array<StatEntry> m_newRecordRows;
    int m_tutorialMessage = -1;
    std::atomic<int> m_tutorialStep{0};  // also read by the worker's tilt reading
    int m_eventEndTimer = -1;
    bool m_hotCarFailed = false;
    int m_revTargetF = 0;          // the revving filter's target (16.16 speed)
    bool m_exitRequested = false;  // the front end has been asked for once

    // ---- the road objects' view of the scene (SceneGameQueries.cpp)
public:
    TrackObject* getPlayerCar() override;
    NonUniformSpline* getTrackSpline() override;
    int getEventType() override;
    int getTrackFlags() override;
    bool inMainState() override;
    void incCivCount() override;
    void decCivCount() override;
    void incLatCivCount() override;
    void decLatCivCount() override;
    void incRacerCount() override;
    void decRacerCount() override;
    void increaseCopCounter() override;
    void decreaseCopCounter() override;
    void destroyTrackObjectAssets(TrackObject* object) override;
    int getPlayerCarSteeringAngleF() override;
    bool isSteering(int mask) override;
    int getPlayerCarYawF() override;
    bool isDriftMiniGameActive() override;
    void updatePlayerCarSkidSoundEffects(int dt, bool wheelSpin, bool skidA, bool skidB, bool surfaceA,
                                         bool surfaceB) override;
    void setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) override;
    int getBoostAnimTime() override;
    void playerStoppedBoost() override;
    bool isDriftBoosting() override;
    bool isSlipstreaming() override;
    bool isSlipstreamBoosting() override;
    void startSlipstreaming(TrackObject* car) override;
    void stopSlipstreaming() override;
    int getFreePoliceGroup() override;
    void setFreePoliceGroup(int group) override;
    void startPursuit(TrackObject* pursuer) override;
    void stopPursuit(TrackObject* pursuer) override;
    midp::array<TrackObject*> getPursuers() override;
    bool isOtherAttackerAttacking(TrackObject* target, TrackObject* self) override;
    void signalCopDied(TrackObject* cop) override;
    void addBountyScore(int type) override;

    // ---- loading and the worker thread (SceneGameLoading.cpp; the worker in SceneGameThread.h)
public:
    // The loading control: the loading thread runs the steps, waits, or has ended.
    static constexpr int LOADING_RUN = 0;
    static constexpr int LOADING_PAUSED = 1;
    static constexpr int LOADING_FINISHED = 2;
    // The last loading step: it ends the thread (once no video plays).
    static constexpr int LOADING_STEP_LAST = 12;
    // The frame time the loading thread hands each step.
    static constexpr int LOADING_THREAD_DT = 100;
    // How long stopWorker waits for the worker to acknowledge its quit request.
    static constexpr long WORKER_QUIT_WAIT_MS = 5000;

    // The worker: made and started by the constructor; stopWorker (the destructor's first act)
    // asks it to quit, stops a loading thread that still runs after its current step and waits
    // for it, then waits for the worker's end, bounded.
    void startWorker();
    void stopWorker();
    SceneGameThread* getWorker() const { return m_worker; }

    // State 0's entry: step -1, progress 0, no loading thread, control LOADING_RUN.
    void preLoadSetup();
    // Main thread, every loading frame: starts the loading thread once no fade and no video
    // runs, and finishes the load once the progress is 100.
    void updateLoading(int dt);
    // One loading step (the loading thread's unit of work; tests call it directly).
    void updateLoadingState(int dt);
    // Step 4: one 2D image per call; true once the progress has reached 50.
    bool updateLoading2DAssets(int dt);
    // Main thread, once the progress is 100: the music resumes, then the state ends.
    void doneLoading();
    // The game's pause and resume: a running load holds between steps or goes on (a finished load
    // stays finished); end stops a load after its current step and waits for it.
    void pauseLoading();
    void resumeLoading();
    void stopLoading();
    int getLoadingControl() const { return m_loadingControl.load(std::memory_order_acquire); }
    int getLoadingStep() const { return m_loadingStep; }
    bool hasLoadingThread() const { return m_loadingThread != nullptr; }

    // Releases what the loading steps built; the destructor calls it once the slots are gone.
    void releaseLoadedScene();

    void loadSounds();
    void unloadSounds();
    // Mutes (off) or restores the race's sound groups: the player car at 1.0, the others at 0.5.
    void setGameSoundEnabled(bool on);

    // The worker's requests (any thread).
    void setWorkerIdle(bool idle);
    void requestAccelerometerReading();
    void requestSaveGameData();
    void requestSaveSettings();

private:
    SceneGameThread* m_worker = nullptr;     // counted
    SceneLoader* m_loadingThread = nullptr;  // counted; main thread only
    std::atomic<int> m_loadingControl{LOADING_RUN};
    long long m_2DImageMask = 0;
    int m_2DAssetDelay = 0;
    int m_2DAssetIndex = 0;
    int m_loadingStep = -1;  // loading thread only while it runs
    int m_nitroMeterLevel = 0;

    void loadSceneBase();    // step 1
    void loadTrackAndFog();  // step 2
    void loadEffects();      // step 5
    void loadSmoke();        // step 6
    void loadSky();          // step 8
    // A counted node from fx.m3g, textured with the master texture and the object appearance.
    m3g::Node* loadEffectNode(int object);
    // Makes the converted vertex copies of every mesh the race may draw: the world (every track
    // section, hidden or not, and the sky), the car models of the pools and the player, and the
    // effect nodes. Called on the main thread as the race starts, so that a racing frame that
    // first shows a mesh allocates nothing for it.
    void prepareMeshes();

    // The race's 3D scene, built by the loading steps and, after progress 100, used by the main
    // thread alone. Each field holds one reference.
    m3g::World* m_world = nullptr;
    m3g::Camera* m_camera = nullptr;
    m3g::Background* m_background = nullptr;
    m3g::Fog* m_fog = nullptr;
    // The camera's and the car's placement, for the cameras.
    m3g::Transform* m_placementTransforms[3] = {};
    // The camera rig and its two reference nodes (user ids 10 and 11), played by the cameras.
    m3g::Node* m_cameraRig = nullptr;
    m3g::Node* m_cameraRigRefs[2] = {};
    AnimPlayer3D* m_cameraAnimPlayer = nullptr;
    m3g::Node* m_sky = nullptr;
    // Lightning over the sky of environment 4: four rows of two nodes.
    m3g::Node* m_lightningNodes[4][2] = {};
    // Boost effects (objects 19 and 13), the slipstream effects with their players (22 and 23).
    m3g::Node* m_boostNodes[2] = {};
    m3g::Node* m_slipstreamNodes[2] = {};
    AnimPlayer3D* m_slipstreamPlayers[2] = {};
    // The pool of spark nodes and their players.
    static constexpr int SPARK_NODES = 5;
    m3g::Node* m_sparkNodes[SPARK_NODES] = {};
    AnimPlayer3D* m_sparkPlayers[SPARK_NODES] = {};
    // The player car's smoke (objects 24, 21, 25).
    m3g::Node* m_smokeNodes[3] = {};

    // ---- the track file and its sections (SceneGameTrack.cpp; BoundingRectangle.h, TrackLayout.h)
public:
    // Reads the track layout file and builds the track from it over the pieces of the environment
    // scene: the sections' groups (hidden) under a new track group in the race world, the spline
    // through their centre lines, their rectangles and the placed objects. A refused file leaves
    // an empty track (no sections, no objects, an empty spline) and the race goes on.
    void loadTrack(int trackResId, int environmentResId);
    // The same over a layout file's bytes and an environment world whose children the pieces copy
    // (null: none); fileName names the file in the line a refusal prints. False when refused.
    bool loadTrackLayout(const midp::array<signed char>& bytes, const char* fileName,
                         m3g::World* pieceLibrary);
    // The first section in index order whose rectangle holds the point, the hint first when it
    // holds it; -1 for none.
    int determineObjectTrackSection(int x, int z, int hint);
    int determineObjectTrackSection(int x, int z) { return determineObjectTrackSection(x, z, -1); }
    // The section's rectangle; null outside the sections.
    const BoundingRectangle* getTrackSectionBoundingRect(int section) const;
    // Shows the sections from 5.0 behind the player (12.0 while the focus is on a car behind it) to
    // 65.0 ahead, wrapping past the last section, and hides the others; a section that changes
    // creates or frees its objects.
    void updateTrackVisibility();
    // The window around a reference distance with the given look-behind (16.16).
    void updateTrackVisibility(int referenceDistance, int lookBehind);
    // Creates the section's placed objects (cars placed on the track only once, and not in
    // chasedown and cop takeout events) and its start or finish line marker.
    void showTrackSection(int section);
    // Frees the props placed in the section and the no-collision objects on its part of the spline.
    void hideTrackSection(int section);
    // Takes the track group out of the world and lets it go with its sections (the destructor's).
    void releaseTrack();
    // Lighting flags a piece code adds to its section's nodes (0 for codes without any).
    static int getPieceLightingFlags(int pieceCode);

    m3g::Group* getTrackGroup() const { return m_trackGroup; }
    int getTrackSectionCount() const { return m_trackSectionCount; }
    // The section's group; null outside the sections.
    m3g::Group* getTrackSectionGroup(int section) const;
    int getStartDistance() const { return m_startDistance; }
    int getFinishDistance() const { return m_finishDistance; }
    int getPlacedObjectCount() const { return m_objectKinds.length; }
    int getPlacedObjectLateral(int i) const { return m_objectLateralOffsets[i]; }
    int getPlacedObjectDistance(int i) const { return m_objectDistances[i]; }
    int getPlacedObjectYaw(int i) const { return m_objectYaws[i]; }
    int getPlacedObjectSection(int i) const { return m_objectSections[i]; }
    int getPlacedObjectKind(int i) const { return m_objectKinds[i]; }
    bool isPlacedObjectSpawned(int i) const { return m_objectSpawned[i]; }
    void clearPlacedObjectsSpawned();

    static constexpr int TRACK_LOOK_BEHIND_F = 5 << 16;
    static constexpr int PIECE_LAYER_ADDITIVE = 10;
    static constexpr int PIECE_LAYER_ALPHA = 4;
    // Object-table flags: a car placed on the track (created once), and a kind sections never place.
    static constexpr int OBJECT_FLAG_PLACED_CAR = 4;
    static constexpr int OBJECT_FLAG_NOT_PLACED = 0x20;

private:
    // The layout's sections and objects built into the scene; an empty layout clears the track.
    void buildTrack(const TrackLayout& layout, m3g::World* pieceLibrary);
    // A copy of the library child's first child, its first appearance set for its blending,
    // scaled 0.1 and committed; null without a library, for a child past its children or one that
    // holds no node.
    static m3g::Node* copyPiece(m3g::World* pieceLibrary, int child);

    m3g::Group* m_trackGroup = nullptr;             // counted; holds the section groups
    midp::array<m3g::Group*> m_trackSectionGroups;  // the track group's children
    int m_startDistance = 0;
    int m_finishDistance = 0;
    signed char m_trackSectionCount = 0;
    midp::array<BoundingRectangle> m_trackSectionRects;
    midp::array<int> m_objectLateralOffsets;
    midp::array<int> m_objectDistances;
    midp::array<short> m_objectYaws;
    midp::array<short> m_objectSections;
    midp::array<signed char> m_objectKinds;
    midp::array<bool> m_objectSpawned;

    // ---- object creation and the starting grid (SceneGameSetup.cpp; also the body of
    // destroyTrackObjectAssets above)
public:
    // Every object comes onto the road here: the lowest free slot is initialised as the type,
    // shown as the appearance (-1: the type's own), given its model and nodes and placed at
    // (distance, lateral). Null when a traffic limit is reached, no slot is free, init refuses
    // the type or a car finds no free model in its pool; callers then create nothing.
    TrackObject* createObject(int type, int appearance, int distance, int lateral);
    // The lowest slot whose object is free, or -1.
    int getFreeObjectIDX();
    // Attaches the model or nodes the object's kind needs and adds its top node to the world.
    void loadTrackObjectAssets(TrackObject* object);
    // A prop: its merged mesh, scaled 0.1, under two nested groups (outer, inner).
    void loadObjectAssets(TrackObject* object);
    // Sparks: the two nested groups without a mesh.
    void loadParticleAssets(TrackObject* object);
    // While the race loads: the node lists of the props and particles the race can show at once
    // (each placed prop type as often as the track places it, at most one per object slot; the
    // line markers; the sparks), with each prop type's model made once and copied.
    void loadObjectNodePool();
    // Before the first racing frame: room in the world and in the render list for everything the
    // race can show at once, so that no frame grows them.
    void reserveFrameStorage();
    // The field at each start: every slot freed, then the player, the rivals on the grid with
    // their difficulties, the camera animations and the traffic parameters of the event.
    void createTrackObjects();
    // The two police cars across the road in front of the stopped player (busted scene).
    void setupWantedFailureCars();
    // Resets the whole race for its first start or a retry, then enters the intro.
    void startRace();

    // The player's grid place: 1.0 behind the start, 0.3 right of the centre line.
    static constexpr int GRID_PLAYER_LATERAL_F = 19661;
    // Grid lanes: 0.9 - 0.6 x lane.
    static constexpr int GRID_LANE_FIRST_F = 58982;
    static constexpr int GRID_LANE_STEP_F = 39321;
    // Bit 0 of the traffic suppression: no lane traffic; bit 1: no cross traffic.
    static constexpr int TRAFFIC_SUPPRESS_ALL = 3;
    static constexpr int TRAFFIC_LANES = 3;
    static constexpr int CROSS_TRAFFIC_LANES = 2;
    // At each start the race's sound groups (0 to 11) play at 0.75, the player car's at 1.0.
    static constexpr int RACE_SOUND_GROUPS = 12;
    static constexpr float RACE_GROUP_VOLUME = 0.75f;
    // Entries of the message queue.
    static constexpr int MESSAGE_QUEUE_SIZE = 15;

private:
    // The rivals of the event on their grid places, and the race order of the racers present.
    void createGrid(const Event& event, bool pointToPoint);
    // Makes the race order hold exactly the racers on the road (the player alone in a race
    // without rivals).
    void buildRaceOrder();
    // The type's prop model: its merged mesh textured with the objects texture, given its object
    // appearance, scaled 0.1, committed and prepared for drawing; one reference for the caller.
    // Null for a type without a mesh.
    m3g::Node* makePropModel(int type);
    // A free node list of the pool for an object of the type; a prop's comes with its model.
    midp::array<m3g::Node*> takeObjectNodes(int type, bool prop);
    // Every prop and particle's node list comes from here and goes back here.
    ObjectNodePool m_objectNodePool;

    // Whether a car of the type, shown as the appearance (-1: its own), finds a free model in
    // its pool; true for everything that is not a pool car.
    bool carModelAvailable(int type, int appearance) const;
    // The track section of the spline node at the distance; -1 on an empty spline.
    int sectionAtDistance(int distance) const;

    int m_startSection = -1;
    int m_finishSection = -1;
    int m_trafficDensity = 0;
    int m_civilianLimit = 0;
    int m_trafficSpacing = 0;
    int m_trafficSuppression = 0;
    int m_laneTrafficTimers[TRAFFIC_LANES] = {};
    int m_laneTrafficDistances[TRAFFIC_LANES] = {};
    int m_crossTrafficTimers[CROSS_TRAFFIC_LANES] = {};

    // ---- car models and car parameters (SceneGameCars.cpp)
public:
    // Police models every cop takeout, hot-car and bounty event has, police objects or not.
    static constexpr int REQUIRED_POLICE_MODELS = 2;
    static constexpr int POLICE_CAR = 20;
    // Car flag of the cars that drive as traffic.
    static constexpr int CAR_FLAG_TRAFFIC = 8;
    // Object flag of the placed objects that are cars.
    static constexpr int OBJECT_FLAG_CAR = 4;

    void loadCarModels();
    void loadPlayerCarModel();
    void setupPlayerCarModel();
    // Attaches the car table's data and a free pool model to a car other than the player; false
    // when its pool has no free model of the wanted kind (nothing is attached then).
    bool loadCarAssets(TrackObject* car);
    void loadPlayerCarAssets(TrackObject* car);
    void setCarParameters();
    // Releases the pools, the player's model and the shared effect nodes, taking the markers out
    // of the quad layer (the destructor, once the slots are gone).
    void releaseCarModels();
    // The map's meshes over the loaded spline and the slots' markers.
    void createMiniMap();
    // The hot-car warning's share of the health lost: (100 - health) / (100 - threshold), 16.16
    // percentages; 0 when the threshold is 100.
    static int hotCarWarningRatioF(int healthF, int thresholdF);

    CarModel* getPlayerCarModel() const { return m_playerCarModel; }
    const midp::VectorSE<CarModel>& getTrafficPool() const { return m_trafficPool; }
    const midp::VectorSE<CarModel>& getRacerPool() const { return m_racerPool; }
    const midp::VectorSE<CarModel>& getHostilePool() const { return m_hostilePool; }
    const midp::array<int>& getGearLowSpeeds() const { return m_gearLowSpeeds; }
    const midp::array<int>& getGearInverseRanges() const { return m_gearInverseRanges; }
    MiniMap* getMiniMap() const { return m_miniMap; }

private:
    // The car the player drives: the hot-car event's car or the saved active car.
    int playerCarIndex();
    // The texture of the road objects and effects (the master texture), loaded on first use.
    m3g::Image2D* objectsTexture();
    static void attachCarData(AppEngine* engine, TrackObject* car, int carIndex);
    // The first free model of the car in the pool, or (car -1) a free one of any car, the scan
    // starting at `start`; null when none is free.
    static CarModel* freeModel(const midp::VectorSE<CarModel>& pool, int car, int start);
    // A new model of the car, committed after `dress` has added its parts.
    template <class Dress>
    CarModel* newCarModel(int car, Dress dress);

    m3g::Image2D* m_masterTexture = nullptr;
    midp::array<m3g::Node*> m_nitroFlames;
    m3g::Node* m_brakeLightNode = nullptr;
    m3g::Node* m_headlightNode = nullptr;
    m3g::Node* m_healthBarNode = nullptr;
    midp::array<m3g::Node*> m_carMarkers;
    CarModel* m_playerCarModel = nullptr;
    m3g::Image2D* m_reflectionTexture = nullptr;
    midp::VectorSE<CarModel> m_trafficPool;
    midp::VectorSE<CarModel> m_racerPool;
    midp::VectorSE<CarModel> m_hostilePool;
    midp::array<int> m_gearLowSpeeds;
    midp::array<int> m_gearInverseRanges;
    // The player's steering, for the driving code.
    int m_steeringRate = 0;
    int m_baseSteering = 0;
    int m_returnRate = 0;
    AnimPlayer3D* m_boostAnimPlayer = nullptr;
    MiniMap* m_miniMap = nullptr;

    // ---- driving: car movement, the player car, race order and laps (SceneGameDriving.cpp)
public:
    void updateCarMovement(int dt);
    void trackObjectFinishedLap(TrackObject* car);
    // Called by the race reset.
    void updateTrackObjects(int dt);
    void initTrackObjectOrderArrays();
    void sortCarsTrackOrder();
    void sortCarsRaceOrder();
    void updatePlayerCar(int dt);
    void updatePlayerCarSteering(int dt);
    void updatePlayerCarLateralPos(int dt);
    // Yaw, body bounce, wheels and smoke of the player car once every object has moved.
    void updatePlayerCarRotationAndPosition(int dt);
    void updateLaps(TrackObject* object, int oldDistance, int newDistance);
    int getTrackYawF() const { return m_trackYawF; }
    // The track order: all 40 slots by spline distance, behind first.
    const midp::array<TrackObject*>& getTrackOrder() const { return m_trackOrder; }
    // The race order: the racers, last place first.
    const midp::array<TrackObject*>& getRaceOrder() const { return m_raceOrder; }
    // The nearest hostile and racing cars ahead of and behind the player this frame (null: none).
    TrackObject* getNearestHostileAhead() const { return m_nearestHostileAhead; }
    TrackObject* getNearestHostileBehind() const { return m_nearestHostileBehind; }
    TrackObject* getNearestRacerAhead() const { return m_nearestRacerAhead; }
    TrackObject* getNearestRacerBehind() const { return m_nearestRacerBehind; }
    int getBestLapTime() const { return m_bestLapTime; }
    int getPlayerCarSteeringOffset() const { return m_steeringOffsetF; }

    // A pass by the player at more than this speed difference (3.4 units/s) whooshes.
    static constexpr int STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED = 222821;
    // Hot car: 1.6 health per second of grinding contact.
    static constexpr int HOT_CAR_GRIND_DAMAGE_F = 104857;
    // Steering into a wall keeps 0.7 of it each frame.
    static constexpr int COLLISION_STEER_FACTOR = 45875;
    static constexpr int DEFAULT_LATERAL_STEER_MAX = 176947;  // 2.7
    // 10 pi: the common period of the three sines of the body bounce.
    static constexpr int BOUNCE_PERIOD_F = 2058874;
    // Knock-out message and the HUD's position panel.
    static constexpr int TEXT_KNOCKED_OUT = 370;
    static constexpr int HUD_POSITION_PANEL = 0x200;

private:
    // Resets the driving state at each start.
    void resetDriving();
    // The object update's per-object part for a car other than the player; oldH is its
    // distance from the player before its update.
    void updateOtherObject(TrackObject* object, int oldH);
    // The object update's rules for the player: the end timer of the takeout and chasedown events.
    void updatePlayerEventEnd();
    // Whether a crossing into a new lap took place: the distance wrapped forwards past the end.
    bool distanceWrapped(int oldDistance, int newDistance) const;
    // Whether race-order entry a is ahead of b; an entry that no longer races is behind every racer.
    bool raceOrderAhead(const TrackObject* a, const TrackObject* b);
    // The player's finish: the race result by event type.
    void playerFinished();
    // The environment transform the cars' reflection maps turn with: the cameras keep a copy of
    // the camera's placement at index 2 of the placement transforms.
    m3g::Transform* environmentTransform() const { return m_placementTransforms[2]; }

    int m_smoothedCurvatureF = 0;    // follows the curvature rating over 500 ms
    int m_curvatureRampStartF = 0;   // the smoothed value when the rating last changed
    int m_curvatureRampTargetF = 0;  // the rating x 1.0 since then
    int m_lastCurvatureRating = 0;
    int m_trackYawF = 0;            // yaw of the player's spline orientation
    int m_playerCarYawF = 0;        // drift yaw + collision yaw + track yaw, within -pi..pi
    int m_wheelSteeringAngleF = 0;  // degrees
    // Levels 0..1 of the four tyre loops.
    int m_skidVolumeF = 0;
    int m_wheelSpinVolumeF = 0;
    int m_asphaltVolumeF = 0;
    int m_sidewalkVolumeF = 0;
    // All 40 slots sorted by spline distance, behind first.
    midp::array<TrackObject*> m_trackOrder;
    // Rebuilt by every object update.
    TrackObject* m_nearestHostileAhead = nullptr;
    TrackObject* m_nearestHostileBehind = nullptr;
    TrackObject* m_nearestRacerAhead = nullptr;
    TrackObject* m_nearestRacerBehind = nullptr;
    // Set by the object update when a car stands near a traffic spawn point ahead or behind.
    bool m_carNearSpawnAhead = false;
    bool m_carNearSpawnBehind = false;
    signed char m_lapCount = 0;
    int m_steeringF = 0;                         // the player's steering value
    SignalFilter* m_driftBlendFilter = nullptr;  // owned
    // Reset at each start.
    int m_bestLapTime = -1;  // ms; -1 none yet
    int m_steeringOffsetF = 0;
    int m_driftYawF = 0;
    int m_bouncePhaseF = 0;  // radians, within 0..10 pi
    int m_lastPassBySound = 0;
    // Per slot: times a racer went back over the line of a circuit and has not yet driven over
    // it again (reset at each start; racers only join at the start).
    signed char m_lineCrossingsOwed[MAX_TRACK_OBJECTS] = {};

    // ---- collisions between cars and objects (SceneGameCollisions.cpp)
    // Collision geometry is in track space: x the lateral position, z the spline distance (16.16).
public:
    static constexpr int COLLISION_PAIR_ROWS = 20;
    static constexpr int COLLISION_PAIR_INTS = 5;
    // Contact kinds, bits of the third int of a pair. A new pair has bit 0 and one of the others.
    static constexpr int CONTACT_NEW = 1;         // not in the previous frame's table
    static constexpr int CONTACT_SIDE_LEFT = 2;   // side by side, the first car on the left
    static constexpr int CONTACT_SIDE_RIGHT = 4;  // side by side, the first car on the right
    static constexpr int CONTACT_END_BEHIND = 8;  // nose to tail, the first car behind
    static constexpr int CONTACT_END_AHEAD = 16;  // nose to tail, the first car ahead
    static constexpr int CONTACT_SIDE = CONTACT_SIDE_LEFT | CONTACT_SIDE_RIGHT;
    static constexpr int CONTACT_END = CONTACT_END_BEHIND | CONTACT_END_AHEAD;
    // Broad phase: only within this far behind the player.
    static constexpr int NOCOLLISION_BEHIND_DIST = 5 << 16;
    // Prop boxes by type (minX, minZ, maxX, maxZ); every prop's box then reaches 3.0 ahead.
    static constexpr int PROP_ROAD_BLOCK = 19;
    static constexpr int PROP_PHONE_BOOTH = 20;
    static constexpr int PROP_DUMPSTER = 21;
    static constexpr int PROP_CONE = 28;
    static constexpr int PROP_CRATE = 40;
    static constexpr int BB_CONE[4] = {-4915, -4915, 4915, 4915};
    // Damage.
    static constexpr int COP_TAKEOUT_BASE_DAMAGE_F = 80 << 16;
    static constexpr int HOT_CAR_BASE_DAMAGE_F = 8 << 16;
    static constexpr int BASE_DAMAGE_F = 15 << 16;
    // Sparks: no new ones for this long (ms) after the last.
    static constexpr int SPARK_COOLDOWN = 200;

    // Every new object; a hostile starts idle.
    void postObjectCreation(int type, TrackObject* object);
    // The wrecked-cop count back to 0 (object creation and every start).
    void initCarCrashCounters();
    // Broad phase, contacts and proximity over the objects in track order.
    void updateCollisionsAndProximity();
    // True when the two objects are in range and their boxes overlap.
    bool collisionCheck(TrackObject* a, TrackObject* b);
    // The object's box in track space at its own spline distance.
    void calculateObjectCollisonBB(TrackObject* object, TrackCollisionPolygon* box);
    // Records a car-to-car contact once per frame; the kind carries over from the previous frame.
    // A contact past the table's last entry is dropped.
    void registerCollisionPair(TrackObject* a, TrackObject* b);
    // Responds to and separates every pair of this frame's table.
    void resolveCollisionPairs();
    // The end of a driving step: this frame's pairs become the previous frame's and the current
    // table is cleared.
    void swapCollisionPairs();
    void collisionResponseCar2Car(TrackObject* a, TrackObject* b, int kind);
    void resolveHeadonCollision(TrackObject* a, TrackObject* b, int kind);
    void resolveSideCollision(TrackObject* a, TrackObject* b, int kind);
    // Pushes the two boxes apart along the contact by their overlap.
    void separateCollisionPair(TrackObject* a, TrackObject* b, int kind);
    // Orders a box's (x, y, z) rows so that the first three make the two edges facing the other
    // car: side contacts compare (z, x), end contacts (x, z).
    static void findInterestingVertsInBB(midp::array<midp::array<int>>& vertices, bool side, bool ahead);
    // How far the edge lies above the point along the second coordinate; 0 off the edge's span.
    static int getDistancePointToEdge(int px, int py, int x1, int y1, int x2, int y2);
    void determineSideVisuals(TrackObject* a, TrackObject* b, int kind);
    void determineHeadonVisuals(TrackObject* a, TrackObject* b, int kind);
    void doRagdollVisuals(TrackObject* car, TrackObject* other, bool spin);
    // Whether the player's head-on hit on the other car makes a dramatic crash.
    bool causesFlip(TrackObject* other);
    void collisionResponseCar2Obstacle(TrackObject* car, TrackObject* obstacle);
    // Sparks in the first idle slot; none while cooling down, with every slot playing, or when
    // no object slot is free.
    void triggerSparks(int speed, int splineDistance, int lateral);
    void resolveCar2CarDamage(TrackObject* a, TrackObject* b, int kind);
    void resolveObject2CarDamage(TrackObject* car, TrackObject* obstacle);
    bool carCanBeDamaged(TrackObject* car, bool headOn);

private:
    // The box at the given spline distance: a pair is built with the second at the first's
    // distance plus the gap between them, so that boxes meet across the spline's wrap.
    void buildCollisionBox(TrackObject* object, TrackCollisionPolygon* box, int splineDistance);
    // The other object's spline distance measured from the first's, across the wrap.
    static int pairDistance(const TrackObject* a, const TrackObject* b);
    // The proximity records of the car at the index of the order copy.
    void updateProximity(int index, int count);
    // Whether the table holds the pair in either order: its row, or -1.
    static int findPair(const midp::array<midp::array<int>>& table, int idA, int idB);
    // The collision sound of a car-to-car contact with the player.
    void playCarCollisionSound(TrackObject* a, TrackObject* b, int kind);
    // A wrecked hostile (or a chasedown racer) plays a police crash; true when it did.
    bool playCrashAnim(TrackObject* car, TrackObject* other, bool first);
    void wreckCar(TrackObject* car, TrackObject* other, bool sideContact);

    int m_sparkCooldown = 0;  // ms; the racing step counts it down
    TrackCollisionPolygon m_firstBox{4};
    TrackCollisionPolygon m_secondBox{4};
    // Rows of (first id, second id, kind, 2 spare), made by the constructor with first ids -1; a
    // first id of -1 ends a table.
    midp::array<midp::array<int>> m_currentPairs;
    midp::array<midp::array<int>> m_previousPairs;
    int m_pairCount = 0;  // rows written this frame
    midp::array<midp::array<int>> m_boxCorners = midp::array2D<int>(4, 4);
    m3g::Transform m_boxTransform;
    // The two boxes' vertices as separation orders them.
    midp::array<midp::array<int>> m_separationVerts[2] = {midp::array2D<int>(4, 3), midp::array2D<int>(4, 3)};
    // The broad phase walks a copy of the track order.
    midp::array<TrackObject*> m_collisionOrder = midp::array<TrackObject*>(MAX_TRACK_OBJECTS);

    // ---- nitro, slow motion and slipstream (SceneGameNitro.cpp)
public:
    // The nitro gauge's maximum: 100.0 in hot-car events, the tutorial and with a nitro upgrade,
    // otherwise 50.0.
    int getMaxNitroAmount();
    // Adds to the nitro gauge up to its maximum; climbing from below 20.0 to 20.0 or more starts
    // the gauge's ready flash.
    void addAmountToNitroGauge(int amountF);
    // Per driving step, last of the player car's step: drains or refills the nitro gauge, cuts
    // the boost on an empty gauge, plays the boost sounds and drives the flames, speed effects
    // and camera jitter.
    void updateBoost(int dt);
    void startChronoslip();
    void endChronoslip();
    // With the real frame time: burns the gauge while active, else waits 1000 ms and refills.
    void updateChronoslip(int dt);
    // In the wake for 3500 ms, then a 3000 ms slipstream boost.
    void updateSlipstreaming(int dt);
    // A dramatic crash or the drift mini-game: the speed and wake effects go, the boost ends.
    void resetEffectsForCrash();
    // Race start and the end states: every driving effect back to rest.
    void resetEffects();

    static constexpr int BOOST_GAUGE_MAX_F = 100 << 16;
    static constexpr int BOOST_MIN_USABLE_AMOUNT_F = 20 << 16;
    static constexpr int CAMERASHAKE_MAX_RANGE_F = 1966;  // 0.03
    static constexpr int CHRONOSLIP_GAUGE_MAX_F = 100 << 16;
    static constexpr int CHRONOSLIP_MIN_USABLE_AMOUNT_F = 25 << 16;
    static constexpr int SLIPSTREAM_BOOST_TIME = 3000;

private:
    // Animates both speed effect nodes (made with them by the loading step).
    AnimPlayer3D* m_speedEffectPlayer = nullptr;  // counted
    // Offsets added to the camera eye: boost jitter and collision shake write them.
    int m_cameraShakeF[3] = {};
    int m_nitroGaugeF = 0;  // filled at each start
    bool m_nitroSoundOn = false;
    TrackObject* m_slipstreamTarget = nullptr;
    int m_slipstreamTimer = 0;         // ms left in the slipstream state
    int m_slipstreamTime = 0;          // ms spent in it
    int m_nitroReadyTimer = 0;         // ms of the gauge's ready flash left
    int m_chronoslipRefillDelay = -1;  // -1: refilling
    int m_chronoslipGaugeF = CHRONOSLIP_GAUGE_MAX_F;

    // ---- tilt and touch driving input (SceneGameInput.cpp; the reading in SceneGameThread.cpp)
public:
    // Pointer modes of the touch driving.
    static constexpr int POINTER_IDLE = 0;         // no finger down
    static constexpr int POINTER_UNDECIDED = 1;    // one finger down, neither held nor moved yet
    static constexpr int POINTER_BRAKING = 2;      // one finger held still: the brake is on
    static constexpr int POINTER_MOVING = 3;       // one finger moved: a swipe in progress
    static constexpr int POINTER_TWO_FINGERS = 4;  // two fingers down
    // The downward swipe starts the Chronoslip only above this speed (4.375).
    static constexpr int CHRONOSLIP_MIN_SPEED_F = 0x46000;
    // The tutorial's input goals: the tilt step counts a roll beyond 10 degrees each way above
    // 1.875 units/s, the brake step a finger held on the brake for more than 500 ms.
    static constexpr int TUTORIAL_STEP_BRAKE = 3;
    static constexpr int TUTORIAL_STEP_TILT = 4;
    static constexpr int TUTORIAL_GOAL_TILT_NEGATIVE = 0x1;
    static constexpr int TUTORIAL_GOAL_TILT_POSITIVE = 0x2;
    static constexpr int TUTORIAL_GOAL_BRAKE_HELD = 0x40;
    static constexpr int TUTORIAL_TILT_MIN_SPEED_F = 0x1e000;

    // Sets the pointer mode: leaving POINTER_BRAKING releases the player's brake, entering it
    // applies it; POINTER_IDLE frees both touches and, with no overlay menu open, drops the
    // engine's queued touch events.
    void pointerStateTransition(int mode);
    // Once per frame in the driving states, before the rest of the racing step: the brake, the
    // nitro and Chronoslip swipes and the two-finger pause.
    void updatePointerDriving(int dt);
    // kind: AppEngine::POINTER_PRESSED, POINTER_DRAGGED or POINTER_RELEASED.
    void processPointerDriving(int kind, int x, int y, int id);
    // Worker thread: a tilt reading (roll in degrees, already folded) becomes the filtered roll,
    // the steering target and the side bits; an invalid reading only recomputes them.
    void updateAccelerometerValues(bool valid, float roll, float instantRoll);
    float getFilteredRoll() const { return m_filteredRoll.load(std::memory_order_relaxed); }
    float getInstantRoll() const { return m_instantRoll.load(std::memory_order_relaxed); }
    int getPointerMode() const { return m_pointerMode; }

private:
    // One finger of the touch driving; id -1 when free.
    struct Touch {
        int id = -1;
        int startX = 0;
        int startY = 0;
        int dx = 0;  // from the start, pixels
        int dy = 0;
        int heldTime = 0;  // ms
    };
    // Modes 2 and 3: a mostly vertical movement past SWIPE_DISTANCE fires the nitro (up) or the
    // Chronoslip (down).
    void updateSwipe(int dt);
    void startNitroFromSwipe();

    int m_pointerMode = POINTER_IDLE;
    Touch m_firstTouch;
    Touch m_secondTouch;
    // Written by the worker's tilt reading, read by the driving step; a frame may see a target
    // and side bits from two readings.
    std::atomic<float> m_filteredRoll{0.0f};  // degrees
    std::atomic<float> m_instantRoll{0.0f};   // degrees
    std::atomic<int> m_tiltTargetF{0};        // -1..1, positive for a negative roll
    std::atomic<int> m_tiltSideBits{0};       // TILT_RIGHT_BITS for a negative roll, else LEFT
    int m_brakeTime = 0;                      // ms braking this lap
    // The player's speed as the last driving frame left it, for the worker's tutorial goal (the
    // worker never reads the car itself).
    std::atomic<int> m_tiltGoalSpeedF{0};

    // ---- race cameras and 3D drawing (SceneGameCamera.cpp)
public:
    // Collision shake: 0.5 s at most 0.05 units, fading out.
    static constexpr int COLLISION_SHAKE_TIME = 32768;     // 0.5 s
    static constexpr int COLLISION_SHAKE_MAXRANGE = 3277;  // 0.05
    // Flag of an animation window during which the shot moves on along the track.
    static constexpr int SHOT_WINDOW_ALONG_TRACK = 0x04;
    // Flags of the windows that fade the shot: from white, and to black at its end.
    static constexpr int SHOT_WINDOW_FADE_IN = 0x01;
    static constexpr int SHOT_WINDOW_FADE_OUT = 0x02;
    // The camera shots (3D animations of the camera rig) the race starts by number.
    static constexpr int SHOT_DRAMATIC_CRASH_LEFT = 17;
    static constexpr int SHOT_DRAMATIC_CRASH_RIGHT = 19;
    // The three placement transforms (m_placementTransforms, made by the loading): the camera's
    // (camera to world), the world-to-clip projection for the markers, and the environment
    // transform the cars' reflection maps turn with (a copy of the camera's).
    static constexpr int PLACEMENT_CAMERA = 0;
    static constexpr int PLACEMENT_PROJECTION = 1;
    static constexpr int PLACEMENT_ENVIRONMENT = 2;

    // A shot: the player's rig animation, the road cleared or not, the chopper show and the rain
    // model started or stopped, then the camera rig plays `anim` once.
    void startCameraAnim(int anim);
    // World time: the player's rig, the chopper show, the rain and the shot advance; the shot's
    // anchored window moves along the track; a shot that ends blends back, holds or ends.
    void updateCameraAnim(int dt);
    // The frame's camera: chase or shot or focus, shake, the listener, roll, sky and field of view.
    // At dt 0 (the race's start) the listener gets no velocity.
    void updateCamera(int dt);
    // True once after a shot has ended outside the racing state: the state machine moves on.
    bool cameraAnimFinished();
    // Every object's nodes placed for drawing (its body is the driving step's).
    void updateAllNodes();
    void renderViewport(midp::Graphics* g);
    // The shot's fade windows: from white at its start, to black at its end.
    void renderCameraAnim(midp::Graphics* g);
    // The grey of a fade window from frame `start` to `end` at `frame`: 255 at the start down to
    // 0 at the end; 0 for a window that does not end after it starts.
    static int shotFadeGrey(int frame, int start, int end);
    // strengthF 0..1; a shake that runs is neither restarted nor strengthened.
    void startCollisionShake(int strengthF);
    void updateCollisionShake(int dt);
    void startDramaticCrash();
    // The race world through the camera; nothing without a camera.
    void render3D(midp::Graphics* g);
    void renderFlash(midp::Graphics* g);

    void updateCameraFOV(int dt);
    // The focus view: the look-at point turns toward the focus car by the focus phase.
    void updateCameraGetZoom(midp::array<int>& eye, midp::array<int>& target);
    // The shot's eye and look-at offsets turned by the track yaw; blended with the chase offsets
    // while a finished shot blends back.
    void updateCameraGetAnimation(midp::array<int>& eye, midp::array<int>& target);
    // The anchored track point (moved sideways by the player's lateral position) added to both.
    void updateCameraGetSplineOffset(midp::array<int>& eye, midp::array<int>& target);
    // The rig's eye and look-at points relative to the rig, in world units.
    void getCameraRigPositions(midp::array<int>& eye, midp::array<int>& target);
    // Shows the shown objects and hides the others; prepares each car other than the player.
    void renderTrackObjects(m3g::Graphics3D* g3d);
    // Light and marker scales, level of detail and reflection of one car.
    void renderAICar(m3g::Graphics3D* g3d, int slot);

private:
    // The shot has ended: it plays no more, the chopper show is over, and outside the racing
    // state the state machine is told to move on.
    void endCameraShot();
    // Starts (with its node shown) or stops (hidden) the chopper show and the rain model.
    void setChopperShow(bool on);
    void setRainModel(bool on);
    // Frees every car on the road but the player's.
    void removeOtherCars();
    // The chase offsets of this frame's camera yaw and field of view.
    void chaseOffsets(midp::array<int>& eye, midp::array<int>& target) const;
    bool externalDisplayAttached() const;

    midp::array<int> m_eyeOffset = midp::array<int>(4);
    midp::array<int> m_targetOffset = midp::array<int>(4);
    midp::array<int> m_lastEye = midp::array<int>(3);
    int m_cameraYawF = 0;
    int m_chaseTargetYawF = 0;
    int m_rollRampF = 0;  // 0..1: how much of the tablet's roll the camera applies
    bool m_lastExternalDisplay = false;
    int m_collisionShakeTimerF = 0;  // 16.16 seconds of shake left
    int m_collisionShakeAmplitudeF = 0;
    int m_blendTimer = -1;  // ms of the blend back to the chase camera left; -1 none
    int m_blendDuration = 0;
    bool m_cameraShotEnded = false;       // a shot ended outside the racing state, not yet polled
    bool m_wantedFailureCarsSet = false;  // the busted shot's police cars stand
    // Scratch of the per-frame camera work (no allocation per frame).
    midp::array<int> m_rigEye = midp::array<int>(4);
    midp::array<int> m_rigTarget = midp::array<int>(4);
    midp::array<int> m_splinePosition = midp::array<int>(3);
    midp::array<int> m_splineTangent = midp::array<int>(3);
    midp::array<int> m_splineSpare;
    // The focus on a car that startFocus sets up and the cameras run.
    TrackObject* m_focusTarget = nullptr;
    int m_focusPhase = 0;  // 0 wait, 1 turn in, 2 hold, 3 turn back, 4 end
    int m_focusWait = 0;   // ms left in the phase
    int m_focusHeightF = 0;
    int m_focusHoldTime = 0;
    int m_focusCameraValueF = 0;
    bool m_focusFlag = false;
    // The spline distance a camera shot is anchored to, also the reference of the track's
    // visibility window; -1 none.
    int m_cameraOverrideDistance = -1;

    // ---- traffic, pursuit and ambience (SceneGameTraffic.cpp)
public:
    // Spawn points of the civilian traffic, from the player's spline distance (16.16): ahead of
    // and behind the player, and the look-ahead for an intersection with cross traffic.
    static constexpr int TRAFFIC_AHEAD_DIST = 19 << 16;
    static constexpr int TRAFFIC_BEHIND_DIST = 7 << 16;
    static constexpr int LAT_TRAFFIC_AHEAD_DIST = 6 << 16;
    // A spawner's countdowns restart between these: ms, and distance driven (12.0 to 81.25).
    static constexpr int TRAFFIC_TIMER_MIN = 1500;
    static constexpr int TRAFFIC_TIMER_MAX = 10000;
    static constexpr int TRAFFIC_SPAWN_MIN_DISTANCE = 12 << 16;
    static constexpr int TRAFFIC_SPAWN_MAX_DISTANCE = 5324800;
    static constexpr int CROSS_TRAFFIC_TIMER_MIN = 500;
    static constexpr int CROSS_TRAFFIC_TIMER_MAX = 7000;
    // Below this player speed the spawners count time, from it on distance driven (2.5).
    static constexpr int TRAFFIC_TIME_PACED_SPEED_F = 163840;
    // The lane traffic spawners, indices of the lane timers and distances.
    static constexpr int LANE_ONCOMING = 0;
    static constexpr int LANE_AHEAD = 1;
    static constexpr int LANE_BEHIND = 2;
    // The cross-traffic spawners, indices of the cross timers.
    static constexpr int CROSS_LEFT = 0;
    static constexpr int CROSS_RIGHT = 1;
    // Cross traffic enters this far into the intersection section, this far to either side.
    static constexpr int INTRSECT_LEFT_SPAWN_OFFS = 360448;  // 5.5
    static constexpr int INTRSECT_RIGHT_SPAWN_OFFS = 7 << 16;
    static constexpr int INTRSECT_SPAWN_LATPOS = 220856;  // 3.37
    // The spline node flag of an intersection.
    static constexpr int SPLINE_FLAG_INTERSECTION = 2;
    // The focus on a car: the look-at point rises this far over the car (0.15); phase lengths.
    static constexpr int ZOOM_FOCUS_YOFFSET = 9830;
    static constexpr int FOCUS_TURN_IN_TIME = 500;
    static constexpr int FOCUS_TURN_BACK_TIME = 800;
    // Lightning states.
    static constexpr int LIGHTNING_START = 0;  // both images of bolt 0 shown for the first frames
    static constexpr int LIGHTNING_WAIT = 1;   // to dark on the next step
    static constexpr int LIGHTNING_DARK = 2;   // no bolt, 0.5 to 3 s (0.5 s in the intro)
    static constexpr int LIGHTNING_BOLT = 3;   // a bolt's first image
    static constexpr int LIGHTNING_AFTER = 4;  // its second image
    static constexpr int LIGHTNING_FLASH_TIME = 70;

    // The racing step's lane and cross traffic.
    void updateTrafficSpawners(int w);
    // A countdown of a spawner (ms) and a spawn distance (16.16), drawn between the bounds (both
    // included) and scaled by the traffic density; the race set-up draws the first ones here.
    int setTrafficTimer(int minMs, int maxMs);
    int setTrafficDistance(int minF, int maxF);
    // The rotor ambience of the police events, from the police filter.
    void updateAmbient(int w);
    // The focus phases (run by the camera while a focus is active).
    void updateFocus(int dt);
    void updateLightning(int w);
    void setLightningState(int state);
    // The honking traffic car's horn follows the car.
    void updateHornSound(int w);

private:
    // Whether the spline node at the distance marks an intersection.
    bool isIntersectionAt(int distance) const;
    // One lane spawner: counts down its time (slow player) or the distance driven; when either
    // has run out it restarts both and returns true.
    bool laneSpawnerDue(int lane, int speedF, int w, int movedF);
    void restartLaneSpawner(int lane);
    // One cross spawner at the intersection section's start distance.
    void updateCrossSpawner(int side, int sectionStart);
    int occupiedPursuerSlots() const;

    // Reset at each start.
    int m_pursuerCount = 0;  // always the number of occupied pursuer slots
    bool m_firstPursuit = false;
    bool m_trafficBlocking = false;
    int m_crossTrafficSection = -1;
    TrackObject* m_hornCar = nullptr;
    int m_hornSound = -1;
    // Lightning over the storm's sky (the bolts are the loading step's lightning nodes).
    int m_lightningState = LIGHTNING_START;
    int m_lightningTime = 0;  // ms in the state (frames in the start state)
    int m_lightningDuration = 0;
    int m_lightningBolt = -1;  // the bolt shown, -1 none

    // ---- event rules, results and rewards (SceneGameRules.cpp; StatEntry.cpp)
public:
    // Once on entering the won (true), lost or busted state: the tables and the career.
    void eventOver(bool won);
    // The results table of the event type and the result title.
    void getResultStats(int titleStringId, bool won);
    // Opens the results window (nothing in the tutorial).
    void showResult();
    // The time the race took (ms).
    int getRaceDuration();
    // The busted meter and the helicopter show (cop takeout and hot car, while racing).
    void updateBustedTimer(int dt);
    // True when a helicopter show may start now.
    bool chopperShowAvailable();

    int getPrizeMoney() const { return m_prizeMoney; }
    int getResultTitle() const { return m_resultTitle; }
    int getRecordTitle() const { return m_recordTitle; }
    const midp::array<StatEntry>& getResultsTable() const { return m_resultsTable; }
    const midp::array<StatEntry>& getNewRecordRows() const { return m_newRecordRows; }

    // The busted meter rises while a pursuer is there and the player is slower than this (5.0).
    static constexpr int BUSTED_SPEED_LIMIT_F = 327679;
    // The busted meter's quads: the bar's slide (QUAD_ANIM_POLICE_METER), the warning that loops
    // from this meter on, and its two meshes.
    static constexpr int QUAD_ANIM_BUSTED_WARNING = 38;
    static constexpr int BUSTED_WARNING_MESH_ON = 138;
    static constexpr int BUSTED_WARNING_MESH_OFF = 139;
    // The results window's backing and slide.
    static constexpr int RESULTS_MESH = 97;
    // Text ids of the results and record windows.
    static constexpr int TEXT_COPS_TAKEN_OUT = 228;  // a police event won
    static constexpr int TEXT_BUSTED = 229;          // a police event lost
    static constexpr int TEXT_COP_WRECKED = 230;     // the HUD message
    static constexpr int TEXT_PRIZE = 242;
    static constexpr int TEXT_RACE_WON = 266;
    static constexpr int TEXT_RACE_LOST = 267;
    static constexpr int TEXT_WRECKED = 498;  // the hot car lost on damage
    static constexpr int TEXT_NEW_RECORD = 502;
    static constexpr int TEXT_NEW_STYLE_RECORD = 503;
    static constexpr int TEXT_NEW_RECORDS = 504;
    static constexpr int TEXT_OLD_RECORD = 505;
    static constexpr int TEXT_RECORD = 506;
    static constexpr int TEXT_OLD_STYLE_RECORD = 507;
    static constexpr int TEXT_STYLE_RECORD = 508;

private:
    // The player's best lap and race time go to the track's records, or the quick race's. A time
    // that is not positive (no lap completed) or the race time of a race not finished is no
    // result: it would replace a real record, so it goes nowhere.
    void submitLapTimes(bool quickRace);
    // Whether the race's sector and event indices name an event of the tables (the career's
    // reads and writes by index need one).
    bool raceEventInTables() const;
    // The busted meter's quads for this frame.
    void updateBustedMeterQuads(int dt);

    // Reset at each start.
    int m_bountyScore = 0;
    int m_bountyHits = 0;
    // Set by the end of the race.
    int m_prizeMoney = 0;
    int m_resultTitle = 0;
    int m_recordTitle = 0;

    // ---- heads-up display (SceneGameHud.cpp)
public:
    void initDisplayDimensionsAndOffsets();
    void updateHUD(int dt);
    void renderHUD(midp::Graphics* g);
    // Marks HUD parts (bits; -1 all but the laps and position panels) to be drawn this frame, or
    // not; hudNeedsDraw is true when any of the bits is set.
    void hudRedraw(int bits);
    void hudNoDraw(int bits);
    bool hudNeedsDraw(int bits) const;

    // Draw mask bits: the mini map, the laps and the position panels (either shows the panel
    // backing), the screen flash.
    static constexpr int HUD_MINI_MAP = 0x1;
    static constexpr int HUD_LAPS_PANEL = 0x100;
    static constexpr int HUD_PANELS = 0x300;
    static constexpr int HUD_FLASH = 0x4000;
    // The circuit panel shows the position for the first half of this cycle (ms), then the laps.
    static constexpr int HUD_PANEL_CYCLE = 4000;
    // The HUD's quad groups of each event type 0..8 (-1: none).
    static constexpr int EVENT_HUD_GROUPS[9][2] = {{-1, -1}, {-1, -1}, {10, -1}, {11, 13}, {11, -1},
                                                   {8, 13},  {7, -1},  {9, -1},  {12, -1}};

    // The draw mask: what the HUD draws this frame.
    int getHudDrawMask() const { return m_hudDrawMask; }
    int getLoadingLayoutValue() const { return m_loadingLayoutValue; }
    // The lap the laps panel shows.
    int shownLap() const;
    // Whether the cop takeout's or chasedown's timer shows at this time (ms): always above 20 s,
    // then blinking (hidden in every third 250 ms step), hidden at 0.
    static bool eventTimerShown(int timeMs);
    // Per-frame preparation of the panels just before they are drawn.
    void preRenderHUD();

private:
    void renderHUDMap(midp::Graphics* g);
    void renderMiniMap(midp::Graphics* g, int x, int y, int w, int h);
    void renderHUDNitro(midp::Graphics* g);
    void renderHUDSpeed(midp::Graphics* g);
    void renderHUDLaps(midp::Graphics* g);
    void renderHUDPos(midp::Graphics* g);
    // The label, value, separator and total of the laps or the position panel.
    void renderHUDCounter(midp::Graphics* g, int labelId, int value, int total);
    void setupHUDLapKOQuads();
    void renderHUDLapKO(midp::Graphics* g);
    void setupHUDCopTakeoutOrChasedownQuads();
    void renderHUDCopTakeoutOrChasedown(midp::Graphics* g);
    void setupHUDHotCarQuads();
    void renderHUDHotCar(midp::Graphics* g);
    void renderHUDBounty(midp::Graphics* g);
    void renderHUDHighwayBattle(midp::Graphics* g);
    void renderHUDDriftMode(midp::Graphics* g);
    // The Chronoslip gauge's placement and fill.
    void placeChronoslipGauge();
    void renderChronoslipFill(midp::Graphics* g);
    // Snaps an engine quad animation player to a time.
    void snapQuadAnim(int anim, int time);
    // The cop takeout's or chasedown's wreck target.
    int copWreckTarget();

    // Laps and position panel layout: label, number, separator and total positions.
    int m_lapsLabelX = 0;
    int m_lapsLabelY = 0;
    int m_lapsNumberX = 0;
    int m_lapsNumberY = 0;
    int m_lapsSeparatorX = 0;
    int m_lapsTotalX = 0;
    int m_lapsTotalY = 0;
    int m_loadingLayoutValue = 0;             // handed to the loading screen
    int m_panelCycleTimer = HUD_PANEL_CYCLE;  // not reset by a restart
    int m_smoothedRevsF = 0;                  // the tachometer after rate limiting
    int m_hudDrawMask = 0;
    int m_lapsOrPosition = 0;  // 0 or the position panel's bit: the panel the event shows
    // The text the HUD composes its numbers in, made once (a frame allocates no text).
    SDKStringIM m_hudText{HUD_TEXT_CAPACITY, 0};
    SDKStringIM m_hudNumberText{HUD_TEXT_CAPACITY, 0};  // a number formatted on its own first
    // The bounty panel's money texts, formatted again only when their values change.
    SDKStringIM m_bountyScoreText{HUD_TEXT_CAPACITY, 0};
    SDKStringIM m_bountyTargetText{HUD_TEXT_CAPACITY, 0};
    int m_bountyScoreShown = -1;
    int m_bountyTargetShown = -1;
    static constexpr int HUD_TEXT_CAPACITY = 48;

    // ---- message queue, bounty popup and race indicators (SceneGameMessages.cpp)
public:
    // Quad meshes and the animation of the message strip.
    static constexpr int QUAD_MESH_MESSAGE_HEADER = 96;
    static constexpr int QUAD_MESH_MESSAGE = 97;
    static constexpr int QUAD_ANIM_MESSAGE = 28;

    // Queues a message: a text id, the value's type (StatEntry value types) and the value (-1 for
    // none). Dropped when all slots are taken; dropped when it is due on screen and the engine's
    // pool has no text buffer free.
    void addMessage(int stringId, int valueType, int value);
    void updateMessageQueue(int dt);
    void sortMessageQueue();
    // Every slot free with its text back in the engine's pool, and the counts 0.
    void clearMessageQueue();
    void renderMessageQueue(midp::Graphics* g);
    // The running drift's points while its score display shows.
    void renderDriftScore(midp::Graphics* g);
    // Whether the message last put on screen is still on screen.
    bool isShownMessageOnScreen() const;
    void updateBountyScoreDisplay(int dt);
    void renderBountyScore(midp::Graphics* g);
    // Shows the markers over the rivals the HUD points at (racing state).
    void updateRaceIndicators();
    // The scale of the car's marker and health bar for this frame's view, from the scale its
    // distance ahead gives: a marker shows its size over its depth in the view, so one on a car
    // between the chase camera and the player would grow without bound as the car nears the
    // camera; it is held to the size it has on a car level with the player. Needs the frame's
    // world-to-clip transform (render3D prepares it).
    int markerScaleInView(const TrackObject* car, int scaleF) const;

private:
    // The waiting slot added first, or -1.
    int oldestWaitingMessage() const;
    // Puts the slot on screen with its composed text (a pool buffer); false when none is free.
    bool showMessage(int slot);
    // The composed text of a message going on screen.
    void composeMessageText(const StatEntry& message, SDKStringIM& out);
    // Where the strip's header and text lines are drawn this frame.
    int messageHeaderX();
    int messageTextX();
    int messageHeaderY();
    int messageTextY();
    // The racer's marker over its car shows its race position; past the marker table none shows.
    void showCarMarker(TrackObject* racer);
    // The race indicator of the racer's race position at the screen edge behind the player.
    void showRaceIndicator(TrackObject* racer);

    int m_bountyPopupTimer = 0;   // ms left of the bounty popup
    int m_bountyPopupAmount = 0;  // money shown by the popup
    // The message queue's slot last put on screen and its waiting and on-screen counts (a fresh
    // queue at each start).
    int m_shownMessage = -1;
    int m_queueWaiting = 0;
    int m_queueOnScreen = 0;
    long long m_lastMessageTime = 0;  // time added of the newest message: the order never ties
    // Numbers and money drawn by the strip and the popup, written in place each frame.
    static constexpr int MESSAGE_VALUE_CAPACITY = 40;
    SDKStringIM m_messageValueText{MESSAGE_VALUE_CAPACITY, 0};
    // The popup's money, formatted again only when the amount changes (money formatting makes a
    // new text).
    SDKStringIM m_bountyPopupText{MESSAGE_VALUE_CAPACITY, 0};
    int m_bountyPopupTextAmount = -1;

    // ---- style points (SceneGameStyle.cpp; StylePointStats.h)
public:
    // Style-point kinds, one tally row each.
    static constexpr int STYLE_CLEAN_LAP = 0;          // a lap without touching anything
    static constexpr int STYLE_DRIFT = 1;              // a completed drift, its points
    static constexpr int STYLE_FAST_LAP = 2;           // a lap at an average above 8.75 per second
    static constexpr int STYLE_LEADING = 3;            // leading at a lap's end
    static constexpr int STYLE_NEAR_MISS = 4;          // a car passed closely and fast
    static constexpr int STYLE_CONTACT_NEAR_MISS = 5;  // the same, just after touching that car
    static constexpr int STYLE_SLIPSTREAM = 6;         // a slipstream boost
    static constexpr int STYLE_NO_BRAKE_LAP = 7;       // a lap without braking
    static constexpr int STYLE_SLIPSTREAM_BOOST = 8;   // the request that credits STYLE_SLIPSTREAM
    // Bits of the lap's style flags.
    static constexpr int LAP_STYLE_COLLIDED = 0x1;
    static constexpr int LAP_STYLE_BRAKED = 0x4;
    // The tally page's counting sound (race group).
    static constexpr int SOUND_TALLY_COUNTING = 148;

    // Kinds 0-7 and 8 (a slipstream boost, credited to kind 6).
    void registerStylePoints(int kind);
    void resolveStylePointsOnFinishedLap();
    void setNearMissTarget(TrackObject* car);
    void updateNearMissStylePoints(int dt);
    // The tally page: counts the rows into the total, and draws the page.
    void updatePostRaceStylepoints(int dt);
    void renderStylePointsTally(midp::Graphics* g);
    // The text id of a kind; -1 for none.
    static int getStylePointsTypeStringID(int kind);
    // The drift score: the points of style-point kind 1.
    int driftScore() const { return m_stylePointStats.m_entries[1].m_value; }
    int getRaceStylePoints() const { return m_raceStylePoints; }

private:
    // The points of a kind (8 as its row's kind 6): 0 for a kind that pays nothing now.
    int stylePointsFor(int kind) const;
    // The leading award: 24000 x the share of the track still ahead of the car at index 1 of
    // the race order (0 with fewer than two cars or no track length).
    int leadingStylePoints() const;

    int m_raceStylePoints = 0;                // every point awarded in this race
    int m_lapStyleFlags = 0;                  // LAP_STYLE_* bits of the lap being driven
    TrackObject* m_nearMissTarget = nullptr;  // the car being passed closely, or null
    SDKStringIM m_tallyBonusText;
    SDKStringIM m_tallyPrizeText;
    int m_tallyMoneyTotal = -1;
    int m_tallyMoneyPrize = -1;

    // ---- the drift mini-game (SceneGameDrift.cpp)
public:
    // Drift states: none; drifting; drifting while a HUD message keeps the score display waiting;
    // the score display sliding in; shown; closing (no drift runs).
    static constexpr int DRIFT_NONE = 0;
    static constexpr int DRIFT_RUNNING = 1;
    static constexpr int DRIFT_WAITING_FOR_MESSAGE = 2;
    static constexpr int DRIFT_DISPLAY_SLIDING_IN = 3;
    static constexpr int DRIFT_DISPLAY_SHOWN = 4;
    static constexpr int DRIFT_DISPLAY_CLOSING = 5;
    // A drift starts past this instant roll (degrees), at this speed (3.75) or more, in a corner
    // or on a straight with a corner starting closer than DRIFT_CORNER_AHEAD_F; tries are this
    // far apart (ms).
    static constexpr int DRIFT_MIN_SPEED_F = 0x3C000;
    // The tilt target held at the start is clamped to +-0.6.
    static constexpr int DRIFT_START_STEERING_MAX_F = 39321;
    // A section boundary with a change of corner rating this close (just under 4.5) is near.
    static constexpr int DRIFT_CORNER_CHANGE_NEAR_F = 294911;
    // The car's corner force comes back over this long (ms) after a drift.
    static constexpr int DRIFT_RECOVERY_TIME = 1500;
    // The needle: 1.1 per second per unit of tilt, a new wobble (up to +-0.3) every second that
    // grows to full strength over 10 s; below this rate (per ms) it counts as slow.
    static constexpr int DRIFT_WOBBLE_PERIOD = 1000;
    static constexpr int DRIFT_WOBBLE_MAX_F = 19660;
    // The score display shows on the message strip, placed at (0, 100) and slid in and out by its
    // own animation.
    static constexpr int DRIFT_DISPLAY_MESH = QUAD_MESH_MESSAGE;
    static constexpr int DRIFT_DISPLAY_ANIM = 29;
    // The drift gauge (a group of the common HUD's) shows while a drift runs, its needle turned by
    // an animation snapped to (needle + 1.0) / 2, between the marks at the needle's limits.
    static constexpr int QUAD_GROUP_DRIFT_GAUGE = 42;
    static constexpr int DRIFT_NEEDLE_ANIM = 39;
    // The tutorial's drift step and the goal bit a drift ending there sets.
    static constexpr int TUTORIAL_STEP_DRIFT = 8;
    static constexpr int TUTORIAL_GOAL_DRIFT = 0x20;

    void updateDriftTriggering(int dt);
    void updateDriftMiniGame(int dt);
    void startDriftMiniGame();
    void updateDriftMiniGameNeedle(int dt);
    void endDriftMiniGame();
    // Also called by the race reset.
    void cancelDriftMiniGame();
    void startDriftMiniGameDisplaySlide();
    // The drift score the race counts now, which the drift event's panel shows: the drifts paid
    // (driftScore) and the running drift's points once it has run long enough to pay, since the
    // race's end pays them (a bump or the needle held at a limit loses them).
    int countedDriftScore() const;
    // The drift gauge shown while a drift runs, its needle where the drift's stands.
    void renderDriftGauge();

private:
    // The track sections around the player's spline node: the corner rating there, of the first
    // node of the next section and of the last node of the previous one, with the distance ahead
    // to the next section and back to the start of the current one (both wrapping over the
    // track's length). Absent neighbours (a track of one section) have no rating.
    struct DriftSections {
        int rating = 0;
        bool hasNext = false;
        int nextRating = 0;
        int nextAheadF = 0;
        bool hasPrevious = false;
        int previousRating = 0;
        int sectionBehindF = 0;
    };
    // A drift runs: started and not yet ended (its display may still be closing afterwards).
    bool driftRuns() const {
        return m_driftMiniGameState != DRIFT_NONE && m_driftMiniGameState != DRIFT_DISPLAY_CLOSING;
    }
    // False on a track without sections or without length: no drift there.
    bool findDriftSections(DriftSections& out) const;
    // A section boundary where the corner rating changes lies within DRIFT_CORNER_CHANGE_NEAR_F.
    bool isCornerChangeNear() const;

    SignalFilter* m_driftMiniGameFilter = nullptr;  // owned; the needle's wobble
    int m_driftWobbleTimer = 0;                     // ms; a new wobble target every second
    int m_driftTime = 0;                            // ms since the drift started
    int m_driftTimer = 0;                           // recovery: ms since the drift ended, counted down
    int m_driftRefillDelay = -1;                    // -1: refilling
    bool m_driftCornerChangeNear = false;
    int m_driftLimitTimer = 0;       // ms the needle has been at either end
    int m_driftPointsF = 0;          // points of the running drift
    int m_driftNeedleF = 0;          // -1..1, the drift angle to hold
    int m_driftStartSteeringF = 0;   // the tilt target at the start, within +-0.6
    int m_driftTriggerCooldown = 0;  // ms before the next try

    // ---- post-race pages (SceneGamePages.cpp)
    // The current page's phases (the core picks the pages, setUpPages and updatePages), their
    // drawing and touches; the results window of the won, lost and busted states; the retry
    // prompt's drawing.
public:
    // Each frame of the won, lost, busted (the results window slides in) and post-race states.
    void updatePostRace(int dt);
    // Every pointer event of the post-race state; only releases act.
    void processPointerPostRace(int kind, int x, int y);
    void renderPostRace(midp::Graphics* g);
    // The results window; its header and rows only in the post-race state.
    void renderRaceStats(midp::Graphics* g);
    void renderRetry(midp::Graphics* g);
    // The drawing of states that are never entered: nothing.
    void renderPrerace(midp::Graphics* g);
    void renderUpload(midp::Graphics* g);
    void renderLogin(midp::Graphics* g);
    void renderLoginError(midp::Graphics* g);
    void renderNewRecord(midp::Graphics* g);
    // A page's rows from y down, each label at left and its value (m_pageValues) ending at right.
    void renderPageRows(midp::Graphics* g, const midp::array<StatEntry>& rows, int left, int right, int y);
    void renderUnlockedPrompt(midp::Graphics* g);

    // Page phases (PAGE_PHASE_DONE above ends a page).
    static constexpr int PAGE_PHASE_START = 0;
    static constexpr int PAGE_PHASE_FADING = 1;   // the unlock pages wait for the screen to go black
    static constexpr int PAGE_PHASE_OPENING = 2;  // the window and its title strip slide in
    static constexpr int PAGE_PHASE_OPEN = 3;     // waiting for the player
    static constexpr int PAGE_PHASE_CLOSING = 4;
    static constexpr int PAGE_PHASE_CLOSED = 5;

private:
    // One page's frame by kind: the window pages (results, record, tally, unlocks), the outro
    // story, the after-race video.
    void updateWindowPage(int dt);
    void updateStoryPage(int dt);
    void updateVideoPage();
    // Opens the statistics window of the results, record or tally page.
    void openStatsWindow();
    // Shows the window's title strip (mesh 97) and slides it in.
    void showTitleStrip();
    // The window is opening or closing; the title strip's slide still plays.
    bool windowBusy() const;
    bool titleStripSliding();
    // The unlock window's text: a sector, one car or several.
    int unlockText() const;
    // The tally counts every remaining row at once.
    void completeTally();
    // The values of the results or record rows as text, composed once as the page opens (a
    // frame formats nothing); rows past PAGE_ROWS_MAX are not shown. The record page's own
    // records read as the event type keeps them (money, points or a time).
    void composePageValues(const midp::array<StatEntry>& rows, bool records);

    static constexpr int PAGE_ROWS_MAX = 8;
    SDKStringIM m_pageValues[PAGE_ROWS_MAX];  // made at the first page that needs them

    // ---- pause overlay menus (SceneGameMenus.cpp)
    // Written by a later step; declared here where the core calls them.
public:
    void menuStateTransition(int state);
    void updateRotateMenu(midp::array<short>& model, int dt);
    void processPointerPressedMenu(int x, int y, int id);
    void processPointerDraggedMenu(int x, int y, int id);
    void processPointerReleasedMenu(int x, int y, int id);
    void renderMenu(midp::Graphics* g);

private:
    // The icon menus' bar centre: 154/320 of the screen height.
    static int iconMenuY();
    // Builds the models on first use; the options' icons and toggles follow the settings.
    void initMainMenu();
    void initOptionsMenu();
    // An item the icon menu reports chosen: another screen is stored as the target and the menu
    // slides out; a toggle flips its setting and stays. The settings are saved either way.
    void processMenuSelect(midp::array<short>& model);
    // The back key of the open screen: sets the target and starts the screen's slide-out.
    void processMenuBack();
    // A release on the pause or options menu: the back key while the menu rests, else the icon
    // menu's own release while a finger holds an item.
    void processPointerRotateMenu(midp::array<short>& model, int x, int y, int id, int softKeyCommand);

    midp::array<int> m_pauseMenuIcons;
    midp::array<int> m_optionsMenuIcons;
    int m_iconMenuY = iconMenuY();

    // ---- tutorial (SceneGameTutorial.cpp)
    // The tutorial race is eleven steps, each with an instruction in a strip at the bottom of the
    // screen and an action to perform before the next; the last ends the race as won. Goals are
    // judged here on the main thread; the driving code (and the worker's tilt reading) only sets
    // goal bits, with fetch_or, and the bits are never cleared during a race.
public:
    // Enters a step: its goal not yet reached, its entry actions, then the step number.
    void tutorialStateTransition(int step);
    // Each racing frame of the tutorial: the step timer, the current step's condition, the strip.
    void updateTutorial(int dt);
    void renderTutorialMessage(midp::Graphics* g);
    // Marks the current step's goal, once per step: steps 4, 6, 8 and 10 move on a second later;
    // in step 9 the rival drops back.
    void tutorialGoalReached();

    // The steps by what they teach.
    static constexpr int TUTORIAL_STEP_START = 1;       // a wait before the first instruction
    static constexpr int TUTORIAL_STEP_WELCOME = 2;     // the nitro gauge full; watch
    static constexpr int TUTORIAL_STEP_TRAFFIC = 5;     // weave through lane traffic
    static constexpr int TUTORIAL_STEP_CHRONOSLIP = 6;  // start the Chronoslip
    static constexpr int TUTORIAL_STEP_SLOW_TIME = 7;   // what the Chronoslip is for
    static constexpr int TUTORIAL_STEP_SLIPSTREAM = 9;  // catch the rival's slipstream
    static constexpr int TUTORIAL_STEP_NITRO = 10;      // fire the nitro
    static constexpr int TUTORIAL_STEP_DONE = 11;       // the closing words, then won
    // Goal bits of the Chronoslip, the slipstream and the nitro steps (the tilt, brake and drift
    // bits are declared with their input and drift code).
    static constexpr int TUTORIAL_GOAL_CHRONOSLIP = 0x4;
    static constexpr int TUTORIAL_GOAL_SLIPSTREAM = 0x8;
    static constexpr int TUTORIAL_GOAL_NITRO = 0x10;
    // The step timer (ms): the steps that only show words (2, 7 and 11), the traffic step, and
    // the wait after a goal.
    static constexpr int TUTORIAL_GOAL_WAIT = 1000;
    // Traffic suppression in the traffic step: lane traffic on, cross traffic off.
    static constexpr int TUTORIAL_TRAFFIC_LANES_ONLY = 2;
    // The rival of the slipstream step starts this far behind the player (16.16).
    static constexpr int TUTORIAL_ENEMY_SPAWN_DIST = 3 << 16;
    // The strip's movement.
    static constexpr int TUTORIAL_MESSAGE_SLIDING_IN = 0;
    static constexpr int TUTORIAL_MESSAGE_SHOWN = 1;
    static constexpr int TUTORIAL_MESSAGE_SLIDING_OUT = 2;

private:
    // The strip: the text id waits as the next message; it is wrapped at once when the strip is
    // empty, otherwise once the shown one has slid out (and only while racing).
    void setTutorialMessage(int textId);
    void wrapNextTutorialMessage();
    void updateTutorialMessage(int dt);
    int getTutorialMessageHeight();
    // The condition of the current step, judged once a frame (dt also moves the step-4 hand).
    void updateTutorialStep(int dt);
    // The step-9 rival behind the player, from the event's first opponent car; null when the
    // event has none or no slot or model is free.
    TrackObject* createTutorialRival();

    // ms left in the step; counts down while 0 or more (the race's start sets the first wait).
    int m_tutorialStepTimer = 0;
    TrackObject* m_tutorialRival = nullptr;  // a slot of m_allObjects; null when none was made
    // 16.16 pixels: the strip's top edge (the HUD puts the Chronoslip gauge above it); the screen
    // height when no strip shows.
    int m_tutorialMessageTopF = 0;
    int m_tutorialMessageState = TUTORIAL_MESSAGE_SLIDING_IN;
    int m_tutorialNextMessage = -1;
    // Goal bits of the tutorial step; the worker's tilt reading sets some of them.
    std::atomic<int> m_tutorialGoalBits{0};
    bool m_tutorialGoalReached = false;

    // ---- story messages (SceneGameStory.cpp)
    // The event's story steps in the engine's story window, before the race (the story state) and
    // after it (the post-race story page). m_cutsceneOpening (the core's) is set while a page turn
    // the player asked for is still under way: touches wait for it.
public:
    // The event's story of a slot (Event::CUTSCENE_*).
    void initCutscene(int slot);
    // Opens the story window when at least one step is not a video step; else opens nothing.
    void initCutscene(const midp::array<CutsceneStep>& steps);
    // The story after the race: the event's outro, else its won or lost story, else its intro.
    midp::array<CutsceneStep> getOutroCutscene();
    // The story state's frame: ends the state once the window has closed.
    void updateCutscene(int dt);
    // One frame of the story window shared by the story state and the post-race story page: the
    // page turn that was opening has finished (keys back, worker out of idle), then the window
    // advances. True once the window has closed.
    bool updateStoryWindow(int dt);
    // A soft-key command released on the story window: the accept key turns the page.
    void processPointerCutscene(int softKeyCommand);
    void renderCutscene(midp::Graphics* g);

private:
    // The page turn's end: the flag cleared and the worker back at work.
    void endCutsceneOpening();
};
