// Placeholder for a member whose body is being written alongside the scene core (the track
// sections' visibility window); this file goes once it is in.
#include "race/SceneGame.h"

void SceneGame::updateTrackVisibility() {}
void SceneGame::clearPlacedObjectsSpawned() {}
