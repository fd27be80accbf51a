// Road objects: engine and siren sounds. Empty bodies, to be written next.
#include "track/TrackObject.h"

void TrackObject::fadeInEngineSound() {}
void TrackObject::updateEngineSound(int) {}
void TrackObject::loadPoliceSounds() {}
void TrackObject::unloadPoliceSounds() {}
void TrackObject::activateSiren(int) {}
void TrackObject::updateSiren(int) {}
void TrackObject::pickNewSirenSound() {}
void TrackObject::deactivateSiren() {}
