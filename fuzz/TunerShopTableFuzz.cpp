// libFuzzer target: tunershop.bin from arbitrary bytes, then every item of the tree the table
// took read back. Whatever the file holds, nothing may crash or read outside the tree.
// Run with -close_fd_mask=2: every damaged file prints its line.
#include <cstdint>

#include "fuzz/EngineTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppEngine& engine = enginetablefuzz::engine();
    if (!engine.loadTunershopData(enginetablefuzz::bytes(data, size))) return 0;
    int sink = 0;
    const midp::array<UpgradeType>& types = engine.getUpgradeTypes();
    for (int t = 0; t < types.length; ++t) {
        for (int g = 0; g < types[t].m_groups.length; ++g) {
            const UpgradeGroup& group = types[t].m_groups[g];
            sink ^= types[t].m_groupQuadIds[g] ^ group.m_nameId ^ group.m_purchaseSound;
            for (int i = 0; i < group.m_items.length; ++i) {
                const UpgradeItem& item = group.m_items[i];
                sink ^= item.m_nameId ^ item.m_cost ^ item.m_multiplier ^ item.m_assetId;
            }
        }
    }
    enginetablefuzz::sink = sink;
    return 0;
}
