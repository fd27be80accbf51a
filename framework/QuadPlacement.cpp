// The quad layer's visibility, placement, getters, hit tests and animations by number.
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"

namespace {

// A 16.16 sum in 64 bits, floored to whole pixels.
int pixels(long long fixed) {
    // The shift rounds toward minus infinity, not toward zero: 1.5 gives 1 and -0.5 gives -1.
    return static_cast<int>(fixed >> 16);
}

}  // namespace

// Serves meshes and groups alike, as both records have m_node. The null test and the read share
// one lock, so code taking the same lock cannot change the node between them. An unloaded record
// counts as hidden.
template <class Record>
bool QuadEffectManager::nodeShown(const Record& record) const {
    QuadLock lock(*this);
    return record.m_node && record.m_node->renderingEnabled;
}

// Only a loaded node is changed. For an unloaded record the call does nothing, and m_visible keeps
// its value in either case.
template <class Record>
void QuadEffectManager::showNode(Record& record, bool visible) {
    QuadLock lock(*this);
    if (record.m_node) record.m_node->setRenderingEnable(visible);
}

void QuadEffectManager::setMeshVisible(int mesh, bool visible) {
    if (validMesh(mesh)) showNode(m_meshes[mesh], visible);
}

void QuadEffectManager::setGroupVisible(int group, bool visible) {
    if (validGroup(group)) showNode(m_groups[group], visible);
}

// Looks at the mesh's own flag alone, so it can return true while the mesh's group is hidden.
bool QuadEffectManager::getMeshVisible(int mesh) const {
    return validMesh(mesh) && nodeShown(m_meshes[mesh]);
}

bool QuadEffectManager::getGroupVisible(int group) const {
    return validGroup(group) && nodeShown(m_groups[group]);
}

// Turns the anchor point into the centre the record stores. With x 100 and width 40, left gives
// 120, right gives 80 and neither bit leaves 100. Left wins over right and top over bottom. The
// offsets are not touched, so an animated shift still adds to the new place.
void QuadEffectManager::setMeshPosition(int mesh, int x, int y, int anchor) {
    if (!validMesh(mesh)) return;
    QuadMesh& record = m_meshes[mesh];
    // The 64-bit sums keep the additions from overflowing an int; the result is narrowed when
    // stored.
    long long cx = x, cy = y;
    if (anchor & ANCHOR_LEFT) {
        cx += record.m_width >> 1;
    } else if (anchor & ANCHOR_RIGHT) {
        cx -= record.m_width >> 1;
    }
    if (anchor & ANCHOR_TOP) {
        cy += record.m_height >> 1;
    } else if (anchor & ANCHOR_BOTTOM) {
        cy -= record.m_height >> 1;
    }
    record.m_x = static_cast<int>(cx);
    record.m_y = static_cast<int>(cy);
    // The record is only data until this passes its new state on to the node.
    updateMesh(&record);
}

void QuadEffectManager::setMeshBounds(int mesh, int x, int y, int width, int height, int anchor) {
    if (!validMesh(mesh)) return;
    // The size goes in first because setMeshPosition takes half of it to find the centre, and its
    // updateMesh call then covers both changes.
    m_meshes[mesh].m_width = width;
    m_meshes[mesh].m_height = height;
    setMeshPosition(mesh, x, y, anchor);
}

// Gives each loaded mesh of the group's own range the same anchor point instead of moving them by
// a common distance, so with a left anchor their left edges line up at x. Child groups are not
// visited.
void QuadEffectManager::setGroupPosition(int group, int x, int y, int anchor) {
    if (!validGroup(group)) return;
    const QuadGroup& record = m_groups[group];
    for (int m = record.m_firstMesh; m < record.m_firstMesh + record.m_meshCount; ++m) {
        if (meshLoaded(m)) setMeshPosition(m, x, y, anchor);
    }
}

void QuadEffectManager::setMeshAlpha(int mesh, int alpha) {
    if (!validMesh(mesh)) return;
    m_meshes[mesh].m_alpha = alpha;
    updateMesh(&m_meshes[mesh]);
}

// Points into the table itself. Writing a field through it does not reach the node until
// updateMesh runs for the record.
QuadMesh* QuadEffectManager::getMesh(int mesh) {
    return validMesh(mesh) ? &m_meshes[mesh] : nullptr;
}

// The centre as displayed, offset included. The sum is taken before rounding: 10.75 + 0.75 gives
// 11, where rounding each part first would give 10.
int QuadEffectManager::getMeshX(int mesh) const {
    return validMesh(mesh) ? pixels(static_cast<long long>(m_meshes[mesh].m_x) + m_meshes[mesh].m_offsetX)
                           : 0;
}

int QuadEffectManager::getMeshY(int mesh) const {
    return validMesh(mesh) ? pixels(static_cast<long long>(m_meshes[mesh].m_y) + m_meshes[mesh].m_offsetY)
                           : 0;
}

int QuadEffectManager::getMeshWidth(int mesh) const {
    return validMesh(mesh) ? pixels(m_meshes[mesh].m_width) : 0;
}

int QuadEffectManager::getMeshHeight(int mesh) const {
    return validMesh(mesh) ? pixels(m_meshes[mesh].m_height) : 0;
}

int QuadEffectManager::getMeshLeft(int mesh) const {
    if (!validMesh(mesh)) return 0;
    const QuadMesh& r = m_meshes[mesh];
    return pixels(static_cast<long long>(r.m_x) + r.m_offsetX - (r.m_width >> 1));
}

int QuadEffectManager::getMeshRight(int mesh) const {
    if (!validMesh(mesh)) return 0;
    const QuadMesh& r = m_meshes[mesh];
    return pixels(static_cast<long long>(r.m_x) + r.m_offsetX + (r.m_width >> 1));
}

// Half the height is subtracted because y grows downward.
int QuadEffectManager::getMeshTop(int mesh) const {
    if (!validMesh(mesh)) return 0;
    const QuadMesh& r = m_meshes[mesh];
    return pixels(static_cast<long long>(r.m_y) + r.m_offsetY - (r.m_height >> 1));
}

int QuadEffectManager::getMeshBottom(int mesh) const {
    if (!validMesh(mesh)) return 0;
    const QuadMesh& r = m_meshes[mesh];
    return pixels(static_cast<long long>(r.m_y) + r.m_offsetY + (r.m_height >> 1));
}

namespace {

// The rectangle test of a loaded, shown record, in 16.16 with 64-bit sums.
bool within(const QuadMesh& r, int x, int y, int marginX, int marginY) {
    // The point and margins come in whole pixels and are raised to 16.16 to match the record. Both
    // edges count as inside: centre 50, width 20 and margin 5 accept x from 35 to 65. Rotation is
    // ignored, so a turned quad is tested by its upright rectangle.
    const long long px = static_cast<long long>(x) << 16, py = static_cast<long long>(y) << 16;
    const long long cx = static_cast<long long>(r.m_x) + r.m_offsetX;
    const long long cy = static_cast<long long>(r.m_y) + r.m_offsetY;
    const long long mx = static_cast<long long>(marginX) << 16, my = static_cast<long long>(marginY) << 16;
    return px >= cx - (r.m_width >> 1) - mx && px <= cx + (r.m_width >> 1) + mx &&
           py >= cy - (r.m_height >> 1) - my && py <= cy + (r.m_height >> 1) + my;
}

}  // namespace

// Tests the mesh's own visibility but not its group's, unlike the overload taking a record.
bool QuadEffectManager::isPointWithinMesh(int mesh, int x, int y, int marginX, int marginY) const {
    if (!validMesh(mesh)) return false;
    const QuadMesh& r = m_meshes[mesh];
    return nodeShown(r) && within(r, x, y, marginX, marginY);
}

bool QuadEffectManager::isPointWithinMesh(const QuadMesh* mesh, int x, int y, int marginX,
                                          int marginY) const {
    if (!mesh || !nodeShown(*mesh)) return false;
    // Only the direct group is asked, not its parents, and group 0 is skipped. nodeShown takes and
    // releases the lock separately for mesh and group.
    if (mesh->m_group > 0 && !getGroupVisible(mesh->m_group)) return false;
    return within(*mesh, x, y, marginX, marginY);
}

// Null stands for a number out of range as well as for an empty table entry, so the methods below
// test the result and ignore such calls.
AnimPlayerQuad* QuadEffectManager::getAnim(int anim) const {
    return validAnim(anim) ? m_anims[anim] : nullptr;
}

bool QuadEffectManager::isAnimPlaying(int anim) const {
    const AnimPlayerQuad* player = getAnim(anim);
    return player != nullptr && player->m_playing;
}

void QuadEffectManager::playAnim(int anim, int flags) {
    if (AnimPlayerQuad* player = getAnim(anim)) player->playAnim(flags);
}

void QuadEffectManager::playAnimReverse(int anim, int flags) {
    if (AnimPlayerQuad* player = getAnim(anim)) player->playAnimReverse(flags);
}

void QuadEffectManager::playAnimTo(int anim, int keyframe) {
    if (AnimPlayerQuad* player = getAnim(anim)) player->playAnimTo(keyframe);
}

void QuadEffectManager::playAnimAcross(int anim, int flags, int from, int to) {
    if (AnimPlayerQuad* player = getAnim(anim)) player->playAnimAcross(flags, from, to);
}

// Hands the elapsed milliseconds to this one player.
void QuadEffectManager::updateAnim(int anim, int ms) {
    if (AnimPlayerQuad* player = getAnim(anim)) player->update(ms);
}

void QuadEffectManager::stopAnim(int anim) {
    // Clears the flag and nothing else: no keyframe is applied, so the mesh stays as the animation
    // last left it.
    if (AnimPlayerQuad* player = getAnim(anim)) player->m_playing = false;
}
