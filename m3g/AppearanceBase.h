#pragma once

#include "m3g/Object3D.h"

namespace m3g {

class CompositingMode;
class LineMode;
class PolygonMode;

// The render layer and the compositing, polygon and line modes of an appearance. The renderer
// and the game read the layer and the modes directly; the modes are set through the setters,
// which keep their references.
class AppearanceBase : public Object3D {
public:
    // First key of the render order; any value.
    int layer = 0;
    // Null means the renderer's defaults.
    CompositingMode* compositingMode = nullptr;
    PolygonMode* polygonMode = nullptr;

    AppearanceBase() = default;
    ~AppearanceBase() override;

    // Object3D's, then the layer and the same modes (shared).
    void duplicateTo(Object3D* target) override;
    // Tracks, then the compositing, polygon and line modes that are set. The modes are not
    // searched by find.
    int getReferences(midp::array<Object3D*>& references) const override;

    void setLayer(int value) { layer = value; }
    // Each takes a reference to the new value (null allowed) and releases the old one.
    void setCompositingMode(CompositingMode* mode);
    void setPolygonMode(PolygonMode* mode);
    void setLineMode(LineMode* mode);
    LineMode* getLineMode() const { return lineMode; }

private:
    LineMode* lineMode = nullptr;
};

}  // namespace m3g
