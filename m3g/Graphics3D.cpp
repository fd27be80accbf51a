/*
 * Turns a scene graph into draw calls on a renderer. Rendering a World works out its camera's
 * transform, clears with its background and then renders the tree: the tree is walked into a queue
 * of submeshes, the queue is sorted, and each entry goes through the immediate render. The queue
 * and the transform pool are members reused from one render to the next, so a render must end
 * before another starts on the same object. Viewport and camera reach the renderer only at the
 * moment they are set, so they need setting after the target is bound.
 */
#include "m3g/Graphics3D.h"

#include <algorithm>

#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "m3g/OpenGLESRenderer.h"
#include "m3g/World.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Graphics3D, "javax.microedition.m3g.Graphics3D", nullptr)

Graphics3D::Graphics3D() = default;

Graphics3D::~Graphics3D() {
    for (int i = 0; i < renderers.size(); ++i) {
        delete renderers.item(i).second;
        renderers.item(i).second = nullptr;
    }
    midp::releaseRef(camera);
}

Graphics3D* Graphics3D::getInstance() {
    return implementation_Graphics3D_getInstance();
}

midp::Class* Graphics3D::getClass() {
    return new Graphics3DClass();
}

Renderer* implementation_Graphics3D_getRendererForTarget(midp::Object*) {
    return new OpenGLESRenderer(2);
}

Renderer* Graphics3D::getRenderer() const {
    if (renderers.size() == 0) return nullptr;
    // With no target, or with one the table does not hold, the index is negative and the last item
    // of the table is used instead.
    const int index = target ? renderers.find(target) : -1;
    return renderers.item(index >= 0 ? index : renderers.size() - 1).second;
}

void Graphics3D::bindTarget(midp::Object* newTarget, int newHints) {
    if (!newTarget) return;
    midp::assignRef(target, newTarget);
    hints = newHints;
    // The null value marks a target seen for the first time; binding the same target again finds
    // its renderer and makes no second one.
    auto& item = renderers.findOrInsert(newTarget, nullptr);
    if (!item.second) item.second = implementation_Graphics3D_getRendererForTarget(newTarget);
}

void Graphics3D::releaseTarget() {
    midp::releaseRef(target);
}

void Graphics3D::setViewport(int x, int y, int width, int height) {
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
    if (Renderer* renderer = getRenderer()) renderer->setViewport(x, y, width, height);
}

void Graphics3D::setCamera(Camera* newCamera, const Transform* transform) {
    midp::assignRef(camera, newCamera);
    if (transform) {
        cameraTransform.set(transform);
        viewTransform.set(transform);
        // The view transform takes world space to camera space, so it is the inverse of the
        // camera-to-world transform passed in.
        viewTransform.invert();
    } else {
        cameraTransform.setIdentity();
        viewTransform.setIdentity();
    }
    if (camera) {
        camera->getProjection(&projection);
        cameraScope = camera->scope;
    } else {
        projection.setIdentity();
        // All bits set: without a camera, a mesh is filtered out only when its own scope is 0.
        cameraScope = -1;
    }
    if (Renderer* renderer = getRenderer())
        renderer->setProjectionAndViewTransform(&projection, &viewTransform);
}

Camera* Graphics3D::getCamera(Transform* transform) const {
    if (transform) transform->set(&cameraTransform);
    return camera;
}

void Graphics3D::clear(const Background* background) {
    if (viewportWidth == 0 || viewportHeight == 0) return;
    if (Renderer* renderer = getRenderer()) renderer->clear(background);
}

void Graphics3D::render(const World* world) {
    if (!world) return;
    Camera* active = world->getActiveCamera();
    if (!active) return;
    if (!active->getTransformTo(world, &worldCameraTransform)) return;
    setCamera(active, &worldCameraTransform);
    clear(world->getBackground());
    // The camera's transform was taken relative to the world node, so the world is the origin here
    // and no root transform is passed.
    render(static_cast<const Node*>(world), nullptr);
}

void Graphics3D::render(const Node* node, const Transform* transform) const {
    renderNodes.clear();
    // Hands the pool's transforms out from the start again; the objects stay allocated, so drawing
    // the same scene once more needs no new ones.
    transformPoolUsed = 0;
    compileRenderableNodeList(node, transform, cameraScope);
    std::sort(renderNodes.begin(), renderNodes.end());
    for (const RenderNode& entry : renderNodes) {
        const Mesh* mesh = m3g_cast<Mesh>(entry.node);
        if (!mesh) continue;
        render(entry.vertexBuffer, entry.indexBuffer, entry.appearance, entry.transform, mesh->scope,
               mesh->getAlphaFactor());
    }
    renderNodes.clear();
}

void Graphics3D::reserveRenderList(int meshes, int entries) {
    while (transformPool.size() < meshes) transformPool.addElement(new Transform());
    renderNodes.reserve(entries);
}

void Graphics3D::compileRenderableNodeList(const Node* node, const Transform* parentTransform,
                                           int scope) const {
    if (!node || !node->renderingEnabled) return;
    if (const Group* group = m3g_cast<Group>(node)) {
        // One scratch transform for this level, reused by every child.
        Transform childTransform;
        const int children = group->getChildCount();
        for (int i = 0; i < children; ++i) {
            const Node* child = group->getChild(i);
            // The call below makes this check too; doing it here saves computing a transform for a
            // child that is not drawn.
            if (!child || !child->renderingEnabled) continue;
            if (parentTransform) {
                childTransform.set(parentTransform);
                child->getCompositeTransformCumulative(&childTransform);
            } else {
                child->getCompositeTransform(&childTransform);
            }
            compileRenderableNodeList(child, &childTransform, scope);
        }
        return;
    }
    const Mesh* mesh = m3g_cast<Mesh>(node);
    // One shared bit is enough: with camera scope 5, a mesh of scope 4 is kept (4 & 5 = 4) and one
    // of scope 2 is skipped (2 & 5 = 0).
    if (!mesh || (mesh->scope & scope) == 0) return;
    if (transformPoolUsed == transformPool.size()) transformPool.addElement(new Transform());
    // Queue entries point at this transform until they are drawn, after the sort. It has to come
    // from the pool because the caller overwrites its childTransform for the next sibling. The
    // submeshes of one mesh share it.
    Transform* world = transformPool.elementAt(transformPoolUsed++);
    if (parentTransform) {
        world->set(parentTransform);
    } else {
        world->setIdentity();
    }
    const int submeshes = mesh->getSubmeshCount();
    for (int index = 0; index < submeshes; ++index) {
        RenderNode entry(mesh, index, world);
        if (entry.node) renderNodes.push_back(entry);
    }
}

void Graphics3D::render(const VertexBuffer* vertexBuffer, const IndexBuffer* indexBuffer,
                        const AppearanceBase* appearance, const Transform* transform, int scope,
                        float alpha) const {
    // Queued meshes have passed this test already; it decides for direct calls.
    if ((scope & cameraScope) == 0) return;
    Renderer* renderer = getRenderer();
    if (!renderer) return;
    renderer->pushModelTransform(transform);
    renderer->render(vertexBuffer, indexBuffer, appearance, alpha);
    // Undoes the push above, so the next submesh does not start from this one's model transform.
    renderer->popModelTransform();
}

}  // namespace m3g
