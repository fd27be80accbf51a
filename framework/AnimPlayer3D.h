#pragma once

#include "runtime/lang/Object.h"

class AnimationManager3D;

namespace m3g {
class Node;
}

MIDP_DECLARE_CLASS_DESCRIPTOR(AnimPlayer3D);

// Plays one range of the 3D animation table on a scene-graph node by setting the node's
// animation time (m3g::Object3D::animate). Built and started on loading threads, then updated
// and queried on the main thread; it takes no lock. Times are milliseconds on the node's
// timeline; the speed is in 1/128 (128 plays in real time).
class AnimPlayer3D : public midp::Object {
public:
    static constexpr int ANIM3D_ENABLED = 1;
    static constexpr int ANIM3D_PLAYING = 2;
    static constexpr int ANIM3D_LOOP = 4;
    static constexpr int ANIM3D_REVERSE = 8;

    explicit AnimPlayer3D(AnimationManager3D& table);
    ~AnimPlayer3D() override;

    midp::Class* getClass() override;

    // Holds one reference to the node (null allowed) and releases the previous one.
    void setNode(m3g::Node* node);
    // Starts a range, or resumes it when it is the current one and restart is false. A range
    // outside the table is ignored.
    void startAnim(int range, bool restart, bool loop);
    void updateAnim(int ms);
    void setAnimating(bool playing);
    void setReverse(bool reverse);
    void setAnimWorldTime(int ms);
    void setAnimTime(int ms);
    int getAnimTime() const;
    // The range's playing time at the current speed; 0 when not enabled or at speed 0.
    int getAnimDuration() const;
    // Sets the speed so that the range plays in ms milliseconds and returns it. A time of 0 or
    // less, or one that would give speed 0, is refused: the speed stays and is returned.
    int setDuration(int ms);
    int getWindowIndex() const;
    int getWindowFlags() const;
    bool isWithinWindow(int i) const;
    bool hasPassedWindow() const;
    bool hasPassedWindow(int i) const;

    AnimationManager3D* m_animManager3D;  // not owned
    int m_range = -1;
    int m_frameMs = 40;
    int m_animTime = 0;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    int m_speed = 128;
    int m_flags = ANIM3D_ENABLED;
    m3g::Node* m_animNode = nullptr;

private:
    bool enabled() const { return (m_flags & ANIM3D_ENABLED) != 0; }
    int currentFrame() const { return m_frameMs != 0 ? m_animTime / m_frameMs : 0; }
    // The window count of the current range, 0 before any start.
    int windowCount() const;
    void animateNode();
};
