// The current font, loading fonts and the current font's settings.
#include "runtime/lcdui/Image.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

// setFont swaps this pointer without deleting the font it replaces, so whoever loaded a font still
// has to free it.
SDKFont* SDKTextUtils::s_currentFont = nullptr;

namespace {

// The low 8 bits of a value, sign-extended: the range of the .rff's byte fields.
int signedByte(long value) {
    // A value of 200 comes back as -56, and 300 keeps only its low byte and gives 44.
    return static_cast<signed char>(static_cast<uint8_t>(value));
}

}  // namespace

// The new font does not become current here; the caller passes it to setFont for that.
SDKFont* SDKTextUtils::loadFont(void* image, const signed char* bytes, long length) {
    auto* font = new SDKFont();
    font->m_image = static_cast<midp::Image*>(image);
    font->setFontData(bytes, length);
    return font;
}

void SDKTextUtils::setFont(SDKFont* font) {
    s_currentFont = font;
    // The pointer is stored before this test, so a null font still clears the current one. Without
    // a header there is no language whose code page could be applied.
    if (!font || !s_hdrLoaded || !s_currentLanguage) return;
    int encoding = s_currentLanguage->m_encoding;
    if (encoding > 1 && encoding != font->m_byteGlyphsEncoding) font->refreshISOOffsets();
}

// Two-byte text looks its glyph up by the full code, one-byte text through the font's byte table.
unsigned short SDKTextUtils::getCharOffset(unsigned short code, int encoding) {
    if (!s_currentFont) return SDKFont::NO_GLYPH;
    if (encoding == SDKString::TEXT_ENCODING_UTF) return s_currentFont->getUTFCharOffset(code);
    // Codes 0-127 skip the language check, so they resolve under any one-byte encoding.
    if (code < 128) return s_currentFont->getISOCharOffset(code);
    // The upper half of the byte table holds the current language's code page only.
    if (code < 256 && s_currentLanguage && encoding == s_currentLanguage->m_encoding)
        return s_currentFont->getISOCharOffset(code);
    // For example, code 200 of a string in encoding 3 ends here while the current language uses
    // encoding 5.
    return SDKFont::NO_GLYPH;
}

void SDKTextUtils::setFontImage(void* image) {
    if (s_currentFont) s_currentFont->m_image = static_cast<midp::Image*>(image);
}

void SDKTextUtils::setFontChunk(const signed char* bytes, long length) {
    if (s_currentFont) s_currentFont->setFontData(bytes, length);
}

void SDKTextUtils::setTransform(long t) {
    if (s_currentFont) s_currentFont->setTransform(static_cast<int>(t));
}

void SDKTextUtils::setCharSpacing(long value) {
    if (s_currentFont && s_currentFont->hasGlyphData()) s_currentFont->m_charSpacing = signedByte(value);
}

void SDKTextUtils::setSpaceSpacing(long value) {
    if (s_currentFont && s_currentFont->hasGlyphData()) s_currentFont->m_spaceSpacing = signedByte(value);
}

void SDKTextUtils::setLeadingSpacing(long value) {
    if (s_currentFont && s_currentFont->hasGlyphData()) s_currentFont->m_leading = signedByte(value);
}

int SDKTextUtils::getCharSpacing() {
    return s_currentFont ? s_currentFont->m_charSpacing : 0;
}

int SDKTextUtils::getSpaceSpacing() {
    return s_currentFont ? s_currentFont->m_spaceSpacing : 0;
}

int SDKTextUtils::getLeadingSpacing() {
    return s_currentFont ? s_currentFont->m_leading : 0;
}

int SDKTextUtils::getBaselinePosition() {
    return s_currentFont ? s_currentFont->m_baseline : 0;
}

int SDKTextUtils::getLineSize() {
    return s_currentFont ? s_currentFont->getLineSize() : 0;
}
