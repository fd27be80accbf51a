#pragma once

#include "runtime/lcdui/Graphics.h"

namespace midp {

class DisplayIPhone;
class ImageIPhone;

// The 2D graphics over OpenGL ES 1.x fixed-function calls, drawing into the window's EGL
// surface. One object, made by the display, serves every frame.
//
// The 2D state is bound lazily: bind2D only marks it, and the first clip or drawing operation
// afterwards sets it up (viewport, a projection with the origin at the top-left corner and y
// down, blending, no depth, lighting or culling, a full-screen scissor clip, no translation).
// The display marks it before each paint and the 3D renderer after each 3D pass, so 2D and 3D
// drawing can alternate within a frame. Each bind also deletes the textures of the images released
// since the last one (the texture deletion queue). Only the thread that holds the GL context may
// call it.
class GraphicsIPhoneGLES : public Graphics {
public:
    // The display owns this object; the pointer back to it is not counted, so that the two can
    // be freed together.
    explicit GraphicsIPhoneGLES(DisplayIPhone* display);
    ~GraphicsIPhoneGLES() override;

    void clipRect(int x, int y, int width, int height) override;
    void copyArea(int, int, int, int, int, int, int) override {}
    // With an arc angle of 360 or more: the outline of the octagon inscribed in the box whose
    // top-left corner is (x, y), its corners cut at a third of the width and height; smaller
    // arcs draw nothing.
    void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle) override;
    void drawChar(char, int, int, int) override {}
    void drawChars(char*, int, int, int, int, int) override {}
    void drawImage(const Image* image, int x, int y, int anchor) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRect(int x, int y, int width, int height) override;
    void drawRegion(const Image* image, int srcX, int srcY, int width, int height, int transform, int x,
                    int y, int anchor) override;
    void drawRegionSpecial(const Image* image, int srcX, int srcY, int width, int height, int transform,
                           int x, int y, int targetWidth, int targetHeight, int anchor) override;
    void drawRGB(const int*, int, int, int, int, int, int, bool) override {}
    void drawRoundRect(int, int, int, int, int, int) override {}
    void drawString(String*, int, int, int) override {}
    void drawSubstring(String*, int, int, int, int, int) override {}
    // A sector of the ellipse centred on (x, y) with radii width / 2 and height / 2, from
    // startAngle over arcAngle degrees (positive angles turn clockwise on the screen).
    void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) override;
    void fillRect(int x, int y, int width, int height) override;
    void fillRoundRect(int, int, int, int, int, int) override {}
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    int getClipHeight() override { return m_clipHeight; }
    int getClipWidth() override { return m_clipWidth; }
    int getClipX() override { return m_clipX; }
    int getClipY() override { return m_clipY; }
    int getDisplayColor(int color) override { return color; }
    int getGrayScale() override { return 0; }
    int getStrokeStyle() override { return 0; }
    // Stores the clip and sets the scissor box to it. The clip is in screen pixels: it is not
    // moved by the translation; an empty or negative size clips everything away.
    void setClip(int x, int y, int width, int height) override;
    void setStrokeStyle(int) override {}
    // Moves the origin; it does not bind.
    void translate(int dx, int dy) override;
    using Graphics::setColor;
    void setColor(int red, int green, int blue, int alpha) override;
    void bind2D() override { m_bindPending = true; }

    // Sets the 2D state up when a bind is pending: -1 for the width or height means the
    // window's.
    void actualBind2D(int width, int height);
    // Texture unit 0 on with the image's texture, its pixels taken as premultiplied by alpha.
    void enableTexture(const ImageIPhone* image);
    // Both texture units off (when any texture was enabled since the last bind).
    void disableTextures();

    bool isBindPending() const { return m_bindPending; }

private:
    // The width and height that the clip and the bind cover: those of the current displayable.
    void drawingAreaSize(int& width, int& height) const;
    void drawShape(const float* vertices, int count, unsigned mode);
    void drawQuad(const Image* image, int srcX, int srcY, int width, int height, int transform, int x, int y,
                  int anchor);

    [[maybe_unused]] DisplayIPhone* m_display;  // stored, not read yet
    const ImageIPhone* m_boundImage = nullptr;
    bool m_texturesEnabled = false;
    bool m_bindPending = false;
    int m_clipX = 0;
    int m_clipY = 0;
    int m_clipWidth = 0;
    int m_clipHeight = 0;
    bool m_flipClip = true;
};

}  // namespace midp
