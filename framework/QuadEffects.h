#pragma once

namespace m3g {
class Graphics3D;
class Image2D;
class Mesh;
class World;
}  // namespace m3g

// Builders of single quads in a world of their own. The game uses only the static
// setupQuadRegion, to place meshes it adds to the quad layer; the rest build and place quads of
// the builder's own world. Numbers are 16.16 unless named otherwise. Main thread only.
//
// The builder's world is turned a quarter: its translations take (-y, -x), so setupQuadRegion's
// centre lands with its axes exchanged, and the game's callers place their meshes by that rule.
class QuadEffects {
public:
    QuadEffects();
    virtual ~QuadEffects();
    QuadEffects(const QuadEffects&) = delete;
    QuadEffects& operator=(const QuadEffects&) = delete;

    // Places a mesh: centre from the anchor bits (4 right edge before 2 centre, else left; 0x20
    // bottom before 0x10 centre, else top), translation (-cy, -cx, 0), scale (width x scaleX,
    // height x scaleY, 0), no rotation.
    static void setupQuadRegion(m3g::Mesh* mesh, int x, int y, int width, int height, int scaleX, int scaleY,
                                int anchor);
    // The same with the scales that leave insets of a texture out: size / (size - 2 x inset).
    static void setupQuadRegion(m3g::Mesh* mesh, int x, int y, int width, int height, int insetX, int insetY,
                                int textureWidth, int textureHeight, int anchor);
    // Rotation in degrees about the view axis, translation (-y, -x, 0), uniform scale.
    static void setupQuad(m3g::Mesh* mesh, int x, int y, int scale, int rotation);
    static void setupQuad(m3g::Mesh* mesh, int x, int y, int scaleX, int scaleY, int rotation, int insetX,
                          int insetY, int textureWidth, int textureHeight);

    // A textured quad over the whole image, added to the world (held by it); null for no image.
    m3g::Mesh* createQuad(m3g::Image2D* image, int blending, int imageFilter, int layer);
    // An untextured quad, top corners (r1, g1, b1), bottom corners (r2, g2, b2), added to the world.
    m3g::Mesh* createQuadVerticalGrad(int r1, int g1, int b1, int r2, int g2, int b2, int layer);
    // Writes (r, g, b, 255) into the bottom corners (flags bit 0x20) and the top corners (bit 8).
    static void setQuadVertexColor(m3g::Mesh* mesh, int r, int g, int b, int flags);
    void render(m3g::Graphics3D* g3d);
    void destroyQuad(m3g::Mesh* mesh);

    m3g::World* m_world = nullptr;
};
