#pragma once

#include <atomic>
#include <mutex>

#include "framework/QuadRecords.h"
#include "runtime/util/array.h"

namespace midp {
class Graphics;
class InputStream;
}  // namespace midp

namespace m3g {
class Camera;
class CompositingMode;
class Graphics3D;
class Node;
class PolygonMode;
class TriangleStripArray;
class VertexArray;
class World;
}  // namespace m3g

class AnimPlayerQuad;

// The screen-space quad layer: the tables of quads.bin (QuadDataReader.cpp), group and mesh
// loading, retexturing and drawing (QuadEffectManager.cpp), and placement, visibility, hit tests
// and animations by number (QuadPlacement.cpp).
//
// Loaded groups and meshes hang in one world seen through a camera that maps one unit to one
// pixel. Loading threads load, retexture and free quads while the main thread draws them: the quad
// lock guards every change of the world tree and of node transforms, and every test, write and
// read of a record's node and of a mesh's region number (so two threads loading one group make one
// node, a load or free counts the region the node shows, and visibility and hit tests see a node
// whole); a table mutex (taken after the quad lock where both are held) guards the region and
// image tables' textures and counts, so an image load never blocks a render. A group's subtree is
// taken down under one hold of the quad lock, so a load meets a group either whole or absent. Other
// record writes and getters take no lock.
//
// Numbers outside their tables are ignored: setters do nothing, getters give 0 (getMesh null).
class QuadEffectManager {
public:
    // Anchor bits of positions.
    static constexpr int ANCHOR_LEFT = 1;
    static constexpr int ANCHOR_HCENTER = 2;
    static constexpr int ANCHOR_RIGHT = 4;
    static constexpr int ANCHOR_TOP = 8;
    static constexpr int ANCHOR_VCENTER = 0x10;
    static constexpr int ANCHOR_BOTTOM = 0x20;

    // Play flags of the animation operations.
    static constexpr int QUAD_PLAY_LOOP = 1;
    static constexpr int QUAD_PLAY_RESTART = 2;

    static constexpr int QUAD_BLENDING_COUNT = 2;
    static const int QUAD_BLENDING[QUAD_BLENDING_COUNT];
    static constexpr int QUAD_FILTER_COUNT = 1;
    static const int QUAD_FILTER[QUAD_FILTER_COUNT];
    static constexpr int QUAD_TEXTURE_COUNT = 230;
    static const short QUAD_TEXTURE[QUAD_TEXTURE_COUNT];

    QuadEffectManager();
    ~QuadEffectManager();
    QuadEffectManager(const QuadEffectManager&) = delete;
    QuadEffectManager& operator=(const QuadEffectManager&) = delete;

    // Reads quads.bin (closing the stream) into the tables and builds the world, camera and
    // shared geometry. Loads no image and creates no mesh. A missing, unreadable or damaged file
    // is refused with one line naming it and what is wrong (a damage with the byte at which it was
    // found) and leaves empty tables; a second call after a file was read is refused as well,
    // since players and nodes point into the tables. True when the tables were taken. Main
    // thread, before any other operation.
    bool loadQuadData(midp::InputStream* stream);

    // Loading and unloading (any thread).
    void loadQuads(int group);
    // Stops once `budget` new images were loaded; true when it went on to the child groups.
    bool loadQuads(int group, int budget);
    void freeQuads(int group);
    void loadMesh(int mesh);
    void freeMesh(int mesh);
    // A free-standing mesh on the region, owned by the caller (null for a region outside the
    // table). It hangs under the world and keeps its region loaded for the rest of the run.
    QuadMesh* createMesh(int texture, int layer);
    void setMeshTexture(int mesh, int texture);

    // Copies a loaded record's transform and alpha into its node and clears m_dirty.
    void updateMesh(QuadMesh* mesh);

    // Drawing (main thread) and raw children (any thread).
    void render(midp::Graphics* g, int scope);
    void render(midp::Graphics* g) { render(g, 1); }
    // Draws one scope into a rectangle of the screen (pixels, y down): every shown quad of the
    // scope keeps its place and scale, and only its part inside the rectangle (and the screen) is
    // drawn. The pass draws into the rectangle's viewport through the camera narrowed to it, so
    // nothing of a quad changes. The caller's 2D clip is kept.
    void renderClipped(midp::Graphics* g, int scope, int x, int y, int w, int h);
    void render(m3g::Graphics3D* g3d, int scope);
    void render(m3g::Graphics3D* g3d) { render(g3d, 1); }
    // The scopes drawn since the last clearDrawnScopes, or'ed together (main thread): a mesh was
    // drawn when its scope shares a bit with them.
    int drawnScopes() const { return m_drawnScopes; }
    void clearDrawnScopes() { m_drawnScopes = 0; }
    void addRawChild(m3g::Node* node);
    void removeRawChild(m3g::Node* node);

    // Visibility of loaded nodes (the records keep the file's values).
    void setMeshVisible(int mesh, bool visible);
    void setGroupVisible(int group, bool visible);
    bool getMeshVisible(int mesh) const;
    bool getGroupVisible(int group) const;

    // Placement; each ends with updateMesh.
    void setMeshPosition(int mesh, int x, int y, int anchor);
    void setMeshBounds(int mesh, int x, int y, int width, int height, int anchor);
    void setGroupPosition(int group, int x, int y, int anchor);
    void setMeshAlpha(int mesh, int alpha);

    // Getters in whole pixels (16.16 floored).
    QuadMesh* getMesh(int mesh);
    int getMeshX(int mesh) const;
    int getMeshY(int mesh) const;
    int getMeshWidth(int mesh) const;
    int getMeshHeight(int mesh) const;
    int getMeshLeft(int mesh) const;
    int getMeshRight(int mesh) const;
    int getMeshTop(int mesh) const;
    int getMeshBottom(int mesh) const;

    // Hit tests in whole pixels; both edges count as inside.
    bool isPointWithinMesh(int mesh, int x, int y, int marginX, int marginY) const;
    bool isPointWithinMesh(int mesh, int x, int y) const { return isPointWithinMesh(mesh, x, y, 0, 0); }
    // The record form also rejects a record whose group (number above 0) is hidden.
    bool isPointWithinMesh(const QuadMesh* mesh, int x, int y, int marginX, int marginY) const;

    // Animations by number.
    void playAnim(int anim, int flags);
    void playAnimReverse(int anim, int flags);
    void playAnimTo(int anim, int keyframe);
    void playAnimAcross(int anim, int flags, int from, int to);
    void updateAnim(int anim, int ms);
    void stopAnim(int anim);
    // The player of an animation number, or null.
    AnimPlayerQuad* getAnim(int anim) const;
    // Whether that animation is playing (false for an animation number without a player).
    bool isAnimPlaying(int anim) const;

    // The tables, read-only, for inspection.
    const midp::array<QuadImage>& images() const { return m_images; }
    const midp::array<QuadGroup>& groups() const { return m_groups; }
    const midp::array<QuadMesh>& meshes() const { return m_meshes; }
    m3g::World* world() const { return m_world; }
    // Node transform writes of updateMesh so far.
    int nodeUpdates() const { return m_nodeUpdates.load(std::memory_order_relaxed); }

    // Read by other code.
    midp::array<m3g::CompositingMode*> m_blendModes;
    midp::array<QuadTexture> m_textures;
    midp::array<AnimPlayerQuad*> m_anims;
    m3g::VertexArray* m_quadPositions = nullptr;
    m3g::TriangleStripArray* m_quadStrip = nullptr;

private:
    friend class QuadDataReader;

    // The quad lock: one atomic test-and-set, polled with the 1 ms yield.
    class QuadLock {
    public:
        explicit QuadLock(const QuadEffectManager& manager);
        ~QuadLock();
        QuadLock(const QuadLock&) = delete;
        QuadLock& operator=(const QuadLock&) = delete;

    private:
        std::atomic_flag& m_busy;
    };

    bool validMesh(int mesh) const { return mesh >= 0 && mesh < m_meshes.length; }
    bool validGroup(int group) const { return group >= 0 && group < m_groups.length; }
    bool validTexture(int texture) const { return texture >= 0 && texture < m_textures.length; }
    bool validAnim(int anim) const { return anim >= 0 && anim < m_anims.length; }

    void loadGroup(int group);
    // Takes a loaded mesh's node off its group; the region it showed, or -1 when it had no node.
    // Under the quad lock.
    int takeDownMesh(QuadMesh& record);
    // Whether the mesh has a node, under the quad lock.
    bool meshLoaded(int mesh) const;
    // A record's node shown, or shows or hides it; under the quad lock (QuadPlacement.cpp).
    template <class Record>
    bool nodeShown(const Record& record) const;
    template <class Record>
    void showNode(Record& record, bool visible);
    // Points the camera at a rectangle of the screen, one unit a pixel.
    void aimCamera(int x, int y, int width, int height);
    // Makes the region's texture and coordinates exist; callers hold m_tableMutex.
    void ensureTextureLoaded(QuadTexture& region);
    // Drops one user of the region; callers hold m_tableMutex.
    void releaseTexture(int texture);
    void freeTexture(int texture);
    // What a mesh needs of a region. useRegion makes the region ready and counts one more user,
    // under m_tableMutex; the count keeps these objects alive until the mesh holds them.
    struct RegionUse {
        m3g::Texture2D* texture;
        m3g::VertexArray* texCoords;
        float invSize;
        m3g::CompositingMode* mode;
    };
    RegionUse useRegion(int texture);
    // A new mesh (count 0) on the region, which gains one user; its buffer is stored in buffer.
    m3g::Mesh* buildMesh(int texture, int layer, m3g::VertexBuffer*& buffer);

    mutable std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    std::mutex m_tableMutex;
    std::atomic<int> m_nodeUpdates{0};
    bool m_dataRead = false;
    int m_drawnScopes = 0;
    m3g::World* m_world = nullptr;
    m3g::Camera* m_camera = nullptr;
    midp::array<QuadImage> m_images;
    midp::array<QuadGroup> m_groups;
    midp::array<QuadMesh> m_meshes;
    m3g::PolygonMode* m_polygonMode = nullptr;
};

// Test control: a function called in the windows where a load or a free holds no lock between its
// check and its action (null: none), so that a test can hold one thread there while another frees
// or retextures the same quads.
namespace quadtest {
enum class Window {
    MESH_BUILT,       // loadMesh: the node is built on the region it read, not yet hung
    NODES_TAKEN_DOWN  // freeMesh, freeQuads: the nodes are off the tree, their regions not yet released
};
void setWindowHook(void (*hook)(Window window));
}  // namespace quadtest
