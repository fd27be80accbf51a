// A steady race frame of 40 road objects allocates nothing, and a whole race of them depends
// only on its seed.
#include <gtest/gtest.h>

#include <cstdint>

#include "m3g/Group.h"
#include "tests/support/AllocationCount.h"
#include "tests/track/RaceField.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
// One frame is 40 ms: the 1500 frames of the race below make its 60 seconds.
constexpr int DT = FakeRaceScene::FRAME_MS;

TEST_F(TrackObjectFixture, ASteadyFrameOfFortyObjectsAllocatesNothing) {
    const int types[] = {T::TYPE_PLAYER,          T::TYPE_ENEMY,    T::TYPE_ENEMY,
                         T::TYPE_ENEMY,           T::TYPE_CIVILIAN, T::TYPE_CIVILIAN_ONCOMING,
                         T::TYPE_CIVILIAN_PARKED, T::TYPE_COP};
    for (int i = 0; i < 40; ++i) {
        TrackObject& object = slot();
        // Slot 0 is the player and slots 1 to 7 the rest of the list; the 32 slots after them are
        // props, so slot 8 takes prop 8, slot 20 prop 0 and slot 39 prop 19.
        const int type = i < 8 ? types[i] : T::TYPE_PROP_FIRST + i % 20;
        ASSERT_TRUE(object.init(type));
        if (type == T::TYPE_PLAYER) scene.playerCar = &object;
        if (object.getFlags(T::FLAG_PROP)) {
            // The nodes are made here, before the count begins, so that only allocations of the
            // frame itself are seen.
            midp::array<m3g::Node*> nodes(2);
            nodes[0] = new m3g::Group();
            nodes[1] = new m3g::Group();
            object.setNodes(nodes);
        }
        object.setLocation(100 * ONE + i * ONE / 2, object.getLateralPosF());
    }
    scene.recording = false;
    sounds.recording = false;
    // All objects move before the nodes are updated, and a slot freed by an update is skipped in
    // the second loop.
    auto frame = [&] {
        for (auto& object : objects) {
            if (object->isInitialised()) object->update(DT);
        }
        for (auto& object : objects) {
            if (!object->isInitialised()) continue;
            if (!object->isPlayerCar()) object->updateNodes();
            object->updateMiniMapNodes();
        }
    };
    // One frame outside the count takes the allocations that happen only on first use.
    frame();
    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    // The frame skips freed slots, so without this check an empty field would also pass with zero
    // allocations.
    for (auto& object : objects) EXPECT_TRUE(object->isInitialised()) << object->getID();
}

TEST_F(TrackObjectFixture, ASteadyFrameWithRivalsTrafficAndPoliceAllocatesNothing) {
    sounds.recording = false;
    NonUniformSpline track;
    racefield::buildTrack(track);
    FakeRaceScene race{11};
    race.spline = &track;
    race.reseedEngine();
    race.recording = false;
    racefield::RaceField field(race, track, {10, 20, 4});
    for (int i = 0; i < 50; ++i) field.frame(DT);
    // Without respawning: a new object takes new nodes.
    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 10; ++i) field.frame(DT, false);
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
}

// A race of 60 seconds (1500 frames) on a generated track: the digest of its final state.
uint64_t raceOf(long long seed, int* contacts = nullptr) {
    NonUniformSpline track;
    racefield::buildTrack(track);
    // Track, scene and field are new in each call, but the engine belongs to the fixture and is
    // shared, so it is reseeded before the field is built.
    FakeRaceScene race{seed};
    race.spline = &track;
    race.reseedEngine();
    racefield::RaceField field(race, track, {5, 10, 2});
    const int start = field.player().getSplineDistance();
    for (int frame = 0; frame < 1500; ++frame) field.frame(DT);
    // The player has driven on, the field kept its size.
    EXPECT_NE(field.player().getSplineDistance(), start);
    int live = 0;
    for (const auto& o : field.objects) live += o->isInitialised() ? 1 : 0;
    EXPECT_GE(live, 35);
    if (contacts) *contacts = field.contactCount();
    return field.digest();
}

TEST_F(TrackObjectFixture, ASixtySecondRaceDependsOnlyOnItsSeed) {
    int contacts = 0;
    const uint64_t first = raceOf(7, &contacts);
    EXPECT_GT(contacts, 0);
    // This second run with seed 7 uses an engine that has already run a race, so state carried
    // over from race to race would change the digest.
    EXPECT_EQ(raceOf(7), first);
    EXPECT_NE(raceOf(8), first);
}

}  // namespace
