#pragma once

#include <atomic>

#include "framework/Scene.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"
#include "track/CarModel.h"
#include "track/RaceScene.h"

class AnimationManager3D;
class AnimPlayer3D;
class MiniMap;
class NonUniformSpline;
class SceneGameLoader;
class SceneGameThread;
class TrackObject;
namespace m3g {
class Background;
class Camera;
class Fog;
class Image2D;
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

private:
    AnimationManager3D& m_anim3D;
    int m_eventType = 0;
    signed char m_trackFlags = 0;
    TrackObject* m_playerCar = nullptr;
    midp::array<TrackObject*> m_allObjects;
    midp::array<TrackObject*> m_raceOrder;
    NonUniformSpline* m_trackSpline = nullptr;
    // Police sounds and ambience: event types 3, 5 and 9.
    bool m_policeAmbience = false;
    // The 3-2-1-go node and its player; the police helicopter and the tutorial's rain with theirs
    // (built while loading, counted).
    m3g::Node* m_countdownNode = nullptr;
    AnimPlayer3D* m_countdownPlayer = nullptr;
    m3g::Node* m_helicopterNode = nullptr;
    AnimPlayer3D* m_helicopterPlayer = nullptr;
    m3g::Node* m_rainNode = nullptr;
    AnimPlayer3D* m_rainPlayer = nullptr;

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
    // Texture of the nitro meter's mesh (105) by nitro level; its own texture 60 stands for 0.
    static constexpr int NITRO_METER_MESH = 105;
    static constexpr int NITRO_METER_TEXTURE_NONE = 60;
    static constexpr int NITRO_METER_TEXTURES[5] = {-1, 61, 62, 63, 64};
    // How long stopWorker waits for the worker to acknowledge its quit request.
    static constexpr long WORKER_QUIT_WAIT_MS = 5000;

    // The worker: made and started by the constructor; stopWorker (the destructor's first act)
    // asks it to quit and waits for it, bounded, then stops a loading thread that still runs after
    // its current step and waits for it too.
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
    // Pause and resume hold and release the loading thread between steps (a finished load stays
    // finished); end stops it after its current step and waits for it.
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
    friend struct SceneGameLoadingProbe;  // the loading tests

    SceneGameThread* m_worker = nullptr;         // counted
    SceneGameLoader* m_loadingThread = nullptr;  // counted; main thread only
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
    int m_lightningState[3] = {};
    int m_lightningIndex = -1;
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

    // ---- the track file and its sections (SceneGameTrack.cpp; BoundingRectangle.h)

    // ---- object creation and the starting grid (SceneGameSetup.cpp)

    // ---- car models and car parameters (SceneGameCars.cpp)
public:
    // Police models every cop takeout, hot-car and bounty event has, police objects or not.
    static constexpr int REQUIRED_POLICE_MODELS = 2;
    static constexpr int POLICE_CAR = 20;
    // Car flag of the cars that drive as traffic.
    static constexpr int CAR_FLAG_TRAFFIC = 8;
    // Object flag of the placed objects that are cars.
    static constexpr int OBJECT_FLAG_CAR = 4;
    static constexpr int NO_OBJECT_COLOUR = static_cast<int>(0xff000000u);

    void loadCarModels();
    void loadPlayerCarModel();
    void setupPlayerCarModel();
    // Attaches the car table's data and a free pool model to a car other than the player; false
    // when its pool has no free model of the wanted kind (nothing is attached then).
    bool loadCarAssets(TrackObject* car);
    void loadPlayerCarAssets(TrackObject* car);
    // True when loadCarAssets would find a model for the car.
    bool hasFreeCarModel(const TrackObject* car) const;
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
    // Written by the next step; declared here where the core calls them.

    // ---- collisions between cars and objects (SceneGameCollisions.cpp)

    // ---- nitro, slow motion and slipstream (SceneGameNitro.cpp)

    // ---- tilt and touch driving input (SceneGameInput.cpp)

    // ---- race cameras and 3D drawing (SceneGameCamera.cpp)

    // ---- traffic, pursuit and ambience (SceneGameTraffic.cpp)

    // ---- event rules, results and rewards (SceneGameRules.cpp)

    // ---- heads-up display and message queue (SceneGameHud.cpp)

    // ---- style points and the drift mini-game (SceneGameStyle.cpp)

    // ---- post-race pages (SceneGamePages.cpp)

    // ---- pause overlay menus (SceneGameMenus.cpp)

    // ---- tutorial and cutscenes (SceneGameTutorial.cpp)
};
