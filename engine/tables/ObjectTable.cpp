// The track-side object table: loading objects.bin into the engine's per-type columns.

#include <cstdint>

#include "engine/loop/AppEngine.h"
#include "engine/tables/TableReader.h"

namespace {

constexpr short RES_OBJECTS = 58;
constexpr int OBJECT_BYTES = 19;

int objectLookup(TableReader& in) {
    return in.lookup(ResourceManager::OBJECT_LOOKUPS, in.s16(), "OBJECT_LOOKUPS");
}

}  // namespace

bool AppEngine::loadObjectData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(RES_OBJECTS, bytes) && loadObjectData(bytes);
}

bool AppEngine::loadObjectData(const midp::array<signed char>& bytes) {
    TableReader in(bytes, ResourceManager::getFileName(RES_OBJECTS));
    int m = in.count(in.s8(), OBJECT_BYTES, "object type");
    midp::array<short> carTypes(m), meshes(m), flags(m), costs(m);
    midp::array<int> weights(m), healthMultipliers(m), colors(m);
    for (int i = 0; i < m && !in.refused(); ++i) {
        int carType = objectLookup(in);
        // A car type names a row of the car table, which is loaded first; -1 is none.
        if (carType < -1 || carType >= getNumCars()) {
            in.refuse("object type %d names car %d, not below the %d cars", i, carType, getNumCars());
        }
        carTypes[i] = static_cast<short>(carType);
        meshes[i] = static_cast<short>(objectLookup(in));
        flags[i] = static_cast<short>(in.s8());
        costs[i] = static_cast<short>(in.s16());
        weights[i] = in.s32();
        // 0 makes the object indestructible; a negative value would turn damage into repairs.
        healthMultipliers[i] = in.s32();
        if (healthMultipliers[i] < 0) {
            in.refuse("object type %d has the negative health %d", i, healthMultipliers[i]);
        }
        colors[i] = static_cast<int>(static_cast<uint32_t>(in.s32()) | 0xFF000000u);
    }
    if (!in.finish()) return false;

    m_objectCarTypes = std::move(carTypes);
    m_objectMeshes = std::move(meshes);
    m_objectFlags = std::move(flags);
    m_objectCosts = std::move(costs);
    m_objectWeights = std::move(weights);
    m_objectHealthMultipliers = std::move(healthMultipliers);
    m_objectColors = std::move(colors);
    return true;
}
