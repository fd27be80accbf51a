// The 2D animation cursor and the pool of cursors in the engine's animation data.
#include "framework/AnimPlayer.h"

#include "framework/AnimationEngine.h"
#include "framework/AnimationManager.h"

// Steps cursors through 2D frame animations and manages a shared pool of them. A cursor adds up
// time, changes frame when the current one has run out, and clears m_playing when an animation
// that does not loop ends. The pool functions start, stop, update and draw by animation id,
// reusing cursors that no longer play. Without an animation the frame count is 0, which keeps the
// duration sum from asking for frame data.
int AnimPlayer::frameCount() const {
    return m_animId < 0 ? 0 : AnimationManager::animGetNumFrames(m_animId);
}

void AnimPlayer::startAnim(int anim, bool restart, bool loop) {
    // An animation without frames would leave the frame at -1 and every later step outside it.
    if (AnimationManager::animGetNumFrames(anim) <= 0) return;
    int count = AnimationManager::animGetNumFrames(anim);
    if (!restart && anim == m_animId) {
        // A resumed cursor keeps its frame and time, and the frame is only brought back inside the
        // animation.
        if (m_frame >= count) m_frame = 0;
        if (m_frame < 0) m_frame = count - 1;
    } else {
        m_animId = anim;
        // The direction is read here, so m_reverse has to be set before the start, as startInPool
        // does.
        m_frame = m_reverse ? count - 1 : 0;
        m_frameTime = 0;
    }
    m_animStarted = true;
    m_playing = true;
    m_loop = loop;
}

void AnimPlayer::updateAnim(int ms) {
    if (!m_playing) return;
    m_frameTime += ms;
    // A frame of 100 ms is still shown at exactly 100 and left at 101, with 1 ms carried into the
    // next frame.
    if (m_frameTime > AnimationManager::animFrameGetDuration(m_animId, m_frame)) {
        if (m_reverse) {
            prevFrame();
        } else {
            nextFrame();
        }
    }
}

void AnimPlayer::nextFrame() {
    // Must come before the index changes, because the duration is that of the frame being left.
    m_frameTime -= AnimationManager::animFrameGetDuration(m_animId, m_frame);
    // A direct call before the frame has run out would otherwise leave a negative time and
    // lengthen the next frame.
    if (m_frameTime < 0) m_frameTime = 0;
    int count = frameCount();
    if (++m_frame < count) return;
    if (m_loop) {
        m_frame = 0;
    } else {
        // Stays on the last frame, so the ended animation can still be drawn.
        m_frame = count - 1;
        m_playing = false;
    }
}

// Mirrors nextFrame: a loop goes from frame 0 to the last one, and an animation that does not loop
// stops on frame 0.
void AnimPlayer::prevFrame() {
    m_frameTime -= AnimationManager::animFrameGetDuration(m_animId, m_frame);
    if (m_frameTime < 0) m_frameTime = 0;
    if (--m_frame >= 0) return;
    if (m_loop) {
        m_frame = frameCount() - 1;
    } else {
        m_frame = 0;
        m_playing = false;
    }
}

void AnimPlayer::drawAnim(midp::Graphics* g, int x, int y) {
    if (m_animId >= 0) AnimationManager::drawAnimFrame(g, m_animId, m_frame, x, y);
}

int AnimPlayer::getNumAnimFrames() const {
    return frameCount();
}

int AnimPlayer::getAnimDuration() const {
    int total = 0;
    for (int f = 0; f < frameCount(); ++f) total += AnimationManager::animFrameGetDuration(m_animId, f);
    return total;
}

// The new cursor is not entered into the pool, so updateAnims does not advance it.
AnimPlayer* AnimationManager::createAnimPlayer() {
    return new AnimPlayer();
}

// True means the animation is playing, whether started now or before. False means it has no frames
// or no cursor is free.
bool AnimationManager::startInPool(int anim, bool restart, bool loop, bool reverse) {
    // Starting an animation that cannot play would take a cursor and leave it outside the tables.
    if (animGetNumFrames(anim) <= 0) return false;
    midp::array<AnimPlayer*>& pool = framework::canvasAnimationData().m_players;
    for (int i = 0; i < pool.length; ++i) {
        // The running cursor is left as it is, so a different loop or direction has no effect
        // until it stops.
        if (pool[i] && pool[i]->m_playing && pool[i]->m_animId == anim) return true;
    }
    for (int i = 0; i < pool.length; ++i) {
        AnimPlayer* player = pool[i];
        if (!player || player->m_playing) continue;
        // Written on each start, since a reused cursor may still hold the direction of its last
        // animation.
        player->m_reverse = reverse;
        player->startAnim(anim, restart, loop);
        return true;
    }
    return false;
}

bool AnimationManager::startAnim(int anim, bool restart, bool loop) {
    return startInPool(anim, restart, loop, false);
}

bool AnimationManager::startAnimReverse(int anim, bool restart, bool loop) {
    return startInPool(anim, restart, loop, true);
}

void AnimationManager::stopAnim(int anim) {
    midp::array<AnimPlayer*>& pool = framework::canvasAnimationData().m_players;
    for (int i = 0; i < pool.length; ++i) {
        // Keeps the id and frame, so drawAnim goes on finding and drawing the stopped animation.
        if (pool[i] && pool[i]->m_animId == anim) pool[i]->m_playing = false;
    }
}

void AnimationManager::stopAllAnims() {
    midp::array<AnimPlayer*>& pool = framework::canvasAnimationData().m_players;
    for (int i = 0; i < pool.length; ++i) {
        if (pool[i]) pool[i]->m_playing = false;
    }
}

void AnimationManager::updateAnims(int ms) {
    midp::array<AnimPlayer*>& pool = framework::canvasAnimationData().m_players;
    for (int i = 0; i < pool.length; ++i) {
        if (pool[i]) pool[i]->updateAnim(ms);
    }
}

bool AnimationManager::drawAnim(midp::Graphics* g, AnimPlayer& player, int x, int y) {
    if (player.m_animId < 0) return false;
    drawAnimFrame(g, player.m_animId, player.m_frame, x, y);
    return true;
}

bool AnimationManager::drawAnim(midp::Graphics* g, int anim, int x, int y) {
    midp::array<AnimPlayer*>& pool = framework::canvasAnimationData().m_players;
    for (int i = 0; i < pool.length; ++i) {
        // Takes the first cursor that holds the id, playing or not.
        if (pool[i] && pool[i]->m_animId == anim) return drawAnim(g, *pool[i], x, y);
    }
    return false;
}
