#pragma once

#include "runtime/util/array.h"

class NonUniformSpline;
class TrackObject;
namespace m3g {
class Camera;
class Mesh;
class Transform;
class World;
}  // namespace m3g
namespace midp {
class Graphics;
}  // namespace midp

// The race's mini map: a small world of its own seen from above by a parallel camera, holding a
// ribbon that traces the track spline, optional start and finish quads and one arrow marker per
// road-object slot. Built once on the loading thread, drawn every frame on the main thread into
// a viewport of the heads-up display, centred on and turned with the player's car.
//
// Map units: a 16.16 world coordinate shifted right by 10 (1/64 world unit). Vertices are 16-bit
// map coordinates, so the map holds world coordinates within +-512 units.
class MiniMap {
public:
    // The ribbon's profile across the road: six 16.16 lateral offsets and their ARGB colours, a
    // dark centre band between lighter bands whose outer edges are transparent.
    static constexpr int RIBBON_PROFILE_VERTICES = 6;
    static constexpr int RIBBON_LATERALS[RIBBON_PROFILE_VERTICES] = {-163840, -72089, -45875,
                                                                     45875,   72089,  163840};
    static constexpr unsigned RIBBON_COLOURS[RIBBON_PROFILE_VERTICES] = {
        0x009F9F9Fu, 0xFF9F9F9Fu, 0xFF7F7F7Fu, 0xFF7F7F7Fu, 0xFF9F9F9Fu, 0x009F9F9Fu};
    // Height of the view at zoom 1.0 in map units (960, 15 world units), as 16.16.
    static constexpr int VIEW_HEIGHT_F = 960 << 16;

    // The world, its active camera (parallel, height 1.0, aspect 1.0, depth -1..1) and a
    // background that clears nothing, so the map draws over the frame.
    MiniMap();
    virtual ~MiniMap();
    MiniMap(const MiniMap&) = delete;
    MiniMap& operator=(const MiniMap&) = delete;

    // Builds the meshes once: the ribbon through every node (closing back to node 0 unless the
    // track is open; none for a spline of fewer than two nodes), the start quad at startDistance
    // when startLine, the finish quad at finishDistance when the track is open, and one marker
    // per road object, in order, given to the object's mini-map node (null entries are
    // skipped). The race scene passes all its road-object slots. Uses class-wide scratch rows:
    // one thread at a time.
    void create(NonUniformSpline* spline, bool openTrack, bool startLine, int startDistance,
                int finishDistance, const midp::array<TrackObject*>& objects);

    // Draws the map centred on the world point (x, z) (16.16), turned by yaw (16.16 degrees), into
    // the viewport, then restores the engine's 3D viewport. The view is 960 map units (15 world
    // units) high times scale (16.16: 2.0 shows twice the distance), mirrored in x so that the
    // ground seen from above keeps its turns; markers keep their size on screen.
    void render(midp::Graphics* g, int scale, int x, int z, int yaw, int viewX, int viewY, int viewW,
                int viewH);

    // The ribbon's triangle strip over `nodes` nodes of the profile's six vertices each: segment s
    // runs across the road from node s + 1 (wrapping to node 0 on a closed track) to node s, and
    // segments are joined by four repeated indices, 16 x segments - 4 in all. Empty for fewer
    // than two nodes.
    static midp::array<int> ribbonStrip(int nodes, bool openTrack);

    m3g::World* getWorld() const { return m_world; }
    m3g::Mesh* getRibbon() const { return m_ribbon; }
    m3g::Mesh* getStartLine() const { return m_startLine; }
    m3g::Mesh* getFinishLine() const { return m_finishLine; }

private:
    // A white quad across the road at the distance, translated to the spline point there.
    m3g::Mesh* createLineQuad(NonUniformSpline* spline, int distance);
    void createRibbon(NonUniformSpline* spline, bool openTrack);
    void createMarkers(const midp::array<TrackObject*>& objects);

    m3g::World* m_world = nullptr;
    m3g::Camera* m_camera = nullptr;
    m3g::Transform* m_transform = nullptr;
    m3g::Mesh* m_ribbon = nullptr;
    m3g::Mesh* m_startLine = nullptr;
    m3g::Mesh* m_finishLine = nullptr;
};
