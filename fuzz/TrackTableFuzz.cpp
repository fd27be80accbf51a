// libFuzzer target: tracks.bin from arbitrary bytes, then every current-track accessor over every
// track the table took. Whatever the file holds, nothing may crash or read outside the columns.
// Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>

#include "fuzz/EngineTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppEngine& engine = enginetablefuzz::engine();
    if (!engine.loadTrackData(enginetablefuzz::bytes(data, size))) return 0;
    int sink = 0;
    for (int t = 0; t < engine.getNumTracks(); ++t) {
        engine.loadTrack(t);
        sink ^= engine.getTrackEnvironmentResID() ^ engine.getTrackEnvironmentMapResID() ^
                engine.getTrackSkyDomeGeomResID() ^ engine.getTrackSkyDomeTextureResID() ^
                engine.getTrackFogColor() ^ engine.getTrackDataResID() ^ engine.getTrackFlags(t) ^
                engine.getTrackDistance(t);
    }
    enginetablefuzz::sink = sink;
    return 0;
}
