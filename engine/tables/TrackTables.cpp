// The track and spline tables: environments, tracks and track pieces read from tracks.bin and
// splines.bin, and the current track with its accessors.

#include "engine/loop/AppEngine.h"

#include "engine/tables/TableReader.h"
#include "framework/ResourceManager.h"

namespace {

constexpr int MAX_CORNER_RATING = 3;  // ratings run from -3 to 3

constexpr short TRACKS_RESOURCE = 644;
constexpr short SPLINES_RESOURCE = 67;
// Four two-byte lookup indexes and a four-byte fog color.
constexpr int ENVIRONMENT_BYTES = 12;
// A one-byte environment, a two-byte lookup index, one byte of flags and a four-byte distance.
constexpr int TRACK_BYTES = 8;
constexpr int BOX_VALUES = 4;
constexpr int NODE_VALUES = 4;       // x, y, z, corner rating
constexpr int PIECE_MIN_BYTES = 17;  // the box and the node count
// Three four-byte coordinates and a one-byte corner rating.
constexpr int NODE_BYTES = 13;

}  // namespace

bool AppEngine::loadTrackData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(TRACKS_RESOURCE, bytes) && loadTrackData(bytes);
}

bool AppEngine::loadTrackData(const midp::array<signed char>& bytes) {
    TableReader in(bytes, ResourceManager::getFileName(TRACKS_RESOURCE));

    // A resource id stored as its index in the track lookups.
    auto resource = [&in] {
        return static_cast<short>(in.lookup(ResourceManager::TRACK_LOOKUPS, in.u16(), "TRACK_LOOKUPS"));
    };

    // A refused count comes back as 0, so the columns are empty and the loop is skipped; reading
    // then goes on to finish, which reports the reason.
    const int environments = in.count(in.s8(), ENVIRONMENT_BYTES, "environment");
    midp::array<short> sceneIds(environments), mapIds(environments), skyDomeIds(environments),
        skyTextureIds(environments);
    midp::array<int> fogColors(environments);
    for (int e = 0; e < environments; ++e) {
        sceneIds[e] = resource();
        mapIds[e] = resource();
        skyDomeIds[e] = resource();
        skyTextureIds[e] = resource();
        fogColors[e] = in.s32();
    }

    const int tracks = in.count(in.s8(), TRACK_BYTES, "track");
    midp::array<short> trackEnvironments(tracks), dataIds(tracks);
    midp::array<signed char> flags(tracks);
    midp::array<int> distances(tracks);
    for (int t = 0; t < tracks; ++t) {
        const int environment = in.u8();
        // The byte is unsigned, so only the upper end needs a test. With 3 environments, 0 to 2
        // pass and 3 refuses the table; the accessors below rely on this when they index the
        // environment columns.
        if (environment >= environments) {
            in.refuse("track %d names environment %d of %d", t, environment, environments);
        }
        trackEnvironments[t] = static_cast<short>(environment);
        dataIds[t] = resource();
        flags[t] = static_cast<signed char>(in.s8());
        distances[t] = in.s32();
    }
    // Until here everything sits in locals, so a refused file leaves the engine's earlier columns
    // untouched and they never mix two files.
    if (!in.finish()) return false;

    m_envSceneIds = sceneIds;
    m_envMapIds = mapIds;
    m_envSkyDomeIds = skyDomeIds;
    m_envSkyTextureIds = skyTextureIds;
    m_envFogColors = fogColors;
    m_trackEnvironments = trackEnvironments;
    m_trackDataIds = dataIds;
    m_trackFlags = flags;
    m_trackDistances = distances;
    return true;
}

bool AppEngine::loadSplineData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(SPLINES_RESOURCE, bytes) && loadSplineData(bytes);
}

// Each piece is a box of four values followed by its own number of nodes, so the node array is
// sized piece by piece while reading.
bool AppEngine::loadSplineData(const midp::array<signed char>& bytes) {
    TableReader in(bytes, ResourceManager::getFileName(SPLINES_RESOURCE));

    const int pieces = in.count(in.s8(), PIECE_MIN_BYTES, "piece");
    midp::array<midp::array<int>> boxes = midp::array2D<int>(pieces, BOX_VALUES);
    midp::array<midp::array<midp::array<int>>> nodes(pieces);
    for (int p = 0; p < pieces; ++p) {
        for (int i = 0; i < BOX_VALUES; ++i) boxes[p][i] = in.s32();
        // The count is a signed byte, so a piece has at most 127 nodes.
        const int count = in.count(in.s8(), NODE_BYTES, "node");
        nodes[p] = midp::array2D<int>(count, NODE_VALUES);
        for (int n = 0; n < count; ++n) {
            midp::array<int>& node = nodes[p][n];
            node[0] = in.s32();
            node[1] = in.s32();
            node[2] = in.s32();
            node[3] = in.s8();
            // The race reads a cornering factor by the rating's size from a table of four.
            if (node[3] < -MAX_CORNER_RATING || node[3] > MAX_CORNER_RATING) {
                in.refuse("piece %d node %d has corner rating %d", p, n, node[3]);
            }
        }
    }
    if (!in.finish()) return false;

    m_splineBoxes = boxes;
    m_splineNodes = nodes;
    return true;
}

// Environment values are reached in two steps: the current track gives an environment, which
// indexes the m_env columns. If track 5 uses environment 2, the scene id is m_envSceneIds[2].
// m_currentTrack must already be a row of the loaded table, as it isn't checked here.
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

// The data id belongs to the track itself, so tracks sharing an environment can still differ here.
int AppEngine::getTrackDataResID() const {
    return m_trackDataIds[m_currentTrack];
}

int AppEngine::getTrackFlags(int track) const {
    // No flags for a track outside the table (also before the tables are read).
    if (track < 0 || track >= m_trackFlags.length) return 0;
    return m_trackFlags[track];
}

// Unlike getTrackFlags, this needs a track within the table.
int AppEngine::getTrackDistance(int track) const {
    return m_trackDistances[track];
}

// The returned array shares its storage with the table, so writing to it changes the stored box.
midp::array<int> AppEngine::getSplineBoundingBox(int piece) const {
    return m_splineBoxes[piece];
}

midp::array<midp::array<int>> AppEngine::getSplineNodes(int piece) const {
    return m_splineNodes[piece];
}
