#pragma once

#include "m3g/Graphics3D.h"

namespace m3g {

// The Graphics3D the process makes: binding sizes the renderer to the window, releasing hands
// the target back to 2D drawing.
class Graphics3DIPhone : public Graphics3D {
public:
    using Graphics3D::bindTarget;

    // Graphics3D's bind, then the renderer's bind at the window's size: caches reset, known GL
    // state, queued textures deleted.
    void bindTarget(midp::Object* target, int hints) override;
    // With a target bound: the renderer's release, then the target's bind2D (the next 2D drawing
    // sets its own state up again), then the target's reference goes.
    void releaseTarget() override;
};

}  // namespace m3g
