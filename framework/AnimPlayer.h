#pragma once

namespace midp {
class Graphics;
}

// A cursor that plays one 2D frame animation over time: which animation and frame it shows, how
// long that frame has been shown, and whether it plays, loops or runs backwards. Frame counts
// and durations come from the engine's animation data. Main thread only.
class AnimPlayer {
public:
    AnimPlayer() = default;

    // Starts an animation, or resumes it when it is the cursor's own and restart is false. An id
    // outside 0-26 or an animation without frames is ignored.
    void startAnim(int anim, bool restart, bool loop);
    // Advances by ms milliseconds, at most one frame per call.
    void updateAnim(int ms);
    void nextFrame();
    void prevFrame();
    void drawAnim(midp::Graphics* g, int x, int y);
    int getNumAnimFrames() const;
    // Sum of the durations of the animation's frames in milliseconds; 0 without an animation.
    int getAnimDuration() const;

    int m_animId = -1;  // 0-26, -1 = none
    int m_frame = 0;
    int m_frameTime = 0;  // milliseconds on the current frame
    bool m_animStarted = false;
    bool m_playing = false;  // read by the message window to learn that an animation ended
    bool m_loop = false;
    bool m_reverse = false;

private:
    int frameCount() const;
};
