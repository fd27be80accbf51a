// The quad layer's lock, group and mesh loading, textures, retexturing, drawing and raw children.
#include "framework/QuadEffectManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEngine.h"
#include "m3g/Appearance.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Graphics3D.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "runtime/lang/Thread.h"
#include "runtime/lcdui/Graphics.h"

namespace {

std::atomic<void (*)(quadtest::Window)> s_windowHook{nullptr};

void passWindow(quadtest::Window window) {
    if (auto hook = s_windowHook.load(std::memory_order_acquire)) hook(window);
}

}  // namespace

namespace quadtest {
void setWindowHook(void (*hook)(Window window)) {
    s_windowHook.store(hook, std::memory_order_release);
}
}  // namespace quadtest

QuadEffectManager::QuadLock::QuadLock(const QuadEffectManager& manager) : m_busy(manager.m_busy) {
    while (m_busy.test_and_set(std::memory_order_acquire)) midp::Thread::yield();
}

QuadEffectManager::QuadLock::~QuadLock() {
    m_busy.clear(std::memory_order_release);
}

QuadEffectManager::QuadEffectManager() = default;

QuadEffectManager::~QuadEffectManager() {
    for (int i = m_anims.length - 1; i >= 0; --i) delete m_anims[i];
    for (int i = 0; i < m_blendModes.length; ++i) midp::DECREF(m_blendModes[i]);
    midp::releaseRef(m_world);
    midp::releaseRef(m_polygonMode);
    midp::releaseRef(m_quadPositions);
    midp::releaseRef(m_quadStrip);
    for (int i = 0; i < m_textures.length; ++i) {
        midp::releaseRef(m_textures[i].m_texture);
        midp::releaseRef(m_textures[i].m_texCoords);
    }
    for (int i = 0; i < m_images.length; ++i) midp::releaseRef(m_images[i].m_image);
}

void QuadEffectManager::ensureTextureLoaded(QuadTexture& region) {
    if (region.m_texture) return;
    QuadImage& image = m_images[region.m_imageIndex];
    if (!image.m_image) {
        if (image.m_missing) return;
        image.m_image = framework::engineLoadImage2D(image.m_resourceId);
        if (!image.m_image) {
            image.m_missing = true;
            std::fprintf(stderr, "quads: image of resource %d is missing, its quads stay untextured\n",
                         image.m_resourceId);
            return;
        }
    }
    if (image.m_invSize == 0.0f) {
        const int w = std::max(1, image.m_image->getWidth());
        const int h = std::max(1, image.m_image->getHeight());
        const int size = std::max(w, h);
        image.m_invSize = 1.0f / static_cast<float>(size);
        image.m_size = size;
        image.m_scaleX = size / w;
        image.m_scaleY = size / h;
    }
    auto* texture = new m3g::Texture2D(image.m_image);
    texture->_incRef();
    ++image.m_refCount;
    texture->setFiltering(m3g::Texture2D::FILTER_NEAREST, region.m_filter);
    region.m_texture = texture;

    const long long size = image.m_size, sx = image.m_scaleX, sy = image.m_scaleY;
    const long long x = region.m_x, y = region.m_y, w = region.m_width, h = region.m_height;
    long long s0 = 0, s1 = size, t0 = 0, t1 = size;
    if (w > 0) {
        s0 = x * sx;
        s1 = (x + w) * sx;
    } else if (w < 0) {
        s0 = (x - w) * sx;
        s1 = x * sx;
    }
    if (h > 0) {
        t0 = size - (y + h) * sy;
        t1 = size - y * sy;
    } else if (h < 0) {
        t0 = size - y * sy;
        t1 = size - (y - h) * sy;
    }
    // Bottom-left, bottom-right, top-left, top-right, as the shared positions.
    const short coords[8] = {static_cast<short>(s0), static_cast<short>(t0), static_cast<short>(s1),
                             static_cast<short>(t0), static_cast<short>(s0), static_cast<short>(t1),
                             static_cast<short>(s1), static_cast<short>(t1)};
    auto* texCoords = new m3g::VertexArray(4, 2, m3g::VertexArray::SHORT);
    texCoords->_incRef();
    texCoords->set(0, 4, coords);
    region.m_texCoords = texCoords;
}

void QuadEffectManager::releaseTexture(int texture) {
    QuadTexture& region = m_textures[texture];
    if (region.m_refCount <= 0 || --region.m_refCount > 0) return;
    if (!region.m_texture) return;
    midp::releaseRef(region.m_texture);
    midp::releaseRef(region.m_texCoords);
    QuadImage& image = m_images[region.m_imageIndex];
    if (--image.m_refCount == 0) midp::releaseRef(image.m_image);
}

void QuadEffectManager::freeTexture(int texture) {
    if (!validTexture(texture)) return;
    std::lock_guard<std::mutex> tables(m_tableMutex);
    releaseTexture(texture);
}

QuadEffectManager::RegionUse QuadEffectManager::useRegion(int texture) {
    std::lock_guard<std::mutex> tables(m_tableMutex);
    QuadTexture& region = m_textures[texture];
    ensureTextureLoaded(region);
    ++region.m_refCount;
    // The count just taken keeps these alive until the mesh holds its own references.
    return {region.m_texture, region.m_texCoords, m_images[region.m_imageIndex].m_invSize,
            m_blendModes[region.m_blend]};
}

m3g::Mesh* QuadEffectManager::buildMesh(int texture, int layer, m3g::VertexBuffer*& buffer) {
    const RegionUse use = useRegion(texture);
    auto* appearance = new m3g::Appearance();
    appearance->setCompositingMode(use.mode);
    appearance->setTexture(0, use.texture);
    appearance->setLayer(layer);
    appearance->setPolygonMode(m_polygonMode);
    buffer = new m3g::VertexBuffer();
    buffer->setDefaultColor(static_cast<int>(0xFFFFFFFFu));
    buffer->setPositions(m_quadPositions, 0.5f, nullptr);
    if (use.texCoords) buffer->setTexCoords(0, use.texCoords, use.invSize, nullptr);
    return new m3g::Mesh(buffer, m_quadStrip, appearance);
}

bool QuadEffectManager::meshLoaded(int mesh) const {
    QuadLock lock(*this);
    return m_meshes[mesh].m_node != nullptr;
}

void QuadEffectManager::loadGroup(int group) {
    // Ancestors first, from the topmost one that is absent. Each node is made and hung under the
    // lock, so a group another thread loads meanwhile is not made twice.
    QuadLock lock(*this);
    while (!m_groups[group].m_node) {
        int g = group;
        while (m_groups[g].m_parent != -1 && !m_groups[m_groups[g].m_parent].m_node) g = m_groups[g].m_parent;
        QuadGroup& record = m_groups[g];
        auto* node = new m3g::Group();
        node->setRenderingEnable(record.m_visible);
        (record.m_parent == -1 ? m_world : m_groups[record.m_parent].m_node)->addChild(node);
        record.m_node = node;
    }
}

void QuadEffectManager::loadMesh(int mesh) {
    if (!validMesh(mesh) || !m_world) return;
    QuadMesh& record = m_meshes[mesh];
    int texture;
    {
        QuadLock lock(*this);
        if (record.m_node) return;
        texture = record.m_textureIndex;
    }
    loadGroup(record.m_group);
    // Built outside the lock (its image may load) on the region the record names; hung under the
    // lock unless another thread was first or freed the group meanwhile. A mesh retextured
    // meanwhile is built again on its new region.
    for (;;) {
        m3g::VertexBuffer* buffer = nullptr;
        m3g::Mesh* node = buildMesh(texture, record.m_layer, buffer);
        node->setScope(record.m_scope);
        node->setRenderingEnable(record.m_visible);
        midp::INCREF(node);
        passWindow(quadtest::Window::MESH_BUILT);
        bool hung = false;
        int retexture = -1;
        {
            QuadLock lock(*this);
            m3g::Group* group = m_groups[record.m_group].m_node;
            if (record.m_node || !group) {
                // Loaded by another thread, or freed with its group after this load made it.
            } else if (record.m_textureIndex != texture) {
                retexture = record.m_textureIndex;
            } else {
                group->addChild(node);
                record.m_node = node;
                record.m_vertexBuffer = buffer;
                hung = true;
            }
        }
        midp::DECREF(node);
        if (hung) break;
        freeTexture(texture);
        if (retexture < 0) return;
        texture = retexture;
    }
    updateMesh(&record);
}

int QuadEffectManager::takeDownMesh(QuadMesh& record) {
    if (!record.m_node) return -1;
    m_groups[record.m_group].m_node->removeChild(record.m_node);
    record.m_node = nullptr;
    record.m_vertexBuffer = nullptr;
    return record.m_textureIndex;
}

void QuadEffectManager::freeMesh(int mesh) {
    if (!validMesh(mesh)) return;
    int texture;
    {
        QuadLock lock(*this);
        texture = takeDownMesh(m_meshes[mesh]);
    }
    if (texture < 0) return;
    passWindow(quadtest::Window::NODES_TAKEN_DOWN);
    freeTexture(texture);
}

void QuadEffectManager::loadQuads(int group) {
    if (!validGroup(group) || !m_world) return;
    // Depth first in child order, without recursion: the file's tree may be deep.
    std::vector<int> pending{group};
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        loadGroup(g);
        const QuadGroup& record = m_groups[g];
        for (int m = record.m_firstMesh; m < record.m_firstMesh + record.m_meshCount; ++m) loadMesh(m);
        for (int c = record.m_firstChild + record.m_childCount - 1; c >= record.m_firstChild; --c) {
            pending.push_back(c);
        }
    }
}

bool QuadEffectManager::loadQuads(int group, int budget) {
    if (!validGroup(group) || !m_world) return false;
    loadGroup(group);
    const QuadGroup& record = m_groups[group];
    bool result = budget != 0;
    for (int m = record.m_firstMesh; m < record.m_firstMesh + record.m_meshCount && budget != 0; ++m) {
        if (!meshLoaded(m)) {
            loadMesh(m);
            const QuadTexture* region = m_meshes[m].m_textureRecord;
            bool newImage;
            {
                std::lock_guard<std::mutex> tables(m_tableMutex);
                newImage = region->m_refCount == 1 && m_images[region->m_imageIndex].m_refCount == 1;
            }
            if (newImage) --budget;
        }
        result = budget != 0;
    }
    if (!result) return false;
    for (int c = record.m_firstChild; c < record.m_firstChild + record.m_childCount; ++c) loadQuads(c);
    return true;
}

void QuadEffectManager::freeQuads(int group) {
    if (!validGroup(group)) return;
    // The loaded subtree comes down under one hold of the lock, so that a load on another thread
    // meets the group whole or absent, never a node hung under a parent on its way out. Children
    // and meshes are found by the numbers they name, which also covers records that hang under the
    // group without lying in its ranges. The regions are released afterwards.
    std::vector<int> released;
    {
        QuadLock lock(*this);
        if (!m_groups[group].m_node) return;
        std::vector<int> order{group};  // depth first; taken down from the end, children first
        for (size_t i = 0; i < order.size(); ++i) {
            for (int c = 0; c < m_groups.length; ++c) {
                if (m_groups[c].m_parent == order[i] && m_groups[c].m_node) order.push_back(c);
            }
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QuadGroup& record = m_groups[*it];
            for (int m = 0; m < m_meshes.length; ++m) {
                if (m_meshes[m].m_group != *it) continue;
                const int texture = takeDownMesh(m_meshes[m]);
                if (texture >= 0) released.push_back(texture);
            }
            (record.m_parent == -1 ? m_world : m_groups[record.m_parent].m_node)->removeChild(record.m_node);
            record.m_node = nullptr;
        }
    }
    passWindow(quadtest::Window::NODES_TAKEN_DOWN);
    for (int texture : released) freeTexture(texture);
}

QuadMesh* QuadEffectManager::createMesh(int texture, int layer) {
    if (!validTexture(texture) || !m_world) return nullptr;
    auto* record = new QuadMesh();
    record->m_scope = -1;
    record->m_visible = true;
    m3g::Mesh* node = buildMesh(texture, layer, record->m_vertexBuffer);
    node->setScope(-1);
    record->m_node = node;
    {
        QuadLock lock(*this);
        m_world->addChild(node);
    }
    const int blending = m_blendModes[m_textures[texture].m_blend]->blending;
    const bool blended =
        blending == m3g::CompositingMode::ALPHA || blending == m3g::CompositingMode::ALPHA_ADD;
    record->m_alpha = blended ? 65536 : 0;
    return record;
}

void QuadEffectManager::setMeshTexture(int mesh, int texture) {
    if (!validMesh(mesh) || !validTexture(texture)) return;
    QuadMesh& record = m_meshes[mesh];
    {
        // Unloaded: the number only, for the next load.
        QuadLock lock(*this);
        if (record.m_textureIndex == texture) return;
        if (!record.m_node) {
            record.m_textureIndex = texture;
            return;
        }
    }
    // The new region is made ready and counted before the quad lock, so its image load never
    // blocks a render; the node changes under the lock; the region dropped afterwards is the old
    // one, or the new one when the mesh was freed meanwhile.
    const RegionUse use = useRegion(texture);
    int unused = texture;
    {
        QuadLock lock(*this);
        if (record.m_node) {
            record.m_vertexBuffer->setTexCoords(0, use.texCoords, use.invSize, nullptr);
            m3g::Appearance* appearance = record.m_node->getAppearance(0);
            appearance->setCompositingMode(use.mode);
            appearance->setTexture(0, use.texture);
            unused = record.m_textureIndex;
        }
        record.m_textureIndex = texture;
    }
    freeTexture(unused);
}

void QuadEffectManager::updateMesh(QuadMesh* mesh) {
    if (!mesh) return;
    {
        QuadLock lock(*this);
        m3g::Mesh* node = mesh->m_node;
        if (!node) return;
        node->setOrientationx(mesh->m_rotation, 0, 0, 65536);
        node->setTranslationx(static_cast<int>(static_cast<long long>(mesh->m_x) + mesh->m_offsetX),
                              static_cast<int>(-(static_cast<long long>(mesh->m_y) + mesh->m_offsetY)), 0);
        node->setScalex(mesh->m_width, mesh->m_height, 0);
        node->setAlphaFactorx(mesh->m_alpha);
    }
    m_nodeUpdates.fetch_add(1, std::memory_order_relaxed);
    mesh->m_dirty = false;
}

void QuadEffectManager::render(midp::Graphics* g, int scope) {
    if (!m_world) return;
    m3g::Graphics3D* g3d = framework::engineGraphics3D();
    g3d->bindTarget(g);
    render(g3d, scope);
    g3d->releaseTarget();
}

void QuadEffectManager::aimCamera(int x, int y, int width, int height) {
    // The depth range of the layer's camera as quads.bin's reader sets it up for the screen.
    m_camera->setParallel(static_cast<float>(height), static_cast<float>(width) / static_cast<float>(height),
                          -10.0f, 10.0f);
    m_camera->setTranslation(static_cast<float>(x) + width * 0.5f, -(static_cast<float>(y) + height * 0.5f),
                             0.0f);
}

void QuadEffectManager::renderClipped(midp::Graphics* g, int scope, int x, int y, int w, int h) {
    if (!m_world) return;
    const int screenW = framework::engineCanvasWidth(), screenH = framework::engineCanvasHeight();
    const long long left = std::max(x, 0), top = std::max(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + std::max(w, 0), screenW);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + std::max(h, 0), screenH);
    if (right <= left || bottom <= top) return;
    const int clipX = static_cast<int>(left), clipY = static_cast<int>(top);
    const int clipW = static_cast<int>(right - left), clipH = static_cast<int>(bottom - top);
    // The camera sees just the rectangle, at the screen's one unit a pixel, and GL draws it into
    // the rectangle's viewport: each quad lands where it always does and is cut at the edges.
    const int savedX = g->getClipX(), savedY = g->getClipY();
    const int savedW = g->getClipWidth(), savedH = g->getClipHeight();
    m3g::Graphics3D* g3d = framework::engineGraphics3D();
    g3d->bindTarget(g);
    g3d->setViewport(clipX, clipY, clipW, clipH);
    aimCamera(clipX, clipY, clipW, clipH);
    render(g3d, scope);
    aimCamera(0, 0, screenW, screenH);
    g3d->setViewport(0, 0, screenW, screenH);
    g3d->releaseTarget();
    // Back in 2D the Graphics starts over from the whole window: the caller's clip holds again.
    g->setClip(savedX, savedY, savedW, savedH);
}

void QuadEffectManager::render(m3g::Graphics3D* g3d, int scope) {
    if (!m_world) return;
    m_drawnScopes |= scope;
    m_camera->setScope(scope);
    QuadLock lock(*this);
    g3d->render(m_world);
}

void QuadEffectManager::addRawChild(m3g::Node* node) {
    if (!node || !m_world) return;
    QuadLock lock(*this);
    m_world->addChild(node);
}

void QuadEffectManager::removeRawChild(m3g::Node* node) {
    if (!node || !m_world) return;
    QuadLock lock(*this);
    m_world->removeChild(node);
}
