/*
 * Checks the race scene's small queries and counters one at a time: the pool of police sound
 * groups, the steering bits, the order of two cars, the object counts and the notification state.
 * Each test makes its own scene through the fixture, sets private fields through Access where it
 * needs to, and then asks the scene's own methods. The table tests stream the row's inputs into
 * the failure message, so a wrong answer can be traced to its row.
 */
#include <gtest/gtest.h>

#include "tests/race/SceneFixture.h"

namespace {

using S = SceneGame;

class SceneGameQueriesTest : public SceneFixture {};

TEST_F(SceneGameQueriesTest, PoliceSoundGroupsAreHandedOutLowestFirstAndTakenBack) {
    FadeScene& scene = makeFadeScene(Event::TYPE_COP_TAKEOUT);
    for (int group = 6; group <= 9; ++group) EXPECT_EQ(scene.getFreePoliceGroup(), group);
    EXPECT_EQ(scene.getFreePoliceGroup(), -1);
    // 5 and 10 lie just outside the pool's range of 6 to 9. If one of these numbers were taken
    // back, the next request would no longer answer -1.
    for (int ignored : {-1, 5, 10, 42}) scene.setFreePoliceGroup(ignored);
    EXPECT_EQ(scene.getFreePoliceGroup(), -1);
    // Given back as 8 then 7, so a pool that answered in order of return would hand out 8 first.
    scene.setFreePoliceGroup(8);
    scene.setFreePoliceGroup(7);
    EXPECT_EQ(scene.getFreePoliceGroup(), 7);
    EXPECT_EQ(scene.getFreePoliceGroup(), 8);
}

TEST_F(SceneGameQueriesTest, SteeringNeedsOneSideAlone) {
    struct Case {
        int bits, mask;
        bool steering;
    };
    // A side counts only if one of its bits is set and no bit outside the mask is: 9 is 8 + 1, so
    // with mask 7 the 8 spoils it.
    const Case cases[] = {{0, 7, false},  {1, 7, true},    {4, 7, true},   {8, 7, false},  {9, 7, false},
                          {32, 56, true}, {33, 56, false}, {0, 56, false}, {63, 56, false}};
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    for (const Case& c : cases) {
        Access::tiltSideBits(scene) = c.bits;
        EXPECT_EQ(scene.isSteering(c.mask), c.steering) << c.bits << " " << c.mask;
    }
}

TEST_F(SceneGameQueriesTest, ACarIsAheadByLapsFirstOnlyWhereTheTrackCountsLaps) {
    struct Case {
        int flags;
        int lapsA, distA, lapsB, distB;
        bool ahead;
    };
    // With flags 1 a lap outweighs distance, and equal cars are not ahead. With flags 2 a car on
    // lap 1 at 100 still leads one on lap 2 at 0.
    const Case cases[] = {
        {1, 2, 0, 1, 100, true},  {1, 1, 100, 2, 0, false}, {1, 1, 100, 1, 50, true},
        {1, 1, 50, 1, 50, false}, {2, 1, 100, 2, 0, true},  {0, 3, 10, 0, 20, false},
    };
    FadeScene& scene = makeFadeScene(Event::TYPE_CIRCUIT);
    for (const Case& c : cases) {
        Access::trackFlags(scene) = static_cast<signed char>(c.flags);
        EXPECT_EQ(scene.carIsAhead(c.lapsA, c.distA, c.lapsB, c.distB), c.ahead)
            << c.flags << ": " << c.lapsA << "/" << c.distA << " vs " << c.lapsB << "/" << c.distB;
    }
}

TEST_F(SceneGameQueriesTest, ObjectsCountThemselvesInAndOutOfTheScene) {
    FadeScene& scene = makeFadeScene(Event::TYPE_COP_TAKEOUT);
    const int types[] = {TrackObject::TYPE_CIVILIAN, TrackObject::TYPE_LATERAL_CIVILIAN,
                         TrackObject::TYPE_ENEMY, TrackObject::TYPE_COP};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(scene.getAllObjects()[i + 1]->init(types[i]));
    EXPECT_EQ(Access::civCount(scene), 1);
    EXPECT_EQ(Access::latCivCount(scene), 1);
    EXPECT_EQ(Access::racerCount(scene), 1);
    EXPECT_EQ(Access::activeCops(scene), 1);
    EXPECT_EQ(Access::copsInPlay(scene), 1);
    for (int i = 1; i <= 3; ++i) scene.getAllObjects()[i]->destroy();
    EXPECT_EQ(Access::civCount(scene) + Access::latCivCount(scene) + Access::racerCount(scene), 0);
    // Cleared first, so that the true below can only come from decreaseCopCounter().
    Access::copSpawnAllowed(scene) = false;
    scene.decreaseCopCounter();
    EXPECT_EQ(Access::activeCops(scene), 0);
    EXPECT_EQ(Access::copsInPlay(scene), 1) << "a wrecked cop stays in play";
    EXPECT_TRUE(Access::copSpawnAllowed(scene));
    // Destroying the scene with its objects alive gives their counts back to a scene that is
    // still whole (checked by the sanitizers).
}

TEST_F(SceneGameQueriesTest, NotificationsSetTheirTimersAndFocus) {
    FadeScene& scene = makeFadeScene(Event::TYPE_CHASEDOWN);
    TrackObject* car = scene.getAllObjects()[3];
    for (int kind : {1, 0}) {
        scene.startFocus(car, kind);
        EXPECT_EQ(Access::focusTarget(scene), car);
        EXPECT_EQ(Access::focusWait(scene), kind == 1 ? 0 : 200);
        EXPECT_EQ(Access::focusFlag(scene), kind != 1);
        EXPECT_TRUE(Access::focusActive(scene));
    }
    EXPECT_FALSE(scene.isSlipstreaming());
    Access::slipstreamState(scene) = 1;
    EXPECT_TRUE(scene.isSlipstreaming());
    EXPECT_FALSE(scene.isSlipstreamBoosting());
    Access::slipstreamState(scene) = 2;
    EXPECT_TRUE(scene.isSlipstreamBoosting());
    EXPECT_FALSE(scene.inMainState());
    Access::state(scene) = S::STATE_MAIN;
    EXPECT_TRUE(scene.inMainState());
}

}  // namespace
