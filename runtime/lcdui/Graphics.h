#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Graphics);

class Font;
class Image;
class String;

// The 2D drawing context that every paint receives. The base keeps the colour (each component
// 0..255, opaque white at first), the translation and the font; an implementation draws.
//
// Coordinates: x to the right, y down, in pixels of the current displayable, after the
// translation. Image anchors (drawImage, drawRegion): bit 2 centres x on the whole image's
// width, else bit 4 puts x at its right edge; bit 0x10 centres y on its height, else bit 0x20
// puts y at its bottom edge; with none of them (x, y) is the top-left corner. Transform 2
// mirrors left to right; every other transform draws the region as it is.
class Graphics : public Object {
public:
    Graphics() = default;
    ~Graphics() override;

    Class* getClass() override;

    virtual void clipRect(int x, int y, int width, int height) = 0;
    virtual void copyArea(int xSrc, int ySrc, int width, int height, int xDest, int yDest, int anchor) = 0;
    virtual void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle) = 0;
    virtual void drawChar(char character, int x, int y, int anchor) = 0;
    virtual void drawChars(char* data, int offset, int length, int x, int y, int anchor) = 0;
    virtual void drawImage(const Image* image, int x, int y, int anchor) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawRect(int x, int y, int width, int height) = 0;
    virtual void drawRegion(const Image* image, int srcX, int srcY, int width, int height, int transform,
                            int x, int y, int anchor) = 0;
    // As drawRegion, scaled so that the region fills targetWidth x targetHeight pixels.
    virtual void drawRegionSpecial(const Image* image, int srcX, int srcY, int width, int height,
                                   int transform, int x, int y, int targetWidth, int targetHeight,
                                   int anchor) = 0;
    virtual void drawRGB(const int* rgbData, int offset, int scanLength, int x, int y, int width, int height,
                         bool processAlpha) = 0;
    virtual void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) = 0;
    virtual void drawString(String* text, int x, int y, int anchor) = 0;
    virtual void drawSubstring(String* text, int offset, int length, int x, int y, int anchor) = 0;
    virtual void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) = 0;
    virtual void fillRect(int x, int y, int width, int height) = 0;
    virtual void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) = 0;
    virtual void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
    virtual int getAlphaComponent() { return m_alpha; }
    virtual int getBlueComponent() { return m_blue; }
    virtual int getClipHeight() = 0;
    virtual int getClipWidth() = 0;
    virtual int getClipX() = 0;
    virtual int getClipY() = 0;
    // 0xAARRGGBB.
    virtual int getColor();
    virtual int getDisplayColor(int color) = 0;
    virtual int getGrayScale() = 0;
    virtual int getGreenComponent() { return m_green; }
    virtual int getRedComponent() { return m_red; }
    virtual int getStrokeStyle() = 0;
    virtual int getTranslateX() { return m_translateX; }
    virtual int getTranslateY() { return m_translateY; }
    virtual void setClip(int x, int y, int width, int height) = 0;
    // 0xRRGGBB; the top byte is ignored and alpha becomes 255.
    virtual void setColor(int rgb);
    virtual void setColor(int red, int green, int blue);
    virtual void setGrayScale(int value);
    virtual void setStrokeStyle(int style) = 0;
    virtual void translate(int dx, int dy) = 0;
    // Stores the low 8 bits of each component.
    virtual void setColor(int red, int green, int blue, int alpha);
    // Marks the 2D state to be set up again before the next clip or drawing operation.
    virtual void bind2D() = 0;

    Font* getFont() const { return m_font; }
    // The font, or the default font when null, held counted.
    void setFont(Font* font);

protected:
    int m_red = 255;
    int m_green = 255;
    int m_blue = 255;
    int m_alpha = 255;
    int m_translateX = 0;
    int m_translateY = 0;
    Font* m_font = nullptr;
};

}  // namespace midp
