/*
 * Offers the text and font functions of SDKTextUtils through string handles and midp arrays. Calls
 * on strings unwrap the handle with stringOf, pass the plain string on and, where needed, put a
 * new one into the handle. Drawing takes the opposite way back: SDKTextUtils works out the glyph
 * rectangles and hands them to renderFunc, which paints them on s_graphics. A graphics must
 * therefore be set with setGraphics before drawing shows anything. Text calls also depend on the
 * current language and font, which are shared by the whole program.
 */
#include "sdk/SDKUtils.h"

#include <algorithm>

#include "runtime/io/InputStream.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

// The target of drawRegion and renderFunc; while it is null both do nothing. setClip works on the
// graphics it is given instead.
midp::Graphics* SDKUtils::s_graphics = nullptr;

namespace {

// The sum of ANCHOR_LEFT (1) and ANCHOR_TOP (8).
constexpr int ANCHOR_TOP_LEFT = 9;
constexpr int LOAD_CHUNK_RESULT = 10;  // what loadStringsChunk answers, loaded or not

// The handle's string, or null for a handle without data.
SDKString* stringOf(SDKStringIM& s) {
    return s.m_stringData ? s.m_stringData->m_string : nullptr;
}

}  // namespace

int SDKUtils::loadTextHeader(midp::array<signed char>& bytes) {
    return SDKTextUtils::loadTextHeader(bytes);
}

int SDKUtils::chooseLanguage(int choice) {
    // Only -1 is mapped, to language 0. Other values pass unchecked, and setCurrentLanguage
    // refuses those out of range.
    return choice == -1 ? 0 : choice;
}

int SDKUtils::setCurrentLanguage(int index) {
    return SDKTextUtils::setCurrentLanguage(index);
}

int SDKUtils::getCurrentLanguage() {
    return SDKTextUtils::s_langIndex;
}

int SDKUtils::loadStringsChunk(int chunk) {
    SDKTextUtils::loadStringsChunk(chunk);
    // The answer is fixed, so a caller that needs to know whether the chunk arrived must ask
    // SDKTextUtils::isLoadedStringsChunk.
    return LOAD_CHUNK_RESULT;
}

void SDKUtils::freeStringsChunk(int chunk) {
    SDKTextUtils::freeStringsChunk(chunk);
}

// A handle that already has a string gets that object refilled in place; an empty handle receives
// a new one. A number without a loaded string gives an empty view in both cases.
SDKStringIM SDKUtils::getString(int n, SDKStringIM& h) {
    if (SDKString* s = stringOf(h)) {
        SDKTextUtils::getString(n, s);
    } else {
        h.setZQString(SDKTextUtils::getString(n, nullptr));
    }
    return h;
}

SDKStringIM SDKUtils::getHeaderString(int language, int n, SDKStringIM& h) {
    if (SDKString* s = stringOf(h)) {
        // When the language or number does not exist, the handle keeps the text it had.
        SDKTextUtils::getHeaderString(language, n, s);
    } else {
        // The string is created here because SDKTextUtils would return null for a bad number; this
        // way the handle still gets a string object.
        h.setZQString(SDKTextUtils::getHeaderString(language, n, new SDKString()));
    }
    return h;
}

SDKStringIM SDKUtils::getHeaderString(int language, int n, SDKStringIM* h) {
    // With no handle to fill, the result goes into a fresh one below.
    if (h) return getHeaderString(language, n, *h);
    return SDKStringIM(SDKTextUtils::getHeaderString(language, n, new SDKString()));
}

SDKFont* SDKUtils::loadFont(midp::Image* image, midp::array<signed char>& rff) {
    return SDKTextUtils::loadFont(image, rff.elements(), rff.length);
}

void SDKUtils::setFont(void* font) {
    SDKTextUtils::setFont(static_cast<SDKFont*>(font));
}

SDKFont* SDKUtils::getFont() {
    return SDKTextUtils::s_currentFont;
}

int SDKUtils::getLineSize() {
    return SDKTextUtils::getLineSize();
}

int SDKUtils::getLeadingSpacing() {
    return SDKTextUtils::getLeadingSpacing();
}

int SDKUtils::getSpaceSpacing() {
    return SDKTextUtils::getSpaceSpacing();
}

int SDKUtils::getCharSpacing() {
    return SDKTextUtils::getCharSpacing();
}

int SDKUtils::getBaselinePosition() {
    return SDKTextUtils::getBaselinePosition();
}

void SDKUtils::setCharSpacing(int value) {
    SDKTextUtils::setCharSpacing(value);
}

void SDKUtils::setSpaceSpacing(int value) {
    SDKTextUtils::setSpaceSpacing(value);
}

void SDKUtils::setLeadingSpacing(int value) {
    SDKTextUtils::setLeadingSpacing(value);
}

void SDKUtils::setTransform(int t) {
    SDKTextUtils::setTransform(t);
}

void SDKUtils::setFontImage(midp::Image* image) {
    SDKTextUtils::setFontImage(image);
}

void SDKUtils::setFontChunk(midp::array<signed char>& rff) {
    SDKTextUtils::setFontChunk(rff.elements(), rff.length);
}

void SDKUtils::setGraphics(midp::Graphics* g) {
    midp::assignRef(s_graphics, g);
}

int SDKUtils::getStringSize(SDKStringIM& s) {
    const SDKString* str = stringOf(s);
    // The length is read from the string itself, so an empty handle has to be caught first.
    return str ? SDKTextUtils::getSubStringSize(str, 0, str->length()) : 0;
}

int SDKUtils::getSubStringSize(SDKStringIM& s, int start, int count) {
    return SDKTextUtils::getSubStringSize(stringOf(s), start, count);
}

void SDKUtils::drawString(SDKStringIM& s, int x, int y, int anchor) {
    const SDKString* str = stringOf(s);
    if (str) SDKTextUtils::drawSubString(str, 0, str->length(), x, y, anchor, renderFunc);
}

void SDKUtils::drawSubString(SDKStringIM& s, int start, int count, int x, int y, int anchor) {
    SDKTextUtils::drawSubString(stringOf(s), start, count, x, y, anchor, renderFunc);
}

void SDKUtils::drawWrappedString(SDKStringIM& s, midp::array<short>& wrap, int firstLine, int lineCount,
                                 int x, int y, int anchor) {
    // The wrap entries are unsigned 16-bit values kept in a short array: a line start of 40000 is
    // stored as -25536 and reads back correctly through this cast. The array length limits how
    // many entries are read.
    SDKTextUtils::drawWrappedString(stringOf(s), reinterpret_cast<const unsigned short*>(wrap.elements()),
                                    wrap.length, firstLine, lineCount, x, y, anchor, renderFunc);
}

midp::array<short> SDKUtils::wrapString(SDKStringIM& s, midp::array<short>& wrap, int width,
                                        short breakChar) {
    const SDKString* str = stringOf(s);
    // The whole string is the range; an empty handle wraps as zero characters.
    return wrapSubString(s, 0, str ? str->length() : 0, wrap, width, breakChar);
}

midp::array<short> SDKUtils::wrapSubString(SDKStringIM& s, int start, int count, midp::array<short>& wrap,
                                           int width, short breakChar) {
    // Lets the wrapping code write straight into the caller's array, without a copy when the
    // result fits.
    auto* out = reinterpret_cast<unsigned short*>(wrap.elements());
    unsigned short* result = SDKTextUtils::wrapSubString(stringOf(s), start, count, out, wrap.length, width,
                                                         static_cast<unsigned short>(breakChar));
    // Getting the same pointer back means the n + 3 entries fitted. Otherwise the result is a
    // separate new[] block, and wrap was not changed.
    if (out && result == out) return wrap;
    // The entries must be copied out before the block is released, as this function owns it.
    midp::array<short> copy = convertWrapData(result);
    delete[] result;
    return copy;
}

midp::array<short> SDKUtils::convertWrapData(const unsigned short* data) {
    // The first entry is the line count, so the data gives its own size: two lines make five
    // entries, namely the count, two starts, the range's end and the break character.
    midp::array<short> out(data[0] + 3);
    std::copy_n(data, out.length, reinterpret_cast<unsigned short*>(out.elements()));
    return out;
}

void SDKUtils::drawRegion(midp::Image* image, int srcX, int srcY, int width, int height, int transform, int x,
                          int y, int anchor) {
    if (s_graphics) s_graphics->drawRegion(image, srcX, srcY, width, height, transform, x, y, anchor);
}

void SDKUtils::setClip(midp::Graphics* g, int x, int y, int width, int height) {
    if (g) g->setClip(x, y, width, height);
}

void SDKUtils::skipNative(midp::InputStream* stream, long long n) {
    if (stream) stream->skip(static_cast<long>(n));
}

void SDKUtils::renderFunc(void* image, short x, short y, short w, short h, short srcX, short srcY) {
    // The argument order changes here: the callback gets the destination first, drawRegion wants
    // the source rectangle first. Transform 0 is passed for each glyph, and the top-left anchor
    // makes (x, y) the corner that RenderFunc promises.
    if (s_graphics)
        s_graphics->drawRegion(static_cast<midp::Image*>(image), srcX, srcY, w, h, 0, x, y, ANCHOR_TOP_LEFT);
}
