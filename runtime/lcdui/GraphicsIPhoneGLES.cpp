/*
 * Turns 2D drawing operations into OpenGL ES 1.x vertex array calls. Clips, shapes and images
 * first pass through actualBind2D, which works only when a bind is pending; shapes then go
 * untextured through drawShape, images through drawQuad and enableTexture. The bound image, the
 * texture flag, the clip and the translation mirror GL state, so after other GL code has changed
 * that state, bind2D has to come before more 2D drawing. A translation set while a bind is pending
 * does not survive it, because the bind starts again from no translation.
 */
#include "runtime/lcdui/GraphicsIPhoneGLES.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/device/EAGLView.h"
#include "runtime/lang/Math.h"
#include "runtime/lcdui/DisplayIPhone.h"
#include "runtime/lcdui/Displayable.h"
#include "runtime/lcdui/ImageIPhone.h"
#include "runtime/lcdui/TextureDeletionQueue.h"

namespace midp {

namespace {

// Anchor bits of the image operations.
constexpr int kAnchorCentreX = 2;
constexpr int kAnchorRight = 4;
constexpr int kAnchorCentreY = 0x10;
constexpr int kAnchorBottom = 0x20;
// The one transform drawn differently: mirrored left to right.
constexpr int kTransformMirror = 2;

// Shapes are offset by this much so that pixel-aligned edges rasterise predictably.
constexpr float kPixelOffset = 0.375f;

}  // namespace

GraphicsIPhoneGLES::GraphicsIPhoneGLES(DisplayIPhone* display) : m_display(display) {}

GraphicsIPhoneGLES::~GraphicsIPhoneGLES() = default;

void GraphicsIPhoneGLES::drawingAreaSize(int& width, int& height) const {
    // The displayable reports its size in its own orientation, so the two figures are already
    // swapped for orientations 2 and 3.
    const Displayable* current = m_display != nullptr ? m_display->getCurrent() : nullptr;
    if (current == nullptr) {
        // Outside a paint (no displayable yet): the whole window.
        width = EAGLView::kWindowWidth;
        height = EAGLView::kWindowHeight;
        return;
    }
    width = current->getWidth();
    height = current->getHeight();
}

void GraphicsIPhoneGLES::actualBind2D(int width, int height) {
    if (!m_bindPending) return;
    // Cleared before the work starts: setClip below calls this method again and would otherwise
    // recurse without end.
    m_bindPending = false;
    // The textures of images released since the last bind, on this thread that holds the context.
    m3g::glesDeleteRemovedTextures();

    // Worked out before the -1 values are replaced, since it selects the kind of clip set at the
    // end.
    const bool wholeWindow = width == -1 && height == -1;
    if (width == -1) width = EAGLView::kWindowWidth;
    if (height == -1) height = EAGLView::kWindowHeight;
    glViewport(0, 0, width, height);

    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);

    // Other code may have bound a texture meanwhile, and the texture matrix is reset below, so the
    // next image has to be set up afresh even if it is the same one.
    m_boundImage = nullptr;
    // Raised so that disableTextures does not return early: the flag may not match what GL holds
    // at this point.
    m_texturesEnabled = true;
    disableTextures();

    // The states from here on are set outright, because a 3D pass may have left them at other
    // values.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Orthographic over the area, then flipped about its middle so that y grows downwards
    // from the top-left corner: (x, y) lands at window position (x, height - y).
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    // GL applies these to a vertex in reverse order. With h = 480, y = 10 becomes -230, then 230,
    // then 470, counted from the bottom.
    glTranslatef(w / 2, h / 2, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(-w / 2, -h / 2, 0.0f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Model-view stays the current matrix mode; translate and drawRegionSpecial change the current
    // matrix without selecting it.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_SCISSOR_TEST);

    if (wholeWindow) {
        int areaWidth = 0;
        int areaHeight = 0;
        drawingAreaSize(areaWidth, areaHeight);
        setClip(0, 0, areaWidth, areaHeight);
    } else {
        // A target of its own size: its scissor box is counted from the bottom-left corner.
        m_flipClip = false;
        setClip(0, 0, width, height);
        m_flipClip = true;
    }
    // Matches the identity just loaded into the model-view matrix; translate relies on the two
    // agreeing.
    m_translateX = 0;
    m_translateY = 0;
}

void GraphicsIPhoneGLES::setClip(int x, int y, int width, int height) {
    int areaWidth = 0;
    int areaHeight = 0;
    drawingAreaSize(areaWidth, areaHeight);
    // A pending bind sets a full clip of its own through this method, so it has to run before the
    // new values are stored, or it would replace them.
    actualBind2D(-1, -1);
    m_clipX = x;
    m_clipY = y;
    // Stored as given, even when negative; only the scissor box is raised to 0.
    m_clipWidth = width;
    m_clipHeight = height;
    // GL refuses a negative box and would keep the previous one: an empty clip is a box of
    // no pixels. The box's y counts from the bottom of the window.
    const int boxWidth = std::max(width, 0);
    const int boxHeight = std::max(height, 0);
    // With an area 480 high, y = 10 and height 20 give a box starting at 480 - 10 - 20 = 450.
    const int boxY = m_flipClip ? areaHeight - y - boxHeight : y;
    glScissor(x, boxY, boxWidth, boxHeight);
}

void GraphicsIPhoneGLES::clipRect(int x, int y, int width, int height) {
    // Intersects with the stored clip: a clip of x 0..100 and a rectangle at 80 with width 50
    // leave 80..100, width 20. Rectangles that do not meet give a negative size, which setClip
    // turns into an empty box and which further calls here keep negative.
    const int newX = std::max(x, m_clipX);
    const int newY = std::max(y, m_clipY);
    const int newWidth = std::min(m_clipX + m_clipWidth, x + width) - newX;
    const int newHeight = std::min(m_clipY + m_clipHeight, y + height) - newY;
    setClip(newX, newY, newWidth, newHeight);
}

void GraphicsIPhoneGLES::translate(int dx, int dy) {
    // Takes the old offset off and puts the new total on. From (10, 5), a call with (3, 0) moves
    // by (-10, -5) and then by (13, 5).
    glTranslatef(static_cast<float>(-m_translateX), static_cast<float>(-m_translateY), 0.0f);
    m_translateX += dx;
    m_translateY += dy;
    glTranslatef(static_cast<float>(m_translateX), static_cast<float>(m_translateY), 0.0f);
}

void GraphicsIPhoneGLES::setColor(int red, int green, int blue, int alpha) {
    Graphics::setColor(red, green, blue, alpha);
    // The other colour setters end here, so GL's current colour follows them too. It colours
    // shapes only: images replace it with their texels.
    glColor4f(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
              static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f);
}

void GraphicsIPhoneGLES::drawShape(const float* vertices, int count, unsigned mode) {
    actualBind2D(-1, -1);
    disableTextures();
    // GL reads the array during glDrawArrays, so the callers' local arrays need to live only until
    // this method returns.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(mode, 0, count);
}

void GraphicsIPhoneGLES::fillRect(int x, int y, int width, int height) {
    const float l = static_cast<float>(x) + kPixelOffset;
    const float t = static_cast<float>(y) + kPixelOffset;
    const float r = static_cast<float>(x + width) + kPixelOffset;
    const float b = static_cast<float>(y + height) + kPixelOffset;
    // Strip order, left edge then right edge: the two triangles share the diagonal from
    // bottom-left to top-right.
    const float vertices[] = {l, t, l, b, r, t, r, b};
    drawShape(vertices, 4, GL_TRIANGLE_STRIP);
}

void GraphicsIPhoneGLES::drawRect(int x, int y, int width, int height) {
    const float l = static_cast<float>(x) + kPixelOffset;
    const float t = static_cast<float>(y) + kPixelOffset;
    const float r = static_cast<float>(x + width) + kPixelOffset;
    const float b = static_cast<float>(y + height) + kPixelOffset;
    // Perimeter order, which the loop closes itself. The right and bottom lines lie at x + width
    // and y + height, so the outline spans one pixel more than the size each way.
    const float vertices[] = {l, t, l, b, r, b, r, t};
    drawShape(vertices, 4, GL_LINE_LOOP);
}

void GraphicsIPhoneGLES::drawLine(int x1, int y1, int x2, int y2) {
    // Left to right, so that the extra pixel added to x2 below lengthens the line: (5, 2)-(1, 2)
    // becomes (1, 2)-(6, 2) and covers columns 1 to 5.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The segment is drawn half-open by GL: extending the lower end point and the right one by
    // a pixel makes both end points part of the line.
    if (y1 > y2) {
        ++y1;
    } else if (y2 > y1) {
        ++y2;
    }
    const float vertices[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 + 1),
                              static_cast<float>(y2)};
    drawShape(vertices, 2, GL_LINES);
}

void GraphicsIPhoneGLES::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    const float vertices[] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                              static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3)};
    // A strip of three vertices is one triangle. Either winding is filled because the bind turns
    // culling off.
    drawShape(vertices, 3, GL_TRIANGLE_STRIP);
}

void GraphicsIPhoneGLES::fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) {
    // The radii are cut to whole pixels: a width of 5 gives a radius of 2.
    const float radiusX = static_cast<float>(static_cast<int>(static_cast<float>(width) * 0.5f));
    const float radiusY = static_cast<float>(static_cast<int>(static_cast<float>(height) * 0.5f));
    // Widened first, since the absolute value of the smallest int does not fit an int.
    const long long sweep = std::llabs(static_cast<long long>(arcAngle));
    // Small arcs step by a degree, larger ones by 8 degrees.
    const long long points = sweep <= 7 ? sweep : sweep / 8;
    const int step = (sweep <= 7 ? 1 : 8) * (arcAngle < 0 ? -1 : 1);
    const float cx = static_cast<float>(x);
    const float cy = static_cast<float>(y);

    std::vector<float> vertices;
    // The centre, the stepped points and the exact end point, two floats each.
    vertices.reserve(static_cast<size_t>(points + 2) * 2);
    auto rim = [&](long long degrees) {
        const float radians = static_cast<float>(degrees) * Math::PI / 180.0f;
        vertices.push_back(cx + Math::cos(radians) * radiusX);
        vertices.push_back(cy + Math::sin(radians) * radiusY);
    };
    vertices.push_back(cx);
    vertices.push_back(cy);
    // For 90 degrees there are 11 points, at offsets 0 to 80, and the end point follows at 90.
    // From 8 degrees up the last slice therefore spans 8 to 15 degrees. A sweep of 0 leaves two
    // vertices, which fill nothing.
    for (long long i = 0; i < points; ++i) rim(startAngle + i * step);
    rim(static_cast<long long>(startAngle) + arcAngle);
    drawShape(vertices.data(), static_cast<int>(points + 2), GL_TRIANGLE_FAN);
}

void GraphicsIPhoneGLES::drawArc(int x, int y, int width, int height, int, int arcAngle) {
    if (arcAngle < 360) return;
    // A box of width 30 at x = 0 has its cuts at 10 and 20. The double third is multiplied before
    // dividing, so width 10 gives 3 and 6.
    const int a = x + width / 3;
    const int b = x + 2 * width / 3;
    const int c = x + width;
    const int d = y + height / 3;
    const int e = y + 2 * height / 3;
    const int f = y + height;
    // Clockwise from the top edge; neighbouring sides share an end point, so the outline closes.
    drawLine(a, y, b, y);
    drawLine(b, y, c, d);
    drawLine(c, d, c, e);
    drawLine(c, e, b, f);
    drawLine(b, f, a, f);
    drawLine(a, f, x, e);
    drawLine(x, e, x, d);
    drawLine(x, d, a, y);
}

void GraphicsIPhoneGLES::drawImage(const Image* image, int x, int y, int anchor) {
    if (image == nullptr) return;
    drawRegion(image, 0, 0, image->getWidth(), image->getHeight(), 0, x, y, anchor);
}

void GraphicsIPhoneGLES::drawQuad(const Image* image, int srcX, int srcY, int width, int height,
                                  int transform, int x, int y, int anchor) {
    // The anchor uses the whole image even for a part of it: a 16 pixel wide region of a 64 pixel
    // wide image, centred on x = 100, starts at 68.
    if ((anchor & kAnchorCentreX) != 0) {
        x -= image->getWidth() >> 1;
    } else if ((anchor & kAnchorRight) != 0) {
        x -= image->getWidth();
    }
    if ((anchor & kAnchorCentreY) != 0) {
        y -= image->getHeight() >> 1;
    } else if ((anchor & kAnchorBottom) != 0) {
        y -= image->getHeight();
    }
    int left = x;
    int right = x + width;
    // Only the destination edges change places. With x = 10 and width 16, the first source column
    // lands at the edge x = 26 and the last at x = 10.
    if (transform == kTransformMirror) std::swap(left, right);

    // The cast is unchecked: the image must be an ImageIPhone, which is what the image factories
    // create.
    enableTexture(static_cast<const ImageIPhone*>(image));

    // Per vertex: destination x, y, then texture s, t in texels (the texture matrix scales them).
    auto s16 = [](int v) { return static_cast<GLshort>(v); };
    // Positions and texels are narrowed to 16 bits, so they must lie within -32768..32767.
    const GLshort quad[] = {
        s16(left),  s16(y),          s16(srcX),         s16(srcY),           //
        s16(left),  s16(y + height), s16(srcX),         s16(srcY + height),  //
        s16(right), s16(y),          s16(srcX + width), s16(srcY),           //
        s16(right), s16(y + height), s16(srcX + width), s16(srcY + height),
    };
    // One vertex is four shorts, hence the stride of 8 bytes; the texture pair starts two shorts
    // in.
    glVertexPointer(2, GL_SHORT, 8, quad);
    glTexCoordPointer(2, GL_SHORT, 8, quad + 2);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GraphicsIPhoneGLES::drawRegion(const Image* image, int srcX, int srcY, int width, int height,
                                    int transform, int x, int y, int anchor) {
    if (image == nullptr) return;
    // Has to precede the quad, because a bind switches texturing off and forgets the bound image.
    actualBind2D(-1, -1);
    drawQuad(image, srcX, srcY, width, height, transform, x, y, anchor);
}

void GraphicsIPhoneGLES::drawRegionSpecial(const Image* image, int srcX, int srcY, int width, int height,
                                           int transform, int x, int y, int targetWidth, int targetHeight,
                                           int anchor) {
    // The source sizes are divisors below.
    if (image == nullptr || width == 0 || height == 0) return;
    // The target size reaches the viewport and projection only if a bind is pending; otherwise
    // those stay as they are.
    actualBind2D(targetWidth, targetHeight);
    // Drops any translation, so the scale alone is in force; it stays on the matrix until the next
    // bind. It applies to x and y too: a region of width 100 drawn to 200 with x = 10 starts at
    // 20.
    glLoadIdentity();
    glScalef(std::abs(static_cast<float>(targetWidth) / static_cast<float>(width)),
             std::abs(static_cast<float>(targetHeight) / static_cast<float>(height)), 1.0f);
    drawQuad(image, srcX, srcY, width, height, transform, x, y, anchor);
}

void GraphicsIPhoneGLES::enableTexture(const ImageIPhone* image) {
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The texture state stays while the same image is drawn again. An image that still waits for
    // its upload is always set up: a new image may sit where a released one was.
    if (image != m_boundImage || image->isDirty()) {
        // Kept uncounted and only compared, never followed, so it may outlive the image.
        m_boundImage = image;
        // Comes before the size and offset are read, because the upload is what sets them.
        image->bindTexture();
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The default minifying filter needs mipmaps, and only level 0 is uploaded; without this
        // the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Texels to texture coordinates: s = (x - offset x) / width, t = (y - offset y) / height.
        const float width = static_cast<float>(image->getTextureWidth());
        const float height = static_cast<float>(image->getTextureHeight());
        const float sx = width != 0.0f ? 1.0f / width : 0.0f;
        const float sy = height != 0.0f ? 1.0f / height : 0.0f;
        // Column by column, as GL expects, so the offsets sit in the last four values.
        const float matrix[16] = {
            sx,
            0.0f,
            0.0f,
            0.0f,  //
            0.0f,
            sy,
            0.0f,
            0.0f,  //
            0.0f,
            0.0f,
            1.0f,
            0.0f,  //
            -static_cast<float>(image->getTextureOffsetX()) * sx,
            -static_cast<float>(image->getTextureOffsetY()) * sy,
            0.0f,
            1.0f,
        };
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(matrix);
        glMatrixMode(GL_MODELVIEW);
    }
    m_texturesEnabled = true;
}

void GraphicsIPhoneGLES::disableTextures() {
    // The bound image is left recorded: its texture and matrix stay in place on unit 0, so drawing
    // it again only needs texturing switched on.
    if (!m_texturesEnabled) return;
    // Unit 0 comes last and so stays the active unit for later texture calls.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glClientActiveTexture(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    m_texturesEnabled = false;
}

}  // namespace midp
