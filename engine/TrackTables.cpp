// The track and spline tables: environments, tracks and track pieces read from tracks.bin and
// splines.bin, and the current track with its accessors.

#include "engine/AppEngine.h"

// The current track picks the environment, and the scene, map, sky dome and fog accessors below
// index their tables by it. With environment 1 for the current track, getTrackEnvironmentResID()
// returns m_envSceneIds[1].
int AppEngine::getTrackEnvironment() const {
    return m_trackEnvironments[m_currentTrack];
}

int AppEngine::getTrackEnvironmentResID() const {
    return m_envSceneIds[getTrackEnvironment()];
}

int AppEngine::getTrackEnvironmentMapResID() const {
    return m_envMapIds[getTrackEnvironment()];
}

int AppEngine::getTrackSkyDomeGeomResID() const {
    return m_envSkyDomeIds[getTrackEnvironment()];
}

int AppEngine::getTrackSkyDomeTextureResID() const {
    return m_envSkyTextureIds[getTrackEnvironment()];
}

int AppEngine::getTrackFogColor() const {
    return m_envFogColors[getTrackEnvironment()];
}

// Indexed by the track itself, so tracks that share an environment can still have data of their
// own.
int AppEngine::getTrackDataResID() const {
    return m_trackDataIds[m_currentTrack];
}

// The caller names the track, which must be inside the table: nothing is checked here.
int AppEngine::getTrackFlags(int track) const {
    return m_trackFlags[track];
}

int AppEngine::getTrackDistance(int track) const {
    return m_trackDistances[track];
}

midp::array<int> AppEngine::getSplineBoundingBox(int piece) const {
    return m_splineBoxes[piece];
}

midp::array<midp::array<int>> AppEngine::getSplineNodes(int piece) const {
    return m_splineNodes[piece];
}
