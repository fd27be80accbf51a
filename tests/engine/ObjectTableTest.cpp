// The track-side object table: the sample folder's table, records read as stored, and damaged
// files refused whole. The car table is loaded first, as at start-up: car types must name its cars.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/TableBytes.h"

namespace {

// Loads object tables into the engine, the sample folder's and ones built byte by byte, and
// compares what the getters return with what was stored. ObjectRecord holds the raw values of a
// record, and objectFile turns a list of them into file bytes, with a false count if asked. The
// refusal tests hand spoiled bytes to expectRefused, which looks for the resource name and a piece
// of the reason. In the damaged-file test a good table is loaded beforehand, so that a partly
// applied load would show.
constexpr short RES_OBJECTS = 58;

// OBJECT_LOOKUPS indices: entry 0 is -1 (no car), entry 3 is car 2, entry 2 is car 20, entry 20 is
// the merged object id 256.
constexpr int NO_CAR = 0, CAR_2 = 3, CAR_20 = 2, MESH_256 = 20;

struct ObjectRecord {
    // Both default to entry 0, which looks up as -1, so an empty {} is a valid record with neither
    // car nor mesh. The tests use it as filler.
    int car = NO_CAR, mesh = NO_CAR;  // OBJECT_LOOKUPS indices
    int flags = 0, cost = 0, weight = 0, health = 0, colour = 0;
};

// A count of -1 stands for the true number of records. A count from 0 up is written as given,
// whatever follows it: objectFile(two, 3) claims three records and stores two.
TableBytes objectFile(const std::vector<ObjectRecord>& types, int count = -1) {
    TableBytes b;
    b.u8(count >= 0 ? count : static_cast<int>(types.size()));
    for (const ObjectRecord& t : types) {
        b.s16(t.car).s16(t.mesh).u8(t.flags).s16(t.cost).s32s({t.weight, t.health, t.colour});
    }
    return b;
}

class ObjectTableTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(engine().loadCarData());
    }
};

TEST_F(ObjectTableTest, TheSampleTableLoadsAfterTheCars) {
    ASSERT_TRUE(engine().loadObjectData());
    AppEngine& e = engine();
    // Must stop the test on a mismatch, since the loop below asks for types 0 to 46 by number.
    ASSERT_EQ(e.getNumObjectTypes(), 47);
    for (int type = 0; type < 47; ++type) {
        SCOPED_TRACE(type);
        // A type without a car gives -1 and passes here too.
        EXPECT_LT(e.getObjectCarType(type), e.getNumCars());
        // With alpha 0xFF the colour is a negative int, and shifting it as signed would give -1
        // instead of 0xFF, hence the cast.
        EXPECT_EQ(static_cast<unsigned>(e.getObjectColor(type)) >> 24, 0xFFu);
        EXPECT_EQ(e.getObjectFlags(type) & 0x20, type >= 45 ? 0x20 : 0);  // start and finish kinds
    }
    EXPECT_EQ(e.getObjectCarType(11), 20);                               // the police car
    EXPECT_EQ(e.getObjectMesh(19) >> 8, 1);                              // a prop: a root of objects.m3g
    EXPECT_EQ(static_cast<unsigned>(e.getObjectColor(0)), 0xFF000000u);  // the model's own colour
}

TEST_F(ObjectTableTest, RecordsReadAsStored) {
    // The first record tests signs: flags 0xFF must come back as -1 and cost -300 unchanged. The
    // second has flags and cost that read the same signed or unsigned.
    const std::vector<ObjectRecord> types = {
        {NO_CAR, MESH_256, 0xFF, -300, 0x8000, 0, 0},
        {CAR_2, NO_CAR, 0x20, 700, 0x10000, 0x18000, 0x123456},
    };
    ASSERT_TRUE(engine().loadObjectData(objectFile(types).array()));
    AppEngine& e = engine();
    ASSERT_EQ(e.getNumObjectTypes(), 2);
    // Entry 0 of the lookups: no car; colour 0: the model's own colour (alpha forced); health 0.
    EXPECT_EQ((std::vector<int>{e.getObjectCarType(0), e.getObjectMesh(0), e.getObjectFlags(0),
                                e.getObjectCost(0), e.getObjectWeight(0), e.getObjectHealthMultiplier(0)}),
              (std::vector<int>{-1, 256, -1, -300, 0x8000, 0}));
    EXPECT_EQ(static_cast<unsigned>(e.getObjectColor(0)), 0xFF000000u);
    EXPECT_EQ((std::vector<int>{e.getObjectCarType(1), e.getObjectMesh(1), e.getObjectFlags(1),
                                e.getObjectCost(1), e.getObjectWeight(1), e.getObjectHealthMultiplier(1)}),
              (std::vector<int>{2, -1, 0x20, 700, 0x10000, 0x18000}));
    EXPECT_EQ(static_cast<unsigned>(e.getObjectColor(1)), 0xFF123456u);
}

TEST_F(ObjectTableTest, DamagedFilesAreRefusedWholeAndTheTableStays) {
    const std::vector<ObjectRecord> two(2);
    const TableBytes whole = objectFile(two);
    struct Case {
        const char* what;
        midp::array<signed char> bytes;
        const char* reason;
    };
    // Where a record is at fault, a good {} may stand before it, so the message has to name type 1
    // and not just the first. MESH_256 in the car field is a valid index, but it looks up as 256,
    // which is no car.
    const Case cases[] = {
        {"no bytes (a missing file)", {}, "the file ends early"},
        {"negative count", objectFile(two, 0x80).array(), "object type count -128 is negative"},
        {"count beyond the bytes", objectFile(two, 3).array(), "object type count 3 needs more than"},
        {"car index past the lookups", objectFile({{32}}).array(), "index 32 outside OBJECT_LOOKUPS"},
        {"negative mesh index", objectFile({{NO_CAR, -1}}).array(), "index -1 outside OBJECT_LOOKUPS"},
        {"a mesh id as car type", objectFile({{}, {MESH_256}}).array(), "object type 1 names car 256"},
        {"negative health", objectFile({{}, {NO_CAR, NO_CAR, 0, 0, 0, -0x10000}}).array(),
         "object type 1 has the negative health -65536"},
        {"bytes left over", TableBytes(whole).u8(0).array(), "1 bytes left over"},
    };
    // The count alone would not prove that this table stays, because one damaged file also claims
    // 3 types. Its first record has no car, though, so car 20 for type 0 tells the two apart.
    ASSERT_TRUE(engine().loadObjectData(objectFile({{CAR_20}, {}, {}}).array()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused([&] { return engine().loadObjectData(c.bytes); }, "objects.bin", c.reason);
        EXPECT_EQ(engine().getNumObjectTypes(), 3);
        EXPECT_EQ(engine().getObjectCarType(0), 20);
    }
}

TEST_F(ObjectTableTest, CarTypesMustNameCarsOfTheLoadedTable) {
    // 18 cars: car 2 exists, car 20 does not.
    TableBytes cars;
    cars.u8(18);
    // 77 zero bytes for each of the 18 cars. This table replaces the one loaded in SetUp, so index
    // 3 (car 2) still passes while index 2 (car 20) is now too high.
    for (int i = 0; i < 18 * 77; ++i) cars.u8(0);
    ASSERT_TRUE(engine().loadCarData(cars.array()));
    EXPECT_TRUE(engine().loadObjectData(objectFile({{CAR_2}}).array()));
    expectRefused([&] { return engine().loadObjectData(objectFile({{CAR_20}}).array()); }, "objects.bin",
                  "object type 0 names car 20, not below the 18 cars");
}

TEST_F(ObjectTableTest, EveryTruncationOfTheSampleFileIsRefused) {
    midp::array<signed char> sample = engine().loadBlock(RES_OBJECTS);
    expectEveryTruncationRefused([&](const auto& bytes) { return engine().loadObjectData(bytes); }, sample,
                                 "objects.bin");
    // The uncut bytes must load, or the refusals above could come from the sample itself and not
    // from the cuts.
    EXPECT_TRUE(engine().loadObjectData(sample));
}

}  // namespace
