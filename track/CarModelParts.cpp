// The car model's tuning parts (wheels, spoiler, vinyl, body kit), the add-ons the race installs
// (smoke, nitro, lights, health bar, markers, effect nodes), the detail levels and the visibility
// switches.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "track/CarModel.h"

namespace {

// Wheel carriers sit a little above their locators and a little behind them.
constexpr int WHEEL_LIFT = 34075;        // 5.2 x 0.1
// As 16.16 steps: -1.5 x 8388 (0.128) is -12582, and that times 6553 (0.1), shifted right by 16,
// rounds down to -1259. Recomputing from decimals in one go gives -1258.
constexpr int WHEEL_BACK = -1259;        // -1.5 x 0.128 x 0.1
constexpr int SMOKE_HEIGHT = 16384;      // 0.25
constexpr int SIDE_SMOKE_HEIGHT = 6553;  // 0.1
constexpr int MARKER_HEIGHT = 163840;    // 2.5
constexpr int MARKER_BACK = -32768;      // -0.5

// A null scene gives null, so callers can chain a scene lookup straight into duplicateNode, which
// accepts null as well.
m3g::Node* findNode(m3g::Object3D* scene, int id) {
    return scene ? m3g::m3g_cast<m3g::Node>(scene->find(id)) : nullptr;
}

// A duplicate of the node, or null; the caller's first addChild takes the first reference.
m3g::Node* duplicateNode(m3g::Node* node) {
    return node ? m3g::m3g_cast<m3g::Node>(node->duplicate()) : nullptr;
}

// Adds a fresh node (count 0) under parent; a node the parent refuses is deleted. True when added.
bool adopt(m3g::Node* parent, m3g::Node* node) {
    auto* group = m3g::m3g_cast<m3g::Group>(parent);
    if (!node) return false;
    // The temporary reference keeps the node alive through addChild and the getParent test.
    // Dropping it leaves the parent's reference in charge, or deletes a node nobody took, so a
    // caller must not touch the node after a false result.
    node->_incRef();
    if (group) group->addChild(node);
    // The second test matters when parent is no group: a parentless node would then compare null
    // with null and count as added.
    const bool added = node->getParent() == group && group;
    midp::DECREF(node);
    return added;
}

// The loader's reference is released here once the texture has been applied; from then on the
// image lives through whatever else refers to it.
void applyImage(m3g::Node* node, int resource) {
    m3g::Image2D* image = AppEngine::getCanvas()->getResourceManager().cachedLoadM3GImage2D(resource);
    if (image) AppEngine::helperApplyTexture(node, image);
    midp::DECREF(image);
}

}  // namespace

// Walks the upgrade tables from visual type to group to item and checks each index first, so a
// stale or negative item yields the fallback instead of a read outside the arrays. The callers
// here pass -1 and read it as "no such part".
int CarModel::visualAsset(int group, int item, int fallback) {
    midp::array<UpgradeType>& types = AppEngine::getCanvas()->getUpgradeTypes();
    if (types.length <= UPGRADE_TYPE_VISUAL) return fallback;
    midp::array<UpgradeGroup>& groups = types[UPGRADE_TYPE_VISUAL].m_groups;
    if (group < 0 || group >= groups.length) return fallback;
    midp::array<UpgradeItem>& items = groups[group].m_items;
    if (item < 0 || item >= items.length) return fallback;
    return items[item].m_assetId;
}

// The old wheel goes before the new one is tried, so a null node simply empties the slot. m_nodes
// takes no reference of its own: the carrier group keeps the wheel alive.
void CarModel::addWheel(int carrierSlot, int wheelSlot, m3g::Node* node) {
    if (m_nodes.length == 0) return;
    detachSlot(wheelSlot);
    if (!adopt(getNode(carrierSlot), node)) return;
    m_nodes[wheelSlot] = node;
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(node);
}

// Picks mesh, texture and appearance, styles one template wheel and hangs a duplicate on each of
// the four carriers. The item is remembered even when no wheel is found.
void CarModel::loadWheels(int item) {
    if (m_nodes.length == 0) return;
    AppEngine* engine = AppEngine::getCanvas();
    m_wheelIndex = item;
    const int car = m_carIndex;
    int mesh = visualAsset(GROUP_WHEELS, item, -1);
    int texture = RES_WHEEL_TEXTURE;
    int appearance = APPEARANCE_WHEELS;
    // The flags outrank the item: police and civilian cars take the shared mesh even if the tables
    // name another. Other cars fall back to their default mesh, with its own texture and
    // appearance, when the lookup gave -1.
    if (engine->getCarFlags(car, CAR_FLAG_POLICE | CAR_FLAG_CIVILIAN)) {
        mesh = SHARED_WHEEL_MESH;
    } else if (mesh == -1) {
        mesh = engine->getCarDefaultWheelMeshId(car);
        texture = RES_DEFAULT_WHEEL_TEXTURE;
        appearance = APPEARANCE_DEFAULT_WHEELS;
    }
    // These two overrides come after the mesh choice because they replace what either branch
    // picked.
    if (isLocked()) texture = RES_LOCKED_TEXTURE;
    if (isFlipped()) appearance = APPEARANCE_WHEELS_FLIPPED;

    m3g::Node* scene = engine->getResourceManager().cachedLoadM3GNode(RES_WHEELS);
    m3g::Node* wheel = AppEngine::helperOrphan(findNode(scene, mesh));
    const int carriers[4][2] = {{SLOT_CARRIER_FL, SLOT_WHEEL_FL},
                                {SLOT_CARRIER_FR, SLOT_WHEEL_FR},
                                {SLOT_CARRIER_RL, SLOT_WHEEL_RL},
                                {SLOT_CARRIER_RR, SLOT_WHEEL_RR}};
    if (!wheel) {
        // Null nodes make addWheel only detach, so a failed load leaves the car without wheels
        // rather than with the previous set.
        for (int i = 0; i < 4; ++i) addWheel(carriers[i][0], carriers[i][1], nullptr);
        // A wheel scene that gave nothing at all was named by the resource loader when it was read.
        if (scene) {
            midp::String line(ResourceManager::getFileName(RES_WHEELS));
            line += ": no wheel ";
            line += mesh;
            midp::System::println(line);
        }
        midp::DECREF(scene);
        return;
    }
    wheel->_incRef();  // held across the scene's release
    // Styling comes before the copying: M3G duplicates share the appearance and vertex data of
    // their original, so one pass serves all four wheels.
    applyImage(wheel, texture);
    AppEngine::helperApplyAppearance(wheel, appearance);
    AppEngine::helperCommitMesh(wheel);
    for (int i = 0; i < 4; ++i) addWheel(carriers[i][0], carriers[i][1], duplicateNode(wheel));
    // The new wheels were not on the car when the tint was last set, so the stored value is
    // applied again.
    setModulationColor(m_modulationColor);
    midp::DECREF(wheel);
    midp::DECREF(scene);
}

// The mesh comes from the car's own scene, under the item's asset id. The old spoiler is detached
// first, so an item without a mesh leaves the car with none.
void CarModel::loadSpoiler(int item) {
    if (m_nodes.length == 0) return;
    const int id = visualAsset(GROUP_SPOILER, item, -1);
    detachSlot(SLOT_SPOILER);
    m3g::Node* spoiler = duplicateNode(id >= 0 ? findNode(m_scene, id) : nullptr);
    if (!spoiler) return;
    // Item 0 keeps the texture and appearance its mesh has in the scene; the other items get the
    // shared spoiler ones.
    if (item != 0) {
        applyImage(spoiler, isLocked() ? RES_LOCKED_TEXTURE : RES_SPOILER_TEXTURE);
        AppEngine::helperApplyAppearance(spoiler,
                                         isFlipped() ? APPEARANCE_SPOILER_FLIPPED : APPEARANCE_SPOILER);
    }
    // Hung from the high-detail body, which is why setLOD has no entry for the spoiler.
    if (!adopt(getNode(SLOT_BODY_HIGH), spoiler)) return;
    if (m_hemisphereMap) AppEngine::helperApplyHemisphereMappedTexture(spoiler, m_hemisphereMap);
    // The paint of the bodies: a locked car's spoiler stays unpainted like them.
    AppEngine::helperApplyColor(spoiler, modulate(isLocked() ? -1 : m_carColor, m_modulationColor));
    m_nodes[SLOT_SPOILER] = spoiler;
}

// The asset id serves as a row of VINYL_TEX_DATA: column 0 is the texture resource, column 1 the
// texture offset. An id outside the table means no vinyl.
void CarModel::setVinyls(int item) {
    if (m_nodes.length == 0) return;
    // Stored before any early return, since setVisibilityBodykit passes it back in to rebuild the
    // vinyl.
    m_vinylIndex = item;
    int row = visualAsset(GROUP_VINYL, item, -1);
    if (row < 0 || row >= VINYL_ROWS) row = -1;
    detachSlot(SLOT_VINYL);
    if (row == -1) return;
    m3g::Node* vinyl = duplicateNode(findNode(m_scene, hasBodykit() ? ID_VINYL_BODYKIT : ID_VINYL));
    if (!adopt(getNode(SLOT_CHASSIS), vinyl)) return;
    m_nodes[SLOT_VINYL] = vinyl;
    // An M3G duplicate shares its appearance with the original, so the vinyl gets its own before
    // the image is put on it.
    AppEngine::helperApplyUniqueAppearance(vinyl, isFlipped() ? APPEARANCE_VINYL_FLIPPED : APPEARANCE_VINYL);
    applyImage(vinyl, VINYL_TEX_DATA[row][0]);
    // The factor is 1/512, so a table value of 128 becomes 0.25.
    AppEngine::helperAdjustTextureCoords(vinyl, static_cast<float>(VINYL_TEX_DATA[row][1]) * 0.001953125f);
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(vinyl);
}

// Kit and kitless parts swap only on a car that has a kit node, but the state bit changes either
// way, and the vinyl and wheels follow the bit.
void CarModel::setVisibilityBodykit(bool on) {
    if (m_nodes.length == 0) return;
    if (getNode(SLOT_BODYKIT)) {
        setSlotVisible(SLOT_BODYKIT, on);
        setSlotVisible(SLOT_PART_KITLESS, !on);
        setSlotVisible(SLOT_PART_KIT, on);
    }
    // Must be worked out before the bit changes, and setVinyls must run after it, because it reads
    // the bit to choose its mesh. With vinyl 3 and the kit going from off to on, refresh is true
    // and setVinyls(3) picks the body-kit mesh.
    const bool refresh = m_vinylIndex > 0 && on != hasBodykit();
    m_stateFlags = on ? (m_stateFlags | STATE_BODYKIT) : (m_stateFlags & ~STATE_BODYKIT);
    if (refresh) setVinyls(m_vinylIndex);
    placeWheels();
}

// One locator per axle places both wheels. A locator at (52428, 13107, 98304) puts the right
// carrier at (52428, 47182, 97045) and the left one at the same height and depth with x = -52428.
void CarModel::placeWheels() {
    const bool kit = hasBodykit();
    const int locators[2][3] = {{kit ? ID_LOCATOR_FRONT_WHEELS_BODYKIT : ID_LOCATOR_FRONT_WHEELS,
                                 ID_LOCATOR_FRONT_WHEELS, SLOT_CARRIER_FR},
                                {kit ? ID_LOCATOR_REAR_WHEELS_BODYKIT : ID_LOCATOR_REAR_WHEELS,
                                 ID_LOCATOR_REAR_WHEELS, SLOT_CARRIER_RR}};
    for (const auto& row : locators) {
        midp::array<int> t(3);
        // A car without body-kit locators keeps its wheels where they are without the kit.
        if (!getLocatorTranslation(t, row[0]) && !getLocatorTranslation(t, row[1])) continue;
        const int y = t[1] + WHEEL_LIFT;
        const int z = t[2] + WHEEL_BACK;
        AppEngine::setTranslationx(getNode(row[2]), t[0], y, z);
        // Relies on each left carrier's slot coming directly before the right one's; reordering
        // the slots would move the wrong node.
        AppEngine::setTranslationx(getNode(row[2] - 1), -t[0], y, z);  // the mirrored carrier
    }
}

// Works on what the slots hold at the time of the call, so parts and smoke emitters have to be
// installed first. Wheel meshes are not in the first list because loadWheels commits its template
// itself.
void CarModel::commit() {
    const int slots[] = {SLOT_BODY_HIGH, SLOT_PART_LOD1, SLOT_PART2_LOD1, SLOT_BODYKIT, SLOT_SPOILER};
    for (int slot : slots) AppEngine::helperCommitMesh(getNode(slot));
    // The nodes the frames move by a general transform get theirs now: a frame only sets it.
    const int moved[] = {SLOT_CAR,      SLOT_BODY,     SLOT_CHASSIS, SLOT_WHEEL_FL,
                         SLOT_WHEEL_FR, SLOT_WHEEL_RL, SLOT_WHEEL_RR};
    for (int slot : moved) {
        if (m3g::Node* node = getNode(slot)) node->reserveTransform();
    }
    for (int i = 0; i < SMOKE_EMITTERS; ++i) {
        if (m3g::Node* emitter = getNode(SLOT_SMOKE + i)) emitter->reserveTransform();
    }
}

// Replaces the slot's node with a copy of templ, placed in 16.16 units relative to the parent. The
// old node is gone even when null is returned, for a null template or a parent that is no group.
// The result belongs to the parent, so callers must not release it.
m3g::Node* CarModel::installDuplicate(m3g::Node* templ, int parentSlot, int slot, int x, int y, int z) {
    if (m_nodes.length == 0) return nullptr;
    detachSlot(slot);
    m3g::Node* node = duplicateNode(templ);
    if (!adopt(getNode(parentSlot), node)) return nullptr;
    AppEngine::setTranslationx(node, x, y, z);
    m_nodes[slot] = node;
    return node;
}

// Emitters come in left and right pairs, mirrored about the rear wheel locator: even indices at
// -x, odd at +x. Index 2, for example, is the left side emitter at height 6553.
void CarModel::addSmoke(m3g::Node* rear, m3g::Node* side, m3g::Node* extra) {
    if (m_nodes.length == 0) return;
    midp::array<int> t(3);
    getLocatorTranslation(t, ID_LOCATOR_REAR_WHEELS);
    m3g::Node* templates[SMOKE_EMITTERS] = {rear, rear, side, side, extra, extra};
    const int heights[SMOKE_EMITTERS] = {SMOKE_HEIGHT,      SMOKE_HEIGHT, SIDE_SMOKE_HEIGHT,
                                         SIDE_SMOKE_HEIGHT, SMOKE_HEIGHT, SMOKE_HEIGHT};
    AnimationManager3D& table = AppEngine::getCanvas()->getAnimationManager3D();
    for (int i = 0; i < SMOKE_EMITTERS; ++i) {
        // The old player goes even if no new emitter follows, so it cannot go on driving a node
        // that installDuplicate has replaced.
        midp::releaseRef(m_smokeAnims[i]);
        const int x = (i % 2 == 0) ? -t[0] : t[0];
        m3g::Node* emitter = installDuplicate(templates[i], SLOT_WHEELS, SLOT_SMOKE + i, x, heights[i], t[2]);
        if (!emitter) continue;
        // Emitters start hidden; adding smoke does not show it.
        emitter->setRenderingEnable(false);
        m_smokeAnims[i] = new AnimPlayer3D(table);
        m_smokeAnims[i]->_incRef();
        m_smokeAnims[i]->setNode(emitter);
    }
}

void CarModel::addNitro(m3g::Node* flame) {
    if (m_nodes.length == 0 || !flame) return;
    detachSlot(SLOT_NITRO);
    // The flames are children of the nitro group and left the car with it. Their slots are cleared
    // so that installDuplicate does not try to detach stale pointers.
    m_nodes[SLOT_FLAME] = nullptr;
    m_nodes[SLOT_FLAME + 1] = nullptr;
    auto* group = new m3g::Group();
    if (!adopt(getNode(SLOT_CHASSIS), group)) return;
    m_nodes[SLOT_NITRO] = group;
    midp::array<int> t(3);
    getLocatorTranslation(t, ID_LOCATOR_EXHAUST);
    m3g::Node* first = installDuplicate(flame, SLOT_NITRO, SLOT_FLAME, t[0], t[1], t[2]);
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(first);
    // A second flame is added only for a car that has the second exhaust locator. It copies the
    // first flame, and installDuplicate then gives it its own position.
    if (first && getLocatorTranslation(t, ID_LOCATOR_EXHAUST2)) {
        m3g::Node* second = installDuplicate(first, SLOT_NITRO, SLOT_FLAME + 1, t[0], t[1], t[2]);
        AppEngine::setScaleSafeByJSR184_CAR_SCALE(second);
    }
}

// The locator gives one side and the other is its mirror in x. The pair takes two consecutive
// slots, which the brake and headlight switches rely on.
void CarModel::addLightPair(m3g::Node* sprite, int locator, int firstSlot) {
    if (m_nodes.length == 0 || !sprite) return;
    midp::array<int> t(3);
    getLocatorTranslation(t, locator);
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(
        installDuplicate(sprite, SLOT_CHASSIS, firstSlot, t[0], t[1], t[2]));
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(
        installDuplicate(sprite, SLOT_CHASSIS, firstSlot + 1, -t[0], t[1], t[2]));
}

void CarModel::addHeadlights(m3g::Node* sprite) {
    addLightPair(sprite, ID_LOCATOR_HEADLIGHTS, SLOT_HEADLIGHT);
}

void CarModel::addBrakeLights(m3g::Node* sprite) {
    addLightPair(sprite, ID_LOCATOR_BRAKES, SLOT_BRAKE_LIGHT);
}

void CarModel::addHealthbarAt(m3g::Node* bar, int x, int y, int z) {
    if (!bar) return;
    m3g::Node* node = installDuplicate(bar, SLOT_CAR, SLOT_HEALTHBAR, x, y, z);
    if (!node) return;
    AppEngine::setScaleSafeByJSR184_CAR_SCALE(node);
    // Has to follow the installation, as the level is meant for the bar now in the slot; a new bar
    // starts at 100.
    setHealthLevel(100);
}

void CarModel::addHealthbar(m3g::Node* bar) {
    addHealthbarAt(bar, 0, MARKER_HEIGHT, 0);
}

void CarModel::addPlayerHealthbar(m3g::Node* bar) {
    addHealthbarAt(bar, 0, 114688, -196608);  // (0, 1.75, -3.0)
}

// Unlike the slots, m_markers owns a reference to each marker, so one that setCarMarker swaps out
// survives for later use. The shown marker is detached before the old references are dropped. Null
// templates leave null entries, so indices still match the list.
void CarModel::addCarMarkers(midp::array<m3g::Node*>& list) {
    if (m_nodes.length == 0) return;
    detachSlot(SLOT_MARKER);
    for (int i = 0; i < m_markers.length; ++i) midp::DECREF(m_markers[i]);
    m_markers = midp::array<m3g::Node*>(list.length);
    for (int i = 0; i < list.length; ++i) {
        m3g::Node* marker = duplicateNode(list[i]);
        if (!marker) continue;
        marker->_incRef();
        AppEngine::setScaleSafeByJSR184_CAR_SCALE(marker);
        marker->setRenderingEnable(false);
        AppEngine::helperCommitMesh(marker);
        m_markers[i] = marker;
    }
}

void CarModel::setCarMarker(int n) {
    if (m_nodes.length == 0 || m_markers.length == 0) return;
    if (n < 0 || n >= m_markers.length || !m_markers[n]) return;  // the wish in bit 64 stays
    m3g::Node* marker = m_markers[n];
    // An M3G node can have only one parent, so a marker already in the slot is not added again.
    if (getNode(SLOT_MARKER) != marker) {
        detachSlot(SLOT_MARKER);
        m3g::m3g_cast<m3g::Group>(getNode(SLOT_CAR))->addChild(marker);
        m_nodes[SLOT_MARKER] = marker;
        AppEngine::setTranslationx(marker, 0, MARKER_HEIGHT, MARKER_BACK);
    }
    // Applies the stored wish to the new marker: after setVisibilityCarMarker(true) with no marker
    // attached, the next valid setCarMarker shows it at once.
    setVisibilityCarMarker((m_stateFlags & STATE_MARKER) != 0);
}

// Effect nodes are attached as they are, without a duplicate or a slot, so detachSlot cannot reach
// them and whoever adds one has to keep track of it. The three variants differ only in the group
// whose movement the effect follows.
void CarModel::addEffectWheels(m3g::Node* node) {
    if (auto* group = m3g::m3g_cast<m3g::Group>(getNode(SLOT_WHEELS))) group->addChild(node);
}

void CarModel::addEffectChassis(m3g::Node* node) {
    if (auto* group = m3g::m3g_cast<m3g::Group>(getNode(SLOT_CHASSIS))) group->addChild(node);
}

void CarModel::addEffectOrigin(m3g::Node* node) {
    if (auto* group = m3g::m3g_cast<m3g::Group>(getNode(SLOT_CAR))) group->addChild(node);
}

void CarModel::setLOD(int level) {
    if (m_nodes.length == 0) return;
    // Per level: low body, high body, slots 8, 7, 11, 10, shadow, wheels.
    static constexpr bool LEVELS[5][8] = {
        {false, true, true, true, true, true, true, true},
        {true, false, false, true, false, true, true, false},
        {true, false, false, false, false, false, true, false},
        {true, false, false, false, false, false, false, false},
        {false, false, false, false, false, false, false, false},
    };
    // A level outside 0 to 4 leaves the table's slots alone, and only the body-kit block below
    // runs. Level 1, for example, shows the low body, slots 7 and 10 and the shadow, and hides the
    // wheels.
    if (level >= 0 && level < 5) {
        const bool* on = LEVELS[level];
        setSlotVisible(SLOT_BODY_LOW, on[0]);
        setSlotVisible(SLOT_BODY_HIGH, on[1]);
        if (getNode(SLOT_PART_KITLESS)) {
            setSlotVisible(SLOT_PART_KITLESS, on[2]);
            setSlotVisible(SLOT_PART_LOD1, on[3]);
            setSlotVisible(SLOT_PART2_LOD0, on[4]);
            setSlotVisible(SLOT_PART2_LOD1, on[5]);
        }
        setSlotVisible(SLOT_SHADOW, on[6]);
        setSlotVisible(SLOT_WHEELS, on[7]);
    }
    // The table knows nothing of the kit, so the kit's nodes copy the visibility just given to the
    // bodies.
    if (hasBodykit()) {
        setSlotVisible(SLOT_BODYKIT, slotVisible(SLOT_BODY_HIGH));
        setSlotVisible(SLOT_BODYKIT_LOW, slotVisible(SLOT_BODY_LOW));
        if (getNode(SLOT_PART_KIT)) {
            // The order matters: the kit part takes the kitless part's value before that one is
            // hidden. Swapped, the kit part would be hidden at every level.
            setSlotVisible(SLOT_PART_KIT, slotVisible(SLOT_PART_KITLESS));
            setSlotVisible(SLOT_PART_KITLESS, false);
        }
    } else {
        setSlotVisible(SLOT_BODYKIT, false);
        setSlotVisible(SLOT_BODYKIT_LOW, false);
        setSlotVisible(SLOT_PART_KIT, false);
    }
}

void CarModel::setVisibilityAll(bool on) {
    setSlotVisible(SLOT_ROOT, on);
}

void CarModel::setVisibilityCar(bool on) {
    setSlotVisible(SLOT_CAR, on);
}

// setLOD writes the same slot, so a shadow hidden here comes back with the next level from 0 to 2.
void CarModel::setVisibilityShadow(bool on) {
    setSlotVisible(SLOT_SHADOW, on);
}

void CarModel::setVisibilityNitro(bool on) {
    setSlotVisible(SLOT_NITRO, on);
}

void CarModel::setVisibilityBrakes(bool on) {
    // addLightPair fills both slots from one sprite, so testing the first stands for the pair.
    if (!getNode(SLOT_BRAKE_LIGHT)) return;
    setSlotVisible(SLOT_BRAKE_LIGHT, on);
    setSlotVisible(SLOT_BRAKE_LIGHT + 1, on);
}

void CarModel::setVisibilityHeadlights(bool on) {
    if (!getNode(SLOT_HEADLIGHT)) return;
    setSlotVisible(SLOT_HEADLIGHT, on);
    setSlotVisible(SLOT_HEADLIGHT + 1, on);
}

void CarModel::setVisibilityHealthbar(bool on) {
    setSlotVisible(SLOT_HEALTHBAR, on);
}

void CarModel::setVisibilityCarMarker(bool on) {
    if (m_nodes.length == 0) return;
    setSlotVisible(SLOT_MARKER, on);
    // The bit is kept even while no marker is in the slot; setCarMarker reads it when it attaches
    // one.
    m_stateFlags = on ? (m_stateFlags | STATE_MARKER) : (m_stateFlags & ~STATE_MARKER);
}
