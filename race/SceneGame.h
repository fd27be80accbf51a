#pragma once

#include "framework/Scene.h"
#include "race/BoundingRectangle.h"
#include "runtime/util/array.h"
#include "track/RaceScene.h"

class AnimationManager3D;
struct Event;
class TrackLayout;
namespace m3g {
class Group;
class Node;
class World;
}  // namespace m3g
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

    static constexpr int TRACK_LOOK_AHEAD_F = 65 << 16;
    static constexpr int TRACK_LOOK_BEHIND_F = 5 << 16;
    static constexpr int TRACK_LOOK_BEHIND_FOCUS_F = 12 << 16;
    static constexpr int PIECE_SCALE_F = 6554;  // 0.1: the environment's meshes are ten times the world
    static constexpr int PIECE_LAYER_ADDITIVE = 10;
    static constexpr int PIECE_LAYER_ALPHA = 4;
    // Object-table flags: a car placed on the track (created once), and a kind sections never place.
    static constexpr int OBJECT_FLAG_PLACED_CAR = 4;
    static constexpr int OBJECT_FLAG_NOT_PLACED = 0x20;
    static constexpr int OBJECT_KIND_START_LINE = 45;
    static constexpr int OBJECT_KIND_FINISH_LINE = 46;
    static constexpr int OBJECT_KIND_BODYKIT_CAR = 13;

private:
    // The layout's sections and objects built into the scene; an empty layout clears the track.
    void buildTrack(const TrackLayout& layout, m3g::World* pieceLibrary);
    // A copy of the library child's first child, its first appearance set for its blending,
    // scaled 0.1 and committed; null when the child holds no node.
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
    // The field at each start: every slot freed, then the player, the rivals on the grid with
    // their difficulties, the camera animations and the traffic parameters of the event.
    void createTrackObjects();
    // The two police cars across the road in front of the stopped player (busted scene).
    void setupWantedFailureCars();
    // Resets the whole race for its first start or a retry, then enters the intro.
    void startRace();

    // Camera animations per event type (intro, won, lost).
    static constexpr int CAMERA_ANIM_INTRO_DEFAULT = 26;
    static constexpr int CAMERA_ANIM_WON_DEFAULT = 23;
    static constexpr int CAMERA_ANIM_LOST_DEFAULT = 25;
    // The player's grid place: 1.0 behind the start, 0.3 right of the centre line.
    static constexpr int GRID_ROW_GAP_F = 1 << 16;
    static constexpr int GRID_PLAYER_LATERAL_F = 19661;
    // Grid lanes: 0.9 - 0.6 x lane.
    static constexpr int GRID_LANE_FIRST_F = 58982;
    static constexpr int GRID_LANE_STEP_F = 39321;
    // A chasedown's target starts 10.0 further back.
    static constexpr int CHASEDOWN_GRID_BACK_F = 10 << 16;
    // A finished career makes every rival of a multi-rival event 0.3 harder.
    static constexpr int FINISHED_CAREER_DIFFICULTY_F = 19660;
    // Bit 0 of the traffic suppression: no lane traffic; bit 1: no cross traffic.
    static constexpr int TRAFFIC_SUPPRESS_ALL = 3;
    static constexpr int TRAFFIC_LANES = 3;
    static constexpr int CROSS_TRAFFIC_LANES = 2;

private:
    // The rivals of the event on their grid places, and the race order of the racers present.
    void createGrid(const Event& event, bool pointToPoint);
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
