// Single-quad builders and the placement of quads by region.
#include "framework/QuadEffects.h"

#include <algorithm>

#include "framework/MathExt.h"
#include "framework/QuadEngine.h"
#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Graphics3D.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"

namespace {

// Bits for the two axes are independent and combine by or: 0x24 means right and bottom. There is
// no constant for left or top here, since an axis without a bit falls back to them.
constexpr int ANCHOR_HCENTER = 2;
constexpr int ANCHOR_RIGHT = 4;
constexpr int ANCHOR_VCENTER = 0x10;
constexpr int ANCHOR_BOTTOM = 0x20;

// The unit square's corners bottom-left, bottom-right, top-left, top-right, scaled by a half.
m3g::VertexBuffer* unitSquare() {
    auto* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
    // With the 0.5 scale set below, the corners lie at -0.5 and 0.5, so a mesh's scale is its
    // size: scale 64 spans -32 to 32 around its translation.
    const short corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    positions->set(0, 4, corners);
    auto* buffer = new m3g::VertexBuffer();
    buffer->setPositions(positions, 0.5f, nullptr);
    return buffer;
}

m3g::IndexBuffer* oneStrip() {
    midp::array<int> strips(1);
    // One strip of four vertices, starting at index 0, gives the two triangles 0-1-2 and 1-2-3. It
    // relies on the corner order of unitSquare.
    strips[0] = 4;
    return new m3g::TriangleStripArray(0, strips);
}

m3g::CompositingMode* overlayMode(int blending) {
    auto* mode = new m3g::CompositingMode();
    mode->setAlphaThresholdx(0);
    // With depth neither tested nor written, what overlaps is settled by drawing order, which the
    // appearance's layer controls.
    mode->setDepthTestEnable(false);
    mode->setDepthWriteEnable(false);
    mode->setBlending(blending);
    return mode;
}

// size / (size - 2 x inset) in 16.16; 0 when the insets leave nothing.
int insetScale(int size, int inset) {
    // For a 64-pixel texture with inset 1 this is 64 / 62, about 1.032.
    return MathExt::Fdiv(size, size - 2 * inset);
}

}  // namespace

QuadEffects::QuadEffects() {
    const float width = static_cast<float>(framework::engineCanvasWidth());
    const float height = static_cast<float>(framework::engineCanvasHeight());
    auto* camera = new m3g::Camera();
    camera->setParallel(height, width / height, -100.0f, 100.0f);
    // This is the translation setupQuadRegion gives a quad centred on the canvas. On a 480 x 320
    // canvas both are (-160, -240), so changing the axis exchange in one place means changing it
    // in the other.
    camera->setTranslation(height * -0.5f, width * -0.5f, 0.0f);
    auto* background = new m3g::Background();
    // Clearing neither colour nor depth lets render() draw over what the target already holds.
    background->setColorClearEnable(false);
    background->setDepthClearEnable(false);
    m_world = new m3g::World();
    // The builder's own reference, given back in the destructor. The camera and background are
    // held through the world.
    m_world->_incRef();
    m_world->addChild(camera);
    m_world->setActiveCamera(camera);
    m_world->setBackground(background);
}

QuadEffects::~QuadEffects() {
    // Quads still in the world lose the world's reference with it, so mesh pointers kept by
    // callers must not outlive the builder unless they are counted.
    midp::releaseRef(m_world);
}

void QuadEffects::setupQuadRegion(m3g::Mesh* mesh, int x, int y, int width, int height, int scaleX,
                                  int scaleY, int anchor) {
    if (!mesh) return;
    // Left is the fallback. For x 10 and width 20 the centre is 20 by default, 0 with the right
    // bit and 10 with the centre bit.
    int cx = x + (width >> 1);
    if (anchor & ANCHOR_RIGHT) {
        cx = x - (width >> 1);
    } else if (anchor & ANCHOR_HCENTER) {
        cx = x;
    }
    int cy = y + (height >> 1);
    if (anchor & ANCHOR_BOTTOM) {
        cy = y - (height >> 1);
    } else if (anchor & ANCHOR_VCENTER) {
        cy = y;
    }
    // Clears a rotation that an earlier setupQuad may have left on the same mesh.
    mesh->setOrientationx(0, 0, 0, 65536);
    mesh->setTranslationx(-cy, -cx, 0);
    // The unit square's corners have z 0, so a z scale of 0 moves nothing.
    mesh->setScalex(MathExt::Fmul(width, scaleX), MathExt::Fmul(height, scaleY), 0);
}

void QuadEffects::setupQuadRegion(m3g::Mesh* mesh, int x, int y, int width, int height, int insetX,
                                  int insetY, int textureWidth, int textureHeight, int anchor) {
    // The quad grows about its centre until the part inside the insets fills the region. With a
    // 64-pixel texture, inset 1 and width 62, the quad becomes 64 wide and one pixel hangs over
    // each side.
    setupQuadRegion(mesh, x, y, width, height, insetScale(textureWidth, insetX),
                    insetScale(textureHeight, insetY), anchor);
}

// Here x and y are the centre itself, with no anchor. As the square has side 1, scale is the side
// length.
void QuadEffects::setupQuad(m3g::Mesh* mesh, int x, int y, int scale, int rotation) {
    if (!mesh) return;
    mesh->setOrientationx(rotation, 0, 0, 65536);
    mesh->setTranslationx(-y, -x, 0);
    mesh->setScalex(scale, scale, scale);
}

void QuadEffects::setupQuad(m3g::Mesh* mesh, int x, int y, int scaleX, int scaleY, int rotation, int insetX,
                            int insetY, int textureWidth, int textureHeight) {
    if (!mesh) return;
    mesh->setOrientationx(rotation, 0, 0, 65536);
    mesh->setTranslationx(-y, -x, 0);
    // scaleX and scaleY act as the visible width and height; the inset factor then enlarges the
    // quad as in setupQuadRegion.
    mesh->setScalex(MathExt::Fmul(scaleX, insetScale(textureWidth, insetX)),
                    MathExt::Fmul(scaleY, insetScale(textureHeight, insetY)), 0);
}

m3g::Mesh* QuadEffects::createQuad(m3g::Image2D* image, int blending, int imageFilter, int layer) {
    if (!image) return nullptr;
    auto* texture = new m3g::Texture2D(image);
    texture->setFiltering(m3g::Texture2D::FILTER_NEAREST, imageFilter);
    auto* polygonMode = new m3g::PolygonMode();
    // A negative scale on one axis reverses the winding, so without this a mirrored quad would be
    // culled.
    polygonMode->setCulling(m3g::PolygonMode::CULL_NONE);
    auto* appearance = new m3g::Appearance();
    appearance->setCompositingMode(overlayMode(blending));
    appearance->setTexture(0, texture);
    appearance->setPolygonMode(polygonMode);
    appearance->setLayer(layer);

    // The lower bound of 1 keeps the division in the coordinate scale below from being by zero.
    const int size = std::max(1, std::max(image->getWidth(), image->getHeight()));
    // The size cancels out: for 64, s is 128 and 128 x 0.5 / 64 is 1.0, so the texture spans the
    // quad once whatever the image's proportions. 2 x size has to fit a short, so sides go up to
    // 16383.
    const short s = static_cast<short>(2 * size);
    const short coords[8] = {0, 0, s, 0, 0, s, s, s};
    auto* texCoords = new m3g::VertexArray(4, 2, m3g::VertexArray::SHORT);
    texCoords->set(0, 4, coords);
    m3g::VertexBuffer* buffer = unitSquare();
    // Opaque white, so modulating the texture by the vertex colour leaves its texels unchanged.
    buffer->setDefaultColor(static_cast<int>(0xFFFFFFFFu));
    buffer->setTexCoords(0, texCoords, 0.5f / static_cast<float>(size), nullptr);
    auto* mesh = new m3g::Mesh(buffer, oneStrip(), appearance);
    // The world's reference keeps the mesh alive. The returned pointer is not counted for the
    // caller and lasts until destroyQuad or the builder's end.
    m_world->addChild(mesh);
    return mesh;
}

// The colours are interpolated between the two edges by the rasterizer. No polygon mode is set, so
// the m3g default of culling back faces applies, unlike in createQuad.
m3g::Mesh* QuadEffects::createQuadVerticalGrad(int r1, int g1, int b1, int r2, int g2, int b2, int layer) {
    auto* colors = new m3g::VertexArray(4, 4, m3g::VertexArray::BYTE);
    // Bytes keep the low eight bits: 200 is stored as -56 and read back as 200, and -1 is alpha
    // 255. Vertices 0 and 1 are the bottom edge, so the second colour comes first.
    const signed char bytes[16] = {
        static_cast<signed char>(r2), static_cast<signed char>(g2), static_cast<signed char>(b2), -1,
        static_cast<signed char>(r2), static_cast<signed char>(g2), static_cast<signed char>(b2), -1,
        static_cast<signed char>(r1), static_cast<signed char>(g1), static_cast<signed char>(b1), -1,
        static_cast<signed char>(r1), static_cast<signed char>(g1), static_cast<signed char>(b1), -1};
    colors->set(0, 4, bytes);
    m3g::VertexBuffer* buffer = unitSquare();
    buffer->setColors(colors);
    auto* appearance = new m3g::Appearance();
    appearance->setCompositingMode(overlayMode(m3g::CompositingMode::REPLACE));
    appearance->setLayer(layer);
    auto* mesh = new m3g::Mesh(buffer, oneStrip(), appearance);
    m_world->addChild(mesh);
    return mesh;
}

// Overwrites the mesh's colour array in place. A mesh without one, such as createQuad makes, is
// left alone, and an edge whose bit is not set keeps its colour.
void QuadEffects::setQuadVertexColor(m3g::Mesh* mesh, int r, int g, int b, int flags) {
    m3g::VertexBuffer* buffer = mesh ? mesh->getVertexBuffer() : nullptr;
    m3g::VertexArray* colors = buffer ? buffer->colors : nullptr;
    if (!colors) return;
    const signed char corner[8] = {
        static_cast<signed char>(r), static_cast<signed char>(g), static_cast<signed char>(b), -1,
        static_cast<signed char>(r), static_cast<signed char>(g), static_cast<signed char>(b), -1};
    // Two vertices from 0 are the bottom edge and two from 2 the top edge; flags 0x28 paints both.
    if (flags & ANCHOR_BOTTOM) colors->set(0, 2, corner);
    if (flags & 8) colors->set(2, 2, corner);
}

void QuadEffects::render(m3g::Graphics3D* g3d) {
    // The world brings its own camera and background. g3d must not be null and needs a bound
    // target.
    g3d->render(m_world);
}

void QuadEffects::destroyQuad(m3g::Mesh* mesh) {
    // This drops the world's reference, so the caller must not use the pointer afterwards unless
    // it holds a reference of its own.
    if (mesh) m_world->removeChild(mesh);
}
