#pragma once

#include "framework/QuadRecords.h"
#include "runtime/util/array.h"

class QuadEffectManager;

// A keyframe animation of quad attributes (offset, size, alpha, rotation of one or more quad
// meshes), linear between keyframes in 16.16. The quad layer makes one per animation of
// quads.bin. Times are whole milliseconds; it advances only through update. Keyframe numbers
// given by callers are clamped to the animation; a player without keyframes does nothing. It
// takes no lock: it writes the records and lets the layer update their nodes.
class AnimPlayerQuad {
public:
    AnimPlayerQuad(QuadEffectManager* manager, int tag);

    // Set-up, in this order, by the quads.bin reader.
    void setNumAttributes(int n);
    void setupAttribute(int i, QuadMesh* mesh, int kind);
    // Sizes the durations and every attribute's values to n zeros; plays from 0 to n - 1.
    void setNumKeyframes(int n);

    void playAnim(int flags);
    void playAnimReverse(int flags);
    void playAnimAcross(int flags, int from, int to);
    void playAnimTo(int keyframe);
    void update(int ms);
    void snapToFrame(int keyframe);
    void snapToTime(int keyframe, int ms);
    void snapToTime(int ms) { snapToTime(m_from, ms); }
    // The last keyframe passed.
    int getCurrentKeyframe() const;
    void setMesh(QuadMesh* mesh);
    void refreshMeshes();
    void nextFrame();
    void previousFrame();

    int keyframeCount() const { return m_keyDurations.length; }

    QuadEffectManager* m_quadManager;
    int m_tag;
    midp::array<QuadAttrib> m_attributes;
    midp::array<int> m_keyDurations;  // ms from keyframe k to k + 1
    int m_keyframe = 0;
    int m_keyTime = 0;
    bool m_playing = false;
    int m_from = 0;
    int m_to = 0;
    bool m_loop = false;
    bool m_reverse = false;

private:
    int clampKeyframe(int keyframe) const;
    int duration(int keyframe) const { return m_keyDurations[keyframe]; }
    // m_keyTime moved by ms without overflow.
    void addTime(long long ms);
};
