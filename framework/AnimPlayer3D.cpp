// The 3D animation player: ranges of anim3d.bin played on a node's keyframe timeline.
#include "framework/AnimPlayer3D.h"

#include <cstdint>

#include "framework/AnimationManager3D.h"
#include "m3g/Node.h"
#include "runtime/lang/String.h"

// Plays frame ranges from a shared table on a 3D node. startAnim turns a range's first and last
// frame into times, updateAnim moves the current time between them at the set speed, and each new
// time is handed to the node's animate. The window queries compare the current frame with the
// frame spans the table lists for the range. The table is held by plain pointer and must outlive
// the player.
MIDP_DEFINE_CLASS_DESCRIPTOR(AnimPlayer3D, "game.AnimPlayer3D", nullptr)

AnimPlayer3D::AnimPlayer3D(AnimationManager3D& table) : m_animManager3D(&table) {}

AnimPlayer3D::~AnimPlayer3D() {
    // Drops the player's reference to its node.
    setNode(nullptr);
}

midp::Class* AnimPlayer3D::getClass() {
    return new AnimPlayer3DClass();
}

void AnimPlayer3D::setNode(m3g::Node* node) {
    // The new node is counted before the old one is released, so setting the same node again
    // cannot free it in between.
    midp::INCREF(node);
    m3g::Node* old = m_animNode;
    m_animNode = node;
    midp::DECREF(old);
}

void AnimPlayer3D::animateNode() {
    // Without a node the time still advances, only nothing is posed.
    if (m_animNode) m_animNode->animate(m_animTime);
}

void AnimPlayer3D::startAnim(int range, bool restart, bool loop) {
    if (!enabled() || range < 0 || range >= m_animManager3D->animationCount()) return;
    if (restart || range != m_range) {
        m_range = range;
        // With 40 ms per frame, start frame 10 becomes time 400.
        m_rangeStart = m_animManager3D->m_startFrame[range] * m_frameMs;
        m_rangeEnd = m_animManager3D->m_endFrame[range] * m_frameMs;
        m_animTime = (m_flags & ANIM3D_REVERSE) ? m_rangeEnd : m_rangeStart;
    } else if (m_animTime > m_rangeEnd) {
        // A resumed range may have been left by setAnimWorldTime, which sets any time without a
        // limit.
        m_animTime = m_rangeEnd;
    } else if (m_animTime < m_rangeStart) {
        m_animTime = m_rangeStart;
    }
    // The flags are built anew, so the loop choice replaces the old one, while a direction set
    // beforehand survives.
    m_flags = ANIM3D_ENABLED | ANIM3D_PLAYING | (loop ? ANIM3D_LOOP : 0) | (m_flags & ANIM3D_REVERSE);
    animateNode();
}

// A speed of 128 is normal pace because of the shift by 7: 40 ms moves the time by 40, and at
// speed 64 by 20.
void AnimPlayer3D::updateAnim(int ms) {
    if ((m_flags & (ANIM3D_ENABLED | ANIM3D_PLAYING)) != (ANIM3D_ENABLED | ANIM3D_PLAYING)) return;
    // 64-bit so that no time or speed overflows; the result always lies near the range.
    int64_t step = (static_cast<int64_t>(ms) * m_speed) >> 7;
    int64_t length = static_cast<int64_t>(m_rangeEnd) - m_rangeStart;
    bool loop = (m_flags & ANIM3D_LOOP) != 0;
    int64_t t;
    if (m_flags & ANIM3D_REVERSE) {
        t = m_animTime - step;
        if (t < m_rangeStart) {
            if (!loop) {
                t = m_rangeStart;
                m_flags &= ~ANIM3D_PLAYING;
            } else {
                t = step < length ? t + length : m_rangeEnd;
            }
        }
    } else {
        t = m_animTime + step;
        if (t > m_rangeEnd) {
            if (!loop) {
                // Ends exactly on the last time, so the node keeps the final pose.
                t = m_rangeEnd;
                m_flags &= ~ANIM3D_PLAYING;
            } else {
                // For a range of 400 to 1000, a time of 1030 wraps to 430. A step of 600 or more
                // could not be brought back by one length, so it lands on the end instead.
                t = step < length ? t - length : m_rangeEnd;
            }
        }
    }
    m_animTime = static_cast<int>(t);
    animateNode();
}

void AnimPlayer3D::setAnimating(bool playing) {
    m_flags = playing ? (m_flags | ANIM3D_PLAYING) : (m_flags & ~ANIM3D_PLAYING);
}

void AnimPlayer3D::setReverse(bool reverse) {
    m_flags = reverse ? (m_flags | ANIM3D_REVERSE) : (m_flags & ~ANIM3D_REVERSE);
}

void AnimPlayer3D::setAnimWorldTime(int ms) {
    m_animTime = ms;
    animateNode();
}

// Counts from the start of the range: with a start of 400, 100 sets 500. setAnimWorldTime takes
// the timeline's own time.
void AnimPlayer3D::setAnimTime(int ms) {
    m_animTime = m_rangeStart + ms;
    animateNode();
}

int AnimPlayer3D::getAnimTime() const {
    return enabled() ? m_animTime - m_rangeStart : 0;
}

int AnimPlayer3D::getAnimDuration() const {
    if (!enabled() || m_speed == 0) return 0;
    // Real playing time at the current speed: a range of 600 at speed 64 lasts 1200 ms.
    return (m_rangeEnd - m_rangeStart) * 128 / m_speed;
}

int AnimPlayer3D::setDuration(int ms) {
    if (ms <= 0) return m_speed;
    // The inverse of getAnimDuration: 600 to be played in 300 ms gives speed 256.
    int speed = (m_rangeEnd - m_rangeStart) * 128 / ms;
    // A very long duration rounds to 0, which would freeze the animation, so the old speed stays.
    if (speed != 0) m_speed = speed;
    return m_speed;
}

int AnimPlayer3D::windowCount() const {
    // With no valid range the count is 0, so the loops below never index the table.
    if (m_range < 0 || m_range >= m_animManager3D->animationCount()) return 0;
    return m_animManager3D->m_windowStart[m_range].length;
}

int AnimPlayer3D::getWindowIndex() const {
    if (!enabled()) return -1;
    for (int i = 0; i < windowCount(); ++i) {
        if (isWithinWindow(i)) return i;
    }
    return -1;
}

int AnimPlayer3D::getWindowFlags() const {
    if (!enabled()) return -1;
    int flags = 0;
    for (int i = 0; i < windowCount(); ++i) {
        // Windows may overlap, and their flags are joined. The -1 for a disabled player has all
        // bits set, so test for it before testing single flags.
        if (isWithinWindow(i)) flags |= m_animManager3D->m_windowFlags[m_range][i];
    }
    return flags;
}

bool AnimPlayer3D::isWithinWindow(int i) const {
    if (!enabled() || i < 0 || i >= windowCount()) return false;
    int f = currentFrame();
    // Both ends belong to the window: a span of 10 to 12 includes frame 12.
    return m_animManager3D->m_windowStart[m_range][i] <= f && f <= m_animManager3D->m_windowEnd[m_range][i];
}

bool AnimPlayer3D::hasPassedWindow() const {
    for (int i = 0; i < windowCount(); ++i) {
        if (hasPassedWindow(i)) return true;
    }
    return false;
}

bool AnimPlayer3D::hasPassedWindow(int i) const {
    if (!enabled() || i < 0 || i >= windowCount()) return false;
    // The end frame counts as passed while still being within the window. Nothing is remembered,
    // so the answer turns false again when a loop returns to earlier frames.
    return currentFrame() >= m_animManager3D->m_windowEnd[m_range][i];
}
