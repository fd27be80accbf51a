// libFuzzer target: splines.bin from arbitrary bytes, then every node of every piece the table
// took read back. Whatever the file holds, nothing may crash or read outside the pieces.
// Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>

#include "fuzz/EngineTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppEngine& engine = enginetablefuzz::engine();
    if (!engine.loadSplineData(enginetablefuzz::bytes(data, size))) return 0;
    int sink = 0;
    for (int p = 0; p < engine.getNumSplinePieces(); ++p) {
        const midp::array<int> box = engine.getSplineBoundingBox(p);
        for (int i = 0; i < box.length; ++i) sink ^= box[i];
        const midp::array<midp::array<int>> nodes = engine.getSplineNodes(p);
        for (int n = 0; n < nodes.length; ++n) {
            for (int i = 0; i < nodes[n].length; ++i) sink ^= nodes[n][i];
        }
    }
    enginetablefuzz::sink = sink;
    return 0;
}
