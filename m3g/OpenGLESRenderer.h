#pragma once

#include <atomic>

#include "m3g/Renderer.h"
#include "m3g/Transform.h"
#include "m3g/VertexArrayGL.h"

namespace nio {
class FloatBuffer;
}

namespace m3g {

class Appearance;
class CompositingMode;
class Fog;
class PolygonMode;
class Texture2D;

// Draws one submesh at a time with the fixed-function pipeline of OpenGL ES 1.1 and two texture
// units: client arrays straight from the vertex arrays (or their converted copies), the vertex
// buffer's scale and bias on the matrix stacks, the appearance turned into GL state.
//
// The state caches: the last appearance, vertex buffer, compositing mode, polygon mode, fog and
// per-unit texture, compared by identity, so that the GL calls of whatever did not change are
// skipped (two identical draws issue only the matrix, colour and draw calls). Every bind empties
// them and starts from a known GL state.
//
// A submesh whose primitives would read past its indices or past any enabled array is not drawn:
// the check compares the index buffer's recorded largest index and strip total with the shortest
// array, so it costs the same for every submesh.
class OpenGLESRenderer : public Renderer {
public:
    explicit OpenGLESRenderer(int textureUnits);
    ~OpenGLESRenderer() override;
    OpenGLESRenderer(const OpenGLESRenderer&) = delete;
    OpenGLESRenderer& operator=(const OpenGLESRenderer&) = delete;

    void setProjectionAndViewTransform(const Transform* projection, const Transform* view) override;
    void pushModelTransform(const Transform* model) override;
    void popModelTransform() override;
    // glViewport with y turned to GL's bottom-up convention on the height of the last bind.
    void setViewport(int x, int y, int width, int height) override;
    // The colour and depth masks are forced on for the clear (a draw may have turned them off),
    // so the next draw sets its compositing state again.
    void clear(const Background* background) override;
    // Caches emptied; depth test and writes on, lighting and fog off, only the vertex array
    // enabled, projection reset; the state 2D drawing changes set back to the renderer's
    // defaults (no scissor test, blending or alpha test, all colour writes, back faces culled,
    // every texture unit off with an identity texture matrix and MODULATE); the texture names
    // queued for deletion are deleted.
    void bind(int width, int height) override;
    void release() override {}
    void render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                const AppearanceBase* appearance, float alpha) override;
    // Positions skinned in software by the bones (an index past the transforms is skipped), or
    // on the matrix palette when the driver offers one large enough.
    void render(const VertexBuffer* vertexBuffer, const VertexArray* skinIndices,
                const VertexArray* skinWeights, const midp::array<Transform*>& transforms,
                const IndexBuffer* indexBuffer, const AppearanceBase* appearance, float alpha) override;

    // Every renderer forgets the object: a cache entry that names it matches nothing from then
    // on, so an object made later at the same address is set up in full. The destructors of the
    // cached kinds (appearances, compositing and polygon modes, fog, textures, vertex buffers)
    // call it, on whatever thread drops the last reference.
    static void forgetDestroyed(const void* object);

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // The number of matrix-palette entries the skinned form may use; 0 (software skinning).
    int paletteSize = 0;

private:
    // The identity of an object set up last. The drawing thread compares and sets it; a
    // destructor on another thread may turn it into "no object" at any time. Relaxed: handing a
    // new object at the same address to the drawing thread orders the destructor's change
    // before the next comparison.
    class CachedObject {
    public:
        operator const void*() const { return object.load(std::memory_order_relaxed); }
        CachedObject& operator=(const void* value) {
            object.store(value, std::memory_order_relaxed);
            return *this;
        }
        // Matches nothing from now on when it names the object.
        void forget(const void* destroyed);

    private:
        std::atomic<const void*> object{nullptr};
    };

    // The arrays of the vertex buffer set up last, as GL was given them.
    enum Slot { POSITIONS, COLORS, NORMALS, TEXCOORDS0, SLOT_COUNT = TEXCOORDS0 + 2 };
    struct BoundArray {
        const VertexArray* array = nullptr;
        GLVertexArray gl;
        bool enabled = false;
    };

    void resetCaches();
    void forget(const void* destroyed);
    void processAppearance(const AppearanceBase* appearance);
    void processCompositingMode(const CompositingMode* mode);
    void processPolygonMode(const PolygonMode* mode);
    void processFog(const Fog* fog);
    // True when the unit has a texture bound: a texture without image, or whose image cannot be
    // uploaded, binds none.
    bool processTexture(const Texture2D* texture, int unit);
    void processVertexBuffer(const VertexBuffer* vertexBuffer);
    // The vertex buffer set up last, again when one of its converted copies is stale.
    void refreshVertexBuffer(const VertexBuffer* vertexBuffer);
    void processVertexBufferPositions(const VertexBuffer* vertexBuffer);
    void processVertexBufferPositionScaleBias(const VertexBuffer* vertexBuffer);
    void processVertexBufferPushTexcoordsScaleBias(const VertexBuffer* vertexBuffer);
    void processVertexBufferPopTexcoordsScaleBias();
    void processVertexBufferDefaultColor(const VertexBuffer* vertexBuffer, float alpha);
    // The vertices every enabled array holds (0 without positions).
    int drawableVertexCount() const;
    // Whether the index buffer's primitives stay within its indices and the vertex count.
    static bool indexBufferFits(const IndexBuffer* indexBuffer, int vertexCount);
    void renderIndexBuffer(const IndexBuffer* indexBuffer);
    void processSkin(const VertexBuffer* vertexBuffer, const VertexArray* indices, const VertexArray* weights,
                     const midp::array<Transform*>& transforms);
    // Fills the skinned copy of the positions and points GL at it (m3g/SoftwareSkinning.cpp).
    void processVertexBufferPositionsSoftwareSkinned(const VertexBuffer* vertexBuffer,
                                                     const VertexArray* indices, const VertexArray* weights,
                                                     const midp::array<Transform*>& transforms);
    // Clears the skinned flag and turns the palette off.
    void endSkinning();
    void disablePalette();

    Transform textureMatrix0;
    Transform textureMatrix1;
    int width = 0;
    int height = 0;
    int textureUnitCount;
    CachedObject lastAppearance;
    CachedObject lastVertexBuffer;
    CachedObject lastFog;
    CachedObject lastCompositingMode;
    CachedObject lastPolygonMode;
    CachedObject* lastTextures;
    // Per unit: whether the texture set up last bound a GL texture.
    bool* lastTextureBound;
    bool skinned = false;
    // The palette path enabled GL_MATRIX_PALETTE_OES and its arrays.
    bool paletteEnabled = false;
    const VertexArray* skinIndices = nullptr;
    const VertexArray* skinWeights = nullptr;
    const midp::array<Transform*>* skinTransforms = nullptr;
    nio::FloatBuffer* skinnedPositions = nullptr;
    BoundArray bound[SLOT_COUNT];
    // The vertex buffer set up last draws from a converted copy.
    bool lastVertexBufferConverted = false;
};

}  // namespace m3g
