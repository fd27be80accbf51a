/*
 * Keeps the colour and the font that drawing uses. The packed, three-part and grey setters all end
 * in the virtual four-part setColor, so a subclass overriding that one sees every colour change.
 */
#include "runtime/lcdui/Graphics.h"

#include "runtime/lang/String.h"
#include "runtime/lcdui/Font.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Graphics, "javax.microedition.lcdui.Graphics", nullptr)

Graphics::~Graphics() {
    releaseRef(m_font);
}

Class* Graphics::getClass() {
    return new GraphicsClass();
}

int Graphics::getColor() {
    // Shifted as unsigned because an alpha of 128 or more reaches the sign bit.
    return static_cast<int>((static_cast<unsigned>(m_alpha) << 24) | (static_cast<unsigned>(m_red) << 16) |
                            (static_cast<unsigned>(m_green) << 8) | static_cast<unsigned>(m_blue));
}

void Graphics::setColor(int rgb) {
    setColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void Graphics::setColor(int red, int green, int blue) {
    setColor(red, green, blue, 255);
}

void Graphics::setGrayScale(int value) {
    setColor(value, value, value, 255);
}

void Graphics::setColor(int red, int green, int blue, int alpha) {
    // Masking wraps and does not clamp: 256 is stored as 0 and -1 as 255.
    m_red = red & 0xFF;
    m_green = green & 0xFF;
    m_blue = blue & 0xFF;
    m_alpha = alpha & 0xFF;
}

void Graphics::setFont(Font* font) {
    assignRef(m_font, font != nullptr ? font : Font::getDefaultFont());
}

}  // namespace midp
