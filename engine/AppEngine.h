#pragma once

#include <atomic>
#include <mutex>

#include "framework/ResourceManager.h"
#include "media/PlayerListener.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/util/array.h"

class VosketApp;

namespace m3g {
class Appearance;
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
    ResourceManager m_resourceManager;

    // ---- Version text and touch queue ----

    // ---- Keys, commands, soft keys and swipes (Keys.cpp, SoftKeys.cpp) ----

    // ---- Fonts, language and text services (EngineText.cpp, StartupText.cpp) ----

    // ---- Post effects, fades and scenes ----

    // ---- Settings (Settings.cpp) ----

    // ---- Tuner-shop table (TunerShopTable.cpp) ----

    // ---- Career state (Career.cpp, CareerRules.cpp) ----
public:
    // The car the car table's active-car forms read: the front end's temporary choice while it
    // has one, else the career's active car.
    signed char rmsGetActiveCarIndex() const { return m_tempActiveCar >= 0 ? m_tempActiveCar : m_activeCar; }

private:
    signed char m_activeCar = 0;       // the career's active car; -1 none
    signed char m_tempActiveCar = -1;  // the quick-race chooser's car while it is open; -1 none

    // ---- Race set-up (RaceSetup.cpp) ----

    // ---- Track and spline tables (TrackTables.cpp) ----

    // ---- Racing car parameters (RaceSetup.cpp) ----

    // ---- Icon menu, car carousel, message window, title bar, loading screen ----

    // ---- Car table (CarTable.cpp, LoadBlock.cpp) ----
public:
    // The whole content of a resource as a new array, sized by the file's size; empty when the
    // resource cannot be opened.
    midp::array<signed char> loadBlock(short resource);

    // Reads cars.bin into the columns below. A damaged file is refused with one printed line
    // naming it and the previous columns stay; returns whether the table was taken.
    bool loadCarData();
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

    // The fewest cars a table may hold: the game names cars up to 17 by number.
    static constexpr int MIN_CAR_COUNT = 18;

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

    // ---- Post-tutorial state (RaceSetup.cpp) ----

    // ---- Appearance library and matrix scratch (AppearanceLibrary.cpp, TreeHelpers.cpp,
    //      FixedPointHelpers.cpp, MatrixHelpers.cpp) ----
    //
    // Static helpers over the scene graph. The tree helpers treat a node alike: a mesh (skinned
    // ones too) is processed, a group is descended into (children in index order), any other node
    // is left alone; a null node or a null appearance changes nothing.
public:
    // The number of appearances of appearance_library.m3g; each car after the first adds copies
    // of the last four (entries 29 to 32).
    static constexpr int APPEARANCE_LIBRARY_FILE_SIZE = 33;
    static constexpr int CAR_APPEARANCE_FIRST = 29;
    static constexpr int CAR_APPEARANCES = 4;
    // Library entries that dress track-side objects by their blending.
    static constexpr int OBJECT_APPEARANCE_OPAQUE = 15;
    static constexpr int OBJECT_APPEARANCE_ADDITIVE = 16;
    static constexpr int OBJECT_APPEARANCE_ALPHA = 17;
    // Entries 18 to 24 are car parts all cars share.
    static constexpr int SHARED_CAR_APPEARANCE_FIRST = 18;
    static constexpr int SHARED_CAR_APPEARANCE_LAST = 24;
    // The uniform scale of a car's parts in 16.16 (just under 0.1).
    static constexpr int JSR184_CAR_SCALE = 6553;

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

    // ---- Utilities (EngineUtils.cpp) ----
};
