#pragma once

namespace midp {
class Graphics;
}
namespace m3g {
class CompositingMode;
class VertexBuffer;
class World;
}  // namespace m3g

// A full-screen coloured quad in a world of its own, drawn over the finished frame: the engine's
// fades. Its owner writes the blending into m_compositingMode and the colour with setColor before
// each apply. The background clears nothing. Main thread only.
class PostEffects {
public:
    PostEffects();
    virtual ~PostEffects();
    PostEffects(const PostEffects&) = delete;
    PostEffects& operator=(const PostEffects&) = delete;

    // The quad's colour and alpha, 0xAARRGGBB.
    void setColor(int argb);
    // Draws the quad over what g holds, through the process-wide 3D context.
    void apply(midp::Graphics* g);

    m3g::World* m_world = nullptr;                      // the one counted reference
    m3g::CompositingMode* m_compositingMode = nullptr;  // held through the world's mesh
    m3g::VertexBuffer* m_vertexBuffer = nullptr;        // held through the world's mesh
};
