// The car model's assembly: the loads, the ten steps of loadCar and the node table built from the
// chassis scene and the rig.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/Mesh.h"
#include "track/CarModel.h"

namespace {

// Lengths, scales and angles here are 16.16 fixed point, so 65536 stands for 1.0 and HALF_TURN for
// 180 degrees. Products of two such values go through MathExt::Fmul to stay in that format.
constexpr int ONE = 65536;
constexpr int HALF_TURN = 180 * ONE;
constexpr int RIDE_HEIGHT_FACTOR = 72089;  // 1.1: the ride height locator sits a little low
constexpr int PROPERTY_TRANSLATION = 275;

// The scene's node with that user id, or null.
m3g::Node* findNode(m3g::Object3D* scene, int id) {
    return scene ? m3g::m3g_cast<m3g::Node>(scene->find(id)) : nullptr;
}

// Gives null both for an id that is absent and for a node that is not a Group, so callers need one
// test before they add children.
m3g::Group* findGroup(m3g::Object3D* scene, int id) {
    return scene ? m3g::m3g_cast<m3g::Group>(scene->find(id)) : nullptr;
}

// What a chassis scene lacks of the nodes every car needs, or null when it has them all.
const char* chassisFault(m3g::Object3D* scene) {
    // The tests run in order and the first lack is the one reported. The null scene must be ruled
    // out first, since rect->getChild and the later use of the scene depend on it.
    if (!scene) return "not a scene";
    if (!findNode(scene, CarModel::ID_BODY_HIGH)) return "no body node 22";
    if (!findNode(scene, CarModel::ID_BODY_LOW)) return "no low-detail body node 127";
    if (!findNode(scene, CarModel::ID_LOCATOR_RIDE_HEIGHT)) return "no ride height locator 36";
    m3g::Group* rect = findGroup(scene, CarModel::ID_GROUND_RECT);
    if (!rect) return "no ground rectangle group 37";
    if (!m3g::m3g_cast<m3g::Mesh>(rect->getChild(0))) return "ground rectangle group 37 holds no mesh";
    return nullptr;
}

// The pointer handed back is borrowed: the parent's child list keeps the group alive. The parent
// must not be null.
m3g::Group* newGroupUnder(m3g::Group* parent) {
    auto* group = new m3g::Group();
    parent->addChild(group);
    return group;
}

}  // namespace

// The car index and state bits are set after releaseCar and before loadCar, which reads both.
// Starting the bits at zero drops the flipped, locked and menu choices of an earlier load.
void CarModel::loadInGameCar(int car) {
    releaseCar();
    m_carIndex = car;
    m_wheelIndex = 0;
    m_stateFlags = 0;
    loadCar();
}

void CarModel::loadMenuCar(int car, bool flipped, bool flag) {
    releaseCar();
    m_carIndex = car;
    m_wheelIndex = 0;
    m_stateFlags = (flag ? STATE_MENU_FLAG : 0) | (flipped ? STATE_FLIPPED : 0);
    loadMenuCar();
}

// Differs from the plain menu load by STATE_LOCKED alone, which makes loadCar and prepareNodes
// pick the locked texture and makes setCarColor ignore the paint.
void CarModel::loadMenuLockedCar(int car, bool flipped, bool flag) {
    releaseCar();
    m_carIndex = car;
    m_wheelIndex = 0;
    m_stateFlags = (flag ? STATE_MENU_FLAG : 0) | (flipped ? STATE_FLIPPED : 0) | STATE_LOCKED;
    loadMenuCar();
}

// STATE_MENU goes in before the load and survives it, because loadCar masks out only STATE_LOADED.
// The scale has to come afterwards: prepareNodes gives the car group SCALE_CAR, and the menu
// replaces that with 1.0.
void CarModel::loadMenuCar() {
    m_stateFlags |= STATE_MENU;
    loadCar();
    AppEngine::setScaleSafex(getNode(SLOT_CAR), ONE);
}

// Builds the car in a fixed order: shared shadow and textures, chassis scene, node table, then
// wheels, spoiler, colours and animation players. A refused load returns before STATE_LOADED is
// set, so that bit marks only a load that ran to the end.
void CarModel::loadCar() {
    if (m_nodes.length > 0 || m_scene) {
        // A caller that loads again without releasing keeps its choice of car and state bits.
        const int chosen = m_carIndex;
        // STATE_LOADED is dropped so that a reload which is then refused does not still count as
        // loaded.
        const int flags = m_stateFlags & ~STATE_LOADED;
        releaseCar();
        m_carIndex = chosen;
        m_stateFlags = flags;
    }
    AppEngine* engine = AppEngine::getCanvas();
    ResourceManager& resources = engine->getResourceManager();
    const int car = m_carIndex;
    if (car < 0 || car >= engine->getNumCars()) {
        refuse(-1, "car outside the car table");
        return;
    }
    const bool flipped = isFlipped();
    const bool locked = isLocked();

    // Held for the whole load: the cache may drop its own references meanwhile.
    m3g::Image2D* master = resources.cachedLoadM3GImage2D(RES_MASTER_TEXTURE);
    m3g::Node* shadow = nullptr;
    // A flipped car has no shadow. The pointer stays null and prepareNodes then leaves SLOT_SHADOW
    // alone.
    if (!flipped) {
        shadow = resources.cachedLoadMergedM3GNode(MERGED_SHADOW);
        AppEngine::helperApplyAppearance(shadow, APPEARANCE_SHADOW);
        if (master) AppEngine::helperApplyTexture(shadow, master);
        AppEngine::helperCommitMesh(shadow);
    }
    m3g::Image2D* texture =
        resources.cachedLoadM3GImage2D(locked ? RES_LOCKED_TEXTURE : engine->getCarTextureResID(car));

    const int chassis = engine->getCarMeshChassisResID(car);
    bool said = false;
    m_scene = resources.loadM3GNode(chassis, &said);
    bool refused = false;
    if (const char* fault = chassisFault(m_scene)) {
        // A file that gave nothing at all was named by the resource loader's own line.
        refuse(chassis, said && !m_scene ? nullptr : fault);
        refused = true;
    } else {
        // Appearance and texture go on while the body and parts still hang in the scene.
        // prepareNodes moves them out to the chassis group, so applying these to the scene later
        // would miss them.
        AppEngine::helperApplyCarAppearance(m3g::m3g_cast<m3g::Node>(m_scene),
                                            flipped ? APPEARANCE_BODY_FLIPPED : APPEARANCE_BODY, car);
        if (texture) AppEngine::helperApplyTexture(m3g::m3g_cast<m3g::Node>(m_scene), texture);
        extractBoundingBoxes();
        if (!prepareNodes(shadow)) {
            // A rig that gave no scene at all was named by the resource loader when it was read.
            refuse(RES_ANIMRIG, m_nodes[SLOT_RIG] ? "no groups 12 and 13 in the rig" : nullptr);
            refused = true;
        }
    }
    // Reached by refused and accepted cars alike. prepareNodes hangs a duplicate of the shadow in
    // the tree, so the load's own reference can go here; master is kept longer because the light
    // bar still needs it.
    midp::DECREF(shadow);
    midp::DECREF(texture);
    if (refused) {
        midp::DECREF(master);
        return;
    }

    // Wheels and spoiler come before the colour calls, which paint whatever nodes their slots hold
    // at that moment.
    loadWheels(m_wheelIndex);
    loadSpoiler(0);
    setVisibilityBodykit(false);
    // The tint is set before the paint because setCarColor multiplies by it. -1 has every channel
    // at 255, the neutral tint.
    setModulationColor(-1);
    setCarColor(engine->getCarDefaultColor(car));

    // The player drives the rig that prepareNodes put in SLOT_RIG, so it can be made only after
    // the table is built. The reset leaves it stopped at time 0 until animRigStart.
    m_animRig = new AnimPlayer3D(engine->getAnimationManager3D());
    m_animRig->_incRef();
    m_animRig->setNode(getNode(SLOT_RIG));
    animRigReset();

    if (engine->getCarFlags(car, CAR_FLAG_POLICE)) {
        if (m3g::Node* lights = resources.cachedLoadMergedM3GNode(MERGED_LIGHTBAR)) {
            AppEngine::setScaleSafeByJSR184_CAR_SCALE(lights);
            AppEngine::helperApplyObjectAppearance(lights);
            if (master) AppEngine::helperApplyTexture(lights, master);
            AppEngine::helperCommitMesh(lights);
            // Under the chassis group the lights follow both setCarTransform and
            // setCarChassisTransform.
            m3g::m3g_cast<m3g::Group>(getNode(SLOT_CHASSIS))->addChild(lights);
            m_lightsAnim = new AnimPlayer3D(engine->getAnimationManager3D());
            m_lightsAnim->_incRef();
            m_lightsAnim->setNode(lights);
            m_lightsAnim->startAnim(0, true, true);
            midp::DECREF(lights);  // the chassis group holds it
        }
    }
    midp::DECREF(master);

    setLOD(0);
    m_stateFlags |= STATE_LOADED;
}

// Builds the tree root, car group, rig, ride node, body, chassis, parts, with the wheels beside
// the ride node and the shadow under the rig's own group. On false the table is only partly
// filled, and loadCar looks at SLOT_RIG in it to tell a missing rig from one without its groups.
bool CarModel::prepareNodes(m3g::Node* shadow) {
    AppEngine* engine = AppEngine::getCanvas();
    const bool flipped = isFlipped();
    const bool locked = isLocked();
    m_nodes = midp::array<m3g::Node*>(NODE_COUNT);

    int ride[3] = {0, 0, 0};
    if (m3g::Node* locator = findNode(m_scene, ID_LOCATOR_RIDE_HEIGHT)) locator->getTranslationx(ride);
    // Only the locator's y counts. It is brought to part scale and raised by a tenth: a scaled y
    // of 131072 (2.0) becomes about 144178 (2.2).
    const int h = MathExt::Fmul(MathExt::Fmul(ride[1], SCALE_PART), RIDE_HEIGHT_FACTOR);

    auto* root = new m3g::Group();
    root->_incRef();  // the model's reference: releasing it releases the tree
    // The mirror sits on the root, above the car group, so later calls that place or scale
    // SLOT_CAR cannot overwrite it.
    if (flipped) root->setScalex(ONE, -ONE, ONE);
    m_nodes[SLOT_ROOT] = root;
    m3g::Group* carGroup = newGroupUnder(root);
    m_nodes[SLOT_CAR] = carGroup;

    m3g::Node* rig = engine->getResourceManager().cachedLoadM3GNode(RES_ANIMRIG);
    // Stored before the null test, since loadCar reads this slot after a failure to choose its
    // message.
    m_nodes[SLOT_RIG] = rig;
    m3g::Group* rideNode = findGroup(rig, RIG_RIDE);
    m3g::Group* shadowParent = findGroup(rig, RIG_SHADOW);
    if (rig) {
        carGroup->addChild(rig);
        midp::DECREF(rig);  // the car group holds it
        AppEngine::setScaleSafex(rig, SCALE_CAR);
    }
    if (!rideNode || !shadowParent) return false;

    m3g::Group* body = newGroupUnder(rideNode);
    m_nodes[SLOT_BODY] = body;
    AppEngine::setScaleSafex(body, SCALE_BODY);
    // The rig's own ride height track would fight the car's: the model sets the height itself.
    for (int i = 0; i < rideNode->getAnimationTrackCount(); ++i) {
        m3g::AnimationTrack* track = rideNode->getAnimationTrack(i);
        if (track && track->getTargetProperty() == PROPERTY_TRANSLATION) {
            rideNode->removeAnimationTrack(track);
            break;
        }
    }
    // The slot must be filled before setChassisYF, which moves the node through
    // getNode(SLOT_RIDE).
    m_nodes[SLOT_RIDE] = rideNode;
    m_defaultChassisYF = h;
    setChassisYF(h);

    m3g::Group* chassis = newGroupUnder(body);
    m_nodes[SLOT_CHASSIS] = chassis;
    const int car = m_carIndex;
    // An M3G node can have one parent only, so it is detached from the scene before it joins the
    // chassis. An id the scene lacks yields null and the slot is not written, which lets optional
    // parts be absent.
    auto move = [&](int id, int slot) -> m3g::Node* {
        m3g::Node* node = AppEngine::helperOrphan(findNode(m_scene, id));
        if (!node) return nullptr;
        chassis->addChild(node);
        m_nodes[slot] = node;
        return node;
    };
    // A locked car skips the car's own appearance, yet the mesh is committed in both cases.
    auto dress = [&](m3g::Node* node, int kind, int flippedKind) {
        if (!node) return;
        if (!locked) AppEngine::helperApplyCarAppearance(node, flipped ? flippedKind : kind, car);
        AppEngine::helperCommitMesh(node);
    };
    move(ID_BODY_HIGH, SLOT_BODY_HIGH);
    move(ID_PART_LOD1, SLOT_PART_LOD1);
    dress(move(ID_PART_KITLESS, SLOT_PART_KITLESS), APPEARANCE_PART, APPEARANCE_PART_FLIPPED);
    dress(move(ID_PART_KIT, SLOT_PART_KIT), APPEARANCE_PART, APPEARANCE_PART_FLIPPED);
    move(ID_PART2_LOD1, SLOT_PART2_LOD1);
    dress(move(ID_PART2_LOD0, SLOT_PART2_LOD0), APPEARANCE_PART2, APPEARANCE_PART2_FLIPPED);
    AppEngine::helperCommitMesh(move(ID_BODY_LOW, SLOT_BODY_LOW));
    AppEngine::helperCommitMesh(move(ID_BODYKIT_LOW, SLOT_BODYKIT_LOW));
    // The body kit is optional and has a texture of its own, apart from the body's. The reference
    // to the image is given back once it has been applied.
    if (m3g::Node* kit = move(ID_BODYKIT, SLOT_BODYKIT)) {
        AppEngine::helperApplyCarAppearance(kit, flipped ? APPEARANCE_BODYKIT_FLIPPED : APPEARANCE_BODYKIT,
                                            car);
        m3g::Image2D* image = engine->getResourceManager().cachedLoadM3GImage2D(
            locked ? RES_LOCKED_TEXTURE : engine->getCarTextureBodykitResID(car));
        if (image) AppEngine::helperApplyTexture(kit, image);
        midp::DECREF(image);
    }

    // The wheels hang from the ride node's parent, so changes of ride height and body transform do
    // not carry them along. The body is the fallback when that parent is not a group.
    auto* wheelsParent = m3g::m3g_cast<m3g::Group>(rideNode->getParent());
    m3g::Group* wheels = newGroupUnder(wheelsParent ? wheelsParent : body);
    // Beside the body the wheels do not inherit its scale, so they get the same one here.
    AppEngine::setScaleSafex(wheels, SCALE_BODY);
    m_nodes[SLOT_WHEELS] = wheels;
    const int carriers[4] = {SLOT_CARRIER_FR, SLOT_CARRIER_FL, SLOT_CARRIER_RR, SLOT_CARRIER_RL};
    for (int slot : carriers) {
        m3g::Group* carrier = newGroupUnder(wheels);
        // Left carriers face the other way. setWheelSteeringAngle adds the same half turn again
        // and setWheelRotation reverses the roll, so the three must agree.
        const bool turned = slot == SLOT_CARRIER_FL || slot == SLOT_CARRIER_RL;
        carrier->setOrientationx(turned ? HALF_TURN : 0, 0, ONE, 0);
        m_nodes[slot] = carrier;
    }

    if (shadow) {
        // The shadow came from the cache and a node cannot have two parents, so each car hangs its
        // own copy.
        auto* copy = m3g::m3g_cast<m3g::Node>(shadow->duplicate());
        if (copy) {
            AppEngine::helperCommitMesh(copy);
            shadowParent->addChild(copy);
            // The copy is outside the body group, so the body scale is multiplied in by hand.
            AppEngine::setScaleSafex(copy, MathExt::Fmul(SCALE_PART, SCALE_BODY));
            m_nodes[SLOT_SHADOW] = copy;
        }
    }

    AppEngine::setScaleSafex(carGroup, SCALE_CAR);
    const int parts[] = {SLOT_BODY_HIGH,  SLOT_PART_LOD1, SLOT_PART_KITLESS, SLOT_PART_KIT, SLOT_PART2_LOD1,
                         SLOT_PART2_LOD0, SLOT_BODY_LOW,  SLOT_BODYKIT_LOW,  SLOT_BODYKIT};
    // Runs after every move, when the slots hold their final nodes. Parts the scene lacked reach
    // the helper as null.
    for (int slot : parts) AppEngine::setScaleSafeByJSR184_CAR_SCALE(getNode(slot));
    return true;
}
