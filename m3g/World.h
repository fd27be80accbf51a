#pragma once

#include "m3g/Group.h"

namespace m3g {

class Background;
class Camera;

// The root group of a scene, naming the active camera and the background used when the world
// is rendered. Neither is searched by find nor animated through the world, and a duplicate of a
// world is a plain Group (the descriptor is Group's).
class World : public Group {
public:
    World() = default;
    ~World() override;

    static bool isClassID(int id) { return id == ClassID::WORLD; }
    int getM3GUniqueClassID() const override { return ClassID::WORLD; }

    // Each takes a reference to the new value (null allowed) and releases the old one.
    void setActiveCamera(Camera* camera);
    void setBackground(Background* background);
    Camera* getActiveCamera() const { return activeCamera; }
    Background* getBackground() const { return background; }

private:
    Background* background = nullptr;
    Camera* activeCamera = nullptr;
};

}  // namespace m3g
