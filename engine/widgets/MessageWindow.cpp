// The message window's layout and its openers: the rectangle, buttons, header, portrait place,
// wrapping and paging of each kind of window, and the record that reopens the last one.

#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEngine.h"
#include "framework/Scene.h"

namespace {

// Flags of initWindow.
constexpr int WINDOW_FLAG_WRAP = 0x1;      // wrap the text to the text width
constexpr int WINDOW_FLAG_PAGED = 0x2;     // show the text page by page
constexpr int WINDOW_FLAG_COUNTER = 0x4;   // with paging: a page counter under the text
constexpr int WINDOW_FLAG_ACCEPT = 0x8;    // accept button (group 71)
constexpr int WINDOW_FLAG_DECLINE = 0x10;  // decline button (group 74)
constexpr int WINDOW_FLAG_HEADER = 0x20;   // header strip 427
constexpr int WINDOW_FLAG_EXTRA = 0x40;    // extra frame element 425
// Quad-layer ids of the window.
constexpr int WINDOW_MESH_SEPARATOR = 97;

constexpr int NO_TEXT = 2;
constexpr int FIXED = 16;  // quad positions and sizes are 16.16 pixels
// Used twice per button row, once below the buttons and once between them and the text.
constexpr int BUTTON_GAP = 10;
constexpr int HEADER_GAP = 10;
constexpr int PORTRAIT_GAP = 18;
// Plain pixels, not scaled with the screen as the margins are; the same goes for the gaps above.
constexpr int MESSAGE_BOX_EXTRA = 50;
constexpr int CARS_UNLOCKED_EXTRA = 24;
constexpr int SOUND_SMS = 19;

constexpr int MULTI_PAGE_FLAGS = WINDOW_FLAG_WRAP | WINDOW_FLAG_PAGED | WINDOW_FLAG_COUNTER;
constexpr int CONFIRM_FLAGS = WINDOW_FLAG_WRAP | WINDOW_FLAG_ACCEPT | WINDOW_FLAG_DECLINE | WINDOW_FLAG_EXTRA;
constexpr int DECLINE_FLAGS = WINDOW_FLAG_WRAP | WINDOW_FLAG_DECLINE | WINDOW_FLAG_EXTRA;
constexpr int CARS_UNLOCKED_FLAGS = WINDOW_FLAG_WRAP | WINDOW_FLAG_HEADER;
constexpr int SMS_FLAGS = WINDOW_FLAG_WRAP | WINDOW_FLAG_PAGED | WINDOW_FLAG_EXTRA;

constexpr int CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;
constexpr int TOP_LEFT = QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_TOP;
constexpr int TOP_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_TOP;

// Text 2 is no text; so are the ids below the language's texts (0, and -1 for a story step).
bool isNoText(int textId) {
    return textId == NO_TEXT || textId <= 0;
}

int fixed(int pixels) {
    // Multiplying instead of shifting keeps negative pixel values well defined. 3 pixels become
    // 196608; results fit an int up to 32767 pixels.
    return pixels * (1 << FIXED);
}

}  // namespace

// Must run before an opener, since the openers build their rectangles from these values. The
// fractions are relative to a 480 x 320 screen: there the side margin is 54 and the others 8, and
// at 960 x 640 they are 108 and 16.
void AppEngine::initWindowLayout() {
    m_windowScreenW = framework::engineCanvasWidth();
    m_windowScreenH = framework::engineCanvasHeight();
    m_windowMarginX = m_windowScreenW * 54 / 480;
    m_windowMarginTop = m_windowScreenH * 8 / 320;
    m_windowMarginBottom = m_windowScreenH * 8 / 320;
    m_windowBottomReserve = m_windowScreenH * 8 / 320;
}

// While a popup is up nothing is recorded, so the record keeps describing the window opened before
// it and reopenWindow can bring that one back.
bool AppEngine::windowRecords() const {
    if (m_windowRecordingOff) return false;
    return m_scene == nullptr || m_scene->getPopupKind() == Scene::POPUP_NONE;
}

// The text rectangle starts as the frame less its margins and then shrinks in steps: buttons from
// the bottom, the header from the top, the portrait from the left, the page counter from the
// bottom. Wrapping needs the final width, paging the wrapped lines and the height, and the anchor
// the finished rectangle, so the order of these blocks matters.
void AppEngine::initWindow(int titleId, int subtitleId, int textId, const midp::array<CutsceneStep>& steps,
                           int flags, int x, int y, int w, int h, int textAnchor) {
    const int W = m_windowScreenW;
    // Only the text ids are recorded here. The window's kind and its other arguments are recorded
    // by the opener, which knows them.
    if (windowRecords()) {
        m_windowTextId = textId;
        m_windowTitleId = titleId;
        m_windowSubtitleId = subtitleId;
    }
    m_windowState = WINDOW_OPENING;
    m_windowResult = WINDOW_RESULT_NONE;
    m_windowTextX = x + m_windowMarginX;
    m_windowTextY = y + m_windowMarginTop;
    m_windowTextW = w - 2 * m_windowMarginX;
    m_windowTextH = h - m_windowMarginTop - m_windowMarginBottom;
    m_windowTextAnchor = textAnchor;

    m_quads.setMeshBounds(WINDOW_MESH_FRAME, fixed(x), fixed(y), fixed(w), fixed(h), TOP_LEFT);
    m_quads.setMeshVisible(WINDOW_MESH_EXTRA, (flags & WINDOW_FLAG_EXTRA) != 0);
    m_quads.setGroupVisible(WINDOW_GROUP_ACCEPT, (flags & WINDOW_FLAG_ACCEPT) != 0);
    m_quads.setGroupVisible(WINDOW_GROUP_DECLINE, (flags & WINDOW_FLAG_DECLINE) != 0);
    // The header is hidden again when not asked for, and the notice shows only on a last page, so
    // neither stays from an earlier window.
    m_quads.setMeshVisible(WINDOW_MESH_HEADER, (flags & WINDOW_FLAG_HEADER) != 0);
    m_quads.setGroupVisible(WINDOW_GROUP_NOTICE, false);

    if (flags & (WINDOW_FLAG_ACCEPT | WINDOW_FLAG_DECLINE)) {
        // The accept button's height also serves for a decline button on its own.
        const int b = m_quads.getMeshHeight(WINDOW_MESH_ACCEPT);
        // The centre of the button row. With the text area's bottom at 300 and a button 40 high,
        // by is 300 - 20 - 10 = 270, and the text area then loses 40 + 20 = 60.
        const int by = m_windowTextY + m_windowTextH - b / 2 - BUTTON_GAP;
        if (flags & WINDOW_FLAG_ACCEPT) {
            // Accept goes to the right of the screen's centre and decline to the left, at x 355
            // and 125 on a screen 480 wide. A lone decline button is centred.
            const int dx = W * 115 / 480;
            m_quads.setGroupPosition(WINDOW_GROUP_ACCEPT, fixed(W / 2 + dx), fixed(by), CENTRE);
            m_quads.setGroupPosition(WINDOW_GROUP_DECLINE, fixed(W / 2 - dx), fixed(by), CENTRE);
        } else {
            m_quads.setGroupPosition(WINDOW_GROUP_DECLINE, fixed(W / 2), fixed(by), CENTRE);
        }
        m_windowTextH -= b + 2 * BUTTON_GAP;
    }

    if (flags & WINDOW_FLAG_HEADER) {
        const int hh = m_quads.getMeshHeight(WINDOW_MESH_HEADER);
        // The position is the strip's centre, so half its height is added to put its top edge at
        // the top of the text area.
        m_quads.setMeshPosition(WINDOW_MESH_HEADER, fixed(W / 2), fixed(m_windowTextY + hh / 2), CENTRE);
        m_windowTextY += hh + HEADER_GAP;
        m_windowTextH -= hh + HEADER_GAP;
    }

    // Stored even when empty, so that the steps of an earlier window do not remain.
    m_windowSteps = steps;
    if (steps.length > 0) {
        m_windowPortraitX = m_windowTextX;
        m_windowPortraitY = m_windowTextY;
        // The indent comes from the first step's speaker, even when a later step is the first one
        // shown.
        const int shift = AnimationManager::getAnimFrameWidth(steps[0].m_speaker, 0) + PORTRAIT_GAP;
        m_windowTextX += shift;
        m_windowTextW -= shift;
        // A story's text is that of the first step it shows; with none to show there is none.
        m_windowStep = 0;
        windowMoveToValidSMSMessage();
        // This replaces only the local id, after the recording above, so the record keeps the id
        // the opener passed.
        textId = m_windowStep < steps.length ? steps[m_windowStep].m_textId : NO_TEXT;
    }
    const bool text = !isNoText(textId);

    // Without the wrap flag the lines wrapped by the caller are left in place, which
    // initWindowMessageBox relies on.
    if ((flags & WINDOW_FLAG_WRAP) && text) wrapString(textId, m_confirmFont, m_windowTextW);

    if ((flags & WINDOW_FLAG_PAGED) && text) {
        // The counter's space is measured in font 1, while the text uses m_confirmFont.
        const int counterSpace = getLineHeightAllCaps(1) + WINDOW_COUNTER_GAP;
        if (flags & WINDOW_FLAG_COUNTER) {
            m_windowCounterX = x + w / 2;
            m_windowCounterY = m_windowTextY + m_windowTextH;
            // Taken off before the number of pages is known, because that number depends on the
            // lines that fit in the remaining height. It is given back below when there is just
            // one page.
            m_windowTextH -= counterSpace;
        } else {
            m_windowCounterX = -1;
            m_windowCounterY = -1;
        }
        // A box lower than one line still shows one line a page, and so does a font whose lines
        // have no height (one without glyphs).
        const int lineHeight = getLineHeight(m_confirmFont);
        // The last line needs no leading under it, so one leading is added to the height before
        // dividing. With height 96, line height 20 and leading 4, (96 + 4) / 20 gives 5 lines,
        // where 96 / 20 would give 4.
        m_windowLinesPerPage =
            lineHeight > 0 ? std::max(1, (m_windowTextH + getFontLeading(m_confirmFont)) / lineHeight) : 1;
        m_windowPage = 0;
        // windowPagesOf divides by m_windowLinesPerPage, so that field must be set first, and the
        // line count is that of the wrapping done above.
        m_windowPageCount = windowPagesOf(getNumWrappedLines());
        if (flags & WINDOW_FLAG_COUNTER) {
            if (m_windowPageCount > 1) {
                setWindowPageText();
                intToSDKString(m_windowPageCount, false, m_windowPageCountText);
            } else {
                m_windowTextH += counterSpace;
            }
        }
    } else {
        // -1 marks a window without pages. windowPagesOf treats such a value as one line a page,
        // so it never divides by it.
        m_windowLinesPerPage = -1;
        m_windowPage = -1;
        m_windowPageCount = -1;
        m_windowCounterX = -1;
        m_windowCounterY = -1;
    }

    if (steps.length > 0) windowInitCutsceneStep();

    if (!text) {
        // -1 means there is no text to place; initWindowCarsUnlocked tests for it before moving
        // the anchor.
        m_windowAnchorX = -1;
        m_windowAnchorY = -1;
    } else {
        // The anchor is the point of the text rectangle named by one horizontal and one vertical
        // flag. A rectangle at x 54 and 372 wide gives 54, 240 or 426 for left, centre or right.
        // An axis without a flag keeps its previous value.
        if (textAnchor & QuadEffectManager::ANCHOR_LEFT) {
            m_windowAnchorX = m_windowTextX;
        } else if (textAnchor & QuadEffectManager::ANCHOR_HCENTER) {
            m_windowAnchorX = m_windowTextX + m_windowTextW / 2;
        } else if (textAnchor & QuadEffectManager::ANCHOR_RIGHT) {
            m_windowAnchorX = m_windowTextX + m_windowTextW;
        }
        if (textAnchor & QuadEffectManager::ANCHOR_TOP) {
            m_windowAnchorY = m_windowTextY;
        } else if (textAnchor & QuadEffectManager::ANCHOR_VCENTER) {
            m_windowAnchorY = m_windowTextY + m_windowTextH / 2;
        } else if (textAnchor & QuadEffectManager::ANCHOR_BOTTOM) {
            m_windowAnchorY = m_windowTextY + m_windowTextH;
        }
    }

    m_quads.playAnim(WINDOW_ANIM_OPEN, QuadEffectManager::QUAD_PLAY_RESTART);
}

int AppEngine::windowPagesOf(int lines) {
    // Rounds up to whole pages: at 4 lines a page, 8 lines give 7 / 4 + 1 = 2 and 9 lines give 8 /
    // 4 + 1 = 3.
    int pages = (lines - 1) / std::max(1, m_windowLinesPerPage) + 1;
    // Korean texts end with a page of their own that shows the notice.
    if (getOSLanguage() == LANGUAGE_KOREAN) ++pages;
    return pages;
}

// For the openers that take nothing but text ids, which initWindow records itself. Openers with
// further arguments store them together with the kind.
void AppEngine::recordWindow(int kind) {
    if (windowRecords()) m_windowKind = kind;
}

void AppEngine::initWindowMultiPageText(int titleId, int subtitleId, int textId) {
    recordWindow(WINDOW_KIND_MULTI_PAGE);
    const int top = getTitleHeight();
    // The frame fills the screen's width from below the title down to the bottom reserve: with a
    // title 40 high on a screen 320 high, it is 320 - 40 - 8 = 272 high.
    initWindow(titleId, subtitleId, textId, midp::array<CutsceneStep>(), MULTI_PAGE_FLAGS, 0, top,
               m_windowScreenW, m_windowScreenH - top - m_windowBottomReserve,
               QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_TOP);
}

void AppEngine::initWindowMessageBox(int textId) {
    recordWindow(WINDOW_KIND_MESSAGE_BOX);
    const int W = m_windowScreenW;
    // Wrapped before the window is laid out, because the box's height follows from the number of
    // lines. initWindow gets no flags and so uses these same lines.
    const int lines = wrapString(textId, m_confirmFont, W / 2);
    // Adding both side margins leaves a text width of exactly W / 2 once initWindow takes them
    // off, the width the text was wrapped to.
    const int w = W / 2 + 2 * m_windowMarginX;
    // Three lines of height 20 with leading 4 give 60 - 4 + 50 = 106.
    const int h = lines * getLineHeight(m_confirmFont) - getFontLeading(m_confirmFont) + MESSAGE_BOX_EXTRA;
    initWindow(NO_TEXT, NO_TEXT, textId, midp::array<CutsceneStep>(), 0, (W - w) / 2,
               (m_windowScreenH - h) / 2, w, h, CENTRE);
}

void AppEngine::initWindowConfirm(int textId, int y, int h) {
    if (windowRecords()) {
        m_windowKind = WINDOW_KIND_CONFIRM;
        // The place and height are the caller's choice and cannot be worked out again from the
        // text, so they are kept for reopenWindow.
        m_windowArgY = y;
        m_windowArgH = h;
    }
    initWindow(NO_TEXT, NO_TEXT, textId, midp::array<CutsceneStep>(), CONFIRM_FLAGS, 0, y, m_windowScreenW, h,
               CENTRE);
}

void AppEngine::initWindowDecline(int textId, int y, int h) {
    if (windowRecords()) {
        m_windowKind = WINDOW_KIND_DECLINE;
        m_windowArgY = y;
        m_windowArgH = h;
    }
    initWindow(NO_TEXT, NO_TEXT, textId, midp::array<CutsceneStep>(), DECLINE_FLAGS, 0, y, m_windowScreenW, h,
               CENTRE);
}

void AppEngine::initWindowStats(int lines, int y, int w) {
    if (windowRecords()) {
        m_windowKind = WINDOW_KIND_STATS;
        m_windowArgLines = lines;
        m_windowArgY = y;
        m_windowArgWidth = w;
    }
    // Only the frame is sized from the number of lines; no text id is passed, so initWindow skips
    // wrapping and paging and sets both anchors to -1. Five lines of height 20 with leading 4 and
    // margins of 8 give 16 + 100 - 4 = 112.
    const int h = m_windowMarginTop + m_windowMarginBottom + lines * getLineHeight(m_confirmFont) -
                  getFontLeading(m_confirmFont);
    initWindow(NO_TEXT, NO_TEXT, NO_TEXT, midp::array<CutsceneStep>(), WINDOW_FLAG_WRAP,
               (m_windowScreenW - w) / 2, y, w, h, TOP_CENTRE);
}

void AppEngine::initWindowStatsTitled(int lines, int font, int extra) {
    if (windowRecords()) {
        m_windowKind = WINDOW_KIND_STATS_TITLED;
        m_windowArgLines = lines;
        m_windowArgFont = font;
        m_windowArgExtra = extra;
    }
    const int W = m_windowScreenW;
    const int H = m_windowScreenH;
    const int x = W * 50 / 480;
    // On a screen 320 high, four lines of height 20 with leading 4 give 8 + 8 + 4 + 80 + 48 = 148.
    int h = m_windowMarginBottom + m_windowMarginTop + getFontLeading(font) + lines * getLineHeight(font) +
            H * 48 / 320;
    // -1 stands for no extra; another value, 0 included, makes the frame higher by the same
    // amount.
    if (extra != -1) h += H * 27 / 320;
    // Centred in the height above the bottom reserve: for 148 on a screen 320 high, y is (320 - 8
    // - 148) / 2 = 82, and the separator below goes to 82 + 23 = 105.
    const int y = (H - m_windowBottomReserve - h) / 2;
    initWindow(NO_TEXT, NO_TEXT, NO_TEXT, midp::array<CutsceneStep>(), 0, x, y, W - 2 * x, h, TOP_CENTRE);
    m_quads.setMeshPosition(WINDOW_MESH_SEPARATOR, 0, fixed(y + H * 23 / 320), TOP_CENTRE);
}

void AppEngine::initWindowCarsUnlocked(int textId) {
    recordWindow(WINDOW_KIND_CARS_UNLOCKED);
    const int W = m_windowScreenW;
    // This pass only counts the lines for the height. initWindow wraps again to w less its
    // margins, which is W / 2 once more, so the count still holds.
    const int lines = wrapString(textId, m_confirmFont, W / 2);
    const int textHeight = lines * getLineHeight(m_confirmFont) - getFontLeading(m_confirmFont);
    const int separatorH = m_quads.getMeshHeight(WINDOW_MESH_SEPARATOR);
    const int headerH = m_quads.getMeshHeight(WINDOW_MESH_HEADER);
    const int w = W / 2 + 2 * m_windowMarginX;
    const int h = separatorH + headerH + textHeight + CARS_UNLOCKED_EXTRA;
    const int y = (m_windowScreenH - h) / 2;
    initWindow(NO_TEXT, NO_TEXT, textId, midp::array<CutsceneStep>(), CARS_UNLOCKED_FLAGS, (W - w) / 2, y, w,
               h, CENTRE);
    // Has to follow initWindow, which puts the header at the top of the text area; this position
    // replaces that one.
    m_quads.setMeshPosition(WINDOW_MESH_HEADER, fixed(W / 2), fixed(y + 6), TOP_CENTRE);
    m_quads.setMeshPosition(WINDOW_MESH_SEPARATOR, 0, fixed(y + headerH + 12), TOP_CENTRE);
    // Moves the anchor to the middle of the text block, which starts 18 pixels below the combined
    // header and separator heights. With separator 4, header 30 and text 56, h is 114 and the
    // centre is y + 80, so the text spans y + 52 to y + 108 and leaves 6 pixels below.
    if (m_windowAnchorY != -1) m_windowAnchorY = y + separatorH + headerH + textHeight / 2 + 18;
}

void AppEngine::initWindowSms(const midp::array<CutsceneStep>& steps, int tag, bool skipPlayed) {
    if (windowRecords()) {
        m_windowKind = WINDOW_KIND_SMS;
        m_windowReopenSteps = steps;
        // The same field holds the extra argument of the titled stats window; m_windowKind tells
        // which meaning applies.
        m_windowArgExtra = tag;
        m_windowReopenSkip = skipPlayed ? 1 : 0;
    }
    // Must come before steps[0] is read. The window already on screen stays as it is, without
    // sound or a change of keys.
    if (steps.length == 0) return;
    // Set before initWindow, which already chooses the step to start from.
    m_windowSkipPlayed = skipPlayed;
    // The frame is as high as the first speaker's portrait plus the margins, so the text area gets
    // exactly the portrait's height.
    const int h = m_windowMarginBottom + m_windowMarginTop +
                  AnimationManager::getAnimFrameHeight(steps[0].m_speaker, 0);
    initWindow(NO_TEXT, NO_TEXT, steps[0].m_textId, steps, SMS_FLAGS, 0, (m_windowScreenH - h) / 2,
               m_windowScreenW, h, QuadEffectManager::ANCHOR_LEFT | QuadEffectManager::ANCHOR_VCENTER);
    playInterfaceSound(SOUND_SMS, false);
    setSMSKeys();
}

// Runs the recorded opener again instead of restoring saved coordinates, so the layout is worked
// out afresh and the opening animation restarts. A kind not listed here does nothing.
void AppEngine::reopenWindow() {
    switch (m_windowKind) {
        case WINDOW_KIND_MULTI_PAGE:
            initWindowMultiPageText(m_windowTitleId, m_windowSubtitleId, m_windowTextId);
            break;
        case WINDOW_KIND_MESSAGE_BOX:
            initWindowMessageBox(m_windowTextId);
            break;
        case WINDOW_KIND_CONFIRM:
            initWindowConfirm(m_windowTextId, m_windowArgY, m_windowArgH);
            break;
        case WINDOW_KIND_DECLINE:
            initWindowDecline(m_windowTextId, m_windowArgY, m_windowArgH);
            break;
        case WINDOW_KIND_SMS: {
            // The record's own handle: the opener replaces the record while it reads it.
            const midp::array<CutsceneStep> steps = m_windowReopenSteps;
            initWindowSms(steps, m_windowArgExtra, m_windowReopenSkip != 0);
            break;
        }
        case WINDOW_KIND_STATS:
            initWindowStats(m_windowArgLines, m_windowArgY, m_windowArgWidth);
            break;
        case WINDOW_KIND_STATS_TITLED:
            initWindowStatsTitled(m_windowArgLines, m_windowArgFont, m_windowArgExtra);
            break;
        case WINDOW_KIND_CARS_UNLOCKED:
            initWindowCarsUnlocked(m_windowTextId);
            break;
        case WINDOW_KIND_QUICK_RACE:
            // The quick-race screen shows no window: an empty box that is not recorded stands in
            // for the popup's, without its frame.
            m_windowRecordingOff = true;
            initWindowMessageBox(NO_TEXT);
            // Recording was off during the call so that the kind stays WINDOW_KIND_QUICK_RACE;
            // otherwise initWindowMessageBox would record a message box, and the next reopen would
            // show that. It must be turned on again here, or later windows would not be recorded.
            m_windowRecordingOff = false;
            m_quads.setMeshVisible(WINDOW_MESH_FRAME, false);
            break;
        default:
            break;
    }
}
