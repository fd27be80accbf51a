#pragma once

#include "runtime/util/array.h"

class ResourceManager;

// The named ranges of the 3D keyframe timelines, read from "anim3d.bin": for each animation its
// first and last frame (40 ms each) and its frame windows, each with a flag byte that the game
// reacts to (0x40 a car rig's brake lights, 0x04 a race camera moving, ...). Read once at
// start-up and read-only afterwards, so any thread may read it.
//
// The cubic Hermite basis table of the original layout is not kept: nothing reads it.
class AnimationManager3D {
public:
    static constexpr int RES_ANIM3D = 1;
    static constexpr int FRAME_MS = 40;

    // Reads "anim3d.bin". A missing or short file is refused with one printed line and the tables
    // stay empty, so every start is ignored. Returns true when the file was read.
    bool loadAnimFile(ResourceManager& resources);
    bool readAnimFile(const signed char* bytes, int length, const char* name);

    // (end - start) x 40 ms, or 0 when either frame is 0, the end is not after the start or the
    // animation is not in the table.
    int getAnimationDuration(int anim) const;
    int animationCount() const { return m_startFrame.length; }

    midp::array<short> m_startFrame;
    midp::array<short> m_endFrame;
    midp::array<midp::array<short>> m_windowStart;
    midp::array<midp::array<short>> m_windowEnd;
    midp::array<midp::array<signed char>> m_windowFlags;
};
