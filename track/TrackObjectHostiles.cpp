// Road objects: police cars, attackers and the helicopter. Empty bodies, to be written next.
#include "track/TrackObject.h"

void TrackObject::updateTypeAttacker(int) {}
void TrackObject::updateTargetChase(int, bool) {}
void TrackObject::updateTypeAttackerForward() {}
void TrackObject::makeAttackDecision() {}
bool TrackObject::activateAttacker() {
    return false;
}
bool TrackObject::canAttackTargetCar() {
    return false;
}
void TrackObject::updateTargetCarProximityTimer(int) {}
void TrackObject::copDied() {}
void TrackObject::updateChopper() {}
