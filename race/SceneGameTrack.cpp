// The track: loading the layout file into section groups, the spline and the
// placed objects, the section of a point, and the window of visible sections
// around the player.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/loop/AppEngine.h"
#include "engine/tables/Event.h"
#include "framework/ResourceManager.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/Mesh.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "race/SceneGame.h"
#include "race/TrackLayout.h"
#include "runtime/lang/System.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Spline distances and positions here are 16.16 fixed point, so this is 65 world units ahead of
// the reference distance.
constexpr int TRACK_LOOK_AHEAD_F = 65 << 16;
constexpr int TRACK_LOOK_BEHIND_FOCUS_F = 12 << 16;
constexpr int PIECE_SCALE_F = 6554;  // 0.1: the environment's meshes are ten times the world
// Object-table kinds with a meaning of their own: the start and finish lines and the body-kit car.
constexpr int OBJECT_KIND_START_LINE = 45;
constexpr int OBJECT_KIND_FINISH_LINE = 46;
constexpr int OBJECT_KIND_BODYKIT_CAR = 13;

// Lighting flags of the piece codes that have any (the colour a car takes in
// the section).
constexpr struct {
    short code;
    int flags;
} PIECE_LIGHTING[] = {
    {0, 0x10400},  {3, 0x800},   {24, 0x401},   {38, 0x4800},   {48, 0x2400}, {51, 0x800},  {54, 0x10800},
    {61, 0x20000}, {68, 0x8400}, {92, 0x201},   {106, 0x11000}, {112, 0x88},  {114, 0x82},  {116, 0x80},
    {118, 0x90},   {143, 0x84},  {145, 0x9000}, {159, 0x20},    {207, 0x201}, {237, 0x201}, {248, 0x201},
    {389, 0x108},  {392, 0x102}, {394, 0x100},  {396, 0x110},   {503, 0x201}, {515, 0x201}, {523, 0x201},
    {536, 0x48},   {539, 0x40},  {541, 0x50},
};

// 1.0 in 16.16 fixed point, used as the fourth coordinate of a point and to turn whole yaw values
// into fixed point.
constexpr int ONE = 65536;

}  // namespace

// A linear search that gives 0 for a code without an entry. Code 0 is a real entry (0x10400), so
// it does not mean "no piece". buildTrack ORs the results over a section: pieces 3 and 24 together
// give 0x800 | 0x401 = 0xC01.
int SceneGame::getPieceLightingFlags(int pieceCode) {
    for (const auto& entry : PIECE_LIGHTING) {
        if (entry.code == pieceCode) return entry.flags;
    }
    return 0;
}

// Takes the piece library from one resource and the layout from another, then builds the track.
// Both branches end in buildTrack, so the previous track is replaced even when the layout block
// cannot be loaded.
void SceneGame::loadTrack(int trackResId, int environmentResId) {
    AppEngine* engine = getEngine();
    // The environment's first world is the piece library; every other root is let
    // go.
    m3g::World* library = nullptr;
    midp::array<m3g::Object3D*> roots = engine->getResourceManager().loadM3GFile(environmentResId);
    for (int i = 0; i < roots.length; ++i) {
        m3g::World* world = m3g::m3g_cast<m3g::World>(roots[i]);
        // Later worlds fall into the else branch along with roots that are no world. With no world
        // at all the library stays null: copyPiece then returns null for each piece, and the
        // sections are built without meshes.
        if (world && !library) {
            library = world;
        } else {
            midp::DECREF(roots[i]);
        }
    }
    const char* fileName = ResourceManager::getFileName(trackResId);
    std::string problem;
    midp::array<signed char> bytes = engine->loadBlock(static_cast<short>(trackResId), &problem);
    if (problem.empty()) {
        loadTrackLayout(bytes, fileName, library);
    } else {
        // A layout that cannot be read is said as such; the track stays empty, as for a refused one.
        std::fprintf(stderr, "%s: %s\n", fileName ? fileName : "track layout", problem.c_str());
        buildTrack(TrackLayout(), library);
    }
    // The library is held until here because buildTrack duplicates its pieces; by now either
    // branch has finished with it.
    midp::DECREF(library);
}

// Gives the reader the node count of each spline piece and the number of object types, the same
// engine tables buildTrack looks up by splineId and object type. The result says whether the
// layout was taken; the track is rebuilt in either case.
bool SceneGame::loadTrackLayout(const midp::array<signed char>& bytes, const char* fileName,
                                m3g::World* pieceLibrary) {
    AppEngine* engine = getEngine();
    TrackLayout::Limits limits;
    limits.splineNodeCounts = midp::array<int>(engine->getNumSplinePieces());
    for (int i = 0; i < limits.splineNodeCounts.length; ++i) {
        limits.splineNodeCounts[i] = engine->getSplineNodes(i).length;
    }
    limits.objectTypes = engine->getNumObjectTypes();

    TrackLayout layout;
    const bool taken = layout.read(bytes, fileName, limits);
    buildTrack(layout, pieceLibrary);
    return taken;
}

// Finds the library child by index, expects a group there and duplicates that group's first child.
// A null result means the piece is not drawn; buildTrack skips it but still counts its lighting
// flags.
m3g::Node* SceneGame::copyPiece(m3g::World* pieceLibrary, int child) {
    if (!pieceLibrary || child >= pieceLibrary->getChildCount()) return nullptr;
    m3g::Group* holder = m3g::m3g_cast<m3g::Group>(pieceLibrary->getChild(child));
    if (!holder || holder->getChildCount() == 0) return nullptr;
    // A scene node can have only one parent, so each use of a piece needs its own copy; the
    // library keeps the original for other sections.
    m3g::Node* copy = static_cast<m3g::Node*>(holder->getChild(0)->duplicate());
    if (!copy) return nullptr;
    // Lights drawn over the road blend additively without hiding what lies behind
    // them.
    m3g::Mesh* mesh = m3g::m3g_cast<m3g::Mesh>(copy);
    // Only the first submesh is examined, and only when the copy is itself a mesh. Other nodes
    // keep their appearance as loaded.
    m3g::Appearance* appearance = mesh ? mesh->getAppearance(0) : nullptr;
    m3g::CompositingMode* mode = appearance ? appearance->compositingMode : nullptr;
    if (mode && mode->blending == m3g::CompositingMode::ALPHA_ADD) {
        // With the depth test on, nearer geometry still covers the light; with depth writing off,
        // the light does not block what is drawn after it.
        mode->setDepthTestEnable(true);
        mode->setDepthWriteEnable(false);
        appearance->setLayer(PIECE_LAYER_ADDITIVE);
    } else if (mode && mode->blending == m3g::CompositingMode::ALPHA) {
        appearance->setLayer(PIECE_LAYER_ALPHA);
    }
    AppEngine::setScalex(copy, PIECE_SCALE_F);
    AppEngine::helperCommitMesh(copy);
    return copy;
}

// The order matters. Sections supply the rectangles and spline nodes; the built spline and the
// rectangles then place the objects; the object tables finally give the line distances and the
// wreck count.
void SceneGame::buildTrack(const TrackLayout& layout, m3g::World* pieceLibrary) {
    AppEngine* engine = getEngine();
    m_trackSpline->clear();

    // A new track group replaces the old one in the world; it holds the section
    // groups.
    releaseTrack();
    midp::assignRef(m_trackGroup, new m3g::Group());
    if (m_world) m_world->addChild(m_trackGroup);

    const int sections = static_cast<int>(layout.sections.size());
    m_trackSectionCount = static_cast<signed char>(sections);
    m_trackSectionGroups = midp::array<m3g::Group*>(sections);
    m_trackSectionRects = midp::array<BoundingRectangle>(sections);

    m3g::Transform placement;
    midp::array<int> point(4);
    for (int i = 0; i < sections; ++i) {
        const TrackLayout::Section& s = layout.sections[i];
        const bool mirrored = (s.flags & TrackLayout::FLAG_MIRRORED) != 0;
        TrackLayout::placement(placement, s);

        m3g::Group* group = new m3g::Group();
        group->setTransform(&placement);
        // Groups start hidden so that the first updateTrackVisibility sees a change for each
        // section in the window and runs showTrackSection, which creates the objects. A group
        // enabled here would count as already shown and its objects would be missing.
        group->setRenderingEnable(false);
        int lightingFlags = 0;
        for (const TrackLayout::Piece& piece : s.pieces) {
            lightingFlags |= getPieceLightingFlags(piece.code);
            if (m3g::Node* copy = copyPiece(pieceLibrary, piece.child)) group->addChild(copy);
        }
        m_trackGroup->addChild(group);
        m_trackSectionGroups[i] = group;

        midp::array<midp::array<int>> nodes = engine->getSplineNodes(s.splineId);
        for (int n = 0; n < nodes.length; ++n) {
            point[0] = nodes[n][0];
            point[1] = nodes[n][1];
            point[2] = nodes[n][2];
            // The fourth coordinate must be one for the placement's translation to apply.
            // transformx writes its result back into the array, so all four values are set again
            // for each node.
            point[3] = ONE;
            AppEngine::transformx(&placement, point);
            // Mirroring swaps left and right, so the node's signed fourth value changes sign with
            // it: 3 becomes -3.
            const int rating = mirrored ? -nodes[n][3] : nodes[n][3];
            // Nodes go in section by section, so the nodes of one section are consecutive on the
            // spline. The index i stored with each node is what leads from a distance back to a
            // section.
            m_trackSpline->addNode(point[0], point[1], point[2], rating, s.flags, lightingFlags, i);
        }

        // The rectangle around the piece's box as placed.
        midp::array<int> box = engine->getSplineBoundingBox(s.splineId);
        BoundingRectangle& rect = m_trackSectionRects[i];
        // All four corners are needed because a turned piece can exchange its extremes. A box from
        // (0, 0) to (10, 20), turned so that (x, z) becomes (z, -x), yields the rectangle from (0,
        // -10) to (20, 0).
        const int corners[4][2] = {{box[0], box[1]}, {box[0], box[3]}, {box[2], box[1]}, {box[2], box[3]}};
        for (int c = 0; c < 4; ++c) {
            point[0] = corners[c][0];
            point[1] = 0;
            point[2] = corners[c][1];
            point[3] = ONE;
            AppEngine::transformx(&placement, point);
            // The first corner seeds the rectangle; starting from zeros would stretch it to the
            // world origin.
            if (c == 0) rect = BoundingRectangle(point[0], point[2], point[0], point[2]);
            rect.minX = std::min(rect.minX, point[0]);
            rect.minZ = std::min(rect.minZ, point[2]);
            rect.maxX = std::max(rect.maxX, point[0]);
            rect.maxZ = std::max(rect.maxZ, point[2]);
        }
    }
    const bool pointToPoint = (m_trackFlags & AppEngine::TRACK_FLAG_POINT_TO_POINT) != 0;
    // Runs once all nodes are in, and before the object distances and the maximum distance are
    // read from the spline.
    m_trackSpline->buildSpline(!pointToPoint);

    // The placed objects, each on the spline of its section.
    const int objects = static_cast<int>(layout.objects.size());
    // These arrays are parallel: one index describes one layout object in all of them, and
    // showTrackSection stores that index in the created object as its reference id.
    m_objectLateralOffsets = midp::array<int>(objects);
    m_objectDistances = midp::array<int>(objects);
    m_objectYaws = midp::array<short>(objects);
    m_objectSections = midp::array<short>(objects);
    m_objectKinds = midp::array<signed char>(objects);
    m_objectSpawned = midp::array<bool>(objects);
    midp::array<int> onSpline(2);
    for (int i = 0; i < objects; ++i) {
        const TrackLayout::Object& o = layout.objects[i];
        const int section = determineObjectTrackSection(o.x, o.z);
        // An object outside all rectangles is only reported. It keeps its table entry with section
        // -1, which showTrackSection never matches, yet its kind still counts in the line search
        // and the wreck count below.
        if (section == -1) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "object outside bounding box: index, refType, section, x, "
                          "z: %d, %d, %d, %d, %d",
                          i, o.type, section, o.x >> 16, o.z >> 16);
            midp::System::println(line);
        }
        m_trackSpline->coordWorldToSpline(onSpline, o.x, o.z, section);
        m_objectLateralOffsets[i] = onSpline[0];
        m_objectDistances[i] = onSpline[1];
        m_objectYaws[i] = static_cast<short>(o.yaw);
        m_objectSections[i] = static_cast<short>(section);
        m_objectKinds[i] = static_cast<signed char>(o.type);
    }

    // Start and finish lines: a point-to-point track has them where its first
    // start and finish objects lie (at its ends when it has none) and one lap; a
    // circuit starts and ends at 0.
    const int maxDistance = m_trackSpline->getMaxDistance();
    m_startDistance = 0;
    m_finishDistance = maxDistance;
    if (pointToPoint) {
        const int start = AppEngine::indexOf(OBJECT_KIND_START_LINE, m_objectKinds);
        const int finish = AppEngine::indexOf(OBJECT_KIND_FINISH_LINE, m_objectKinds);
        if (start >= 0) m_startDistance = m_objectDistances[start];
        if (finish >= 0) m_finishDistance = m_objectDistances[finish];
        m_lapCount = 1;
    }

    // The wrecks a chasedown asks for: the cars placed on the track, or the
    // event's opponents when the player has a car and their number differs.
    m_chasedownWreckTarget = 0;
    for (int i = 0; i < objects; ++i) {
        if (engine->getObjectFlags(m_objectKinds[i]) & OBJECT_FLAG_PLACED_CAR) ++m_chasedownWreckTarget;
    }
    // With three placed cars and five opponents the target becomes five. Without an active car, or
    // in another event type, the count of placed cars stands.
    if (engine->rmsGetActiveCarIndex() != -1 && m_eventType == Event::TYPE_CHASEDOWN) {
        const int opponents = engine->getCurrentEvent().m_opponentCars.length;
        if (opponents != m_chasedownWreckTarget) m_chasedownWreckTarget = opponents;
    }
}

// The group leaves the world before its reference is dropped. The section array is emptied too,
// since its pointers lead to children of that group; updateTrackVisibility then sees no sections
// and does nothing.
void SceneGame::releaseTrack() {
    if (m_trackGroup && m_world) m_world->removeChild(m_trackGroup);
    midp::releaseRef(m_trackGroup);
    m_trackSectionGroups = {};
}

// Rectangles of neighbouring sections can overlap. A valid hint that contains the point wins;
// otherwise the lowest index does. If sections 2 and 3 both contain it, hint 3 gives 3 and no
// usable hint gives 2. The result is -1 when none does.
int SceneGame::determineObjectTrackSection(int x, int z, int hint) {
    if (hint >= 0 && hint < m_trackSectionRects.length && m_trackSectionRects[hint].contains(x, z))
        return hint;
    for (int i = 0; i < m_trackSectionRects.length; ++i) {
        if (m_trackSectionRects[i].contains(x, z)) return i;
    }
    return -1;
}

// The pointer leads into the array that buildTrack replaces, so it should not be kept across a
// track load.
const BoundingRectangle* SceneGame::getTrackSectionBoundingRect(int section) const {
    if (section < 0 || section >= m_trackSectionRects.length) return nullptr;
    return &m_trackSectionRects[section];
}

m3g::Group* SceneGame::getTrackSectionGroup(int section) const {
    if (section < 0 || section >= m_trackSectionGroups.length) return nullptr;
    return m_trackSectionGroups[section];
}

// Lets the placed cars be created again, but creates nothing itself: a section already visible
// must be hidden and shown once more before its cars appear.
void SceneGame::clearPlacedObjectsSpawned() {
    for (int i = 0; i < m_objectSpawned.length; ++i) m_objectSpawned[i] = false;
}

void SceneGame::updateTrackVisibility() {
    // -1 means no camera override; then the player's car sets the reference, or distance 0 when
    // there is no car.
    int reference = m_cameraOverrideDistance;
    if (reference == -1) reference = m_playerCar ? m_playerCar->getSplineDistance() : 0;
    const bool focusBehind = m_focusActive && m_focusTarget && m_focusTarget->getDistanceFromPlayerF() < 0;
    updateTrackVisibility(reference, focusBehind ? TRACK_LOOK_BEHIND_FOCUS_F : TRACK_LOOK_BEHIND_F);
}

void SceneGame::updateTrackVisibility(int reference, int lookBehind) {
    const int sections = m_trackSectionGroups.length;
    if (sections == 0 || m_trackSpline->getNodeCount() < TrackLayout::MIN_NODES) return;
    NonUniformSpline* spline = m_trackSpline;
    auto sectionAt = [spline](long long distance) {
        const long long bound = INT32_MAX;
        // The sum is made in 64 bits and clamped before narrowing, so a reference near the int
        // limits cannot overflow; normaliseDistance then brings it onto the spline.
        const int wrapped = spline->normaliseDistance(static_cast<int>(std::clamp(distance, -bound, bound)));
        return spline->getSectionAtNode(spline->getNodeAtDistance(wrapped));
    };
    const int first = sectionAt(static_cast<long long>(reference) - lookBehind);
    const int last = sectionAt(static_cast<long long>(reference) + TRACK_LOOK_AHEAD_F);

    for (int s = 0; s < sections; ++s) {
        // The window may run over the end of the spline. Of 30 sections, first 28 and last 2 show
        // 28, 29, 0, 1 and 2; first 3 and last 6 show just 3 to 6.
        const bool visible = first <= last ? (s >= first && s <= last) : (s >= first || s <= last);
        m3g::Group* group = m_trackSectionGroups[s];
        // Acting only on a change keeps showTrackSection from creating the same objects again on
        // each update.
        if (visible == group->renderingEnabled) continue;
        group->setRenderingEnable(visible);
        if (visible) {
            showTrackSection(s);
        } else {
            hideTrackSection(s);
        }
    }
}

void SceneGame::showTrackSection(int section) {
    AppEngine* engine = getEngine();
    const bool noPlacedCars = m_eventType == Event::TYPE_CHASEDOWN || m_eventType == Event::TYPE_COP_TAKEOUT;
    for (int i = 0; i < m_objectKinds.length; ++i) {
        if (m_objectSections[i] != section) continue;
        const int kind = m_objectKinds[i];
        const int flags = engine->getObjectFlags(kind);
        if (flags & OBJECT_FLAG_NOT_PLACED) continue;
        // hideTrackSection leaves alone objects that are neither props nor without collision, so a
        // placed car can outlive its section's visibility. The spawned flag prevents a second
        // copy; other kinds ignore it and are created at each showing.
        if ((flags & OBJECT_FLAG_PLACED_CAR) && (m_objectSpawned[i] || noPlacedCars)) continue;
        TrackObject* object = createObject(kind, -1, m_objectDistances[i], m_objectLateralOffsets[i]);
        // When no object could be created the spawned flag stays unset, so a placed car is tried
        // again the next time its section appears.
        if (!object) continue;
        object->setObjectRefId(static_cast<short>(i));
        // The table holds whole values: a yaw of 90 is passed on as 5898240.
        object->setObjectYaw(m_objectYaws[i] * ONE);
        m_objectSpawned[i] = true;
        if (kind == OBJECT_KIND_BODYKIT_CAR && object->getCarModel()) {
            object->getCarModel()->setVisibilityBodykit(true);
        }
    }

    // The section's line marker: the start line of lap races while laps are
    // counted, else the finish line of a track whose finish is not at the end of
    // the spline.
    const bool lapRace = m_eventType == Event::TYPE_CIRCUIT || m_eventType == Event::TYPE_LAP_KO ||
                         m_eventType == Event::TYPE_DRIFT_MODE;
    // -1 stands for no marker, because 0 is a valid distance: a circuit's start line lies there.
    int marker = -1;
    if (section == m_startSection && lapRace && m_playerCar && m_playerCar->getNumLapsCompleted() >= 0) {
        marker = m_startDistance;
    } else if (section == m_finishSection && m_finishDistance != m_trackSpline->getMaxDistance()) {
        marker = m_finishDistance;
    }
    if (marker != -1) createObject(TrackObject::TYPE_LINE_MARKER, -1, marker, 0);
}

// Destroys what showTrackSection can create anew, and loose objects without collision that are in
// the section now.
void SceneGame::hideTrackSection(int section) {
    for (int i = 0; i < m_allObjects.length; ++i) {
        TrackObject* object = m_allObjects[i];
        if (!object || !object->isInitialised()) continue;
        const int ref = object->getObjectRefId();
        // A prop belongs to the section in its table entry, not to where it is now, so one pushed
        // into the next section still goes with its own. The range checks must come before the
        // lookup.
        const bool placedProp = object->getFlags(TrackObject::FLAG_PROP) && ref >= 0 &&
                                ref < m_objectSections.length && m_objectSections[ref] == section;
        const bool looseParticle =
            object->getFlags(TrackObject::FLAG_NO_COLLISION) && object->getSplineSection() == section;
        if (placedProp || looseParticle) object->destroy();
    }
}
