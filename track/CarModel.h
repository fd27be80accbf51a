#pragma once

// The 3D model of one car, assembled at run time from the car's chassis scene, the shared
// animation rig, the shared wheel scene, the shadow and (police cars) the light bar. The
// interesting nodes of the assembled tree sit in a table of NODE_COUNT slots so that every later
// operation reaches its node by number; an empty slot holds null and every operation tests it.
//
// A model is built by one thread (a loading thread) and afterwards used by the main thread only;
// it takes no lock. Every operation on a model that is not assembled (its node table is empty)
// does nothing.
//
// The operations live in files named after what they hold: CarModel.cpp (state, queries,
// release, ground rectangles), CarModelLoading.cpp (assembly), CarModelParts.cpp (tuning parts,
// add-ons, detail levels and visibility), CarModelMotion.cpp (placement, colours, reflections,
// the rig and the smoke emitters).

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

class AnimPlayer3D;

namespace m3g {
class Group;
class Image2D;
class Mesh;
class Node;
class Object3D;
class Texture2D;
class Transform;
}  // namespace m3g

MIDP_DECLARE_CLASS_DESCRIPTOR(CarModel);

class CarModel : public midp::Object {
public:
    // State bits (m_stateFlags).
    static constexpr int STATE_LOADED = 1;       // assembled
    static constexpr int STATE_MENU = 2;         // loaded for the front end
    static constexpr int STATE_LOCKED = 4;       // locked-car texture everywhere, no paint, no reflections
    static constexpr int STATE_FLIPPED = 8;      // floor reflection: root scaled (1, -1, 1), no shadow
    static constexpr int STATE_ACTIVE = 16;      // attached to a road object
    static constexpr int STATE_BODYKIT = 32;     // body kit shown
    static constexpr int STATE_MARKER = 64;      // car marker wanted
    static constexpr int STATE_MENU_FLAG = 128;  // the menu loads' third argument; kept, not read

    // The node table.
    static constexpr int NODE_COUNT = 42;
    static constexpr int SLOT_ROOT = 0;          // the node a scene adds to its world
    static constexpr int SLOT_CAR = 1;           // yaw, translation, drift
    static constexpr int SLOT_BODY_LOW = 2;      // chassis id 127
    static constexpr int SLOT_BODY = 3;          // collision pitch and roll, under rig node 12
    static constexpr int SLOT_CHASSIS = 4;       // every body part and light
    static constexpr int SLOT_RIDE = 5;          // rig node 12: the ride height
    static constexpr int SLOT_BODY_HIGH = 6;     // chassis id 22, carries the spoiler
    static constexpr int SLOT_PART_LOD1 = 7;     // chassis id 24, detail levels 0 and 1
    static constexpr int SLOT_PART_KITLESS = 8;  // chassis id 23, detail 0, hidden under the body kit
    static constexpr int SLOT_PART_KIT = 9;      // chassis id 129, body-kit counterpart of slot 8
    static constexpr int SLOT_PART2_LOD1 = 10;   // chassis id 21, detail levels 0 and 1
    static constexpr int SLOT_PART2_LOD0 = 11;   // chassis id 20, detail level 0
    static constexpr int SLOT_BODYKIT = 12;      // chassis id 25
    static constexpr int SLOT_WHEELS = 13;       // wheels, smoke, wheel effects
    static constexpr int SLOT_WHEEL_RL = 14;     // rear wheel on carrier 26
    static constexpr int SLOT_WHEEL_RR = 15;     // rear wheel on carrier 27
    static constexpr int SLOT_WHEEL_FR = 16;     // front wheel on carrier 29
    static constexpr int SLOT_WHEEL_FL = 17;     // front wheel on carrier 28
    static constexpr int SLOT_SHADOW = 18;       // under rig node 13
    static constexpr int SLOT_NITRO = 19;
    static constexpr int SLOT_FLAME = 20;        // 20 and 21
    static constexpr int SLOT_BRAKE_LIGHT = 22;  // 22 and 23
    static constexpr int SLOT_HEADLIGHT = 24;    // 24 and 25
    static constexpr int SLOT_CARRIER_RL = 26;   // turned 180 degrees
    static constexpr int SLOT_CARRIER_RR = 27;
    static constexpr int SLOT_CARRIER_FL = 28;  // turned 180 degrees, steered
    static constexpr int SLOT_CARRIER_FR = 29;  // steered
    static constexpr int SLOT_SPOILER = 30;
    static constexpr int SLOT_VINYL = 31;
    static constexpr int SLOT_RIG = 32;
    static constexpr int SLOT_BODYKIT_LOW = 33;  // chassis id 126
    static constexpr int SLOT_HEALTHBAR = 34;
    static constexpr int SLOT_MARKER = 35;
    static constexpr int SLOT_SMOKE = 36;  // 36 to 41
    static constexpr int SMOKE_EMITTERS = 6;

    // User ids in the chassis scene.
    static constexpr int ID_PART2_LOD0 = 20;
    static constexpr int ID_PART2_LOD1 = 21;
    static constexpr int ID_BODY_HIGH = 22;
    static constexpr int ID_PART_KITLESS = 23;
    static constexpr int ID_PART_LOD1 = 24;
    static constexpr int ID_BODYKIT = 25;
    static constexpr int ID_LOCATOR_BRAKES = 27;
    static constexpr int ID_LOCATOR_HEADLIGHTS = 29;
    static constexpr int ID_LOCATOR_EXHAUST = 30;
    static constexpr int ID_LOCATOR_EXHAUST2 = 31;
    static constexpr int ID_LOCATOR_FRONT_WHEELS = 32;
    static constexpr int ID_LOCATOR_REAR_WHEELS = 34;  // also the smoke position
    static constexpr int ID_LOCATOR_RIDE_HEIGHT = 36;
    static constexpr int ID_GROUND_RECT = 37;
    static constexpr int ID_BODYKIT_LOW = 126;
    static constexpr int ID_BODY_LOW = 127;
    static constexpr int ID_VINYL = 128;
    static constexpr int ID_PART_KIT = 129;
    static constexpr int ID_VINYL_BODYKIT = 130;
    static constexpr int ID_LOCATOR_FRONT_WHEELS_BODYKIT = 132;
    static constexpr int ID_LOCATOR_REAR_WHEELS_BODYKIT = 134;
    static constexpr int ID_GROUND_RECT_BODYKIT = 238;
    // User ids in the rig.
    static constexpr int RIG_RIDE = 12;
    static constexpr int RIG_SHADOW = 13;
    static constexpr int RIG_EXTRA = 14;

    // Resources.
    static constexpr int RES_ANIMRIG = 5;
    static constexpr int RES_MASTER_TEXTURE = 114;  // civilian and police cars
    static constexpr int RES_LOCKED_TEXTURE = 167;
    static constexpr int RES_SPOILER_TEXTURE = 375;
    static constexpr int RES_WHEEL_TEXTURE = 408;
    static constexpr int RES_DEFAULT_WHEEL_TEXTURE = 409;
    static constexpr int RES_WHEELS = 432;
    static constexpr int MERGED_LIGHTBAR = 521;   // effects scene object 9
    static constexpr int MERGED_SHADOW = 532;     // effects scene object 20
    static constexpr int SHARED_WHEEL_MESH = 54;  // police and civilian cars

    // Appearance library entries and per-car kinds.
    static constexpr int APPEARANCE_SHADOW = 1;
    static constexpr int APPEARANCE_WHEELS_FLIPPED = 18;
    static constexpr int APPEARANCE_VINYL_FLIPPED = 19;
    static constexpr int APPEARANCE_SPOILER_FLIPPED = 20;
    static constexpr int APPEARANCE_BODY_FLIPPED = 21;
    static constexpr int APPEARANCE_PART_FLIPPED = 22;
    static constexpr int APPEARANCE_PART2_FLIPPED = 23;
    static constexpr int APPEARANCE_BODYKIT_FLIPPED = 24;
    static constexpr int APPEARANCE_WHEELS = 25;
    static constexpr int APPEARANCE_DEFAULT_WHEELS = 26;
    static constexpr int APPEARANCE_SPOILER = 27;
    static constexpr int APPEARANCE_VINYL = 28;
    static constexpr int APPEARANCE_BODY = 29;
    static constexpr int APPEARANCE_PART = 30;
    static constexpr int APPEARANCE_PART2 = 31;
    static constexpr int APPEARANCE_BODYKIT = 32;

    // Car table flags.
    static constexpr int CAR_FLAG_POLICE = 4;
    static constexpr int CAR_FLAG_CIVILIAN = 8;

    // Visual upgrade groups the model reads (type 1).
    static constexpr int UPGRADE_TYPE_VISUAL = 1;
    static constexpr int GROUP_SPOILER = 2;
    static constexpr int GROUP_VINYL = 4;
    static constexpr int GROUP_WHEELS = 5;

    // Vinyl decals: {texture resource, v offset in 1/512 of the texture height}.
    static constexpr int VINYL_ROWS = 13;
    static const int VINYL_TEX_DATA[VINYL_ROWS][2];

    // 3D animation table ranges of the smoke emitters: start, loop, stop.
    static const int SMOKE_ANIMS[SMOKE_EMITTERS][3];

    // 16.16 scales.
    static constexpr int SCALE_CAR = 8388;     // 0.128: the race's car group and the rig
    static constexpr int SCALE_BODY = 511999;  // 7.8125: undoes 0.128 under the rig
    static constexpr int SCALE_PART = 6553;    // 0.1

    CarModel();
    ~CarModel() override;
    CarModel(const CarModel&) = delete;
    CarModel& operator=(const CarModel&) = delete;

    midp::Class* getClass() override;

    // ---- Loading (CarModelLoading.cpp) ----
    // Each load first releases whatever the model held. A chassis scene or rig that lacks a
    // required node is refused with one printed line naming it; the model then stays unloaded. A
    // file that is missing, unreadable or refused by the scene loader has the loader's line only.
    void loadInGameCar(int car);
    void loadMenuCar(int car, bool flipped, bool flag);
    void loadMenuLockedCar(int car, bool flipped, bool flag);
    // The menu load: bit STATE_MENU, loadCar, slot 1 at scale 1.0.
    void loadMenuCar();
    // The assembly; callers set m_carIndex, m_wheelIndex and the state bits before.
    void loadCar();
    // Builds the node table from m_scene; shadow may be null. False when the rig lacks a group
    // with user id 12 or 13 (the table then holds what was built so far).
    bool prepareNodes(m3g::Node* shadow);

    // ---- State, queries, release (CarModel.cpp) ----
    // Drops everything the model holds; the wheel and vinyl choices, colours and ride heights stay.
    void releaseCar();
    void extractBoundingBoxes();
    // The ground rectangle (min x, min z, max x, max z) of the mesh's vertices, in world units of
    // a race car, truncated toward zero (saturated); four zeros for a mesh without vertices.
    static void getBoundingBoxFromMesh(m3g::Mesh* mesh, midp::array<int>& out);

    bool isLoaded() const { return (m_stateFlags & STATE_LOADED) != 0; }
    bool isFlipped() const { return (m_stateFlags & STATE_FLIPPED) != 0; }
    bool isActive() const { return (m_stateFlags & STATE_ACTIVE) != 0; }
    bool hasBodykit() const { return (m_stateFlags & STATE_BODYKIT) != 0; }
    bool isLocked() const { return (m_stateFlags & STATE_LOCKED) != 0; }
    void setActive(bool active);
    int getCarIndex() const { return m_carIndex; }
    int getStateFlags() const { return m_stateFlags; }
    m3g::Group* getRenderGroup() const;
    bool getVisibilityAll() const;
    // The body-kit rectangle while slot 12 exists and renders, else the plain one.
    midp::array<int>& getBoundingBox();
    int getBoundingWidth();
    int getBoundingHeight();
    // The chassis scene node's translation x 0.1 in out[0..2]; false when there is no such node.
    bool getLocatorTranslation(midp::array<int>& out, int id) const;
    // The node in a slot; null outside the table or while the model is not assembled.
    m3g::Node* getNode(int slot) const;
    // The number of slots (0 while the model is not assembled).
    int getSlotCount() const { return m_nodes.length; }

    // ---- Tuning parts, add-ons, detail and visibility (CarModelParts.cpp) ----
    // Replaces the four wheels. A wheel id the wheel scene lacks leaves the wheels empty, with one
    // printed line.
    void loadWheels(int item);
    // Moves node into the wheel slot under the carrier; null empties the slot.
    void addWheel(int carrierSlot, int wheelSlot, m3g::Node* node);
    void loadSpoiler(int item);
    // A vinyl row outside the table counts as none.
    void setVinyls(int item);
    void setVisibilityBodykit(bool on);
    void commit();

    // Add-ons: each installs duplicates of its template; a null template installs nothing.
    void addSmoke(m3g::Node* rear, m3g::Node* side, m3g::Node* extra);
    void addNitro(m3g::Node* flame);
    void addHeadlights(m3g::Node* sprite);
    void addBrakeLights(m3g::Node* sprite);
    void addHealthbar(m3g::Node* bar);
    void addPlayerHealthbar(m3g::Node* bar);
    void addCarMarkers(midp::array<m3g::Node*>& list);
    // Shows marker n; n outside the set changes nothing but the remembered visibility.
    void setCarMarker(int n);
    void addEffectWheels(m3g::Node* node);
    void addEffectChassis(m3g::Node* node);
    void addEffectOrigin(m3g::Node* node);

    // Levels 0 to 4; any other level only makes the body-kit slots follow.
    void setLOD(int level);
    void setVisibilityAll(bool on);
    void setVisibilityCar(bool on);
    void setVisibilityShadow(bool on);
    void setVisibilityNitro(bool on);
    void setVisibilityBrakes(bool on);
    void setVisibilityHeadlights(bool on);
    void setVisibilityHealthbar(bool on);
    void setVisibilityCarMarker(bool on);

    // ---- Placement, colours, reflections, rig, smoke (CarModelMotion.cpp) ----
    // Angles in 16.16 degrees, lengths 16.16.
    void setCarYawx(int yaw);
    void setCarTranslationx(int x, int y, int z);
    void setCarDriftYawx(int yaw);
    void setCarTransform(m3g::Transform* transform);
    void setCarChassisTransform(m3g::Transform* transform);
    void setWheelRotation(int angle);
    void setWheelSteeringAngle(int angle);
    void setWheelCamber(int angle);
    void setChassisYF(int h);
    void setTempChassisYF(int h);
    void resetChassisYF();
    int getChassisYF() const { return m_chassisYF; }
    int getDefaultChassisYF() const { return m_defaultChassisYF; }
    void setMarkerScales(int s);
    void setLightScales(int head, int brake);
    void setHealthLevel(int percent);
    void setHealthbarAlpha(int alpha);

    // Per 8-bit channel (a x b) >> 8.
    static int modulate(int a, int b);
    void setCarColor(int argb);
    void setModulationColor(int argb);
    int getCarColor() const { return m_carColor; }
    int getModulationColor() const { return m_modulationColor; }

    void addReflections(m3g::Image2D* image);
    void applyReflections(m3g::Texture2D* texture);
    void releaseReflections();
    void updateHemisphereMap(m3g::Transform* camera);
    m3g::Texture2D* getHemisphereMap() const { return m_hemisphereMap; }

    void animRigStart(int anim, int speed);
    void animRigUpdate(int dt);
    void animRigReset();
    bool isAnimRigAnimating() const;
    int getAnimRigYaw();
    // The shadow's rotation angle (16.16 radians) from rig node 13's first orientation track at
    // the rig's time; 0 without such a track.
    int getAnimatedShadowYawF();
    void animateNitro(int time);
    void animateLights(int dt);
    void updateSmoke(int dt, bool a, bool b, bool c, bool d);
    void setSmokeAngles(int yaw, int pitch);
    void hideSmoke();
    int getCarYawF() const { return 0; }

    int getWheelIndex() const { return m_wheelIndex; }
    int getVinylIndex() const { return m_vinylIndex; }
    AnimPlayer3D* getAnimRig() const { return m_animRig; }
    AnimPlayer3D* getLightsAnim() const { return m_lightsAnim; }
    AnimPlayer3D* getSmokeAnim(int i) const { return m_smokeAnims[i]; }
    int getMarkerCount() const { return m_markers.length; }

    int m_carIndex = -1;
    int m_wheelIndex = -1;
    int m_vinylIndex = 0;
    int m_carColor = -1;
    int m_modulationColor = -1;
    int m_stateFlags = 0;

private:
    // Shows or hides a slot's node when it exists.
    void setSlotVisible(int slot, bool on);
    bool slotVisible(int slot) const;
    // Removes a slot's node from its parent and empties the slot.
    void detachSlot(int slot);
    // The visual upgrade item's asset, or fallback when the catalogue lacks the item.
    static int visualAsset(int group, int item, int fallback);
    // A duplicate of the template (scaled 0.1 when asked) under the parent slot at (x, y, z),
    // stored in slot; nothing when the template or the parent is null.
    m3g::Node* installDuplicate(m3g::Node* templ, int parentSlot, int slot, int x, int y, int z);
    // The part light pair at a locator and its mirror image.
    void addLightPair(m3g::Node* sprite, int locator, int firstSlot);
    void addHealthbarAt(m3g::Node* bar, int x, int y, int z);
    // The wheel carriers at the locators of the current body kit state.
    void placeWheels();
    // One printed line naming the refused resource and what it lacks (none when `what` is null:
    // its file was named by the resource loader's own line); then the model is released.
    void refuse(int resource, const char* what);

    midp::array<m3g::Node*> m_nodes;
    m3g::Object3D* m_scene = nullptr;
    midp::array<m3g::Node*> m_markers;
    int m_defaultChassisYF = 0;
    int m_chassisYF = 0;
    m3g::Texture2D* m_hemisphereMap = nullptr;
    AnimPlayer3D* m_animRig = nullptr;
    AnimPlayer3D* m_lightsAnim = nullptr;
    midp::array<int> m_boundingBox{4};
    midp::array<int> m_boundingBoxBodykit{4};
    midp::array<AnimPlayer3D*> m_smokeAnims{SMOKE_EMITTERS};
};
