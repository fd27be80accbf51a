// The message window's drawing: its quads, the text of the page shown, the page counter and the
// speaker's portrait.

#include "engine/loop/AppEngine.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Quad-layer ids of the window.
constexpr int WINDOW_SCOPE = 4;

constexpr int TEXT_PAGE = 110;  // before the page number
constexpr int TEXT_OF = 111;    // between the page number and the page count
constexpr int COUNTER_FONT = 1;

}  // namespace

void AppEngine::renderWindowText(midp::Graphics* g) {
    // A story shows its text only while the speaker talks.
    const bool story = m_windowSteps.length > 0;
    if (story && m_windowState != WINDOW_SPEAKING) return;
    if (m_windowLinesPerPage == -1) {
        drawWrappedString(g, m_confirmFont, m_windowAnchorX, m_windowAnchorY, m_windowTextAnchor);
        return;
    }
    const int first = m_windowPage * m_windowLinesPerPage;
    // The extra last page of a Korean text holds no lines.
    if (first < getNumWrappedLines())
        drawPartWrappedString(g, m_confirmFont, m_windowAnchorX, m_windowAnchorY, m_windowTextAnchor, first,
                              m_windowLinesPerPage);
}

void AppEngine::renderWindow(midp::Graphics* g) {
    m_quads.render(g, WINDOW_SCOPE);
    if (m_windowState == WINDOW_CLOSED || m_quads.isAnimPlaying(WINDOW_ANIM_OPEN)) return;
    if (m_windowAnchorX != -1 || m_windowAnchorY != -1) {
        renderWindowText(g);
        if (m_windowLinesPerPage != -1 && m_windowPageCount > 1 && m_windowCounterX != -1) {
            SDKStringIM counter = getStringBuffer();
            appendString(counter, TEXT_PAGE);
            appendString(counter, " ");
            appendString(counter, m_windowPageText);
            appendString(counter, TEXT_OF);
            appendString(counter, m_windowPageCountText);
            drawString(g, counter, COUNTER_FONT, m_windowCounterX, m_windowCounterY,
                       SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_BASELINE);
            releaseStringBuffer(counter);
        }
    }
    if (m_windowSteps.length > 0)
        AnimationManager::drawAnim(g, m_windowPortrait, m_windowPortraitX, m_windowPortraitY);
}
