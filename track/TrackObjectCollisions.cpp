// Road objects: collisions, canned collision animations and damage. Empty bodies, to be
// written next.
#include "track/TrackObject.h"

void TrackObject::onCollision(TrackObject*) {}
bool TrackObject::canCollide() {
    return false;
}
bool TrackObject::causesSlipstream() {
    return false;
}
void TrackObject::playBumpAnim(int, int) {}
void TrackObject::hitObstacle(int) {}
void TrackObject::startDramaticCrash(int) {}
void TrackObject::startCannedCollision(int, int, int, int) {}
void TrackObject::updateCannedCollision(int) {}
