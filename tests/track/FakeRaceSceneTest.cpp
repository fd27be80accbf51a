// The scripted race scene behaves as the race's bookkeeping does: police groups 6 to 9 taken
// lowest first and given back, pursuers registered once in shared storage, slipstream states,
// the steering side rule; calls recorded in order.
#include "FakeRaceScene.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "track/TrackObject.h"

namespace {

TrackObject* object(int id) {
    return reinterpret_cast<TrackObject*>(static_cast<std::uintptr_t>(0x1000 + 16 * id));
}

TEST(FakeRaceScene, KeepsTheRaceBookkeeping) {
    FakeRaceScene fake;
    RaceScene& scene = fake;

    EXPECT_EQ(scene.getFreePoliceGroup(), 6);
    EXPECT_EQ(scene.getFreePoliceGroup(), 7);
    scene.setFreePoliceGroup(6);
    scene.setFreePoliceGroup(5);  // not a police group: ignored
    EXPECT_EQ(scene.getFreePoliceGroup(), 6);
    EXPECT_EQ(scene.getFreePoliceGroup(), 8);
    EXPECT_EQ(scene.getFreePoliceGroup(), 9);
    EXPECT_EQ(scene.getFreePoliceGroup(), -1);

    // Pursuers are real slots: registering sets their pursuit flag, removing clears it.
    TrackObject first(&fake), second(&fake);
    scene.startPursuit(&first);
    scene.startPursuit(&second);
    scene.startPursuit(&first);
    scene.stopPursuit(&first);
    midp::array<TrackObject*> pursuers = scene.getPursuers();
    EXPECT_EQ(pursuers[0], nullptr);
    EXPECT_EQ(pursuers[1], &second);
    EXPECT_EQ(fake.getPursuers().elements(), pursuers.elements());
    EXPECT_FALSE(first.getFlags(TrackObject::FLAG_IN_PURSUIT));
    EXPECT_TRUE(second.getFlags(TrackObject::FLAG_IN_PURSUIT));

    scene.startSlipstreaming(object(3));
    EXPECT_TRUE(scene.isSlipstreaming());
    EXPECT_FALSE(scene.isSlipstreamBoosting());
    scene.stopSlipstreaming();
    EXPECT_FALSE(scene.isSlipstreaming());

    for (int bits : {0, 7, 56, 7 | 56}) {
        fake.tiltSideBits = bits;
        EXPECT_EQ(scene.isSteering(7), bits == 7) << bits;
        EXPECT_EQ(scene.isSteering(56), bits == 56) << bits;
    }

    scene.incCivCount();
    scene.decCivCount();
    scene.increaseCopCounter();
    EXPECT_EQ(fake.civCount, 0);
    EXPECT_EQ(fake.copCount, 1);
    EXPECT_EQ(fake.count("getFreePoliceGroup"), 6);
    EXPECT_EQ(fake.calls[2], (FakeRaceScene::Call{"setFreePoliceGroup", nullptr, {6}}));
    EXPECT_EQ(fake.names().back(), "increaseCopCounter");

    fake.recording = false;
    scene.signalCopDied(object(1));
    EXPECT_EQ(fake.count("signalCopDied"), 0);
}

}  // namespace
