// A steady race frame of 40 road objects allocates nothing.
#include <gtest/gtest.h>

#include "m3g/Group.h"
#include "tests/support/AllocationCount.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int DT = FakeRaceScene::FRAME_MS;

TEST_F(TrackObjectFixture, ASteadyFrameOfFortyObjectsAllocatesNothing) {
    const int types[] = {T::TYPE_PLAYER,          T::TYPE_ENEMY,    T::TYPE_ENEMY,
                         T::TYPE_ENEMY,           T::TYPE_CIVILIAN, T::TYPE_CIVILIAN_ONCOMING,
                         T::TYPE_CIVILIAN_PARKED, T::TYPE_COP};
    for (int i = 0; i < 40; ++i) {
        TrackObject& object = slot();
        const int type = i < 8 ? types[i] : T::TYPE_PROP_FIRST + i % 20;
        ASSERT_TRUE(object.init(type));
        if (type == T::TYPE_PLAYER) scene.playerCar = &object;
        if (object.getFlags(T::FLAG_PROP)) {
            midp::array<m3g::Node*> nodes(2);
            nodes[0] = new m3g::Group();
            nodes[1] = new m3g::Group();
            object.setNodes(nodes);
        }
        object.setLocation(100 * ONE + i * ONE / 2, object.getLateralPosF());
    }
    scene.recording = false;
    sounds.recording = false;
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
    frame();
    const long long before = testsupport::allocationCount();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(testsupport::allocationCount() - before, 0);
    for (auto& object : objects) EXPECT_TRUE(object->isInitialised()) << object->getID();
}

}  // namespace
