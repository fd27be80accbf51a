// The engine's text services: measuring, drawing and wrapping in one of the engine's fonts. Each
// operation makes its font the text layer's current font first.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "runtime/lang/String.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"

namespace {

// Texts the services use by role.
constexpr int TEXT_VERSION = 34;  // its placeholder takes the version text when wrapped

constexpr int TOGGLE_MARGIN = 5;  // added to the wider toggle word

int lineCountOf(const midp::array<short>& wrap) {
    return wrap.length > 0 ? wrap[0] : 0;
}

}  // namespace

void AppEngine::selectFont(int font) {
    SDKUtils::setFont(m_fonts[font]);
}

int AppEngine::getStringWidth(SDKStringIM& s, int font) {
    selectFont(font);
    return SDKUtils::getStringSize(s);
}

int AppEngine::getStringWidth(int id, int font) {
    SDKStringIM text = getString(id);
    return getStringWidth(text, font);
}

int AppEngine::getStringLength(int id) {
    SDKStringIM text = getString(id);
    return text.m_stringData ? text.m_stringData->length() : 0;
}

int AppEngine::stringHasSpaces(int id) {
    SDKStringIM text = getString(id);
    if (!text.m_stringData) return 0;
    for (int i = 0; i < text.m_stringData->length(); ++i) {
        if (text.m_stringData->charAt(i) == ' ') return 1;
    }
    return 0;
}

int AppEngine::getLineHeight(int font) {
    selectFont(font);
    return SDKUtils::getLineSize();
}

int AppEngine::getLineHeightAllCaps(int font) {
    selectFont(font);
    return SDKUtils::getBaselinePosition();
}

int AppEngine::getFontLeading(int font) {
    selectFont(font);
    return SDKUtils::getLeadingSpacing();
}

int AppEngine::getSpaceWidth(int font) {
    selectFont(font);
    return SDKUtils::getSpaceSpacing();
}

int AppEngine::getToggleWidth(int font) {
    AppEngine* engine = getCanvas();
    if (!engine) return TOGGLE_MARGIN;
    return std::max(engine->getStringWidth(TEXT_ON, font), engine->getStringWidth(TEXT_OFF, font)) +
           TOGGLE_MARGIN;
}

void AppEngine::drawString(midp::Graphics*, SDKStringIM& s, int font, int x, int y, int anchor) {
    if (!s.m_stringData) return;
    selectFont(font);
    // The text layer knows no vertical centre: move up by half the line without its leading and
    // draw from the top.
    if (anchor & SDKTextUtils::ANCHOR_VCENTER) {
        y -= (SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing()) >> 1;
        anchor &= ~SDKTextUtils::ANCHOR_VCENTER;
    }
    SDKUtils::drawString(s, x, y, anchor);
}

void AppEngine::drawString(midp::Graphics* g, int id, int font, int x, int y, int anchor) {
    if (id < 0) return;
    SDKStringIM text = getString(id);
    drawString(g, text, font, x, y, anchor);
}

void AppEngine::drawString(midp::Graphics* g, midp::String& s, int font, int x, int y, int anchor) {
    SDKStringIM text = lendStringBuffer();
    appendString(text, s);
    drawString(g, text, font, x, y, anchor);
    giveBackStringBuffer(text);
}

int AppEngine::wrapString(int id, int font, int width) {
    selectFont(font);
    if (id <= 0) return 0;
    SDKUtils::getString(id, m_wrapText);
    // Before the version file is read the placeholder is filled with nothing.
    if (id == TEXT_VERSION)
        m_wrapText = m_versionString.m_stringData ? m_wrapText.replaceFirst(m_versionString)
                                                  : m_wrapText.replaceFirst("");
    m_wrapLines = SDKUtils::wrapString(m_wrapText, m_wrapLines, width, WRAP_BREAK_CHAR);
    return lineCountOf(m_wrapLines);
}

int AppEngine::getNumWrappedLines() {
    return lineCountOf(m_wrapLines);
}

void AppEngine::drawWrappedString(midp::Graphics*, int font, int x, int y, int anchor) {
    selectFont(font);
    SDKUtils::drawWrappedString(m_wrapText, m_wrapLines, 1, lineCountOf(m_wrapLines), x, y, anchor);
}

void AppEngine::drawPartWrappedString(midp::Graphics*, int font, int x, int y, int anchor, int firstLine,
                                      int maxLines) {
    selectFont(font);
    const int count = std::min(maxLines, lineCountOf(m_wrapLines) - firstLine);
    // Centred lines: the block of lines drawn is centred on y, its top found here. The horizontal
    // anchor bits stay.
    if (anchor & SDKTextUtils::ANCHOR_VCENTER) {
        anchor = (anchor & ~SDKTextUtils::ANCHOR_VCENTER) | SDKTextUtils::ANCHOR_TOP;
        y -= count * SDKUtils::getLineSize() / 2;
    }
    SDKUtils::drawWrappedString(m_wrapText, m_wrapLines, firstLine + 1, count, x, y, anchor);
}

int AppEngine::wrapStringChunk(int chunk, int id, int font, int width) {
    selectFont(font);
    if (id <= 0) return 0;
    SDKUtils::getString(id, m_chunkTexts[chunk]);
    m_chunkWrapLines[chunk] =
        SDKUtils::wrapString(m_chunkTexts[chunk], m_chunkWrapLines[chunk], width, WRAP_BREAK_CHAR);
    return lineCountOf(m_chunkWrapLines[chunk]);
}

int AppEngine::getNumWrappedLinesChunk(int chunk) {
    return lineCountOf(m_chunkWrapLines[chunk]);
}

void AppEngine::drawWrappedStringChunk(int chunk, midp::Graphics*, int font, int x, int y, int anchor) {
    selectFont(font);
    SDKUtils::drawWrappedString(m_chunkTexts[chunk], m_chunkWrapLines[chunk], 1,
                                lineCountOf(m_chunkWrapLines[chunk]), x, y, anchor);
}
