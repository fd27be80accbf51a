// Nitro, the Chronoslip and slipstreaming over time: the gauges and their timers, the sounds, the
// effect nodes and their players, the wake's states and the two resets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/QuadEffectManager.h"
#include "framework/SignalFilter.h"
#include "m3g/Node.h"
#include "tests/race/SceneFixture.h"
#include "track/CarModel.h"

// The nitro, Chronoslip and slipstream fields, and the fields of other concerns the resets touch.
struct SceneGameTestAccess::Nitro {
    // Gauges are 16.16 fixed point, so 1.0 is 65536. Accessors returning a reference let a test
    // set up the state; those returning a value are for reading results only.
    static int& gauge(SceneGame& s) { return s.m_nitroGaugeF; }
    static int& readyTimer(SceneGame& s) { return s.m_nitroReadyTimer; }
    static bool& driftBoosting(SceneGame& s) { return s.m_driftBoosting; }
    static int* cameraShake(SceneGame& s) { return s.m_cameraShakeF; }
    static bool chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static int& chronoslipGauge(SceneGame& s) { return s.m_chronoslipGaugeF; }
    static int& driftRefillDelay(SceneGame& s) { return s.m_driftRefillDelay; }
    static int slipstreamState(SceneGame& s) { return s.m_slipstreamState; }
    static int slipstreamTimer(SceneGame& s) { return s.m_slipstreamTimer; }
    static int slipstreamTime(SceneGame& s) { return s.m_slipstreamTime; }
    static TrackObject* slipstreamTarget(SceneGame& s) { return s.m_slipstreamTarget; }
    // Returned by reference because an atomic can't be copied. Tests assign through it and read it
    // back with load().
    static std::atomic<int>& tutorialStep(SceneGame& s) { return s.m_tutorialStep; }
    static std::atomic<int>& tutorialGoalBits(SceneGame& s) { return s.m_tutorialGoalBits; }
    static m3g::Node* speedNode(SceneGame& s, int i) { return s.m_boostNodes[i]; }
    static m3g::Node* slipstreamNode(SceneGame& s, int i) { return s.m_slipstreamNodes[i]; }
    static AnimPlayer3D* speedPlayer(SceneGame& s) { return s.m_speedEffectPlayer; }
    static AnimPlayer3D* slipstreamPlayer(SceneGame& s, int i) { return s.m_slipstreamPlayers[i]; }

    // Every effect a reset puts back, by name (a missing node reads -1).
    static std::map<std::string, int> effects(SceneGame& s) {
        // Three results are kept apart: 1 for shown, 0 for hidden and -1 for a node the scene
        // doesn't have, so a test can tell a reset that hid a node from a race that never had one.
        auto shown = [](const m3g::Node* node) {
            return node ? static_cast<int>(node->renderingEnabled) : -1;
        };
        // A scene without a player, or a player without a model, reports its flames as -1 instead
        // of failing here.
        CarModel* model = s.m_playerCar ? s.m_playerCar->getCarModel() : nullptr;
        // The yaw is stored as the difference between car and track, because rest means pointing
        // along the track, whatever absolute angle that is. Tests look values up by these exact
        // names, so renaming one means changing its uses in the reset tests too.
        return {
            {"chronoslip", s.m_chronoslip},
            {"chronoslip refill delay", s.m_chronoslipRefillDelay},
            {"chronoslip gauge", s.m_chronoslipGaugeF},
            {"drift refill delay", s.m_driftRefillDelay},
            {"camera shake x", s.m_cameraShakeF[0]},
            {"camera shake y", s.m_cameraShakeF[1]},
            {"camera shake z", s.m_cameraShakeF[2]},
            {"collision shake", s.m_collisionShakeTimerF},
            {"drift mini-game", s.m_driftMiniGameState},
            {"message strip", s.quads().getMeshVisible(97)},
            {"steering offset", s.m_steeringOffsetF},
            {"drift yaw", s.m_driftYawF},
            {"wheel steering", s.m_wheelSteeringAngleF},
            {"tilt side bits", s.m_tiltSideBits.load()},
            {"yaw off the track's", s.m_playerCarYawF - s.m_trackYawF},
            {"helicopter shown", s.m_helicopterAnimRunning},
            {"police filter", s.m_policeFilter ? static_cast<int>(s.m_policeFilter->getFilteredValue()) : 0},
            {"helicopter node", shown(s.m_helicopterNode)},
            {"rain node", shown(s.m_rainNode)},
            {"countdown node", shown(s.m_countdownNode)},
            {"speed node 0", shown(s.m_boostNodes[0])},
            {"speed node 1", shown(s.m_boostNodes[1])},
            {"wake node", shown(s.m_slipstreamNodes[0])},
            {"slipstream boost node", shown(s.m_slipstreamNodes[1])},
            {"flames", model ? shown(model->getNode(CarModel::SLOT_NITRO)) : -1}};
    }
    // Every one of them away from rest.
    static void disturb(SceneGame& s) {
        // The fields are written directly, not through the scene's start methods, so no sound is
        // recorded and no other state changes. A field added to effects() needs a value here that
        // differs from its rest value, or the reset test would pass without the reset touching it.
        s.m_chronoslip = true;
        s.m_chronoslipRefillDelay = 400;
        // The reset test expects this same 40.0 afterwards, since a reset ends the Chronoslip but
        // leaves its gauge alone.
        s.m_chronoslipGaugeF = 40 << 16;
        s.m_driftRefillDelay = 300;
        for (int& offset : s.m_cameraShakeF) offset = 1000;
        s.m_collisionShakeTimerF = 1 << 16;
        s.m_driftMiniGameState = 3;
        s.quads().setMeshVisible(97, true);
        s.m_steeringOffsetF = 5000;
        s.m_driftYawF = 6000;
        s.m_wheelSteeringAngleF = 7000;
        s.m_tiltSideBits.store(SceneGame::TILT_LEFT_BITS);
        s.m_playerCarYawF = s.m_trackYawF + 9000;
        s.m_helicopterAnimRunning = true;
        // The filter and some of the nodes below exist only in certain races, so each is checked
        // before use.
        if (s.m_policeFilter) s.m_policeFilter->setSteadyState(100.0f);
        for (m3g::Node* node : {s.m_helicopterNode, s.m_rainNode, s.m_countdownNode, s.m_boostNodes[0],
                                s.m_boostNodes[1], s.m_slipstreamNodes[0], s.m_slipstreamNodes[1]})
            if (node) node->setRenderingEnable(true);
        // Dereferences the player's car unchecked, unlike effects(), so a player has to be in
        // place before this is called.
        if (CarModel* model = s.m_playerCar->getCarModel()) model->setVisibilityNitro(true);
    }
};

namespace {

using S = SceneGame;
using P = SceneGameTestAccess::Nitro;
using Calls = std::vector<std::string>;

// 1.0 in 16.16 fixed point, the unit of the gauges, distances, speeds and factors below.
constexpr int ONE = 1 << 16;

// The core's recorder, also recording "stop g id", "loop g id count" and "volume g id volume".
class NitroSounds : public CoreSounds {
public:
    // Called here while the overrides below are still in force. Once this destructor has finished,
    // a virtual call on the object would reach CoreSounds' own versions.
    ~NitroSounds() override { endFades(); }
    void stopMedia(int group, int id) override { record("stop " + key(group, id)); }
    // The strings recorded here are compared word for word by the tests, and effectSounds() relies
    // on group and id being the second and third words.
    void setLoopCount(int group, int id, int count) override {
        record("loop " + key(group, id) + " " + std::to_string(count));
    }
    void setMediaVolume(int group, int id, int volume) override {
        record("volume " + key(group, id) + " " + std::to_string(volume));
    }

private:
    static std::string key(int group, int id) { return std::to_string(group) + " " + std::to_string(id); }
};

class NitroTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so it has to be
        // checked here before the engine is used.
        if (HasFatalFailure()) return;
        // Puts the recorder in the engine's place for sounds, so the tests can check the exact
        // calls and their order.
        EngineTestAccess::setMediaManager(engine(), &recorder);
    }

    // A scene of the event type with slot 0 as its player.
    FadeScene& bareScene(int type) {
        // Nothing is loaded, which is enough for tests of gauges, timers, sounds and goals. Tests
        // that look at effect nodes or need a rival use loadedRace().
        FadeScene& scene = makeFadeScene(type);
        makePlayer(scene);
        return scene;
    }
    // A race of the event type loaded from the sample folder and started, with one rival in slot
    // 1; the player's car has a nitro upgrade, so its flames exist.
    FadeScene& loadedRace(int type) {
        // Clears upgrades left by an earlier case first, then picks car 0, whose nitro level is
        // the one set next. All of this precedes loadHere(), as the flames depend on the upgrade
        // when the car is loaded.
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
        engine().getUpgradeTypes()[0].m_groups[AppEngine::NITRO_GROUP].m_carLevels[0] = 1;
        engine().getQuickRaceEvent().m_opponentCars = midp::array<int>(1);
        FadeScene& scene = makeFadeScene(type);
        loadHere(scene);
        // Seeded after loading, so the race starts from the same random state however many numbers
        // loading has drawn.
        engine().seedRandom(5);
        scene.stateTransition(S::STATE_START_RACE);
        // Drops the sounds of loading and starting the race, so a test sees only what it causes
        // itself.
        recorder.calls.clear();
        return scene;
    }
    // The first initialised slot after the player's.
    static TrackObject* rival(SceneGame& scene) {
        // Starts at 1 because slot 0 is the player's. Gives null when no other slot is in use,
        // which callers assert against before going on.
        for (int i = 1; i < scene.getAllObjects().length; ++i)
            if (scene.getAllObjects()[i]->isInitialised()) return scene.getAllObjects()[i];
        return nullptr;
    }
    static void boost(TrackObject& car, bool on) {
        // Changes only the car's flag. The sounds, camera shake and goal that go with a boost's
        // start or end come from the next updateBoost(), which notices that the flag has changed.
        on ? car.setFlags(TrackObject::FLAG_BOOSTING) : car.unsetFlags(TrackObject::FLAG_BOOSTING);
    }
    static bool playing(const AnimPlayer3D* player) {
        // A missing player counts as not playing, so the hidden cases need no null check of their
        // own.
        return player && (player->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
    }
    // The calls on the nitro's, the Chronoslip's, the wake's and the rotors' sounds, taken out of
    // the record.
    Calls effectSounds() {
        static const std::set<std::pair<int, int>> sounds = {{3, 36}, {3, 37},  {3, 38},  {2, 34},
                                                             {2, 35}, {2, 140}, {2, 120}, {2, 121}};
        Calls out;
        // Reads the verb, group and id from the front of each call and ignores the rest, so
        // "volume 2 140 50" is matched as {2, 140} but kept whole. A call without two numbers
        // matches no pair in the set and is left out.
        for (const std::string& c : recorder.calls) {
            std::istringstream words(c);
            std::string verb;
            int group = -1, id = -1;
            words >> verb >> group >> id;
            if (sounds.count({group, id})) out.push_back(c);
        }
        // Empties the whole record, including the calls that were filtered out, so each use
        // reports only what happened since the last one.
        recorder.calls.clear();
        return out;
    }

    // A member of this class, so it lives through the test body and TearDown() but is destroyed
    // before SceneFixture's own destructor runs.
    NitroSounds recorder;
};

// ---- the nitro gauge

TEST_F(NitroTest, TheNitroGaugeDrainsRefillsCutsTheBoostAndFlashesOverTime) {
    // A 16 ms frame drains Fmul(16.66, 1024) = 17059 and refills Fmul(0.55, 1024) = 563.
    constexpr int DRAIN = 17059, REFILL = 563;
    struct Case {
        const char* name;
        int gaugeF;
        bool boosting, driftBoost;
        int frames;
        int gaugeAfterF;
        bool boostingAfter, flashing;
    };
    // The extra 1 in 3 * DRAIN + 1 separates draining to 0 from running short. Three frames leave
    // 1 and the fourth can't be paid in full, so it clamps to 0 and cuts the boost. From exactly 3
    // * DRAIN the third frame lands on 0 and the boost survives it. For the flash, the frame that
    // reaches 20.0 starts the 3000 ms without using any of it: 187 more frames take 2992 ms and
    // leave 8, and the 188th ends it.
    const Case cases[] = {
        {"a boost drains", 30 * ONE, true, false, 10, 30 * ONE - 10 * DRAIN, true, false},
        {"a boost short of empty goes on", 3 * DRAIN + 1, true, false, 3, 1, true, false},
        {"the frame that empties the gauge cuts the boost", 3 * DRAIN + 1, true, false, 4, 0, false, false},
        {"a gauge drained to exactly 0 boosts one step more", 3 * DRAIN, true, false, 3, 0, true, false},
        {"and the next step cuts it", 3 * DRAIN, true, false, 4, 0, false, false},
        {"the drift mini-game's boost does not drain", 30 * ONE, true, true, 10, 30 * ONE, true, false},
        {"no boost refills", 30 * ONE, false, false, 10, 30 * ONE + 10 * REFILL, false, false},
        {"a refill to exactly 20.0 flashes", 20 * ONE - REFILL, false, false, 1, 20 * ONE, false, true},
        {"a refill from 20.0 upward does not", 20 * ONE, false, false, 1, 20 * ONE + REFILL, false, false},
        {"the flash holds for 3000 ms", 20 * ONE - REFILL, false, false, 1 + 187, 20 * ONE + 187 * REFILL,
         false, true},
        {"and then ends", 20 * ONE - REFILL, false, false, 1 + 188, 20 * ONE + 188 * REFILL, false, false},
        {"the refill stops at the 50.0 maximum", 50 * ONE - 100, false, false, 3, 50 * ONE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps the flash timer and boost state of one case out of the
        // next. With no nitro upgrade, a sprint has the 50.0 maximum that the last case runs into.
        FadeScene& scene = bareScene(Event::TYPE_SPRINT);
        TrackObject& player = *scene.getPlayerCar();
        P::gauge(scene) = c.gaugeF;
        boost(player, c.boosting);
        P::driftBoosting(scene) = c.driftBoost;
        for (int i = 0; i < c.frames; ++i) scene.updateBoost(16);
        EXPECT_EQ(P::gauge(scene), c.gaugeAfterF);
        // Read back from the car because updateBoost() itself clears the boosting flag when the
        // gauge runs short.
        EXPECT_EQ(player.isBoosting(), c.boostingAfter);
        EXPECT_EQ(P::readyTimer(scene) > 0, c.flashing);
    }
}

TEST_F(NitroTest, TheGaugeMaximumIsFullWithAnUpgradeInHotCarsAndTheTutorialElseHalf) {
    struct Case {
        int type, nitroLevel, maxF;
    };
    // Levels 1 and 3 give the same 100.0: having an upgrade matters here, not its level. Hot car
    // and tutorial reach 100.0 at level 0, while the other types stay at 50.0 without one.
    const Case cases[] = {{Event::TYPE_SPRINT, 0, 50 * ONE},    {Event::TYPE_SPRINT, 1, 100 * ONE},
                          {Event::TYPE_CIRCUIT, 3, 100 * ONE},  {Event::TYPE_HOT_CAR, 0, 100 * ONE},
                          {Event::TYPE_TUTORIAL, 0, 100 * ONE}, {Event::TYPE_CHASEDOWN, 0, 50 * ONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.nitroLevel);
        // Resets before each case, so the nitro level set for the previous one doesn't carry over.
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
        engine().getUpgradeTypes()[0].m_groups[AppEngine::NITRO_GROUP].m_carLevels[0] =
            static_cast<signed char>(c.nitroLevel);
        FadeScene& scene = bareScene(c.type);
        EXPECT_EQ(scene.getMaxNitroAmount(), c.maxF);
        // A refill stops there.
        P::gauge(scene) = c.maxF - 1;
        // The gauge is a single 1/65536 short, while a second's refill is roughly half a unit, so
        // a missing cap would show as an overshoot.
        scene.updateBoost(1000);
        EXPECT_EQ(P::gauge(scene), c.maxF);
    }
}

TEST_F(NitroTest, ABoostPlaysItsStartAndLoopOnceJittersTheCameraAndEndsWithItsOffSound) {
    FadeScene& scene = bareScene(Event::TYPE_SPRINT);
    TrackObject& player = *scene.getPlayerCar();
    P::gauge(scene) = 50 * ONE;
    scene.updateBoost(16);
    // The first step without a boost must be silent: the off sound belongs to a boost that ends,
    // not to the mere absence of one.
    EXPECT_EQ(effectSounds(), Calls{});

    boost(player, true);
    scene.updateBoost(16);
    // Pins the order as well as the calls: the start sound first, then the looping one, whose loop
    // count is set both before and after it is played.
    EXPECT_EQ(effectSounds(), (Calls{"play 3 36 70", "loop 3 38 -1", "play 3 38 70", "loop 3 38 -1"}));
    bool jittered = false;
    // The jitter may be 0 on an axis in a given frame, so it only has to show once over 20 frames
    // and three axes, while the limit is checked on every sample. These frames use about 5.5 of
    // the 50.0 in the gauge, so the boost can't run out midway.
    for (int i = 0; i < 20; ++i) {
        scene.updateBoost(16);
        for (int k = 0; k < 3; ++k) {
            const int offset = P::cameraShake(scene)[k];
            EXPECT_LE(std::abs(offset), S::CAMERASHAKE_MAX_RANGE_F);
            jittered |= offset != 0;
        }
    }
    EXPECT_TRUE(jittered) << "a full boost shakes the camera by up to 0.03";
    EXPECT_EQ(effectSounds(), Calls{}) << "the sounds start once per boost";

    boost(player, false);
    scene.updateBoost(16);
    EXPECT_EQ(effectSounds(), (Calls{"stop 3 36", "stop 3 38", "play 3 37 70"}));
    // The offsets must be cleared when the boost ends, or the camera would stay displaced by the
    // last jitter.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(P::cameraShake(scene)[k], 0);
    scene.updateBoost(16);
    EXPECT_EQ(effectSounds(), Calls{});
}

TEST_F(NitroTest, ABoostEndingInTheTutorialsNitroStepMarksItsGoal) {
    struct Case {
        int type, step;
        bool goal;
    };
    // One case has the right type and step, and each of the others gets one of them wrong, so both
    // conditions are shown to matter.
    const Case cases[] = {
        {Event::TYPE_TUTORIAL, 10, true}, {Event::TYPE_TUTORIAL, 9, false}, {Event::TYPE_SPRINT, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " step " << c.step);
        FadeScene& scene = bareScene(c.type);
        TrackObject& player = *scene.getPlayerCar();
        P::tutorialStep(scene) = c.step;
        // A bit that is already set shows that the goal is added to the others: 0x1 becomes 0x11,
        // not 0x10.
        P::tutorialGoalBits(scene) = 0x1;
        P::gauge(scene) = 50 * ONE;
        boost(player, true);
        scene.updateBoost(16);
        EXPECT_EQ(P::tutorialGoalBits(scene).load(), 0x1) << "not while the boost runs";
        boost(player, false);
        scene.updateBoost(16);
        EXPECT_EQ(P::tutorialGoalBits(scene).load(), c.goal ? 0x11 : 0x1);
    }
}

TEST_F(NitroTest, FlamesAndSpeedEffectsFollowTheBoostAndTheSpeedButNotTheDriftBoost) {
    // One scene serves all the cases in order, so effects have to go off and come back on within
    // the same race.
    FadeScene& scene = loadedRace(Event::TYPE_SPRINT);
    TrackObject& player = *scene.getPlayerCar();
    CarModel* model = player.getCarModel();
    ASSERT_NE(model, nullptr);
    const m3g::Node* flames = model->getNode(CarModel::SLOT_NITRO);
    ASSERT_NE(flames, nullptr) << "the upgraded car carries flames";
    ASSERT_NE(P::speedNode(scene, 0), nullptr);
    ASSERT_NE(P::speedNode(scene, 1), nullptr);
    // The speed whose factor is 1.0, found by dividing 1.0 by the factor at speed 1.0. A factor of
    // 6554, about 0.1, gives 2^32 / 6554 = 655320, or about 10.0. The shifted 1.0 is 2^32, which
    // needs 64 bits.
    const int topSpeedF = static_cast<int>((static_cast<long long>(ONE) << 16) / player.getSpeedFactor(ONE));

    struct Case {
        const char* name;
        bool boosting, driftBoost;
        int speedFactorF;
        bool flames, first, second;
    };
    // The factor 62259 is 0.95, 49152 is 0.75 and 32768 is 0.5. The first speed node therefore
    // comes on somewhere above 0.5 and up to 0.75, the second above 0.75 and up to 0.95, while the
    // flames need only the boost. The last case repeats the first to show that the effects return
    // after being hidden.
    const Case cases[] = {
        {"a boost near top speed", true, false, 62259, true, true, true},
        {"a boost at 0.75", true, false, 49152, true, true, false},
        {"a boost at 0.5", true, false, 32768, true, false, false},
        {"the drift mini-game's boost", true, true, 62259, false, false, false},
        {"no boost", false, false, 62259, false, false, false},
        {"a boost again", true, false, 62259, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The product is taken in 64 bits and shifted back only afterwards, as two 16.16 values
        // multiplied would overflow an int.
        player.setSpeedF(static_cast<int>(static_cast<long long>(topSpeedF) * c.speedFactorF >> 16));
        // Rounding in the two divisions may move the factor slightly; 64 is about 0.001, far less
        // than the gaps between the cases. The check also confirms that the factor grows in
        // proportion to the speed.
        ASSERT_NEAR(player.getSpeedFactor(), c.speedFactorF, 64);
        boost(player, c.boosting);
        P::driftBoosting(scene) = c.driftBoost;
        // Refilled for every case, so no boost is cut for lack of nitro during its three frames.
        P::gauge(scene) = 50 * ONE;
        for (int i = 0; i < 3; ++i) scene.updateBoost(16);
        EXPECT_EQ(flames->renderingEnabled, c.flames);
        EXPECT_EQ(P::speedNode(scene, 0)->renderingEnabled, c.first);
        EXPECT_EQ(P::speedNode(scene, 1)->renderingEnabled, c.second);
        EXPECT_EQ(playing(P::speedPlayer(scene)), c.first) << "the speed lines play while shown";
        if (c.first) {
            EXPECT_EQ(P::speedPlayer(scene)->m_range, 9);
        }
    }

    // The flames are animated on their own timeline: the boost animation's range, not its start.
    const AnimationManager3D& table = engine().getAnimationManager3D();
    // The table holds frame numbers while the time counts 40 to a frame, hence the factor on both
    // bounds.
    const int time = scene.getBoostAnimTime();
    EXPECT_GE(time, table.m_startFrame[8] * 40);
    EXPECT_LE(time, table.m_endFrame[8] * 40);
}

// ---- the Chronoslip

TEST_F(NitroTest, AChronoslipBurnsItsGaugeThenWaitsASecondBeforeRefilling) {
    struct Case {
        int gaugeF;
        int lastsMs;
    };
    // 28 a second: 1.0 lasts about 36 ms, a full gauge about 3.6 s.
    for (const Case& c : {Case{ONE, 36}, Case{100 * ONE, 3572}}) {
        SCOPED_TRACE(c.gaugeF);
        FadeScene& scene = bareScene(Event::TYPE_SPRINT);
        P::chronoslipGauge(scene) = c.gaugeF;
        // A delay still running, so that the -1 below must come from starting the Chronoslip.
        P::driftRefillDelay(scene) = 200;
        scene.startChronoslip();
        scene.startChronoslip();
        EXPECT_TRUE(P::chronoslip(scene));
        EXPECT_EQ(P::driftRefillDelay(scene), -1) << "the drift gauge refills meanwhile";
        EXPECT_EQ(effectSounds(), Calls{"play 2 34 100"}) << "a running one is not started again";

        int ms = 0;
        // The limit of 10000 turns a Chronoslip that never ends into a failed check instead of an
        // endless loop.
        while (P::chronoslip(scene) && ms < 10000) {
            scene.updateChronoslip(1);
            ++ms;
        }
        EXPECT_EQ(ms, c.lastsMs);
        EXPECT_EQ(P::chronoslipGauge(scene), 0);
        EXPECT_EQ(effectSounds(), Calls{"play 2 35 100"});

        // The wait is used up by exactly 1000 steps that add nothing, and the refill begins with
        // the step after. That step adds 327, which is 5.0 a second for 1 ms: 5 * 65536 / 1000,
        // rounded down.
        for (int i = 0; i < 1000; ++i) scene.updateChronoslip(1);
        EXPECT_EQ(P::chronoslipGauge(scene), 0) << "a second's wait";
        scene.updateChronoslip(1);
        EXPECT_EQ(P::chronoslipGauge(scene), 327);
        // Thirty seconds at that rate would add about 150.0, well past the top, so the cap is
        // really put to use.
        scene.updateChronoslip(30000);
        EXPECT_EQ(P::chronoslipGauge(scene), S::CHRONOSLIP_GAUGE_MAX_F) << "refilled to the top, no further";
        scene.endChronoslip();
        EXPECT_EQ(effectSounds(), Calls{}) << "ending none plays nothing";
    }
}

TEST_F(NitroTest, AChronoslipInTheTutorialsSlowMotionStepMarksItsGoal) {
    for (int step : {6, 7}) {
        // Step 7 is the counterexample: the Chronoslip starts there too, but the goal bit 0x4
        // stays clear.
        SCOPED_TRACE(step);
        FadeScene& scene = bareScene(Event::TYPE_TUTORIAL);
        P::tutorialStep(scene) = step;
        scene.startChronoslip();
        EXPECT_EQ(P::tutorialGoalBits(scene).load(), step == 6 ? 0x4 : 0);
    }
}

// ---- slipstream

TEST_F(NitroTest, TheWakeHoldsOnlyWithinItsDistanceSideAndSpeedLimits) {
    struct Case {
        const char* name;
        int aheadF, lateralF, playerSpeedF;
        bool held;
    };
    // Each limit is tried on its last allowed value and one unit, 1/65536, beyond it. Being level
    // with the target still counts, as does a gap of exactly 4.0, and the sideways limit applies
    // equally to both sides.
    const Case cases[] = {
        {"exactly 4.0 ahead", 4 * ONE, 0, 5 * ONE, true},
        {"4.00002 ahead", 4 * ONE + 1, 0, 5 * ONE, false},
        {"level", 0, 0, 5 * ONE, true},
        {"just behind", -1, 0, 5 * ONE, false},
        {"0.4 to the side", 2 * ONE, S::SLIPSTREAM_MAXLATDIST, 5 * ONE, true},
        {"past 0.4 to one side", 2 * ONE, S::SLIPSTREAM_MAXLATDIST + 1, 5 * ONE, false},
        {"past 0.4 to the other", 2 * ONE, -S::SLIPSTREAM_MAXLATDIST - 1, 5 * ONE, false},
        {"the player at 2.5", 2 * ONE, 0, S::SLIPSTREAM_MIN_SPEED, true},
        {"the player below 2.5", 2 * ONE, 0, S::SLIPSTREAM_MIN_SPEED - 1, false},
    };
    FadeScene& scene = loadedRace(Event::TYPE_SPRINT);
    TrackObject& player = *scene.getPlayerCar();
    TrackObject* target = rival(scene);
    ASSERT_NE(target, nullptr);
    const int base = player.getSplineDistance() + 20 * ONE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.setSplineDistance(base);
        // The player drives off the centre line, so a check of the target's own lateral position
        // instead of the difference between the cars would fail these cases.
        player.setLateralPosF(ONE / 4);
        player.setSpeedF(c.playerSpeedF);
        target->setSplineDistance(base + c.aheadF);
        target->setLateralPosF(ONE / 4 + c.lateralF);
        // Confirms that the signed gap is the intended one. For "just behind" it has to be -1, not
        // nearly a whole lap ahead.
        ASSERT_EQ(player.getSplineDistanceTo(target), c.aheadF);

        // Starting checks none of the limits: the wake, its node and its silent wind begin in
        // every case, and the first update is what drops a wake that doesn't hold.
        scene.startSlipstreaming(target);
        EXPECT_EQ(effectSounds(), (Calls{"stop 2 140", "play 2 140 0"}));
        EXPECT_TRUE(P::slipstreamNode(scene, 0)->renderingEnabled);
        scene.updateSlipstreaming(16);
        EXPECT_EQ(P::slipstreamState(scene), c.held ? 1 : 0);
        EXPECT_EQ(P::slipstreamNode(scene, 0)->renderingEnabled, c.held);
        EXPECT_EQ(playing(P::slipstreamPlayer(scene, 0)), c.held);
        // The volume is set even in the frame that loses the wake, before the sound is stopped. It
        // is still 0, as 16 of 3500 ms is under one percent.
        const Calls sounds = c.held ? Calls{"volume 2 140 0"} : Calls{"volume 2 140 0", "stop 2 140"};
        EXPECT_EQ(effectSounds(), sounds);
        // Ends a wake that held, so the next case starts from state 0, and then discards the calls
        // this makes.
        scene.stopSlipstreaming();
        recorder.calls.clear();
    }
}

TEST_F(NitroTest, TheWakeTurnsIntoABoostAfter3500MsThatRunsItsFull3000MsWithoutTheTarget) {
    FadeScene& scene = loadedRace(Event::TYPE_SPRINT);
    TrackObject& player = *scene.getPlayerCar();
    TrackObject* target = rival(scene);
    ASSERT_NE(target, nullptr);
    // Twenty units past the start, so that even the target's later place 10.0 behind this point
    // lies beyond where the player began.
    const int base = player.getSplineDistance() + 20 * ONE;
    player.setSplineDistance(base);
    // Twice the minimum speed, with the target 2.0 ahead on the same line, keeps the wake inside
    // all its limits. The test moves neither car while the wake builds up.
    player.setSpeedF(5 * ONE);
    target->setSplineDistance(base + 2 * ONE);
    target->setLateralPosF(player.getLateralPosF());

    scene.startSlipstreaming(target);
    recorder.calls.clear();
    // 16 ms frames: the wake's 3500 ms run out in frame 219.
    std::vector<int> volumes;
    // 218 frames make 3488 ms, just short of 3500, and the next reaches 3504. The volume follows
    // the share of the time gone: frame 110 is at 1760 ms, which is 50 percent rounded down.
    for (int frame = 1; frame <= 218; ++frame) {
        scene.updateSlipstreaming(16);
        ASSERT_EQ(P::slipstreamState(scene), 1) << frame;
        if (frame == 110) {
            EXPECT_EQ(recorder.calls.back(), "volume 2 140 50") << "the wind swells over the wake";
        }
    }
    EXPECT_EQ(P::slipstreamTime(scene), 218 * 16);
    EXPECT_FALSE(P::slipstreamNode(scene, 1)->renderingEnabled);
    scene.updateSlipstreaming(16);
    EXPECT_EQ(P::slipstreamState(scene), 2);
    EXPECT_TRUE(scene.isSlipstreamBoosting());
    // The boost gets its full time; the 4 ms by which the wake overran are not taken off.
    EXPECT_EQ(P::slipstreamTimer(scene), S::SLIPSTREAM_BOOST_TIME);
    EXPECT_TRUE(P::slipstreamNode(scene, 1)->renderingEnabled);
    EXPECT_TRUE(playing(P::slipstreamPlayer(scene, 1)));
    EXPECT_EQ(P::slipstreamPlayer(scene, 1)->m_range, 12);
    EXPECT_EQ(recorder.calls.back(), "volume 2 140 100");

    // The target drops far behind: the boost goes on regardless.
    target->setSplineDistance(base - 10 * ONE);
    // With the target behind and the player standing still, both the distance and the speed limit
    // of a wake are broken, so only the boost's own timer can be keeping it alive.
    player.setSpeedF(0);
    // 187 frames use 2992 of the 3000 ms, and the 188th, run separately below, ends the boost.
    for (int frame = 1; frame <= 187; ++frame) {
        scene.updateSlipstreaming(16);
        ASSERT_EQ(P::slipstreamState(scene), 2) << frame;
    }
    // Forgets the volume calls made on every boost frame, leaving only those of the last one to
    // compare.
    recorder.calls.clear();
    scene.updateSlipstreaming(16);
    EXPECT_EQ(P::slipstreamState(scene), 0);
    EXPECT_EQ(P::slipstreamTarget(scene), nullptr);
    EXPECT_EQ(P::slipstreamTime(scene), 0);
    EXPECT_EQ(effectSounds(), (Calls{"volume 2 140 100", "stop 2 140"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(P::slipstreamNode(scene, i)->renderingEnabled);
        EXPECT_FALSE(playing(P::slipstreamPlayer(scene, i)));
    }
    scene.updateSlipstreaming(16);
    EXPECT_EQ(effectSounds(), Calls{}) << "nothing runs without a slipstream";

    // A wake behind a car that leaves the road ends with it.
    target->setSplineDistance(base + 2 * ONE);
    player.setSpeedF(5 * ONE);
    scene.startSlipstreaming(target);
    target->destroy();
    scene.updateSlipstreaming(16);
    EXPECT_EQ(P::slipstreamState(scene), 0);
}

// ---- resets

TEST_F(NitroTest, ACrashHidesTheSpeedAndWakeEffectsAndEndsTheBoost) {
    FadeScene& scene = loadedRace(Event::TYPE_SPRINT);
    TrackObject& player = *scene.getPlayerCar();
    // Turns on effects that a crash should leave alone as well as those it should hide, so that
    // both can be checked afterwards.
    P::disturb(scene);
    boost(player, true);
    scene.resetEffectsForCrash();
    EXPECT_FALSE(player.isBoosting());
    // Not const because operator[] can insert. A name that effects() doesn't have would read as 0
    // and pass as hidden, so the names must match exactly.
    std::map<std::string, int> after = P::effects(scene);
    for (const char* node : {"speed node 0", "speed node 1", "wake node", "slipstream boost node"})
        EXPECT_EQ(after[node], 0) << node;
    // The countdown node and the Chronoslip stand for what a crash leaves running; the full reset
    // in the next test clears both.
    EXPECT_EQ(after["countdown node"], 1) << "nothing else";
    EXPECT_EQ(after["chronoslip"], 1);
}

TEST_F(NitroTest, TheResetPutsEveryDrivingEffectBackToRestAndKeepsTheChronoslipGauge) {
    // The two refill delays rest at -1, meaning no wait is pending, since 0 is not their idle
    // value. The gauge keeps the 40.0 that disturb() gave it. Nodes are left out of this table
    // because whether they exist depends on the race.
    const std::map<std::string, int> rest = {{"chronoslip", 0},
                                             {"chronoslip refill delay", -1},
                                             {"chronoslip gauge", 40 * ONE},
                                             {"drift refill delay", -1},
                                             {"camera shake x", 0},
                                             {"camera shake y", 0},
                                             {"camera shake z", 0},
                                             {"collision shake", 0},
                                             {"drift mini-game", 0},
                                             {"message strip", 0},
                                             {"steering offset", 0},
                                             {"drift yaw", 0},
                                             {"wheel steering", 0},
                                             {"tilt side bits", 0},
                                             {"yaw off the track's", 0},
                                             {"helicopter shown", 0},
                                             {"police filter", 0}};
    // A race without the police ambience, and one with its helicopter and rotor filter.
    for (int type : {Event::TYPE_SPRINT, Event::TYPE_COP_TAKEOUT}) {
        SCOPED_TRACE(type);
        FadeScene& scene = loadedRace(type);
        P::disturb(scene);
        scene.resetEffects();
        std::map<std::string, int> after = P::effects(scene);
        for (const auto& [name, value] : rest) EXPECT_EQ(after[name], value) << name;
        // These nodes must read 0, not -1, so the check also proves that they exist in both races.
        for (const char* node : {"flames", "speed node 0", "speed node 1", "wake node",
                                 "slipstream boost node", "countdown node"})
            EXPECT_EQ(after[node], 0) << node;
        EXPECT_EQ(after["rain node"], -1) << "only the tutorial has rain";
        // A race without a helicopter has no node to hide, so it reads -1 where the police race
        // reads 0.
        EXPECT_EQ(after["helicopter node"], type == Event::TYPE_COP_TAKEOUT ? 0 : -1);
        // The rotor sounds are stopped in both races, with or without a helicopter. The match is
        // exact, so it also shows that the reset ends a running Chronoslip without the end sound
        // that endChronoslip() would play.
        EXPECT_EQ(effectSounds(), (Calls{"stop 2 120", "stop 2 121"})) << "the helicopter's rotors stop";
    }
}

}  // namespace
