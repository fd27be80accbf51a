#include "frontend/QuickRace.h"

void QuickRace::init() {}

void QuickRace::processPointer(int, int, int, int, int) {}

void QuickRace::resetButtons() {}

void QuickRace::render(midp::Graphics*) {}

void QuickRace::setNewTrack(const Event&) {}

bool QuickRace::isCarAllowed(int) const {
    return true;
}
