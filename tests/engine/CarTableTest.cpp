// The car table: the sample folder's table, records read as stored, the queries over the cars,
// removing a car from a per-car list, loadBlock, and damaged files refused whole.

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/MathExt.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TableBytes.h"

namespace {

constexpr short RES_CARS = 36;

// The index of a value in CAR_LOOKUPS (its first).
int carIndex(int value) {
    // Valid indices run from 0 to 173, which is why the damaged-file test uses 174 as the first
    // bad one. A value stored more than once gives its lowest index.
    for (int i = 0; i < 174; ++i) {
        if (ResourceManager::CAR_LOOKUPS[i] == value) return i;
    }
    // ADD_FAILURE marks the test as failed without leaving the function, so a valid index is still
    // returned for the caller to go on with.
    ADD_FAILURE() << value << " is not in CAR_LOOKUPS";
    return 0;
}

// One car record; lookups are indices into CAR_LOOKUPS. The other fields hold fixed values the
// record test checks.
struct CarRecord {
    int make = 0, description = 0, texture = 0;
    std::array<int, 3> sounds{};  // high, mid, low
    // A set of bits: 1 marks a car the shop sells and 4 the police car, so 5 carries both.
    int flags = 0;
    int colour = 0;
    std::vector<int> topSpeeds;  // one gear each; the acceleration of gear g is 0x8000 + g
    // Kept apart from the list so that a damaged record can claim gears whose bytes it does not
    // hold.
    int gearCount = -1;          // the stored count; -1: the number of top speeds
};

// Writes the fields in the order the loader reads them. A record without gears takes 77 bytes and
// each gear adds 8, so a wrong gear count shifts everything after it.
TableBytes carBytes(const CarRecord& c) {
    TableBytes b;
    b.u8s({c.make, c.description, 0, 0, c.texture, 0}).u8s({1, 0xFF});  // unlock sector 1, event -1
    b.s32s({100, 5000, 0x18000, c.flags, c.colour}).u8(0xFD);           // wheel mesh -3
    // The first four are the chassis Y limits, a minimum and maximum for each value of the
    // getters' flag, then come the seven handling parameters. All differ, so a getter reading its
    // neighbour's field is noticed.
    b.s32s({-1, 2, -3, 4, 11, 12, 13, 14, 15, 16, 17});
    b.u8(c.gearCount >= 0 ? c.gearCount : static_cast<int>(c.topSpeeds.size()));
    // Each gear is stored as its acceleration followed by its top speed, not as two separate
    // lists.
    for (size_t g = 0; g < c.topSpeeds.size(); ++g) b.s32(0x8000 + static_cast<int>(g)).s32(c.topSpeeds[g]);
    return b.u8s({c.sounds[0], c.sounds[1], c.sounds[2]});
}

// A count of -1 writes the true number of records. Another value makes the leading byte disagree
// with what follows, as in the case claiming 19 cars over 18 records.
TableBytes carFile(const std::vector<CarRecord>& cars, int count = -1) {
    TableBytes b;
    b.u8(count >= 0 ? count : static_cast<int>(cars.size()));
    for (const CarRecord& c : cars) b.append(carBytes(c));
    return b;
}

std::vector<int> column(const midp::array<int>& a) {
    return std::vector<int>(a.elements(), a.elements() + a.length);
}

using CarTableTest = EngineFixture;

TEST_F(CarTableTest, TheSampleTableLoadsWithShopPoliceAndTrafficCars) {
    ASSERT_TRUE(engine().loadCarData());
    AppEngine& e = engine();
    ASSERT_GE(e.getNumCars(), 21);
    EXPECT_EQ(e.getNumCarsBuyable(), 20);
    for (int car = 0; car < e.getNumCars(); ++car) {
        SCOPED_TRACE(car);
        EXPECT_EQ(e.getCarFlags(car, 1), car < 20);  // the shop's cars come first
        EXPECT_EQ(static_cast<unsigned>(e.getCarDefaultColor(car)) >> 24, 0xFFu);
        EXPECT_EQ(std::string(ResourceManager::getFileName(e.getCarMeshChassisResID(car))).rfind("car_", 0),
                  0u);
        EXPECT_EQ(std::string(ResourceManager::getFileName(e.getCarTextureResID(car))).rfind("texture_", 0),
                  0u);
        // In the sample table the middle engine sound is the resource right after the high one.
        EXPECT_EQ(e.getCarEngineSoundMed(car), e.getCarEngineSoundHi(car) + 1);
        int gears = e.getCarNumGears(car);
        EXPECT_GE(gears, car < 20 ? 5 : 4);
        // Starts at 1 because both checks look at the gear below, which the first gear does not
        // have.
        for (int g = 1; g < gears; ++g) {
            EXPECT_GT(e.getCarGearMaxSpeed(car, g), e.getCarGearMaxSpeed(car, g - 1));
            // 0xD555 is 54613, and 54613 / 65536 is five sixths in 16.16 fixed point.
            EXPECT_EQ(e.getCarGearMinSpeed(car, g), MathExt::Fmul(e.getCarGearMaxSpeed(car, g - 1), 0xD555));
        }
    }
    EXPECT_TRUE(e.getCarFlags(20, 4));  // the police car
    // The active-car forms read the active car (car 0 until a career chooses one) and share its arrays.
    EXPECT_EQ(e.rmsGetActiveCarIndex(), 0);
    EXPECT_EQ(e.getCarNumGears(), e.getCarNumGears(0));
    EXPECT_EQ(e.getCarParamSteeringMax(), e.getCarParamSteeringMax(0));
    // Equal data pointers show that both forms hand out the same array, not a copy with equal
    // contents.
    EXPECT_EQ(e.getCarGearMaxSpeedData().data, e.getCarGearMaxSpeedData(0).data);
}

TEST_F(CarTableTest, RecordsReadAsStored) {
    // A table of fewer than 18 cars is refused, so sixteen default records fill it up behind the
    // two under test.
    std::vector<CarRecord> cars(18);
    // The initialisers follow the field order of CarRecord, and gearCount is left at -1 so that
    // the three speeds set it. The record stores lookup indices, while the getters below must
    // answer the values found there.
    cars[0] = {carIndex(51), carIndex(50), carIndex(71), {carIndex(50), carIndex(51), carIndex(52)}, 1,
               0x00336699,   {10, 20, 30}};
    cars[1].gearCount = 0;
    ASSERT_TRUE(engine().loadCarData(carFile(cars).array()));
    AppEngine& e = engine();

    EXPECT_EQ(
        (std::vector<int>{e.getCarMakeStringID(0), e.getCarDescriptionStringID(0), e.getCarTextureResID(0)}),
        (std::vector<int>{51, 50, 71}));
    EXPECT_EQ(
        (std::vector<int>{e.getCarEngineSoundHi(0), e.getCarEngineSoundMed(0), e.getCarEngineSoundLo(0)}),
        (std::vector<int>{50, 51, 52}));
    // The stored colour has 0 in its top byte, so the 0xFF can only come from the loader.
    EXPECT_EQ(static_cast<unsigned>(e.getCarDefaultColor(0)), 0xFF336699u);  // alpha forced
    EXPECT_EQ(e.getCarDefaultWheelMeshId(0), -3);
    EXPECT_EQ((std::vector<int>{e.getCarPrice(0), e.getCarUpgradeScale(0)}),
              (std::vector<int>{5000, 0x18000}));
    EXPECT_EQ((std::vector<int>{e.getCarChassisYMinF(0, false), e.getCarChassisYMaxF(0, false),
                                e.getCarChassisYMinF(0, true), e.getCarChassisYMaxF(0, true)}),
              (std::vector<int>{-1, 2, -3, 4}));
    EXPECT_EQ(
        (std::vector<int>{e.getCarParamTyres(0), e.getCarParamSteeringInc(0),
                          e.getCarParamSteeringRecentreInc(0), e.getCarParamSteeringMax(0),
                          e.getCarParamRollOffset(0), e.getCarParamRollSlope(0), e.getCarParamRollSteer(0)}),
        (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));

    // Three gears of top speed 10, 20 and 30 sixteenths: 16.16 tops, and each lowest speed five
    // sixths of the top of the gear below.
    EXPECT_EQ(e.getCarNumGears(0), 3);
    // A stored sixteenth is 4096 in 16.16, so 10 becomes 10 * 4096 = 40960.
    EXPECT_EQ(column(e.getCarGearMaxSpeedData(0)), (std::vector<int>{40960, 81920, 122880}));
    // The first gear starts at 0. The next ones are 40960 * 54613 / 65536 = 34133 and 81920 *
    // 54613 / 65536 = 68266, with the fraction dropped.
    EXPECT_EQ(column(e.getCarGearMinSpeedData(0)), (std::vector<int>{0, 34133, 68266}));
    EXPECT_EQ(column(e.getCarGearAccelData(0)), (std::vector<int>{0x8000, 0x8001, 0x8002}));

    // No gears: three empty arrays.
    EXPECT_EQ(e.getCarNumGears(1), 0);
    // No length can be negative, so a sum of 0 means that each of the three arrays is empty.
    EXPECT_EQ(e.getCarGearAccelData(1).length + e.getCarGearMinSpeedData(1).length +
                  e.getCarGearMaxSpeedData(1).length,
              0);
}

TEST_F(CarTableTest, QueriesCountAndFindCarsInIndexOrder) {
    // The records take these indices, while the queries below are asked for the looked-up values
    // 73 and 60.
    const int shared = carIndex(73), description = carIndex(60);
    std::vector<CarRecord> cars(18);
    for (int car : {2, 5, 9}) cars[car].texture = shared;
    for (int car : {3, 7}) cars[car].description = description;
    // Cars 0, 1 and 4 have bit 1 alone and car 6 has it together with bit 4. Car 8, with bit 4
    // alone, must not be counted, which leaves four cars to buy.
    for (int car : {0, 1, 4, 6}) cars[car].flags = car == 6 ? 5 : 1;
    cars[8].flags = 4;
    ASSERT_TRUE(engine().loadCarData(carFile(cars).array()));
    AppEngine& e = engine();

    EXPECT_EQ(e.getNumCarsBuyable(), 4);
    EXPECT_EQ(e.getNumCarsWithTexture(73), 3);
    EXPECT_EQ(e.getNumCarsWithTexture(999), 0);
    // Cars 3 and 7 share the description, and the lower index is the answer.
    EXPECT_EQ(e.getCarFromDescriptionStringID(60), 3);
    EXPECT_EQ(e.getCarFromDescriptionStringID(61), -1);
    struct Nth {
        int n, excluded, car;
    };
    // Cars 2, 5 and 9 have the texture, n counts from 0, and the excluded car is skipped without
    // being counted. Excluding 2 makes 5 the first; excluding 5 leaves only 2 and 9, so n = 2
    // finds nothing and gives -1.
    for (Nth c : {Nth{0, -1, 2}, Nth{0, 2, 5}, Nth{0, 5, 2}, Nth{2, -1, 9}, Nth{2, 5, -1}, Nth{3, -1, -1},
                  Nth{1, 9, 5}}) {
        EXPECT_EQ(e.getNthCarWithTexture(73, c.n, c.excluded), c.car) << c.n << " excluding " << c.excluded;
    }
    EXPECT_EQ(e.getNthCarWithTexture(73, 1), 5);
}

TEST_F(CarTableTest, RemovingACarTakesItsLastOccurrenceAndFillsTheEndWithNone) {
    struct Case {
        std::vector<short> list;
        int car;
        std::vector<short> after;
    };
    // In the first case the 4 at index 2 goes, the 2 and -1 behind it move one place left and a
    // new -1 fills the end. The length never changes, and the remaining cars keep their order.
    const Case cases[] = {
        {{4, 7, 4, 2, -1}, 4, {4, 7, 2, -1, -1}},   // present twice: the later one goes
        {{4, 7, 2, -1, -1}, 9, {4, 7, 2, -1, -1}},  // absent: unchanged
        {{1, 2, 3, 4, 5}, 1, {2, 3, 4, 5, -1}},     // full list, first entry
        {{1, 2, 3, 4, 5}, 5, {1, 2, 3, 4, -1}},     // last entry
        {{-1, -1, -1}, -1, {-1, -1, -1}},           // "none" removed from a list of none
    };
    for (const Case& c : cases) {
        midp::array<short> list(static_cast<int>(c.list.size()));
        for (int i = 0; i < list.length; ++i) list[i] = c.list[static_cast<size_t>(i)];
        engine().removeCarFromList(list, static_cast<signed char>(c.car));
        EXPECT_EQ(std::vector<short>(list.elements(), list.elements() + list.length), c.after) << c.car;
    }
}

TEST_F(CarTableTest, LoadBlockHoldsTheWholeFileAndIsEmptyWithoutOne) {
    midp::array<signed char> block = engine().loadBlock(RES_CARS);
    std::ifstream file(std::string(kSampleFolder) + "/app/native/res/cars.bin", std::ios::binary);
    // The parentheses around the first iterator are needed: without them this line would declare a
    // function instead of filling a vector.
    std::vector<char> expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The lengths have to agree before the contents are compared, since std::equal walks the block
    // for as many bytes as the expected file has.
    ASSERT_EQ(block.length, static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.elements()));
    EXPECT_EQ(engine().loadBlock(171).length, 0);  // a reserved row names no file
}

TEST_F(CarTableTest, DamagedFilesAreRefusedWholeAndTheTableStays) {
    const std::vector<CarRecord> eighteen(18);
    std::vector<CarRecord> badMake(18), badSound(18), negativeGears(18), manyGears(18);
    // The bad values sit at different depths, two of them in the last record. The good cars read
    // before them must not reach the table either.
    badMake[4].make = 174;
    badSound[17].sounds[2] = 253;
    // The gear count is read as a signed byte, so 0xFF arrives as -1, while the sound index 253
    // above stays a positive number.
    negativeGears[9].gearCount = 0xFF;
    manyGears[17].gearCount = 100;
    std::vector<CarRecord> geared(18);
    geared[17].topSpeeds = {10, 20};
    // The two gears add 16 bytes to the last record. Without them a file one byte short would
    // already fail the check of the car count against the file size, and the early end inside a
    // record would go untested.
    const TableBytes whole = carFile(geared);  // room for 18 cars without gears even when cut short
    struct Case {
        const char* what;
        midp::array<signed char> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"no bytes (a missing file)", {}, "the file ends early"},
        {"count beyond the bytes", carFile(eighteen, 19).array(), "car count 19 needs more than"},
        {"fewer than 18 cars", carFile(std::vector<CarRecord>(17)).array(), "17 cars, fewer than the 18"},
        {"make index outside the lookups", carFile(badMake).array(), "index 174 outside CAR_LOOKUPS"},
        {"sound index outside the lookups", carFile(badSound).array(), "index 253 outside CAR_LOOKUPS"},
        {"negative gear count", carFile(negativeGears).array(), "gear count -1 is negative"},
        {"gear count beyond the bytes", carFile(manyGears).array(), "gear count 100 needs more than"},
        {"ends early", whole.array(whole.size() - 1), "the file ends early"},
        {"bytes left over", TableBytes(whole).u8(0).array(), "1 bytes left over"},
    };
    // Nineteen cars and a colour in car 0 set this table apart from the 18 uncoloured cars of the
    // damaged files, so even a partly replaced table shows.
    std::vector<CarRecord> previous(19);
    previous[0].colour = 0x123456;
    ASSERT_TRUE(engine().loadCarData(carFile(previous).array()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused([&] { return engine().loadCarData(c.bytes); }, "cars.bin", c.reason);
        EXPECT_EQ(engine().getNumCars(), 19);
        EXPECT_EQ(static_cast<unsigned>(engine().getCarDefaultColor(0)), 0xFF123456u);
    }
}

TEST_F(CarTableTest, EveryTruncationOfTheSampleFileIsRefused) {
    // The whole file is read first, as the source from which the shorter ones are cut.
    midp::array<signed char> sample = engine().loadBlock(RES_CARS);
    expectEveryTruncationRefused([&](const auto& bytes) { return engine().loadCarData(bytes); }, sample,
                                 "cars.bin");
    EXPECT_EQ(engine().getNumCars(), 0);  // nothing was ever taken
    // The uncut bytes load, so the refusals above came from the cuts and not from the file itself,
    // and they do not block a later good load.
    EXPECT_TRUE(engine().loadCarData(sample));
}

}  // namespace
