/*
 * Turns each submesh draw into fixed-function OpenGL ES calls and skips the state that an earlier
 * draw already set. bind comes first, with a GL context current: it empties the caches and puts GL
 * into the state that the empty caches assume. A draw then passes through appearance, vertex
 * arrays, an index range check, scale and bias, default colour and the draw call. The bound slots
 * tie these steps together: processVertexBuffer fills them, and the range check and the texture
 * matrix push and pop read them. Cached identities may also be cleared from other threads, through
 * forgetDestroyed and the list of live renderers.
 */
#include "m3g/OpenGLESRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/GL.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/OpenGLESExt.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexBuffer.h"
#include "runtime/lcdui/TextureDeletionQueue.h"
#include "runtime/nio/Buffer.h"

namespace m3g {

namespace {

// The cache value that matches no object (all bits set), so the next draw sets the state again.
const void* const NO_OBJECT = reinterpret_cast<const void*>(~std::uintptr_t{0});

// The renderers alive, for the destructors of cached objects. Never destroyed: objects may be
// destroyed during the program's exit after every static.
struct LiveRenderers {
    // Guards the list and stays held for the whole walk in forgetDestroyed, so a renderer cannot
    // get past its unregistering while another thread is still clearing its caches.
    std::mutex mutex;
    std::vector<OpenGLESRenderer*> renderers;
};
LiveRenderers& liveRenderers() {
    static LiveRenderers* live = new LiveRenderers();
    return *live;
}

// Below this the alpha test would pass every fragment.
constexpr float ALPHA_THRESHOLD_MIN = 0.003921569f;

// GL takes column-major matrices; Transform is row-major.
void transposed(const Transform& transform, float* out) {
    for (int r = 0; r < 4; ++r) {
        // Row r, column c moves to out[c * 4 + r]: the x translation of a row-major matrix, at
        // index 3, lands at index 12, where GL expects it.
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = transform.matrix[r * 4 + c];
    }
}

// Replaces the top of whichever matrix stack is current, so the caller selects the matrix mode
// first. Null stands for the identity.
void loadMatrix(const Transform* transform) {
    if (!transform) {
        gl::LoadIdentity();
        return;
    }
    float m[16];
    transposed(*transform, m);
    gl::LoadMatrixf(m);
}

// Multiplies on the right of the current matrix, so the transform acts on vertices before what the
// stack already holds.
void multMatrix(const Transform& transform) {
    float m[16];
    transposed(transform, m);
    gl::MultMatrixf(m);
}

// The comparison is exact: a matrix that is off by rounding counts as a general one, which only
// costs a full load instead of LoadIdentity.
bool isIdentity(const Transform& transform) {
    for (int i = 0; i < 16; ++i) {
        if (transform.matrix[i] != Transform::s_identity[i]) return false;
    }
    return true;
}

// Has the signature that glesDeleteRemovedTextures is given in bind, which hands over one texture
// name per call.
void deleteTexture(unsigned name) {
    const GLuint texture = name;
    gl::DeleteTextures(1, &texture);
}

// The channel of a 0xAARRGGBB colour at the shift, 0..255.
unsigned channel(int argb, int shift) {
    return (static_cast<unsigned>(argb) >> shift) & 0xFFu;
}

GLenum textureFunction(int blending) {
    switch (blending) {
        case Texture2D::FUNC_ADD:
            return GL_ADD;
        case Texture2D::FUNC_BLEND:
            return GL_BLEND;
        case Texture2D::FUNC_DECAL:
            return GL_DECAL;
        case Texture2D::FUNC_MODULATE:
            return GL_MODULATE;
        default:
            return GL_REPLACE;
    }
}

// Any value other than WRAP_CLAMP repeats.
GLenum wrapMode(int wrapping) {
    return wrapping == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

// Points, and any unknown type, count one vertex per primitive. The range check and the draw call
// both use this count, so they must keep sharing it.
int verticesPerPrimitive(int primitiveType) {
    switch (primitiveType) {
        case IndexBuffer::TRIANGLES:
            return 3;
        case IndexBuffer::LINES:
            return 2;
        default:
            return 1;
    }
}

// The GL type of a skin index or weight array for the palette, 0 for HALF or an unknown type.
GLenum skinArrayType(const VertexArray* array) {
    // Integer components are given to GL as unsigned, so a byte with the bits 0xC8 is read as 200.
    // The result 0 doubles as "not usable", which makes processSkin fall back to software
    // skinning.
    switch (array->componentType) {
        case VertexArray::BYTE:
            return GL_UNSIGNED_BYTE;
        case VertexArray::SHORT:
            return GL_UNSIGNED_SHORT;
        case VertexArray::FIXED:
            return GL_FIXED;
        case VertexArray::FLOAT:
            return GL_FLOAT;
        default:
            return 0;
    }
}

}  // namespace

// The clamp keeps TEXCOORDS0 + unit inside bound, which has two texture coordinate slots; more
// units would need more slots there and more entries in the roles of refreshVertexBuffer.
// textureUnitCount is declared before the two arrays, so it is already set when they are sized.
// The renderer registers itself last, when its caches are ready for calls from other threads.
OpenGLESRenderer::OpenGLESRenderer(int textureUnits)
    : textureUnitCount(std::clamp(textureUnits, 0, static_cast<int>(VertexBuffer::TEXTURE_UNITS))),
      lastTextures(new CachedObject[static_cast<size_t>(textureUnitCount) + 1]),
      lastTextureBound(new bool[static_cast<size_t>(textureUnitCount) + 1]) {
    resetCaches();
    LiveRenderers& live = liveRenderers();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.renderers.push_back(this);
}

OpenGLESRenderer::~OpenGLESRenderer() {
    {
        LiveRenderers& live = liveRenderers();
        std::lock_guard<std::mutex> lock(live.mutex);
        // Unregister before freeing lastTextures: forgetDestroyed on another thread writes to that
        // array for as long as the renderer is listed.
        std::erase(live.renderers, this);
    }
    delete[] lastTextures;
    delete[] lastTextureBound;
    midp::releaseRef(skinnedPositions);
}

// Null is a real value for the fog, compositing and polygon caches, meaning "use the defaults", so
// they are reset to NO_OBJECT to make even a null mode differ. The appearance and vertex buffer
// caches can start at null, because a null appearance changes no state and a null vertex buffer
// draws nothing.
void OpenGLESRenderer::resetCaches() {
    lastAppearance = nullptr;
    lastVertexBuffer = nullptr;
    lastFog = NO_OBJECT;
    lastCompositingMode = NO_OBJECT;
    lastPolygonMode = NO_OBJECT;
    for (int unit = 0; unit < textureUnitCount; ++unit) {
        lastTextures[unit] = NO_OBJECT;
        lastTextureBound[unit] = false;
    }
    skinIndices = nullptr;
    skinWeights = nullptr;
    skinTransforms = nullptr;
    for (BoundArray& slot : bound) slot = BoundArray();
    lastVertexBufferConverted = false;
}

void OpenGLESRenderer::CachedObject::forget(const void* destroyed) {
    const void* expected = destroyed;
    // Swaps only if the entry still names the destroyed object, so an identity that the drawing
    // thread stored meanwhile survives. The strong form matters: there is no retry loop, and a
    // spurious failure would leave the old address in place.
    object.compare_exchange_strong(expected, NO_OBJECT, std::memory_order_relaxed);
}

void OpenGLESRenderer::forget(const void* destroyed) {
    lastAppearance.forget(destroyed);
    lastVertexBuffer.forget(destroyed);
    lastFog.forget(destroyed);
    lastCompositingMode.forget(destroyed);
    lastPolygonMode.forget(destroyed);
    for (int unit = 0; unit < textureUnitCount; ++unit) lastTextures[unit].forget(destroyed);
}

// Runs on the thread that destroys the object. It takes the lock of the renderer list, so it must
// not be called with that lock held.
void OpenGLESRenderer::forgetDestroyed(const void* object) {
    LiveRenderers& live = liveRenderers();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (OpenGLESRenderer* renderer : live.renderers) renderer->forget(object);
}

void OpenGLESRenderer::setProjectionAndViewTransform(const Transform* projection, const Transform* view) {
    gl::MatrixMode(GL_PROJECTION);
    loadMatrix(projection);
    // The view becomes the base of the model-view stack; pushModelTransform multiplies each model
    // onto a copy of it. Calling this between a push and its pop would replace only the pushed
    // copy.
    gl::MatrixMode(GL_MODELVIEW);
    loadMatrix(view);
}

void OpenGLESRenderer::pushModelTransform(const Transform* model) {
    gl::MatrixMode(GL_MODELVIEW);
    // The push happens even for a null model, so that every call can be paired with one
    // popModelTransform.
    gl::PushMatrix();
    if (model) multMatrix(*model);
}

void OpenGLESRenderer::popModelTransform() {
    gl::MatrixMode(GL_MODELVIEW);
    gl::PopMatrix();
}

void OpenGLESRenderer::setViewport(int x, int y, int w, int h) {
    // With a bound height of 320, a viewport at y = 20 that is 100 high starts at 320 - 20 - 100 =
    // 200 from the bottom.
    gl::Viewport(x, height - y - h, w, h);
}

void OpenGLESRenderer::clear(const Background* background) {
    GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    // Without a background both buffers are cleared, the colour to opaque black; 65536 is 1.0 in
    // 16.16 fixed point.
    if (!background) {
        gl::ClearColorx(0, 0, 0, 65536);
    } else {
        mask = 0;
        if (background->isColorClearEnabled()) {
            const int argb = background->getColor();
            // Maps 0..255 to 0..1.0 in 16.16, rounding down: 255 gives 65536 and 128 gives 32896.
            // The largest product, 255 * 65536, still fits in 32 unsigned bits.
            auto fixed = [](unsigned c) { return static_cast<GLfixed>(c * 65536u / 255u); };
            gl::ClearColorx(fixed(channel(argb, 16)), fixed(channel(argb, 8)), fixed(channel(argb, 0)),
                            fixed(channel(argb, 24)));
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (background->isDepthClearEnabled()) mask |= GL_DEPTH_BUFFER_BIT;
        // Returns before the write masks are touched, so the cached compositing state remains
        // true.
        if (mask == 0) return;
    }
    // glClear obeys the write masks: a compositing mode without colour or depth writes would
    // leave its buffer uncleared. The next draw sets its compositing state again.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    lastCompositingMode = NO_OBJECT;
    lastAppearance = NO_OBJECT;
    gl::Clear(mask);
}

void OpenGLESRenderer::bind(int w, int h) {
    width = w;
    height = h;
    // The caches go first: the calls below change GL state behind them, and an old entry would
    // make the next draw skip state it needs.
    resetCaches();
    // Reads the extensions of the current context, so the context has to be current before bind is
    // called.
    OpenGLESExt::instance().ensureInitialized();
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_FOG);
    gl::DisableClientState(GL_NORMAL_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    // What 2D drawing leaves behind: its clip as a scissor box, blending, the alpha test off,
    // culling off, and on unit 0 its texture on, the texture matrix of its image and REPLACE.
    // A draw without appearance, or a clear, must not inherit any of it.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_ALPHA_TEST);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::MatrixMode(GL_TEXTURE);
    // Counts down so that unit 0 is left as the active unit, for both texture and client state.
    // The other loops over the units do the same. The matrix mode is set once, since GL_TEXTURE
    // applies to whichever unit is active.
    for (int unit = textureUnitCount - 1; unit >= 0; --unit) {
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl::Disable(GL_TEXTURE_2D);
        gl::LoadIdentity();
        gl::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl::ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The palette may still be on from a skinned draw before this bind.
    endSkinning();
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    // Deleting names needs a current context, which is given here. The texture caches are already
    // empty, so no unit is taken to hold a deleted name.
    glesDeleteRemovedTextures(&deleteTexture);
}

// Drawing.

void OpenGLESRenderer::render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                              const AppearanceBase* appearance, float alpha) {
    // The appearance is compared as a whole first; only when it differs does processAppearance
    // compare its parts one by one.
    if (appearance != lastAppearance) {
        processAppearance(appearance);
        lastAppearance = appearance;
    }
    // After a skinned draw the positions point at the skinned copy: set the buffer up again.
    if (skinned) lastVertexBuffer = nullptr;
    endSkinning();
    if (vertexBuffer != lastVertexBuffer) {
        processVertexBuffer(vertexBuffer);
        lastVertexBuffer = vertexBuffer;
    } else {
        refreshVertexBuffer(vertexBuffer);
    }
    if (!vertexBuffer) return;
    // Checked before any matrix is pushed, so this early return leaves the texture stacks
    // balanced.
    if (!indexBufferFits(indexBuffer, drawableVertexCount())) return;
    processVertexBufferPushTexcoordsScaleBias(vertexBuffer);
    // This changes the current model-view matrix and is not undone here; popModelTransform
    // discards it. Each draw therefore needs its own pushModelTransform, or the scale and bias of
    // two draws would add up.
    processVertexBufferPositionScaleBias(vertexBuffer);
    processVertexBufferDefaultColor(vertexBuffer, alpha);
    renderIndexBuffer(indexBuffer);
    processVertexBufferPopTexcoordsScaleBias();
}

// Multiplies the scale and bias of the coordinates onto the texture's own matrix, so they apply to
// the raw coordinates first. The push preserves the matrix that processTexture loaded, which a
// later draw with the same cached texture relies on.
void OpenGLESRenderer::processVertexBufferPushTexcoordsScaleBias(const VertexBuffer* vertexBuffer) {
    for (int unit = textureUnitCount - 1; unit >= 0; --unit) {
        if (!bound[TEXCOORDS0 + unit].enabled) continue;
        float scaleBias[4];
        vertexBuffer->getTexCoords(unit, scaleBias);
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl::MatrixMode(GL_TEXTURE);
        gl::PushMatrix();
        gl::Translatef(scaleBias[1], scaleBias[2], 0.0f);
        gl::Scalef(scaleBias[0], scaleBias[0], scaleBias[0]);
    }
}

// Uses the same enabled test as the push, so bound must not change between the two calls, or the
// stacks lose their balance.
void OpenGLESRenderer::processVertexBufferPopTexcoordsScaleBias() {
    for (int unit = textureUnitCount - 1; unit >= 0; --unit) {
        if (!bound[TEXCOORDS0 + unit].enabled) continue;
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl::MatrixMode(GL_TEXTURE);
        gl::PopMatrix();
    }
}

// scaleBias holds the scale at 0 and the bias at 1 to 3. Translating before scaling yields
// position * scale + bias: a stored 4 with scale 0.5 and bias 10 ends up at 12.
void OpenGLESRenderer::processVertexBufferPositionScaleBias(const VertexBuffer* vertexBuffer) {
    float scaleBias[4];
    vertexBuffer->getPositions(scaleBias);
    gl::MatrixMode(GL_MODELVIEW);
    gl::Translatef(scaleBias[1], scaleBias[2], scaleBias[3]);
    gl::Scalef(scaleBias[0], scaleBias[0], scaleBias[0]);
}

// Runs for every draw, since the alpha factor belongs to the draw and not to the cached vertex
// buffer. GL uses this colour only while the colour array is off.
void OpenGLESRenderer::processVertexBufferDefaultColor(const VertexBuffer* vertexBuffer, float alpha) {
    const int argb = vertexBuffer->getDefaultColor();
    gl::Color4f(channel(argb, 16) / 255.0f, channel(argb, 8) / 255.0f, channel(argb, 0) / 255.0f,
                channel(argb, 24) / 255.0f * alpha);
}

// The shortest enabled array decides: with 100 positions, 80 colours and no other array the result
// is 80. For a palette draw processSkin has already lowered the position count to what the skin
// arrays hold.
int OpenGLESRenderer::drawableVertexCount() const {
    if (!bound[POSITIONS].enabled) return 0;
    int count = bound[POSITIONS].gl.vertexCount;
    for (const BoundArray& slot : bound) {
        if (slot.enabled) count = std::min(count, slot.gl.vertexCount);
    }
    return count;
}

bool OpenGLESRenderer::indexBufferFits(const IndexBuffer* indexBuffer, int vertexCount) {
    if (!indexBuffer || vertexCount <= 0) return false;
    // Wide enough that the multiplication and the addition of firstIndex below cannot overflow.
    long long used;
    if (indexBuffer->stripLengths.length > 0) {
        used = indexBuffer->stripLengthTotal;
    } else {
        if (indexBuffer->primitiveCount < 0) return false;
        used = static_cast<long long>(verticesPerPrimitive(indexBuffer->primitiveType)) *
               indexBuffer->primitiveCount;
    }
    // A firstIndex of 0 or more means consecutive vertices without an index array. Four separate
    // triangles from vertex 2 use 12 vertices, so at least 14 must be there.
    if (indexBuffer->firstIndex >= 0) return indexBuffer->firstIndex + used <= vertexCount;
    // Explicit indices have two limits: enough entries for the primitives, and no entry past the
    // vertices. The largest index is ignored when nothing is used.
    return used <= indexBuffer->indices.length && (used == 0 || indexBuffer->largestIndex < vertexCount);
}

// Relies on indexBufferFits having passed: it does no range checks of its own.
void OpenGLESRenderer::renderIndexBuffer(const IndexBuffer* indexBuffer) {
    const bool strips = indexBuffer->stripLengths.length > 0;
    GLenum mode;
    switch (indexBuffer->primitiveType) {
        case IndexBuffer::TRIANGLES:
            mode = strips ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
            break;
        case IndexBuffer::LINES:
            mode = strips ? GL_LINE_STRIP : GL_LINES;
            break;
        default:
            mode = GL_POINTS;
            break;
    }
    const int first = indexBuffer->firstIndex;
    const unsigned short* indices = indexBuffer->indices.elements();
    if (!strips) {
        // Cannot overflow, because indexBufferFits has already held this product to an int count.
        const int count = verticesPerPrimitive(indexBuffer->primitiveType) * indexBuffer->primitiveCount;
        if (first >= 0) {
            gl::DrawArrays(mode, first, count);
        } else {
            gl::DrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
        }
        return;
    }
    // Strips lie back to back: with first = 10 and lengths 4 and 3, the calls cover vertices 10 to
    // 13 and then 14 to 16. With explicit indices, start is the offset into the index array
    // instead.
    int start = 0;
    for (int k = 0; k < indexBuffer->stripLengths.length; ++k) {
        const int length = indexBuffer->stripLengths[k];
        if (first >= 0) {
            gl::DrawArrays(mode, first + start, length);
        } else {
            gl::DrawElements(mode, length, GL_UNSIGNED_SHORT, indices + start);
        }
        start += length;
    }
}

// Appearance.

void OpenGLESRenderer::processAppearance(const AppearanceBase* appearanceBase) {
    // A null appearance leaves the GL state as it stands.
    if (!appearanceBase) return;
    if (appearanceBase->compositingMode != lastCompositingMode) {
        processCompositingMode(appearanceBase->compositingMode);
        lastCompositingMode = appearanceBase->compositingMode;
    }
    if (appearanceBase->polygonMode != lastPolygonMode) {
        processPolygonMode(appearanceBase->polygonMode);
        lastPolygonMode = appearanceBase->polygonMode;
    }
    // An appearance of another kind still gets its compositing and polygon modes, but is drawn
    // without fog or textures.
    const Appearance* appearance = m3g_cast<Appearance>(appearanceBase);
    processFog(appearance ? appearance->getFog() : nullptr);
    for (int unit = textureUnitCount - 1; unit >= 0; --unit) {
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        const Texture2D* texture = appearance ? appearance->getTexture(unit) : nullptr;
        // The result of processTexture is cached along with the texture, so one that could not be
        // bound is not tried again on each draw. A null texture leaves the cache alone: when the
        // earlier texture returns, its binding and matrix are still on the unit and only the
        // enable is needed.
        if (texture && texture != lastTextures[unit]) {
            lastTextureBound[unit] = processTexture(texture, unit);
            lastTextures[unit] = texture;
        }
        // A unit without a texture, or whose texture binds none, is off: it would otherwise
        // sample whatever texture the unit held before.
        if (texture && lastTextureBound[unit]) {
            gl::Enable(GL_TEXTURE_2D);
        } else {
            gl::Disable(GL_TEXTURE_2D);
        }
    }
}

void OpenGLESRenderer::processCompositingMode(const CompositingMode* mode) {
    // Null selects the defaults: depth test and all writes on, no blending, alpha test or depth
    // offset.
    if (!mode) {
        gl::Disable(GL_ALPHA_TEST);
        gl::Disable(GL_POLYGON_OFFSET_FILL);
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthMask(GL_TRUE);
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::Disable(GL_BLEND);
        return;
    }
    const float threshold = mode->getAlphaThreshold();
    if (threshold < ALPHA_THRESHOLD_MIN) {
        gl::Disable(GL_ALPHA_TEST);
    } else {
        // Fragments whose alpha equals the threshold pass.
        gl::AlphaFunc(GL_GEQUAL, threshold);
        gl::Enable(GL_ALPHA_TEST);
    }
    const GLboolean colour = mode->isColorWriteEnabled() ? GL_TRUE : GL_FALSE;
    gl::ColorMask(colour, colour, colour, mode->isAlphaWriteEnabled() ? GL_TRUE : GL_FALSE);
    if (mode->getDepthOffsetFactorx() == 0 && mode->getDepthOffsetUnitsx() == 0) {
        gl::Disable(GL_POLYGON_OFFSET_FILL);
    } else {
        gl::PolygonOffset(mode->getDepthOffsetFactor(), mode->getDepthOffsetUnits());
        gl::Enable(GL_POLYGON_OFFSET_FILL);
    }
    if (mode->isDepthTestEnabled()) {
        gl::Enable(GL_DEPTH_TEST);
    } else {
        gl::Disable(GL_DEPTH_TEST);
    }
    gl::DepthMask(mode->isDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    switch (mode->blending) {
        case CompositingMode::ALPHA:
            gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl::Enable(GL_BLEND);
            break;
        case CompositingMode::ALPHA_ADD:
            gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
            gl::Enable(GL_BLEND);
            break;
        case CompositingMode::MODULATE:
            // Source times destination: 0.5 over 0.5 gives 0.25.
            gl::BlendFunc(GL_DST_COLOR, GL_ZERO);
            gl::Enable(GL_BLEND);
            break;
        case CompositingMode::MODULATE_X2:
            // Both terms are source times destination, so their sum is twice the product: 0.5 over
            // 0.5 gives 0.5, leaving the destination as it was.
            gl::BlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
            gl::Enable(GL_BLEND);
            break;
        default:
            gl::Disable(GL_BLEND);
            break;
    }
}

void OpenGLESRenderer::processPolygonMode(const PolygonMode* mode) {
    // A null mode means back faces culled, smooth shading and counter-clockwise front faces.
    const int culling = mode ? mode->getCulling() : PolygonMode::CULL_BACK;
    if (culling == PolygonMode::CULL_NONE) {
        gl::Disable(GL_CULL_FACE);
    } else {
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(culling == PolygonMode::CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    const bool flat = mode && mode->getShading() == PolygonMode::SHADE_FLAT;
    gl::ShadeModel(flat ? GL_FLAT : GL_SMOOTH);
    const bool clockwise = mode && mode->getWinding() == PolygonMode::WINDING_CW;
    gl::FrontFace(clockwise ? GL_CW : GL_CCW);
}

void OpenGLESRenderer::processFog(const Fog* fog) {
    if (!fog) {
        gl::Disable(GL_FOG);
        return;
    }
    // Unlike the other modes, fog updates its own cache entry. The entry survives a draw without
    // fog, because disabling keeps the parameters in GL; the same fog coming back needs only the
    // enable.
    if (fog != lastFog) {
        gl::Fogx(GL_FOG_MODE, fog->getMode() == Fog::LINEAR ? GL_LINEAR : GL_EXP);
        const int argb = fog->getColor();
        const GLfloat colour[4] = {channel(argb, 16) / 255.0f, channel(argb, 8) / 255.0f,
                                   channel(argb, 0) / 255.0f, channel(argb, 24) / 255.0f};
        gl::Fogfv(GL_FOG_COLOR, colour);
        gl::Fogf(GL_FOG_START, fog->getNearDistance());
        gl::Fogf(GL_FOG_END, fog->getFarDistance());
        gl::Fogf(GL_FOG_DENSITY, fog->getDensity());
        lastFog = fog;
    }
    gl::Enable(GL_FOG);
}

// Works on the active texture unit, so the caller selects it first. The matrix is loaded even if
// binding then fails, and the matrix mode is left at GL_TEXTURE.
bool OpenGLESRenderer::processTexture(const Texture2D* texture, int unit) {
    Transform& matrix = unit == 0 ? textureMatrix0 : textureMatrix1;
    texture->getCompositeTransform(&matrix);
    gl::MatrixMode(GL_TEXTURE);
    loadMatrix(isIdentity(matrix) ? nullptr : &matrix);

    Image2D* image = texture->getImage();
    if (!image) return false;
    // The level filter is not used: the minification filter is always GL_NEAREST, so only the
    // base level is sampled.
    const GLint magnification =
        texture->getImageFilter() == Texture2D::FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (!Image2DBindGLES(image, GL_TEXTURE_2D, magnification, GL_NEAREST,
                         static_cast<int>(wrapMode(texture->getWrappingS())),
                         static_cast<int>(wrapMode(texture->getWrappingT()))))
        return false;
    // The environment mode is state of the unit and not of the texture, so it has to be set again
    // whenever the unit gets another texture.
    gl::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                static_cast<GLfixed>(textureFunction(texture->getBlending())));
    return true;
}

// Vertex arrays.

void OpenGLESRenderer::processVertexBufferPositions(const VertexBuffer* vertexBuffer) {
    BoundArray& slot = bound[POSITIONS];
    slot.array = vertexBuffer ? vertexBuffer->getPositions(static_cast<float*>(nullptr)) : nullptr;
    // slot.gl receives the pointer, layout and vertex count for GL; the result tells whether the
    // array can be drawn from.
    slot.enabled = glVertexArrayFor(slot.array, VertexRole::Position, slot.gl);
    // The vertex array stays enabled from bind; without positions nothing is drawn.
    if (slot.enabled) gl::VertexPointer(slot.gl.size, slot.gl.type, slot.gl.stride, slot.gl.pointer);
}

// Sets up every slot, with null giving disabled ones, so nothing from the previous vertex buffer
// stays enabled except GL's vertex array, which the range check covers.
void OpenGLESRenderer::processVertexBuffer(const VertexBuffer* vertexBuffer) {
    processVertexBufferPositions(vertexBuffer);

    BoundArray& colors = bound[COLORS];
    colors.array = vertexBuffer ? vertexBuffer->colors : nullptr;
    colors.enabled = glVertexArrayFor(colors.array, VertexRole::Color, colors.gl);
    if (colors.enabled) {
        gl::EnableClientState(GL_COLOR_ARRAY);
        gl::ColorPointer(colors.gl.size, colors.gl.type, colors.gl.stride, colors.gl.pointer);
    } else {
        gl::DisableClientState(GL_COLOR_ARRAY);
    }

    BoundArray& normals = bound[NORMALS];
    normals.array = vertexBuffer ? vertexBuffer->normals : nullptr;
    normals.enabled = glVertexArrayFor(normals.array, VertexRole::Normal, normals.gl);
    if (normals.enabled) {
        gl::Enable(GL_RESCALE_NORMAL);
        gl::EnableClientState(GL_NORMAL_ARRAY);
        gl::NormalPointer(normals.gl.type, normals.gl.stride, normals.gl.pointer);
    } else {
        gl::Disable(GL_RESCALE_NORMAL);
        gl::DisableClientState(GL_NORMAL_ARRAY);
    }

    for (int unit = textureUnitCount - 1; unit >= 0; --unit) {
        BoundArray& texcoords = bound[TEXCOORDS0 + unit];
        texcoords.array =
            vertexBuffer ? vertexBuffer->getTexCoords(unit, static_cast<float*>(nullptr)) : nullptr;
        // With no usable coordinates the slot is off, which also keeps the texture matrix push and
        // pop away from this unit.
        texcoords.enabled = glVertexArrayFor(texcoords.array, VertexRole::TexCoord, texcoords.gl);
        gl::ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        if (texcoords.enabled) {
            gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl::TexCoordPointer(texcoords.gl.size, texcoords.gl.type, texcoords.gl.stride,
                                texcoords.gl.pointer);
        } else {
            gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }

    // Lets refreshVertexBuffer return at once for buffers that GL reads in place, where there is
    // no copy that could go stale.
    lastVertexBufferConverted = false;
    for (const BoundArray& slot : bound) lastVertexBufferConverted |= slot.enabled && slot.gl.converted;
}

void OpenGLESRenderer::refreshVertexBuffer(const VertexBuffer* vertexBuffer) {
    if (!lastVertexBufferConverted) return;
    // Must stay in the order of the Slot enum, because slot i is checked with roles[i].
    constexpr VertexRole roles[SLOT_COUNT] = {VertexRole::Position, VertexRole::Color, VertexRole::Normal,
                                              VertexRole::TexCoord, VertexRole::TexCoord};
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const BoundArray& slot = bound[i];
        if (slot.enabled && slot.gl.converted && glVertexArrayStale(slot.array, roles[i])) {
            // One stale copy sets up the whole buffer again, since a new conversion may change the
            // pointer and the count. After that the remaining slots need no check.
            processVertexBuffer(vertexBuffer);
            return;
        }
    }
}

// The skinned form.

void OpenGLESRenderer::render(const VertexBuffer* vertexBuffer, const VertexArray* indices,
                              const VertexArray* weights, const midp::array<Transform*>& transforms,
                              const IndexBuffer* indexBuffer, const AppearanceBase* appearance, float alpha) {
    if (appearance != lastAppearance) {
        processAppearance(appearance);
        lastAppearance = appearance;
    }
    // Tells the next unskinned draw that the position setup cannot be reused.
    skinned = true;
    // New skin arrays or another transform array force a full setup even for the same vertex
    // buffer, which restores the position count that processSkin lowered for the previous skin.
    // The transforms are compared by the address of the array object, so changed bone values do
    // not count; processSkin reads those on every draw.
    if (indices != skinIndices || weights != skinWeights || &transforms != skinTransforms) {
        skinIndices = indices;
        skinWeights = weights;
        skinTransforms = &transforms;
        processVertexBuffer(vertexBuffer);
        lastVertexBuffer = vertexBuffer;
    } else if (vertexBuffer != lastVertexBuffer) {
        processVertexBuffer(vertexBuffer);
        lastVertexBuffer = vertexBuffer;
    } else {
        refreshVertexBuffer(vertexBuffer);
    }
    // Without positions there is nothing to skin. The test comes after the setup, so the caches
    // already describe this buffer.
    if (!vertexBuffer || !bound[POSITIONS].enabled) return;
    processSkin(vertexBuffer, indices, weights, transforms);
    // Has to follow processSkin, which may lower the number of drawable vertices.
    if (!indexBufferFits(indexBuffer, drawableVertexCount())) return;
    processVertexBufferPushTexcoordsScaleBias(vertexBuffer);
    processVertexBufferDefaultColor(vertexBuffer, alpha);
    renderIndexBuffer(indexBuffer);
    processVertexBufferPopTexcoordsScaleBias();
}

void OpenGLESRenderer::processSkin(const VertexBuffer* vertexBuffer, const VertexArray* indices,
                                   const VertexArray* weights, const midp::array<Transform*>& transforms) {
    // The palette needs every one of these conditions; with paletteSize at its default of 0 the
    // bones are applied in software.
    const bool palette = paletteSize > 0 && transforms.length > 0 && transforms.length <= paletteSize &&
                         OpenGLESExt::instance().hasMatrixPalette() && indices && weights &&
                         indices->getData() && weights->getData() && skinArrayType(indices) &&
                         skinArrayType(weights);
    if (!palette) {
        // An earlier skinned draw may have left the palette on, and GL would then transform the
        // skinned positions by the bones a second time.
        disablePalette();
        processVertexBufferPositionsSoftwareSkinned(vertexBuffer, indices, weights, transforms);
        return;
    }
    // The bones on the matrix palette: each entry the current model-view matrix times the bone,
    // with the positions' scale and bias.
    gl::EnableClientState(GL_MATRIX_INDEX_ARRAY_OES);
    gl::MatrixIndexPointerOES(indices->componentCount, skinArrayType(indices), indices->stride,
                              indices->getData());
    gl::EnableClientState(GL_WEIGHT_ARRAY_OES);
    gl::WeightPointerOES(weights->componentCount, skinArrayType(weights), weights->stride,
                         weights->getData());
    gl::Enable(GL_MATRIX_PALETTE_OES);
    paletteEnabled = true;
    float scaleBias[4];
    vertexBuffer->getPositions(scaleBias);
    // From here on the matrix calls act on the palette entry chosen by CurrentPaletteMatrixOES.
    // Later steps that touch a matrix select their own mode again.
    gl::MatrixMode(GL_MATRIX_PALETTE_OES);
    for (int i = 0; i < transforms.length; ++i) {
        gl::CurrentPaletteMatrixOES(static_cast<GLuint>(i));
        // Starts the entry from the current model-view matrix, so pushModelTransform must come
        // before the draw. A null bone leaves just that matrix, with the scale and bias. Those are
        // applied here and not through processVertexBufferPositionScaleBias, because they must act
        // before the bone does.
        gl::LoadPaletteFromModelViewMatrixOES();
        if (transforms[i]) multMatrix(*transforms[i]);
        gl::Translatef(scaleBias[1], scaleBias[2], scaleBias[3]);
        gl::Scalef(scaleBias[0], scaleBias[0], scaleBias[0]);
    }
    // GL reads the skin arrays for every drawn vertex too.
    bound[POSITIONS].gl.vertexCount =
        std::min({bound[POSITIONS].gl.vertexCount, indices->getAccessibleVertexCount(),
                  weights->getAccessibleVertexCount()});
}

void OpenGLESRenderer::endSkinning() {
    skinned = false;
    disablePalette();
}

void OpenGLESRenderer::disablePalette() {
    // The flag spares the GL calls when the palette is off, and keeps the extension's enums away
    // from a driver that does not offer them.
    if (!paletteEnabled) return;
    gl::Disable(GL_MATRIX_PALETTE_OES);
    gl::DisableClientState(GL_MATRIX_INDEX_ARRAY_OES);
    gl::DisableClientState(GL_WEIGHT_ARRAY_OES);
    paletteEnabled = false;
}

}  // namespace m3g
