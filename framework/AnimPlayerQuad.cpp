// The quad animation player: play operations, stepping through keyframes and writing the meshes.
#include "framework/AnimPlayerQuad.h"

#include <algorithm>
#include <climits>

#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"

// Moves a position through keyframes and writes the blended attribute values into the quad meshes.
// The position is m_keyframe plus m_keyTime, the milliseconds past that keyframe towards the next
// one, and it means the same in both directions, so a change of direction needs no conversion. The
// play methods set the ends, loop and direction. While playing, update adds or subtracts time,
// lets nextFrame or previousFrame cross the keyframes, and finishes with refreshMeshes. The
// attributes must exist before setNumKeyframes, which sizes their value tables.
AnimPlayerQuad::AnimPlayerQuad(QuadEffectManager* manager, int tag) : m_quadManager(manager), m_tag(tag) {}

void AnimPlayerQuad::setNumAttributes(int n) {
    m_attributes = midp::array<QuadAttrib>(std::max(0, n));
}

// An index outside the attributes is ignored. The mesh pointer is stored and never deleted here;
// kind selects the field that refreshMeshes writes.
void AnimPlayerQuad::setupAttribute(int i, QuadMesh* mesh, int kind) {
    if (i < 0 || i >= m_attributes.length) return;
    m_attributes[i].m_mesh = mesh;
    m_attributes[i].m_attribute = kind;
}

void AnimPlayerQuad::setNumKeyframes(int n) {
    n = std::max(0, n);
    m_keyDurations = midp::array<int>(n);
    for (int i = 0; i < m_attributes.length; ++i) m_attributes[i].m_values = midp::array<int>(n);
    m_from = 0;
    m_to = std::max(0, n - 1);
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow; without keyframes the result is 0.
int AnimPlayerQuad::clampKeyframe(int keyframe) const {
    return std::clamp(keyframe, 0, std::max(0, keyframeCount() - 1));
}

void AnimPlayerQuad::addTime(long long ms) {
    m_keyTime = static_cast<int>(std::clamp<long long>(m_keyTime + ms, INT_MIN, INT_MAX));
}

// A player already in motion keeps its position unless a restart is asked for, so a reversed
// animation turns round where it stands. At the last keyframe nothing is left to play and the
// player stops at once, as it does with a single keyframe.
void AnimPlayerQuad::playAnim(int flags) {
    const int count = keyframeCount();
    if (count == 0) return;
    if (!m_playing || (flags & QuadEffectManager::QUAD_PLAY_RESTART)) {
        m_keyframe = 0;
        m_keyTime = 0;
        m_playing = true;
        refreshMeshes();
    }
    m_from = 0;
    m_to = count - 1;
    m_loop = flags & QuadEffectManager::QUAD_PLAY_LOOP;
    m_reverse = false;
    m_playing = m_keyframe != count - 1;
}

void AnimPlayerQuad::playAnimReverse(int flags) {
    const int count = keyframeCount();
    if (count == 0) return;
    if (!m_playing || (flags & QuadEffectManager::QUAD_PLAY_RESTART)) {
        m_keyframe = count - 1;
        m_keyTime = 0;
        m_playing = true;
        refreshMeshes();
    }
    m_from = count - 1;
    m_to = 0;
    m_loop = flags & QuadEffectManager::QUAD_PLAY_LOOP;
    m_reverse = true;
    // Keyframe 0 with time left is still inside the first interval, so going backwards both parts
    // of the position must be zero before nothing remains.
    m_playing = m_keyframe != 0 || m_keyTime != 0;
}

// Keeps the current position when it lies inside the range, otherwise jumps to from. Equal ends
// count as reverse, and every position is then outside, so the player snaps to that keyframe and
// stops.
void AnimPlayerQuad::playAnimAcross(int flags, int from, int to) {
    if (keyframeCount() == 0) return;
    from = clampKeyframe(from);
    to = clampKeyframe(to);
    m_playing = true;
    m_from = from;
    m_to = to;
    m_loop = flags & QuadEffectManager::QUAD_PLAY_LOOP;
    m_reverse = to <= from;
    // The keyframe names the lower end of its interval, so the higher end of the range is excluded
    // both ways. From 5 back to 2, keyframes 2 to 4 are inside.
    const bool outside =
        m_reverse ? (m_keyframe < to || m_keyframe >= from) : (m_keyframe < from || m_keyframe >= to);
    if ((flags & QuadEffectManager::QUAD_PLAY_RESTART) || outside) {
        m_keyframe = from;
        m_keyTime = 0;
        refreshMeshes();
    }
    m_playing = m_keyframe != to || m_keyTime != 0;
}

void AnimPlayerQuad::playAnimTo(int keyframe) {
    if (keyframeCount() == 0) return;
    keyframe = clampKeyframe(keyframe);
    if (m_keyTime == 0 && m_keyframe == keyframe) {
        m_playing = false;
        return;
    }
    m_playing = true;
    m_to = keyframe;
    m_loop = false;
    // On the target keyframe but with time past it, the way there is backwards, hence the
    // equality.
    m_reverse = m_keyframe >= keyframe;
    // Going back from inside an interval, the start is its upper end: at keyframe 2 plus 30 ms,
    // m_from becomes 3.
    m_from = clampKeyframe((m_reverse && m_keyTime != 0) ? m_keyframe + 1 : m_keyframe);
}

void AnimPlayerQuad::update(int ms) {
    if (!m_playing || keyframeCount() == 0) return;
    // A pass over a loop that consumes no time would repeat forever: it ends the stepping, on the
    // loop's start.
    int wraps = 0;
    int timeAtWrap = 0;
    if (!m_reverse) {
        addTime(ms);
        while (m_playing && m_keyTime >= duration(m_keyframe)) {
            // Must match the branch in which nextFrame wraps, or the guard below misses a loop.
            // The last interval starts at m_to - 1, so a loop goes from its end straight to
            // m_from.
            const bool wrapping = m_loop && !(m_keyframe < m_to - 1 && m_keyframe + 1 < keyframeCount());
            if (wrapping && wraps++ > 0 && m_keyTime >= timeAtWrap) {
                m_keyframe = m_from;
                m_keyTime = 0;
                break;
            }
            if (wrapping) timeAtWrap = m_keyTime;
            nextFrame();
        }
    } else {
        // Widened before negating, because the negative of INT_MIN does not fit an int.
        addTime(-static_cast<long long>(ms));
        while (m_playing && m_keyTime < 0) {
            const bool wrapping = m_loop && !(m_keyframe > m_to && m_keyframe > 0) && m_from > 0;
            if (wrapping && wraps++ > 0 && m_keyTime <= timeAtWrap) {
                m_keyframe = m_from;
                m_keyTime = 0;
                break;
            }
            if (wrapping) timeAtWrap = m_keyTime;
            previousFrame();
        }
    }
    refreshMeshes();
}

// Time beyond the interval carries over. With durations 100 and 200, 250 ms from keyframe 0 gives
// keyframe 1 plus 150 ms. At the end without a loop the rest is dropped and the position rests
// exactly on m_to.
void AnimPlayerQuad::nextFrame() {
    if (m_keyframe < m_to - 1 && m_keyframe + 1 < keyframeCount()) {
        addTime(-static_cast<long long>(duration(m_keyframe)));
        ++m_keyframe;
    } else if (m_loop) {
        addTime(-static_cast<long long>(duration(m_keyframe)));
        m_keyframe = m_from;
    } else {
        m_keyTime = 0;
        m_keyframe = m_to;
        m_playing = false;
    }
}

// Called with a negative time, which becomes an offset into the interval before: keyframe 2 at -30
// ms, with 100 ms between 1 and 2, becomes keyframe 1 plus 70 ms.
void AnimPlayerQuad::previousFrame() {
    if (m_keyframe > m_to && m_keyframe > 0) {
        --m_keyframe;
        addTime(duration(m_keyframe));
    } else if (m_loop && m_from > 0) {
        // A backward loop returns to the interval that ends on m_from.
        m_keyframe = m_from - 1;
        addTime(duration(m_from - 1));
    } else {
        m_keyTime = 0;
        m_keyframe = m_to;
        m_playing = false;
    }
}

void AnimPlayerQuad::refreshMeshes() {
    const int count = keyframeCount();
    if (count == 0) return;
    const int k = std::clamp(m_keyframe, 0, count - 1);
    const bool between = m_keyTime != 0 && k + 1 < count;
    // The fraction of the interval, kept within it so the blend stays between its two values.
    const int f = between ? std::clamp(MathExt::Fdiv(m_keyTime, duration(k)), 0, 65536) : 0;
    for (int i = m_attributes.length - 1; i >= 0; --i) {
        QuadAttrib& attribute = m_attributes[i];
        if (!attribute.m_mesh || attribute.m_values.length != count) continue;
        const int a = attribute.m_values[k];
        int value = a;
        if (between) {
            const int b = attribute.m_values[k + 1];
            // Worked in 64 bits because the difference of two ints can overflow. A quarter of the
            // interval is 16384, so 10 to 50 gives 10 + (40 * 16384 >> 16) = 20.
            if (a != b) value = static_cast<int>(a + ((static_cast<long long>(b) - a) * f >> 16));
        }
        QuadMesh& mesh = *attribute.m_mesh;
        switch (attribute.m_attribute) {
            case 0:
                mesh.m_offsetX = value;
                break;
            case 1:
                mesh.m_offsetY = value;
                break;
            case 2:
                mesh.m_width = value;
                break;
            case 3:
                mesh.m_height = value;
                break;
            case 4:
                mesh.m_alpha = value;
                break;
            default:
                mesh.m_rotation = value;
                break;
        }
        mesh.m_dirty = true;
    }
    // A second pass, so that a mesh fed by several attributes has all its new values before it is
    // handed to the layer.
    for (int i = m_attributes.length - 1; i >= 0; --i) {
        QuadMesh* mesh = m_attributes[i].m_mesh;
        if (mesh && mesh->m_dirty) m_quadManager->updateMesh(mesh);
    }
}

void AnimPlayerQuad::snapToFrame(int keyframe) {
    if (keyframeCount() == 0) return;
    m_keyframe = clampKeyframe(keyframe);
    m_keyTime = 0;
    m_playing = false;
    refreshMeshes();
}

// Seeks by running update from the given keyframe, then puts the play state back. A negative time
// runs against the current direction with the two ends swapped. m_playing is forced on because
// update returns at once for a stopped player.
void AnimPlayerQuad::snapToTime(int keyframe, int ms) {
    if (keyframeCount() == 0) return;
    const bool playing = m_playing, reverse = m_reverse;
    const int from = m_from, to = m_to;
    m_keyframe = clampKeyframe(keyframe);
    m_keyTime = 0;
    m_playing = true;
    if (ms < 0) {
        ms = ms == INT_MIN ? INT_MAX : -ms;
        m_reverse = !m_reverse;
        std::swap(m_from, m_to);
    }
    update(ms);
    m_playing = playing;
    m_reverse = reverse;
    m_from = from;
    m_to = to;
}

int AnimPlayerQuad::getCurrentKeyframe() const {
    // Going backwards inside an interval, the keyframe last passed is its upper end: keyframe 2
    // plus 40 ms reports 3.
    return (m_reverse && m_keyTime != 0) ? m_keyframe + 1 : m_keyframe;
}

void AnimPlayerQuad::setMesh(QuadMesh* mesh) {
    for (int i = 0; i < m_attributes.length; ++i) m_attributes[i].m_mesh = mesh;
    refreshMeshes();
}
