// The car table: loading cars.bin into the engine's per-car columns, and the queries over them.

#include <cstdint>

#include "engine/loop/AppEngine.h"
#include "engine/tables/TableReader.h"
#include "framework/MathExt.h"

namespace {

// The fewest cars a table may hold: the game names cars up to 17 by number.
constexpr int MIN_CAR_COUNT = 18;

// Resource number of the car table, used both to load its bytes and to look up the file name given
// to the reader.
constexpr short RES_CARS = 36;
// Six lookup bytes, two unlock bytes, four ints, the colour int, the wheel byte, eleven more ints,
// the gear count byte and three sound bytes: 6 + 2 + 16 + 4 + 1 + 44 + 1 + 3 = 77. A field added
// to or dropped from readCar must change this sum too.
constexpr int FIXED_CAR_BYTES = 77;  // a car record without its gears
// Two ints per gear, acceleration and top speed; the lowest speed is worked out, not read.
constexpr int GEAR_BYTES = 8;
constexpr int LOWEST_SPEED_SHARE = 0xD555;  // 5/6 in 16.16: a gear starts at 5/6 of the top below

// Every column of the table, read whole before any of it replaces the engine's.
struct CarColumns {
    // Sizes every column for n cars, so one car index is valid in all of them. The gear columns
    // start as n rows that readCar replaces with arrays of each car's own length.
    explicit CarColumns(int n)
        : makeIds(n),
          descriptionIds(n),
          sectors(n),
          chassisMeshIds(n),
          textureIds(n),
          bodykitTextureIds(n),
          unlockSectors(n),
          unlockEvents(n),
          stylePoints(n),
          prices(n),
          upgradeScales(n),
          flags(n),
          defaultColors(n),
          defaultWheels(n),
          chassisYMin(n),
          chassisYMax(n),
          bodykitChassisYMin(n),
          bodykitChassisYMax(n),
          tyres(n),
          steeringInc(n),
          steeringRecentreInc(n),
          steeringMax(n),
          rollOffset(n),
          rollSlope(n),
          rollSteer(n),
          numGears(n),
          gearAccel(n),
          gearMaxSpeed(n),
          gearMinSpeed(n),
          engineSoundHi(n),
          engineSoundMed(n),
          engineSoundLo(n) {}

    midp::array<short> makeIds, descriptionIds, sectors, chassisMeshIds, textureIds, bodykitTextureIds;
    midp::array<short> unlockSectors, unlockEvents;
    midp::array<int> stylePoints, prices, upgradeScales, flags, defaultColors, defaultWheels;
    midp::array<int> chassisYMin, chassisYMax, bodykitChassisYMin, bodykitChassisYMax;
    midp::array<int> tyres, steeringInc, steeringRecentreInc, steeringMax, rollOffset, rollSlope, rollSteer;
    midp::array<signed char> numGears;
    // Indexed by car, then by gear; a car's three rows all have numGears elements.
    midp::array<midp::array<int>> gearAccel, gearMaxSpeed, gearMinSpeed;
    midp::array<int> engineSoundHi, engineSoundMed, engineSoundLo;
};

// The file stores a one-byte index, and the id itself comes from CAR_LOOKUPS, so a record can name
// ids too large for a byte.
int carLookup(TableReader& in) {
    return in.lookup(ResourceManager::CAR_LOOKUPS, in.u8(), "CAR_LOOKUPS");
}

// Reads car i's record into the columns.
void readCar(TableReader& in, CarColumns& c, int i) {
    // The reads run in file order and each one moves the reader on, so these statements cannot be
    // reordered, even where the columns look independent.
    c.makeIds[i] = static_cast<short>(carLookup(in));
    c.descriptionIds[i] = static_cast<short>(carLookup(in));
    c.sectors[i] = static_cast<short>(carLookup(in));
    c.chassisMeshIds[i] = static_cast<short>(carLookup(in));
    c.textureIds[i] = static_cast<short>(carLookup(in));
    c.bodykitTextureIds[i] = static_cast<short>(carLookup(in));
    // Read signed, unlike the lookup bytes, so negative values survive.
    c.unlockSectors[i] = static_cast<short>(in.s8());
    c.unlockEvents[i] = static_cast<short>(in.s8());
    c.stylePoints[i] = in.s32();
    c.prices[i] = in.s32();
    c.upgradeScales[i] = in.s32();
    c.flags[i] = in.s32();
    // The top byte is forced to 0xFF whatever the file holds: 0x00123456 is kept as 0xFF123456.
    c.defaultColors[i] = static_cast<int>(static_cast<uint32_t>(in.s32()) | 0xFF000000u);
    c.defaultWheels[i] = in.s8();
    c.chassisYMin[i] = in.s32();
    c.chassisYMax[i] = in.s32();
    c.bodykitChassisYMin[i] = in.s32();
    c.bodykitChassisYMax[i] = in.s32();
    c.tyres[i] = in.s32();
    c.steeringInc[i] = in.s32();
    c.steeringRecentreInc[i] = in.s32();
    c.steeringMax[i] = in.s32();
    c.rollOffset[i] = in.s32();
    c.rollSlope[i] = in.s32();
    c.rollSteer[i] = in.s32();

    // The gear count makes the record's length vary, so the sound bytes after the gears have no
    // fixed offset. With a count of 0 the loop is skipped and the rows stay empty.
    int gears = in.count(in.s8(), GEAR_BYTES, "gear");
    c.numGears[i] = static_cast<signed char>(gears);
    // New arrays for each car, so no two cars share a gear row.
    midp::array<int> accel(gears), top(gears), lowest(gears);
    for (int g = 0; g < gears; ++g) {
        accel[g] = in.s32();
        // Sixteenths of a speed unit to 16.16.
        top[g] = static_cast<int>(static_cast<uint32_t>(in.s32()) << 12);
        // First gear has none below it and starts at 0. Otherwise neighbouring gears overlap: a
        // file value of 960 is a top speed of 60, so the next gear starts just under 50. This
        // needs top[g - 1] already converted, hence the ascending loop.
        lowest[g] = g == 0 ? 0 : MathExt::Fmul(top[g - 1], LOWEST_SPEED_SHARE);
    }
    c.gearAccel[i] = accel;
    c.gearMaxSpeed[i] = top;
    c.gearMinSpeed[i] = lowest;

    c.engineSoundHi[i] = carLookup(in);
    c.engineSoundMed[i] = carLookup(in);
    c.engineSoundLo[i] = carLookup(in);
}

}  // namespace

bool AppEngine::loadCarData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(RES_CARS, bytes) && loadCarData(bytes);
}

bool AppEngine::loadCarData(const midp::array<signed char>& bytes) {
    TableReader in(bytes, ResourceManager::getFileName(RES_CARS));
    int n = in.count(in.u8(), FIXED_CAR_BYTES, "car");
    // A file already refused over its count is not refused a second time for having too few cars.
    if (!in.refused() && n < MIN_CAR_COUNT)
        in.refuse("%d cars, fewer than the %d the game needs", n, MIN_CAR_COUNT);
    CarColumns c(n);
    // Stops after the record that caused a refusal, as nothing read past it could be used.
    for (int i = 0; i < n && !in.refused(); ++i) readCar(in, c, i);
    // The last way to fail. Up to here only the local columns were written, so a refused file
    // leaves the engine's table as it was.
    if (!in.finish()) return false;

    // A column added to CarColumns needs its own line here, or its data is dropped when c goes out
    // of scope.
    m_carMakeIds = std::move(c.makeIds);
    m_carDescriptionIds = std::move(c.descriptionIds);
    m_carSectors = std::move(c.sectors);
    m_carChassisMeshIds = std::move(c.chassisMeshIds);
    m_carTextureIds = std::move(c.textureIds);
    m_carBodykitTextureIds = std::move(c.bodykitTextureIds);
    m_carUnlockSectors = std::move(c.unlockSectors);
    m_carUnlockEvents = std::move(c.unlockEvents);
    m_carStylePoints = std::move(c.stylePoints);
    m_carPrices = std::move(c.prices);
    m_carUpgradeScales = std::move(c.upgradeScales);
    m_carFlags = std::move(c.flags);
    m_carDefaultColors = std::move(c.defaultColors);
    m_carDefaultWheels = std::move(c.defaultWheels);
    m_carChassisYMin = std::move(c.chassisYMin);
    m_carChassisYMax = std::move(c.chassisYMax);
    m_carBodykitChassisYMin = std::move(c.bodykitChassisYMin);
    m_carBodykitChassisYMax = std::move(c.bodykitChassisYMax);
    m_carTyres = std::move(c.tyres);
    m_carSteeringInc = std::move(c.steeringInc);
    m_carSteeringRecentreInc = std::move(c.steeringRecentreInc);
    m_carSteeringMax = std::move(c.steeringMax);
    m_carRollOffset = std::move(c.rollOffset);
    m_carRollSlope = std::move(c.rollSlope);
    m_carRollSteer = std::move(c.rollSteer);
    m_carNumGears = std::move(c.numGears);
    m_carGearAccel = std::move(c.gearAccel);
    m_carGearMaxSpeed = std::move(c.gearMaxSpeed);
    m_carGearMinSpeed = std::move(c.gearMinSpeed);
    m_carEngineSoundHi = std::move(c.engineSoundHi);
    m_carEngineSoundMed = std::move(c.engineSoundMed);
    m_carEngineSoundLo = std::move(c.engineSoundLo);
    return true;
}

int AppEngine::getCarChassisYMinF(int car, bool bodykit) const {
    return bodykit ? m_carBodykitChassisYMin[car] : m_carChassisYMin[car];
}

int AppEngine::getCarChassisYMaxF(int car, bool bodykit) const {
    return bodykit ? m_carBodykitChassisYMax[car] : m_carChassisYMax[car];
}

int AppEngine::getNumCarsBuyable() const {
    int count = 0;
    for (int car = 0; car < getNumCars(); ++car) count += getCarFlags(car, 1) ? 1 : 0;
    return count;
}

// Returns the lowest car index with this description id, or -1 when no car has it.
int AppEngine::getCarFromDescriptionStringID(short id) const {
    for (int car = 0; car < getNumCars(); ++car) {
        if (m_carDescriptionIds[car] == id) return car;
    }
    return -1;
}

int AppEngine::getNumCarsWithTexture(int texture) const {
    int count = 0;
    for (int car = 0; car < getNumCars(); ++car) count += m_carTextureIds[car] == texture ? 1 : 0;
    return count;
}

// n counts from 0 and skips the excluded car. With the texture on cars 2, 4 and 9 and car 4
// excluded, n = 1 gives 9 and n = 2 gives -1. getNumCarsWithTexture does count the excluded car,
// so its result can be one more than the cars reachable here. An excluded value of -1 leaves out
// no car.
int AppEngine::getNthCarWithTexture(int texture, int n, int excluded) const {
    int count = 0;
    for (int car = 0; car < getNumCars(); ++car) {
        if (car == excluded || m_carTextureIds[car] != texture) continue;
        if (count == n) return car;
        ++count;
    }
    return -1;
}

// Edits the caller's list in place and keeps its length: removing 7 from {3, 7, 5, -1} gives {3,
// 5, -1, -1}. The search runs from the end, so of duplicates only the last goes. An empty list, or
// one without the car, is left unchanged.
void AppEngine::removeCarFromList(midp::array<short>& list, signed char car) const {
    int last = list.length - 1;
    int p = last;
    while (p >= 0 && list[p] != car) --p;
    if (p < 0) return;
    for (; p < last; ++p) list[p] = list[p + 1];
    list[last] = -1;
}
