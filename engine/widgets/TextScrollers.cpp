// The two text scrollers: a text wider than its box waits, then slides left in an endless loop
// with a second copy following it.

#include "engine/loop/AppEngine.h"
#include "runtime/lcdui/Graphics.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Slides texts that are too wide for their box, one per numbered slot. A slot holds either a
// string id or its own copy of a string, together with the measured width, a clock and the current
// offset. The render calls set a slot up again only when its content differs, then draw it at the
// stored offset. updateScrollers alone advances the clocks, so without it a long text stands
// still.
constexpr int SCROLLER_PAUSE_MS = 1500;
// A second of 1024 ms lets updateScrollers divide by a shift of 10.
constexpr int SCROLLER_SPEED = 20;  // pixels per 1024 ms
constexpr int SCROLLER_GAP = 20;    // pixels between the two copies

bool hasText(const SDKStringIM& s) {
    return s.m_stringData != nullptr && s.m_stringData->length() > 0;
}

}  // namespace

// An id takes the slot over from any string held before. An id of -1 leaves the slot empty, and
// updateScrollers then passes over it.
void AppEngine::setupScroller(int slot, int font, int id) {
    if (!validScroller(slot)) return;
    m_scrollerTimes[slot] = 0;
    m_scrollerIds[slot] = id;
    m_scrollerTexts[slot] = SDKStringIM();
    if (id != -1) {
        m_scrollerWidths[slot] = getStringWidth(id, font);
        m_scrollerOffsets[slot] = 0;
    }
}

void AppEngine::setupScroller(int slot, int font, SDKStringIM& text) {
    if (!validScroller(slot)) return;
    m_scrollerTimes[slot] = 0;
    // -1 marks the slot as holding a string, which is how drawScrollerText chooses its source.
    m_scrollerIds[slot] = -1;
    // A copy of its own: the caller may edit its string in place afterwards.
    m_scrollerTexts[slot] = text.toSDKString();
    m_scrollerWidths[slot] = getStringWidth(m_scrollerTexts[slot], font);
    m_scrollerOffsets[slot] = 0;
}

void AppEngine::updateScrollers(long long dt) {
    for (int slot = 0; slot < TEXT_SCROLLER_COUNT; ++slot) {
        if (m_scrollerIds[slot] == -1 && !hasText(m_scrollerTexts[slot])) continue;
        long long& elapsed = m_scrollerTimes[slot];
        elapsed += dt;
        // During the pause the offset stays at the 0 that setup gave it.
        if (elapsed <= SCROLLER_PAUSE_MS) continue;
        const long long loop = static_cast<long long>(m_scrollerWidths[slot]) + SCROLLER_GAP;
        // A width of 100 makes a loop of 120 pixels. At 7644 ms the offset is 6144 * 20 >> 10 =
        // 120, so it returns to 0 and the clock drops by 6144 to 1500, just at the end of the
        // pause.
        long long offset = ((elapsed - SCROLLER_PAUSE_MS) * SCROLLER_SPEED) >> 10;
        if (offset >= loop) {
            // One whole loop is taken off the clock, so the slide goes on without a new pause.
            offset -= loop;
            elapsed -= (loop << 10) / SCROLLER_SPEED;
        }
        m_scrollerOffsets[slot] = static_cast<int>(offset);
    }
}

// Does not check the slot; the renderScroller methods do so before they get here.
void AppEngine::drawScrollerText(int slot, midp::Graphics* g, int font, int x, int y, int anchor) {
    if (m_scrollerIds[slot] != -1) {
        drawString(g, m_scrollerIds[slot], font, x, y, anchor);
    } else {
        drawString(g, m_scrollerTexts[slot], font, x, y, anchor);
    }
}

void AppEngine::drawScroller(int slot, midp::Graphics* g, int font, int x, int y, int width, int anchor) {
    const int textWidth = m_scrollerWidths[slot];
    // A text that fits is drawn at rest and without a clip, whatever the offset says.
    if (width >= textWidth) {
        drawScrollerText(slot, g, font, x, y, anchor);
        return;
    }
    const int clipX = g->getClipX();
    const int clipY = g->getClipY();
    const int clipW = g->getClipWidth();
    const int clipH = g->getClipHeight();
    // The clip needs the box's left edge, while x is the anchor point: for x 100 and width 60 it
    // is 70 when centred and 40 when right-aligned.
    int left = x;
    if (anchor & SDKTextUtils::ANCHOR_HCENTER) {
        left = x - width / 2;
    } else if (anchor & SDKTextUtils::ANCHOR_RIGHT) {
        left = x - width;
    }
    // setClip replaces the old clip, so the old one is saved above and put back after drawing.
    // Only the horizontal extent changes.
    g->setClip(left, clipY, width, clipH);
    const int offset = m_scrollerOffsets[slot];
    drawScrollerText(slot, g, font, x - offset, y, anchor);
    // At an offset of textWidth + SCROLLER_GAP this copy stands where the first one began, so the
    // jump back to 0 cannot be seen.
    drawScrollerText(slot, g, font, x + textWidth - offset + SCROLLER_GAP, y, anchor);
    g->setClip(clipX, clipY, clipW, clipH);
}

void AppEngine::renderScroller(int slot, midp::Graphics* g, int id, int font, int x, int y, int width,
                               int anchor) {
    if (!validScroller(slot)) return;
    // Setting up on each call would reset the clock every frame, and the text would never leave
    // its pause.
    if (m_scrollerIds[slot] != id) setupScroller(slot, font, id);
    drawScroller(slot, g, font, x, y, width, anchor);
}

void AppEngine::renderScroller(int slot, midp::Graphics* g, SDKStringIM& text, int font, int x, int y,
                               int width, int anchor) {
    if (!validScroller(slot)) return;
    const SDKStringIM& held = m_scrollerTexts[slot];
    // Compares contents, not objects. Two empty texts count as the same, and hasText comes first
    // so that compareTo is reached only when both strings exist.
    const bool same = m_scrollerIds[slot] == -1 && hasText(held) == hasText(text) &&
                      (!hasText(text) || held.m_stringData->compareTo(text.m_stringData) == 0);
    if (!same) setupScroller(slot, font, text);
    drawScroller(slot, g, font, x, y, width, anchor);
}

// This getter and the two below answer 0 for a slot out of range.
int AppEngine::getScrollerWidth(int slot) const {
    return validScroller(slot) ? m_scrollerWidths[slot] : 0;
}

int AppEngine::getScrollerOffset(int slot) const {
    return validScroller(slot) ? m_scrollerOffsets[slot] : 0;
}

long long AppEngine::getScrollerTime(int slot) const {
    return validScroller(slot) ? m_scrollerTimes[slot] : 0;
}

// Emptied slots stop counting time, and the next render with an id or a text sets them up with a
// fresh pause.
void AppEngine::resetScrollers() {
    for (int slot = 0; slot < TEXT_SCROLLER_COUNT; ++slot) {
        m_scrollerIds[slot] = -1;
        m_scrollerTexts[slot] = SDKStringIM();
    }
}
