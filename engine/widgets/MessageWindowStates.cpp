// The message window's state machine: opening and closing, paging, story stepping with the
// speaker's portrait, button releases and closing by state.

#include <algorithm>
#include <mutex>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"

namespace {

// Quad-layer ids of the window.
constexpr int WINDOW_ANIM_ACCEPT_FLASH = 124;
// Both flashes are stepped only in WINDOW_BUTTON_PRESSED, and the window starts to close once
// neither is playing.
constexpr int WINDOW_ANIM_DECLINE_FLASH = 126;

constexpr int NO_TEXT = 2;
constexpr int SOUND_SPEAKER_LEAVES = 20;
constexpr int SOUND_ACCEPT = 4;
constexpr int SOUND_DECLINE = 5;

// A text id of 2 or -1 both count as no text, so windowMoveToValidSMSMessage passes over such a
// step.
bool stepHasNoText(const CutsceneStep& step) {
    return step.m_textId == NO_TEXT || step.m_textId == -1;
}

}  // namespace

// Restart is forced, so an animation the portrait already holds begins again at its first frame
// instead of resuming.
void AppEngine::startWindowPortrait(int anim, bool loop) {
    m_windowPortrait.startAnim(anim, true, loop);
}

// Creates the two counter strings on first use, then writes the page number counted from one:
// m_windowPage 0 becomes 1. The page count's digits are not written here.
void AppEngine::setWindowPageText() {
    if (!m_windowPageText.m_stringData) m_windowPageText = SDKStringIM(2, 0);
    if (!m_windowPageCountText.m_stringData) m_windowPageCountText = SDKStringIM(2, 0);
    intToSDKString(m_windowPage + 1, false, m_windowPageText);
}

// Has to run before m_windowStep moves on, because it marks the step the index points at now.
void AppEngine::markWindowStepPlayed() {
    if (m_windowStep >= m_windowSteps.length) return;
    // The step's flag is part of the saved career, which the saver reads under this lock.
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    // windowMoveToValidSMSMessage reads this flag, but passes over shown steps only when
    // m_windowSkipPlayed is set.
    m_windowSteps[m_windowStep].m_shown = 1;
}

// Stays on the current step if that one can be shown. An index equal to the number of steps means
// the story is over, and callers must test for it before they index m_windowSteps.
void AppEngine::windowMoveToValidSMSMessage() {
    while (m_windowStep < m_windowSteps.length) {
        const CutsceneStep& step = m_windowSteps[m_windowStep];
        if (!stepHasNoText(step) && !(step.m_shown && m_windowSkipPlayed)) break;
        ++m_windowStep;
    }
}

void AppEngine::windowInitCutsceneStep() {
    // A story whose every step is passed over has no step to show.
    if (m_windowStep >= m_windowSteps.length) return;
    // The timer counts down only in WINDOW_SPEAKING, so the time the portrait takes to arrive is
    // not lost from it.
    m_windowTalkTimer = WINDOW_SPEAKING_TIME;
    const int lines = wrapString(m_windowSteps[m_windowStep].m_textId, m_confirmFont, m_windowTextW);
    m_windowPage = 0;
    // Rounds up: 7 lines at 3 per page give (7 - 1) / 3 + 1 = 3 pages. The max keeps a page size
    // of 0 or -1 from becoming the divisor.
    m_windowPageCount = (lines - 1) / std::max(1, m_windowLinesPerPage) + 1;
}

// With both anchors at -1 renderWindow draws no text or counter while the window shuts.
// updateWindow then turns WINDOW_CLOSING into WINDOW_CLOSED when the reversed animation stops.
void AppEngine::closeWindowAfterStory() {
    m_quads.playAnimReverse(WINDOW_ANIM_OPEN, 0);
    m_windowAnchorX = -1;
    m_windowAnchorY = -1;
    m_windowState = WINDOW_CLOSING;
}

// Moves the window on by one state at most per call. A plain message goes from opening to open and
// waits there for a button. A story goes from opening to arriving and speaking, and nextPage sends
// it to leaving, from where it returns to arriving for the next step or closes after the last one.
void AppEngine::updateWindow(int dt) {
    switch (m_windowState) {
        case WINDOW_OPENING:
            m_quads.updateAnim(WINDOW_ANIM_OPEN, dt);
            if (m_quads.isAnimPlaying(WINDOW_ANIM_OPEN)) break;
            if (m_windowSteps.length == 0) {
                m_windowState = WINDOW_OPEN;
            } else if (m_windowStep >= m_windowSteps.length) {
                // Reached when each step was passed over before the window had finished opening,
                // so no speaker is brought in.
                closeWindowAfterStory();
            } else {
                startWindowPortrait(WINDOW_PORTRAIT_ARRIVING, false);
                m_windowState = WINDOW_SPEAKER_ARRIVING;
            }
            break;
        case WINDOW_CLOSING:
            m_quads.updateAnim(WINDOW_ANIM_OPEN, dt);
            if (!m_quads.isAnimPlaying(WINDOW_ANIM_OPEN)) m_windowState = WINDOW_CLOSED;
            break;
        case WINDOW_SPEAKER_ARRIVING:
            m_windowPortrait.updateAnim(dt);
            // The arrival was started without looping, so m_playing drops at its last frame. A
            // looping animation here would hold the state forever.
            if (m_windowPortrait.m_playing) break;
            startWindowPortrait(m_windowSteps[m_windowStep].m_speaker, true);
            setSMSKeys();
            m_windowState = WINDOW_SPEAKING;
            break;
        case WINDOW_SPEAKING:
            m_windowPortrait.updateAnim(dt);
            if (m_windowTalkTimer > 0) {
                m_windowTalkTimer -= dt;
                const int followUp = m_windowSteps[m_windowStep].m_animation;
                // Runs once per step, on the update that takes the timer to zero or below: 10 ms
                // left and a dt of 16 give -6, and the outer test then fails from the next update
                // on.
                if (m_windowTalkTimer <= 0 && followUp != CutsceneStep::NO_ANIMATION)
                    startWindowPortrait(followUp, true);
            }
            break;
        case WINDOW_SPEAKER_LEAVING:
            m_windowPortrait.updateAnim(dt);
            if (m_windowPortrait.m_playing) break;
            if (m_windowStep >= m_windowSteps.length) {
                closeWindowAfterStory();
            } else {
                startWindowPortrait(WINDOW_PORTRAIT_ARRIVING, false);
                m_windowState = WINDOW_SPEAKER_ARRIVING;
                // Wrapping the new text this early is not visible, because renderWindowText draws
                // a story's text only in WINDOW_SPEAKING.
                windowInitCutsceneStep();
            }
            break;
        case WINDOW_BUTTON_PRESSED:
            m_quads.updateAnim(WINDOW_ANIM_ACCEPT_FLASH, dt);
            m_quads.updateAnim(WINDOW_ANIM_DECLINE_FLASH, dt);
            if (m_quads.isAnimPlaying(WINDOW_ANIM_ACCEPT_FLASH) ||
                m_quads.isAnimPlaying(WINDOW_ANIM_DECLINE_FLASH))
                break;
            // Going back to WINDOW_OPEN first sends clearWindow down its plain branch. Its
            // WINDOW_BUTTON_PRESSED branch is for a close that comes while a flash is still
            // running.
            m_windowState = WINDOW_OPEN;
            clearWindow(false);
            break;
        default:
            break;
    }
}

// Serves both kinds of window: an open message with several pages turns them in a circle, while a
// story uses up its pages and then moves to its next step.
void AppEngine::nextPage() {
    if (m_windowState == WINDOW_OPEN && m_windowPageCount > 1) {
        // Wraps to the start: with 3 pages, page 2 is followed by page 0.
        m_windowPage = (m_windowPage + 1) % m_windowPageCount;
        if (getOSLanguage() == LANGUAGE_KOREAN) {
            // The notice shows on the last page only, which for a Korean text is the extra page
            // that holds no lines.
            const bool last = m_windowPage == m_windowPageCount - 1;
            m_quads.setGroupVisible(WINDOW_GROUP_NOTICE, last);
            m_quads.setMeshVisible(WINDOW_MESH_NOTICE, last);
        }
        setWindowPageText();
        return;
    }
    if (m_windowSteps.length == 0 || m_windowStep >= m_windowSteps.length) return;
    ++m_windowPage;
    // A step of 2 pages stays for the first call, which makes the page 1. The second call makes it
    // 2, and the step is over.
    if (m_windowPage < m_windowPageCount && m_windowState == WINDOW_SPEAKING) return;
    markWindowStepPlayed();
    ++m_windowStep;
    windowMoveToValidSMSMessage();
    if (m_windowStep < m_windowSteps.length &&
        m_windowSteps[m_windowStep].m_speaker == m_windowSteps[m_windowStep - 1].m_speaker) {
        // The same speaker goes on talking: only the text changes.
        windowInitCutsceneStep();
        return;
    }
    // m_windowStep already points at the next step here. updateWindow waits for this animation to
    // end before it looks at that index.
    startWindowPortrait(WINDOW_PORTRAIT_LEAVING, false);
    playInterfaceSound(SOUND_SPEAKER_LEAVES, false);
    m_windowState = WINDOW_SPEAKER_LEAVING;
    setSMSKeys();
}

void AppEngine::prevPage() {
    if (m_windowPageCount <= 0) return;
    // Adding the count first keeps the left side from going negative: page 0 of 3 gives (3 + 0 -
    // 1) % 3 = 2, the last page.
    m_windowPage = (m_windowPageCount + m_windowPage - 1) % m_windowPageCount;
    setWindowPageText();
}

// Takes an answer only from a fully open window. The result is stored at once, but closing waits
// for the flash, and the changed state makes further releases do nothing meanwhile.
void AppEngine::windowPointerReleased(int x, int y) {
    if (m_windowState != WINDOW_OPEN) return;
    // The record form of the hit test also refuses a button whose group is hidden, so a window
    // without buttons takes no answer from where they last were.
    if (m_quads.isPointWithinMesh(m_quads.getMesh(WINDOW_MESH_ACCEPT), x, y, 0, 0)) {
        m_quads.playAnim(WINDOW_ANIM_ACCEPT_FLASH, QuadEffectManager::QUAD_PLAY_RESTART);
        m_windowState = WINDOW_BUTTON_PRESSED;
        m_windowResult = WINDOW_RESULT_ACCEPT;
        playInterfaceSound(SOUND_ACCEPT, true);
    } else if (m_quads.isPointWithinMesh(m_quads.getMesh(WINDOW_MESH_DECLINE), x, y, 0, 0)) {
        m_quads.playAnim(WINDOW_ANIM_DECLINE_FLASH, QuadEffectManager::QUAD_PLAY_RESTART);
        m_windowState = WINDOW_BUTTON_PRESSED;
        m_windowResult = WINDOW_RESULT_DECLINE;
        setConfirmFont(1);
        playInterfaceSound(SOUND_DECLINE, true);
    }
}

// An immediate clear skips the closing animation. Otherwise a window that is already closing falls
// to the default, so a second call does not start the reversed animation again.
void AppEngine::clearWindow(bool immediate) {
    if (immediate) {
        m_windowState = WINDOW_CLOSED;
        return;
    }
    switch (m_windowState) {
        case WINDOW_OPEN:
        case WINDOW_OPENING:
        case WINDOW_SPEAKER_ARRIVING:
        case WINDOW_SPEAKING:
            m_quads.playAnimReverse(WINDOW_ANIM_OPEN, 0);
            m_windowState = WINDOW_CLOSING;
            break;
        case WINDOW_BUTTON_PRESSED:
            m_quads.playAnimReverse(WINDOW_ANIM_OPEN, 0);
            for (int anim : {WINDOW_ANIM_ACCEPT_FLASH, WINDOW_ANIM_DECLINE_FLASH}) {
                // updateWindow stops stepping the flashes once the state changes, so a flash cut
                // short has to be set to a fixed frame here.
                if (AnimPlayerQuad* player = m_quads.getAnim(anim)) player->snapToFrame(1);
            }
            m_windowState = WINDOW_CLOSING;
            break;
        default:
            break;
    }
}
