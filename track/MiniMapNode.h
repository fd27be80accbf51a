#pragma once

namespace m3g {
class Mesh;
}  // namespace m3g

// A road object's marker on the mini map. The object builds it empty; MiniMap::create gives it
// its mesh, through which the object then places, turns, colours and shows its marker. Every
// operation does nothing while there is no mesh.
class MiniMapNode {
public:
    MiniMapNode() = default;
    virtual ~MiniMapNode();
    MiniMapNode(const MiniMapNode&) = delete;
    MiniMapNode& operator=(const MiniMapNode&) = delete;

    // Keeps one reference to the mesh (dropping the one held before).
    void setMesh(m3g::Mesh* mesh);
    m3g::Mesh* getMesh() const { return m_mesh; }

    // Places the marker at the world point (x, z) (16.16): map coordinates are world ones
    // shifted right by 10, which as 16.16 values are the world ones shifted left by 6.
    void setTranslationx(int x, int z);
    // Turns the marker by -angle (16.16 degrees) about the map's vertical axis.
    void setOrientationx(int angle);
    // The marker's colour: the default colour of its own vertex buffer.
    void setColor(int argb);
    void setRenderingEnable(bool enable);

private:
    m3g::Mesh* m_mesh = nullptr;
};
