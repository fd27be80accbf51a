/*
 * Manages the two counted references a world holds, its background and its active camera; passing
 * null clears either.
 */
#include "m3g/World.h"

#include "m3g/Background.h"
#include "m3g/Camera.h"

namespace m3g {

World::~World() {
    midp::releaseRef(background);
    midp::releaseRef(activeCamera);
}

void World::setActiveCamera(Camera* camera) {
    midp::assignRef(activeCamera, camera);
}

void World::setBackground(Background* value) {
    midp::assignRef(background, value);
}

}  // namespace m3g
