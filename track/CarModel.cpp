// The car model's state: construction, class descriptor, queries, release and the ground
// rectangles read from the chassis scene.
#include "track/CarModel.h"

#include <cmath>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

// The factory expression makes an empty model: no car index, no nodes and no state bits until one
// of the load methods runs.
MIDP_DEFINE_CLASS_DESCRIPTOR(CarModel, "game.CarModel", new CarModel())

namespace {

// A double as an int, truncated toward zero; out-of-range values saturate and NaN gives 0.
int saturatingInt(double v) {
    // NaN has to be caught first, as every comparison with it is false and it would reach the
    // cast, which is undefined for values an int cannot hold.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

// Each texture is cut into four bands of 128, so row n uses texture 392 + n / 4 at offset (n % 4)
// * 128; row 5 gives 393 and 128.
const int CarModel::VINYL_TEX_DATA[VINYL_ROWS][2] = {
    {392, 0},   {392, 128}, {392, 256}, {392, 384}, {393, 0},   {393, 128}, {393, 256},
    {393, 384}, {394, 0},   {394, 128}, {394, 256}, {394, 384}, {395, 0},
};

const int CarModel::SMOKE_ANIMS[SMOKE_EMITTERS][3] = {
    {2, 1, 3}, {2, 1, 3}, {55, 56, 57}, {55, 56, 57}, {5, 4, 6}, {5, 4, 6},
};

CarModel::CarModel() = default;

CarModel::~CarModel() {
    releaseCar();
}

midp::Class* CarModel::getClass() {
    return new CarModelClass();
}

// Can be called repeatedly: on an empty model the loops and the node branch find nothing to
// release. The destructor, refuse and every load rely on this.
void CarModel::releaseCar() {
    releaseReflections();
    midp::releaseRef(m_scene);
    midp::releaseRef(m_animRig);
    midp::releaseRef(m_lightsAnim);
    for (int i = 0; i < m_markers.length; ++i) midp::DECREF(m_markers[i]);
    m_markers = midp::array<m3g::Node*>();
    for (int i = 0; i < SMOKE_EMITTERS; ++i) midp::releaseRef(m_smokeAnims[i]);
    if (m_nodes.length > 0) {
        m3g::Node* root = m_nodes[SLOT_ROOT];
        // The table is emptied before the tree is released, so no slot can point to a deleted
        // node. Only the root is released here; the other slots hold plain pointers into its tree.
        m_nodes = midp::array<m3g::Node*>();
        midp::DECREF(root);  // releases the assembled tree
    }
    m_carIndex = -1;
    // Clears the menu, locked and flipped bits too, so a load has to set its bits after this call.
    m_stateFlags = 0;
}

// A null what suppresses the printed line but still releases the model, so a failed assembly never
// leaves a half-built car behind.
void CarModel::refuse(int resource, const char* what) {
    if (what) {
        const char* name = ResourceManager::getFileName(resource);
        midp::String line(name ? name : "(no resource)");
        line += ": ";
        line += what;
        line += ", car not loaded";
        midp::System::println(line);
    }
    releaseCar();
}

void CarModel::setActive(bool active) {
    if (m_nodes.length == 0) return;
    m_stateFlags = active ? (m_stateFlags | STATE_ACTIVE) : (m_stateFlags & ~STATE_ACTIVE);
}

m3g::Node* CarModel::getNode(int slot) const {
    // An unassembled model has a table of length 0, so this check alone makes every slot read as
    // null.
    if (slot < 0 || slot >= m_nodes.length) return nullptr;
    return m_nodes[slot];
}

m3g::Group* CarModel::getRenderGroup() const {
    return m3g::m3g_cast<m3g::Group>(getNode(SLOT_ROOT));
}

bool CarModel::getVisibilityAll() const {
    return slotVisible(SLOT_ROOT);
}

bool CarModel::slotVisible(int slot) const {
    m3g::Node* node = getNode(slot);
    // Reads the node's own flag only; a node under a hidden parent still counts as visible, and an
    // empty slot counts as hidden.
    return node && node->renderingEnabled;
}

void CarModel::setSlotVisible(int slot, bool on) {
    if (m3g::Node* node = getNode(slot)) node->setRenderingEnable(on);
}

void CarModel::detachSlot(int slot) {
    m3g::Node* node = getNode(slot);
    if (!node) return;
    // The slot is cleared first because removeChild may drop the last reference to the node.
    m_nodes[slot] = nullptr;
    if (auto* parent = m3g::m3g_cast<m3g::Group>(node->getParent())) parent->removeChild(node);
}

midp::array<int>& CarModel::getBoundingBox() {
    return slotVisible(SLOT_BODYKIT) ? m_boundingBoxBodykit : m_boundingBox;
}

int CarModel::getBoundingWidth() {
    midp::array<int>& box = getBoundingBox();
    return box[2] - box[0];
}

int CarModel::getBoundingHeight() {
    midp::array<int>& box = getBoundingBox();
    // The rectangle lies on the ground, so this height is the extent along z, not the vertical
    // size of the car.
    return box[3] - box[1];
}

// The caller's array needs room for three values; it is left untouched when the result is false. A
// component of 131072 comes out as 13106, since 6553 is slightly under a tenth of 65536.
bool CarModel::getLocatorTranslation(midp::array<int>& out, int id) const {
    auto* node = m_scene ? m3g::m3g_cast<m3g::Node>(m_scene->find(id)) : nullptr;
    if (!node) return false;
    int t[3];
    node->getTranslationx(t);
    for (int i = 0; i < 3; ++i) out[i] = MathExt::Fmul(t[i], SCALE_PART);
    return true;
}

void CarModel::getBoundingBoxFromMesh(m3g::Mesh* mesh, midp::array<int>& out) {
    // Written first so that each early return below leaves four zeros.
    for (int i = 0; i < 4; ++i) out[i] = 0;
    m3g::VertexBuffer* buffer = mesh ? mesh->getVertexBuffer() : nullptr;
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    m3g::VertexArray* positions = buffer ? buffer->getPositions(scaleBias) : nullptr;
    if (!positions || positions->componentCount < 3) return;
    const int count = positions->getAccessibleVertexCount();
    if (count <= 0) return;
    const int components = positions->componentCount;
    midp::array<float> values(static_cast<long long>(count) * components);
    positions->get(0, count, values.elements());
    double minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    for (int v = 0; v < count; ++v) {
        double x = scaleBias[1] + static_cast<double>(scaleBias[0]) * values[v * components];
        double z = scaleBias[3] + static_cast<double>(scaleBias[0]) * values[v * components + 2];
        // The first vertex seeds all four limits. Starting from 0 instead would stretch a mesh
        // spanning x 5 to 9 into one spanning 0 to 9.
        if (v == 0 || x < minX) minX = x;
        if (v == 0 || x > maxX) maxX = x;
        if (v == 0 || z < minZ) minZ = z;
        if (v == 0 || z > maxZ) maxZ = z;
    }
    // Into race-car world units: the 0.1 of the car's parts, then the 0.128 of its car group.
    const double values4[4] = {minX, minZ, maxX, maxZ};
    // One mesh unit becomes 838.784, where 6553 is 0.1 in 16.16; a coordinate of 10 gives 8387 and
    // -10 gives -8387.
    for (int i = 0; i < 4; ++i) out[i] = saturatingInt(values4[i] * 6553.0 * 0.128);
}

void CarModel::extractBoundingBoxes() {
    if (!m_scene) return;
    auto* rect = m3g::m3g_cast<m3g::Group>(m_scene->find(ID_GROUND_RECT));
    // The rectangle is the first child of the marked group. A child that is not a mesh gives four
    // zeros, while a missing group leaves the stored rectangle as it was.
    if (rect) getBoundingBoxFromMesh(m3g::m3g_cast<m3g::Mesh>(rect->getChild(0)), m_boundingBox);
    auto* kitRect = m3g::m3g_cast<m3g::Group>(m_scene->find(ID_GROUND_RECT_BODYKIT));
    if (kitRect) getBoundingBoxFromMesh(m3g::m3g_cast<m3g::Mesh>(kitRect->getChild(0)), m_boundingBoxBodykit);
}
