#pragma once

#include "framework/Scene.h"
#include "runtime/util/array.h"
#include "track/RaceScene.h"

class AnimationManager3D;
class NonUniformSpline;
class TrackObject;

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

    // ---- the track file and its sections (SceneGameTrack.cpp; BoundingRectangle.h)

    // ---- object creation and the starting grid (SceneGameSetup.cpp)

    // ---- car models and car parameters (SceneGameCars.cpp)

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
