#pragma once

#include "m3g/RenderNode.h"
#include "m3g/Transform.h"
#include "m3g/hash_table.h"
#include "m3g/vector.h"
#include "runtime/util/VectorSE.h"

namespace m3g {

class AppearanceBase;
class Background;
class Camera;
class IndexBuffer;
class Node;
class Renderer;
class VertexBuffer;
class World;

MIDP_DECLARE_CLASS_DESCRIPTOR(Graphics3D);

// The 3D rendering context of the process. A pass binds a 2D Graphics as its target, sets the
// viewport, camera and clear, and renders a World or a subtree: the enabled meshes within the
// camera's scope are collected into a queue of submeshes with their world transforms, sorted by
// layer and render state and drawn one by one through the renderer of the target.
//
// Before the first target is bound there is no renderer: viewport, camera, clear and render
// store their values and draw nothing. Afterwards the renderer of the bound target draws, and
// while none is bound the renderer added last (the game binds only the display's Graphics).
class Graphics3D : public midp::Object {
public:
    // Hint bit of bindTarget: the target wants a depth buffer.
    static constexpr int DEPTH_BUFFER_HINT = 32;

    Graphics3D();
    // Deletes every renderer and releases the camera and the pool transforms; a bound target is
    // not released.
    ~Graphics3D() override;
    Graphics3D(const Graphics3D&) = delete;
    Graphics3D& operator=(const Graphics3D&) = delete;

    // The process-wide instance (a Graphics3DIPhone), made at the first call and never freed.
    static Graphics3D* getInstance();

    midp::Class* getClass() override;

    // The immediate render of one submesh: nothing when scope shares no bit with the camera's;
    // otherwise the model transform (null: identity) is pushed around the renderer's draw.
    virtual void render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                        const AppearanceBase* appearance, const Transform* transform, int scope,
                        float alpha) const;
    // In pixels, y counted from the top of the target; stored and passed to the renderer.
    virtual void setViewport(int x, int y, int width, int height);
    // The camera (counted) and its camera-to-world transform (null: identity); the projection and
    // the scope are copied from the camera now.
    virtual void setCamera(Camera* camera, const Transform* transform);
    // Per the background; null clears colour to opaque black and depth. Nothing on an empty
    // viewport.
    virtual void clear(const Background* background);
    // The current camera; a transform given receives the camera-to-world transform.
    virtual Camera* getCamera(Transform* transform) const;
    // Releases the target (counted).
    virtual void releaseTarget();
    // Binds a target (counted) and finds or makes its renderer; null changes nothing.
    virtual void bindTarget(midp::Object* target, int hints);

    void bindTarget(midp::Object* target) { bindTarget(target, DEPTH_BUFFER_HINT); }
    void bindTarget(midp::Object* target, bool depthBuffer, int hints) {
        bindTarget(target, depthBuffer ? hints | DEPTH_BUFFER_HINT : hints);
    }
    midp::Object* getTarget() const { return target; }
    int getHints() const { return hints; }

    int getViewportX() const { return viewportX; }
    int getViewportY() const { return viewportY; }
    int getViewportWidth() const { return viewportWidth; }
    int getViewportHeight() const { return viewportHeight; }

    // The world through its active camera, cleared with its background first. Nothing (not even
    // the clear) for a null world, a world without camera or a camera outside the world.
    void render(const World* world);
    // The subtree with the current camera; transform stands for the root's world transform (null:
    // identity), the root's own transform is not applied.
    void render(const Node* node, const Transform* transform) const;
    // The immediate render with scope -1 and alpha 1.
    void render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                const AppearanceBase* appearance, const Transform* transform) const {
        render(vertexBuffer, indexBuffer, appearance, transform, -1, 1.0f);
    }

    // The renderer of the bound target; while none is bound the one added last; null before the
    // first bind.
    Renderer* getRenderer() const;
    // How many renderers the table holds.
    int getRendererCount() const { return renderers.size(); }

    // The queue of the last render is empty again after it; these show how much it kept.
    int getTransformPoolSize() const { return transformPool.size(); }
    int getRenderQueueCapacity() const { return renderNodes.getCapacity(); }

    // Grows the transform pool to at least `meshes` transforms and the queue to at least `entries`
    // entries, each in its own steps, so that renders of up to that many meshes and submeshes
    // allocate nothing (a scene calls it while it loads). Never shrinks either.
    void reserveRenderList(int meshes, int entries);

protected:
    Camera* camera = nullptr;
    int cameraScope = -1;
    Transform cameraTransform;
    Transform viewTransform;
    Transform projection;
    midp::Object* target = nullptr;
    float depthRangeNear = 0.0f;
    float depthRangeFar = 1.0f;
    int hints = 0;
    int viewportX = 0;
    int viewportY = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    hash_table<midp::Object*, Renderer*> renderers;
    Transform worldCameraTransform;
    mutable vector<RenderNode> renderNodes;
    mutable midp::VectorSE<Transform> transformPool{10, 10};
    mutable int transformPoolUsed = 0;

private:
    void compileRenderableNodeList(const Node* node, const Transform* parentTransform, int scope) const;
};

// The process-wide instance behind Graphics3D::getInstance.
Graphics3D* implementation_Graphics3D_getInstance();
// A new renderer for a target: an OpenGL ES renderer of two texture units (the target is not
// looked at).
Renderer* implementation_Graphics3D_getRendererForTarget(midp::Object* target);

}  // namespace m3g
