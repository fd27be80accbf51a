#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

namespace m3g {

class AppearanceBase;
class Background;
class IndexBuffer;
class Transform;
class VertexArray;
class VertexBuffer;

MIDP_DECLARE_CLASS_DESCRIPTOR(Renderer);

// The back end that draws for Graphics3D, one per render target: matrices, viewport, clear, and
// one submesh at a time. The OpenGL ES renderer is the only one.
class Renderer : public midp::Object {
public:
    midp::Class* getClass() override;

    // Loads the camera's projection and the world-to-camera transform.
    virtual void setProjectionAndViewTransform(const Transform* projection, const Transform* view) = 0;
    // Pushes the model matrix of the next draws; popModelTransform takes it off again.
    virtual void pushModelTransform(const Transform* model) = 0;
    virtual void popModelTransform() = 0;
    // In pixels, y counted from the top of the target.
    virtual void setViewport(int x, int y, int width, int height) = 0;
    // Clears per the background; null clears colour (opaque black) and depth.
    virtual void clear(const Background* background) = 0;
    // Starts a pass on a target of that size: known state, empty caches.
    virtual void bind(int width, int height) = 0;
    virtual void release() = 0;
    // Draws one submesh with the node alpha.
    virtual void render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                        const AppearanceBase* appearance, float alpha) = 0;
    // Draws one submesh skinned by the transforms, per vertex the bones and weights of the two
    // arrays.
    virtual void render(const VertexBuffer* vertexBuffer, const VertexArray* skinIndices,
                        const VertexArray* skinWeights, const midp::array<Transform*>& transforms,
                        const IndexBuffer* indexBuffer, const AppearanceBase* appearance, float alpha) = 0;
};

}  // namespace m3g
