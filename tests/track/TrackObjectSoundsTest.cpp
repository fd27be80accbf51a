// The player car's engine sound (mix, pitch, nitro pitch, turbo, listener), its gear and tunnel
// sounds, and the police sirens: groups, the siren cycle and switching off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/SoundFiles.h"
#include "tests/track/TrackObjectFixture.h"

namespace {

using T = TrackObject;
constexpr int DT = FakeRaceScene::FRAME_MS;
constexpr int GEARS = 5;

// Builds the "group id" text shared by the recorded calls and the expected lists, for example "6
// 123". Changing the format breaks the string comparisons in the tests below.
std::string key(int group, int id) {
    return std::to_string(group) + " " + std::to_string(id);
}

// The sound manager's calls as the road objects make them, with their values. A sound plays from
// playMedia until it is stopped or the test ends it.
class SoundCalls : public RecordingSounds {
public:
    // The base class writes the call into the list; the set adds the playing state. Playing the
    // same sound twice leaves one entry, so a single stop ends it.
    void playMedia(int group, int id, int volume) override {
        RecordingSounds::playMedia(group, id, volume);
        playing.insert({group, id});
    }
    void stopMedia(int group, int id) override {
        calls.push_back("stop " + key(group, id));
        playing.erase({group, id});
    }
    // Answers from the set alone, so a test can end sounds by clearing the set, without a stop
    // call appearing in the list.
    bool isMediaPlaying(int group, int id) const override { return playing.count({group, id}) != 0; }
    void setLoopCount(int group, int id, int count) override {
        calls.push_back("loop " + key(group, id) + " " + std::to_string(count));
    }
    // The list gets the call without its value, and the map keeps just the latest volume of each
    // sound. Clearing the calls leaves these values in place.
    void setMediaVolume(int group, int id, int volume) override {
        calls.push_back("volume " + key(group, id));
        volumes[{group, id}] = volume;
    }
    void setMediaPitchFactor(int group, int id, float factor) override {
        calls.push_back("pitch " + key(group, id));
        pitches[{group, id}] = factor;
    }
    // The target is cut to a whole number for the text. The listener is ignored, so no fade here
    // reports that it has ended.
    void fadeMediaVolumeTo(int group, int id, float target, int ms, MediaManagerFadeListener*) override {
        calls.push_back("fade " + key(group, id) + " " + std::to_string(static_cast<int>(target)) + " " +
                        std::to_string(ms));
    }
    void setVolume(float volume) override {
        calls.push_back("master");
        MediaManager::setVolume(volume);
    }
    void setMediaPositionAndVelocity(int group, int id, float, float, float, float, float, float) override {
        calls.push_back("position " + key(group, id));
    }

    std::set<std::pair<int, int>> playing;
    std::map<std::pair<int, int>, int> volumes;
    std::map<std::pair<int, int>, float> pitches;
};

class TrackObjectSounds : public TrackObjectFixture {
protected:
    // The nitro pitch is reached through static functions of the road object and so outlives a
    // single car. It is reset here so that one test's boost does not raise the pitch in the next.
    void SetUp() override {
        TrackObjectFixture::SetUp();
        if (HasFatalFailure()) return;
        EngineTestAccess::setMediaManager(engine(), &media);
        T::resetBoostPitch();
    }

    // Five gears, gear g from 2g to 2g + 4.
    static void setGears(TrackObject& car) {
        // Neighbouring gears overlap by two units: gear 2 covers 4.0 to 8.0 and gear 3 covers 6.0
        // to 10.0.
        midp::array<int> accel(GEARS), minimum(GEARS), maximum(GEARS);
        for (int g = 0; g < GEARS; ++g) {
            accel[g] = ONE;
            minimum[g] = 2 * g * ONE;
            maximum[g] = (2 * g + 4) * ONE;
        }
        car.setGearData(accel, minimum, maximum);
        car.setNumGears(GEARS);
    }
    // The player car in gear 2 at distance 100.
    TrackObject& player() {
        TrackObject& car = slot();
        EXPECT_TRUE(car.init(T::TYPE_PLAYER));
        setGears(car);
        car.setCurrentGear(2);
        car.setLocation(100 * ONE, 0);
        car.updateWorldPos();
        scene.playerCar = &car;
        ids = {engine().getCarEngineSoundHi(car.getAppearance()),
               engine().getCarEngineSoundMed(car.getAppearance()),
               engine().getCarEngineSoundLo(car.getAppearance())};
        // Cleared last, so that calls made while the car was initialised and put into gear do not
        // count in the test that uses it.
        media.calls.clear();
        return car;
    }
    // The pitch jitter the next engine-sound update draws: the scene's seed given again.
    float nextJitter() {
        // The first seeding makes the draw here repeatable, and the second rewinds the generator
        // so that the update draws the same number. This must be called directly before
        // updateEngineSound, with no other random draw between them.
        scene.reseedEngine();
        const float jitter =
            static_cast<float>(engine().rand(-T::ENGINE_PITCH_JITTER, T::ENGINE_PITCH_JITTER)) / 65536.0f;
        scene.reseedEngine();
        return jitter;
    }
    // The lookup throws when no volume was ever set for the sound, so a missing call fails the
    // test instead of reading as zero.
    int volume(int id) { return media.volumes.at({T::SOUND_GROUP_CAR, id}); }
    // Reads the high sample only; the three engine samples are checked for a common pitch in the
    // test of the mix below.
    float pitch() { return media.pitches.at({T::SOUND_GROUP_CAR, ids[0]}); }
    // The plays recorded in a group, in order: sound id and volume.
    std::vector<std::pair<int, int>> plays(int group) const {
        std::vector<std::pair<int, int>> result;
        // The space after the group number is part of the prefix, so that group 1 does not match
        // the calls of group 10. From "play 6 123 65" the rest is "123 65": the first number ends
        // at the space, and the second is read from after it.
        const std::string prefix = "play " + std::to_string(group) + " ";
        for (const std::string& call : media.calls) {
            if (call.rfind(prefix, 0) != 0) continue;
            const std::string rest = call.substr(prefix.size());
            result.push_back({std::stoi(rest), std::stoi(rest.substr(rest.find(' ') + 1))});
        }
        return result;
    }

    SoundCalls media;
    std::array<int, 3> ids{};  // the player car's engine samples: high, medium, low
};

struct EngineCase {
    int speed;  // 1/8 units; gear 2 runs from 4.0 to 8.0
    float pitch;
    int high, medium, low, turbo;
};

TEST_F(TrackObjectSounds, TheEngineMixAndPitchFollowTheRevsThroughTheGear) {
    // Worked by hand: pitch from 0.95 - 2/24 (clamped to 0.95) to 2.2 - 2/10; the weights
    // m = 90 + 10f, high = max(85, m (f - 0.5)/0.4) x 0.75, medium at least 65, low 90.
    const EngineCase cases[] = {
        {16, 0.95f, 29, 30, 42, -5},       // f = -0.5: below the gear, clamped
        {32, 0.95f, 29, 30, 42, 10},       // f = 0
        {40, 1.15f, 29, 30, 42, 17},       // f = 0.25
        {48, 1.4333333f, 26, 39, 37, 25},  // f = 0.5: the medium sample peaks
        {60, 1.8583333f, 31, 30, 41, 36},  // f = 0.875
        {64, 2.0f, 38, 27, 37, 40},        // f = 1
        {80, 2.0f, 38, 27, 37, 40},        // above the gear: as at its top
    };
    TrackObject& car = player();
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.speed);
        // The table counts in eighths, so 40 is a speed of 5.0 and f = (5 - 4) / 4 = 0.25. The
        // unclamped pitch is then 0.8667 + 0.25 x 1.1333 = 1.15.
        car.setSpeedF(c.speed * ONE / 8);
        const float jitter = nextJitter();
        car.updateEngineSound(DT);
        for (int id : ids) EXPECT_NEAR(media.pitches.at({T::SOUND_GROUP_CAR, id}), c.pitch + jitter, 1e-5f);
        // The weights are cut to whole numbers before the shares are taken. At f = 1 they are 93,
        // 65 and 90, together 248; the shares 37.5, 26.2 and 36.3 percent are rounded down and
        // given 1, which makes 38, 27 and 37.
        EXPECT_EQ(volume(ids[0]), c.high);
        EXPECT_EQ(volume(ids[1]), c.medium);
        EXPECT_EQ(volume(ids[2]), c.low);
        // The turbo volume is 10 + 30f with the fraction dropped: f = 0.25 gives 17.5 and so 17.
        // It follows f below zero, which is why the first row expects -5, but stops at 40 above
        // the gear.
        EXPECT_EQ(volume(T::SOUND_TURBO_LOOP), c.turbo);
    }
}

TEST_F(TrackObjectSounds, EveryGearSweepsItsPitchUpWithinTheClampsAndKeepsTheMixWhole) {
    TrackObject& car = player();
    for (int gear = 0; gear < GEARS; ++gear) {
        car.setCurrentGear(gear);
        const int low = 2 * gear * ONE, high = (2 * gear + 4) * ONE;
        float lastPitch = 0.0f;
        // Starts below any volume the sweep can give: two units under the gear f is -0.5 and the
        // turbo volume is -5.
        int lastTurbo = -100;
        for (int speed = low - 2 * ONE; speed <= high + 2 * ONE; speed += ONE / 4) {
            SCOPED_TRACE(testing::Message() << "gear " << gear << " speed " << speed / 65536.0);
            car.setSpeedF(speed);
            const float jitter = nextJitter();
            car.updateEngineSound(DT);
            // The jitter is taken out first, because a random offset in each update would hide
            // whether the pitch really rises with the speed.
            const float p = pitch() - jitter;
            ASSERT_TRUE(std::isfinite(p));
            EXPECT_GE(p, T::PITCH_LOW_LIMIT - 1e-6f);
            EXPECT_LE(p, T::PITCH_HIGH_LIMIT + 1e-6f);
            EXPECT_GE(p, lastPitch - 1e-6f);
            if (speed <= low) {
                EXPECT_NEAR(p, T::PITCH_LOW_LIMIT, 1e-6f);
            }
            if (speed >= high) {
                // The top pitch drops by a tenth per gear: 2.2 in gear 0 and 2.0 in gear 2. The
                // bottom needs no such term, since the lower clamp holds it at the same value in
                // all five gears.
                EXPECT_NEAR(p, T::PITCH_HIGH_LIMIT - gear / T::PITCH_HIGH_FACTOR, 1e-5f);
            }
            // Each share is rounded down and then given 1: the three add up to 101..103.
            const int sum = volume(ids[0]) + volume(ids[1]) + volume(ids[2]);
            EXPECT_GE(sum, 101);
            EXPECT_LE(sum, 103);
            // The low sample leads at the bottom of the gear, the high one at its top.
            if (speed <= low) {
                EXPECT_GT(volume(ids[2]), std::max(volume(ids[0]), volume(ids[1])));
            }
            if (speed >= high) {
                EXPECT_GT(volume(ids[0]), std::max(volume(ids[1]), volume(ids[2])));
            }
            EXPECT_GE(volume(T::SOUND_TURBO_LOOP), lastTurbo);
            EXPECT_LE(volume(T::SOUND_TURBO_LOOP), T::TURBOVOL_LOW_LIMIT + T::TURBOVOL_RANGE);
            lastPitch = p;
            lastTurbo = volume(T::SOUND_TURBO_LOOP);
        }
    }
}

// Minimum and maximum are equal, so the revs have no range to be divided by. Speeds below, at and
// above that point must all give the mix of f = 0, with a finite pitch.
TEST_F(TrackObjectSounds, AGearWithoutRangeSoundsAsItsBottom) {
    TrackObject& car = player();
    midp::array<int> accel(1), minimum(1), maximum(1);
    minimum[0] = maximum[0] = 5 * ONE;
    car.setGearData(accel, minimum, maximum);
    car.setNumGears(1);
    car.setCurrentGear(0);
    for (int speed : {0, 5 * ONE, 9 * ONE}) {
        car.setSpeedF(speed);
        const float jitter = nextJitter();
        car.updateEngineSound(DT);
        EXPECT_NEAR(pitch(), T::PITCH_LOW_LIMIT + jitter, 1e-6f) << speed;
        EXPECT_EQ(volume(ids[0]), 29);
        EXPECT_EQ(volume(ids[1]), 30);
        EXPECT_EQ(volume(ids[2]), 42);
        EXPECT_EQ(volume(T::SOUND_TURBO_LOOP), T::TURBOVOL_LOW_LIMIT);
    }
}

// The range from -INT_MAX to INT_MAX is 4294967294 wide and does not fit an int, so the revs must
// be worked out in a wider type. A wrapped difference would put the pitch at the wrong end.
TEST_F(TrackObjectSounds, GearLimitsAcrossTheWholeIntRangeStillGiveTheRevs) {
    TrackObject& car = player();
    midp::array<int> accel(1), minimum(1), maximum(1);
    minimum[0] = -INT_MAX;
    maximum[0] = INT_MAX;
    car.setGearData(accel, minimum, maximum);
    car.setNumGears(1);
    car.setCurrentGear(0);
    for (int speed : {-INT_MAX, INT_MAX}) {
        car.setSpeedF(speed);
        const float jitter = nextJitter();
        car.updateEngineSound(DT);
        EXPECT_NEAR(pitch(), (speed < 0 ? T::PITCH_LOW_LIMIT : T::PITCH_HIGH_LIMIT) + jitter, 1e-5f) << speed;
    }
}

TEST_F(TrackObjectSounds, NitroRaisesThePitchUpToAFifthAndItFallsBackAtHalfThePace) {
    TrackObject& car = player();
    car.setSpeedF(6 * ONE);
    car.turnBoostOn();
    float expected = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        car.updateEngineSound(DT);
        // The rise is 0.024 a frame: after eight frames it stands at 0.192, the ninth is held at
        // 0.2, and the remaining frames check that it stays there.
        expected = std::min(expected + 0.024f, T::BOOST_PITCH_MAX);
        EXPECT_NEAR(T::getBoostPitch(), expected, 1e-5f) << frame;
    }
    const float jitter = nextJitter();
    car.updateEngineSound(DT);
    EXPECT_NEAR(pitch(), 1.4333333f + jitter + T::BOOST_PITCH_MAX, 1e-5f);
    car.turnBoostOff();
    int frames = 0;
    // The limit of 100 frames keeps a pitch that never reaches zero from hanging the test. The
    // last step would go below zero, so the loop also checks that it is held there.
    for (; T::getBoostPitch() > 0.0f && frames < 100; ++frames) {
        car.updateEngineSound(DT);
        EXPECT_GE(T::getBoostPitch(), 0.0f);
    }
    EXPECT_EQ(frames, 17);  // 0.2 down by 0.012 a frame
}

TEST_F(TrackObjectSounds, TheListenerFollowsTheCarOnlyWhileTimePasses) {
    TrackObject& car = player();
    car.setLocation(101 * ONE, 0);
    car.updateWorldPos();  // one unit on in this frame
    // With no time passed there is no interval to work a speed from, so neither an engine call nor
    // a listener update is expected.
    car.updateEngineSound(0);
    EXPECT_TRUE(media.calls.empty());
    EXPECT_EQ(scene.count("setStaticSoundPositions"), 0);

    car.setCurrentGear(-1);  // without a gear only the listener moves
    media.calls.clear();
    // The world position has not been updated again, so the one-unit move made above is still the
    // movement of this frame and gives the listener its velocity.
    car.updateEngineSound(DT);
    EXPECT_TRUE(media.calls.empty());
    ASSERT_EQ(scene.count("setStaticSoundPositions"), 1);
    // The first three values are the listener's position and the next three its velocity. The car
    // moves in the x-z plane, so its speed is the length of those two parts and the vertical part
    // stays zero.
    const std::vector<double>& v = scene.calls.back().values;
    EXPECT_NEAR(v[0], car.getWorldXF() / 65536.0, 1e-4);
    EXPECT_NEAR(v[1], car.getWorldYF() / 65536.0, 1e-4);
    EXPECT_NEAR(v[2], car.getWorldZF() / 65536.0, 1e-4);
    // 1.0 in 40 ms, heard as 2.5 x 25 units a second.
    EXPECT_NEAR(std::hypot(v[3], v[5]), 62.5, 1.0);  // the spline is near, not exactly, arc length
    EXPECT_NEAR(v[4], 0.0, 1e-6);
}

TEST_F(TrackObjectSounds, FadingInStartsEveryEngineLoopSilentAndTheTurboRisesToTen) {
    TrackObject& car = player();
    car.fadeInEngineSound();
    std::vector<std::string> expected;
    for (int id : {ids[0], ids[1], ids[2], T::SOUND_TURBO_LOOP}) {
        expected.push_back("play " + key(3, id) + " 0");
        expected.push_back("loop " + key(3, id) + " -1");
    }
    // Read as group 3, sound 49, target 10, 800 ms. The target equals the turbo volume at the
    // bottom of a gear. Comparing the whole list also fixes the order and rules out a fade of the
    // three engine samples.
    expected.push_back("fade 3 49 10 800");
    EXPECT_EQ(media.calls, expected);
}

TEST_F(TrackObjectSounds, OnlyThePlayersGearChangesAreHeard) {
    using Plays = std::vector<std::pair<int, int>>;
    for (int type : {T::TYPE_PLAYER, T::TYPE_NETWORK_ENEMY}) {
        TrackObject& car = slot();
        ASSERT_TRUE(car.init(type));
        setGears(car);
        media.calls.clear();
        car.setCurrentGear(3);
        // Choosing the gear already engaged must be silent. The three calls therefore give two
        // sounds for the player: 47 going up to gear 3 and 48 going down to gear 1.
        car.setCurrentGear(3);
        car.setCurrentGear(1);
        EXPECT_EQ(plays(T::SOUND_GROUP_CAR), type == T::TYPE_PLAYER ? (Plays{{47, 25}, {48, 25}}) : Plays{})
            << type;
    }
}

TEST_F(TrackObjectSounds, EnteringATunnelFastWhooshes) {
    // A loop whose nodes 8 to 15 are lit as a tunnel.
    NonUniformSpline tunnel;
    // The nodes lie evenly on a circle of radius 40, so a sixteenth of the total length is close
    // to one segment. Cars are placed in the middle of a segment, well away from the nodes where
    // the lighting changes.
    for (int i = 0; i < 16; ++i) {
        const double a = 6.283185307179586 * i / 16;
        tunnel.addNode(static_cast<int>(40 * ONE * std::cos(a)), 0, static_cast<int>(40 * ONE * std::sin(a)),
                       0, 0, i >= 8 ? 0x40 : 0, 0);
    }
    tunnel.buildSpline(true);
    scene.spline = &tunnel;
    const int segment = tunnel.getMaxDistance() / 16;
    struct Case {
        int fromNode, toNode, speed;
        bool whoosh;
    } cases[] = {
        {6, 8, 495616, true},     // 7.5625
        {6, 8, 491520, false},    // 7.5
        {9, 10, 9 * ONE, false},  // already inside
        {14, 2, 9 * ONE, false},  // leaving
    };
    for (const Case& c : cases) {
        TrackObject& car = player();
        car.setLocation(c.fromNode * segment + segment / 2, 0);
        // Entering is a change between two updates, so this one runs with the car still at its
        // starting node. The speed is set afterwards, so that the second update starts from the
        // value in the table.
        car.update(DT);
        car.setSpeedF(c.speed);
        car.setLocation(c.toNode * segment + segment / 2, 0);
        media.calls.clear();
        car.update(DT);
        // The pair of speeds brackets the threshold: 491520 is exactly 7.5 and stays silent, while
        // 495616 is just above it and whooshes. The last two cases are fast enough but do not
        // cross from outside to inside.
        EXPECT_EQ(plays(2), (c.whoosh ? std::vector<std::pair<int, int>>{{138, 100}}
                                      : std::vector<std::pair<int, int>>{}))
            << c.fromNode << " to " << c.toNode;
        car.destroy();
    }
}

TEST_F(TrackObjectSounds, FivePoliceCarsShareFourGroupsAndTheFifthStaysSilent) {
    TrackObject* cops[5];
    for (TrackObject*& cop : cops) {
        cop = &slot();
        ASSERT_TRUE(cop->init(T::TYPE_COP));
    }
    std::vector<std::string> loads;
    // Groups are handed out in the order the cars are initialised, starting at 6. Each one loads
    // its six sounds and then sets the master volume, 124 included although the cycle never plays
    // it.
    for (int group = 6; group <= 9; ++group) {
        EXPECT_EQ(cops[group - 6]->getPoliceSoundGroup(), group);
        for (int id = 123; id <= 128; ++id) loads.push_back("load " + key(group, id));
        loads.push_back("master");
    }
    EXPECT_EQ(media.calls, loads);
    EXPECT_EQ(cops[4]->getPoliceSoundGroup(), -1);

    media.calls.clear();
    for (TrackObject* cop : cops) cop->activateSiren(DT);
    for (int group = 6; group <= 9; ++group) {
        ASSERT_EQ(plays(group).size(), 1u);
        EXPECT_EQ(plays(group)[0].second, T::SIREN_VOLUME);
    }
    // A car without a group still counts its siren as active; it simply adds no call to the list.
    EXPECT_TRUE(cops[4]->isSirenActive());
    EXPECT_EQ(media.calls.size(), 8u) << "four plays and four siren positions";

    media.calls.clear();
    for (TrackObject* cop : cops) cop->destroy();
    // Freeing names the group with -1 in place of a sound, and no separate stop is expected before
    // it. The fifth car held no group, so its destruction adds nothing.
    EXPECT_EQ(media.calls, (std::vector<std::string>{"free 6 -1", "free 7 -1", "free 8 -1", "free 9 -1"}));
    EXPECT_EQ(scene.count("setFreePoliceGroup"), 4);
    EXPECT_EQ(scene.policeGroupsInUse, 0);
    for (TrackObject* cop : cops) {
        EXPECT_EQ(cop->getPoliceSoundGroup(), -1);
        EXPECT_EQ(cop->getSirenSound(), -1);
        EXPECT_FALSE(cop->isSirenActive());
    }
}

// The second police car gets group 6 after the first has given it back, and the first slot is then
// reused for a civilian. If that slot still remembered its old group, switching it off would act
// on the new holder's siren and the list would hold more than one stop.
TEST_F(TrackObjectSounds, AFreedPoliceSlotNeverStopsTheSirenOfTheGroupsNextHolder) {
    TrackObject& first = slot();
    ASSERT_TRUE(first.init(T::TYPE_COP));
    first.activateSiren(DT);
    first.destroy();
    TrackObject& next = slot();
    ASSERT_TRUE(next.init(T::TYPE_COP));
    ASSERT_EQ(next.getPoliceSoundGroup(), 6);
    next.activateSiren(DT);
    const int sound = next.getSirenSound();
    ASSERT_TRUE(first.init(T::TYPE_CIVILIAN));
    // A race start switches every siren off.
    media.calls.clear();
    first.deactivateSiren();
    next.deactivateSiren();
    EXPECT_EQ(media.calls, (std::vector<std::string>{"stop " + key(6, sound)}));
}

TEST_F(TrackObjectSounds, TheSirenCyclesThroughItsSoundsOnTheSeed) {
    // Every sound ends within its frame, so each frame plays the next one.
    auto run = [&] {
        // Reseeding inside the run lets two runs be compared. Destroying the car at the end gives
        // its group back for the next run; the free call this records is not a play, so plays
        // skips it.
        scene.reseedEngine();
        TrackObject& cop = slot();
        EXPECT_TRUE(cop.init(T::TYPE_COP));
        const int group = cop.getPoliceSoundGroup();
        media.calls.clear();
        cop.activateSiren(DT);
        for (int frame = 0; frame < 600; ++frame) {
            // Emptying the set makes the siren find its sound finished at each update, which packs
            // many changes of sound into 600 frames.
            media.playing.clear();
            cop.updateSiren(DT);
        }
        cop.destroy();
        return plays(group);
    };
    const std::vector<std::pair<int, int>> sequence = run();
    EXPECT_EQ(run(), sequence) << "the same seed, the same sirens";

    // A new sound starts at 65 and plays again at 100 as often as its limit says.
    struct Run {
        int id, length;
    };
    std::vector<Run> runs;
    for (const auto& [id, volume] : sequence) {
        // The first entry opens a run whatever its volume, because switching the siren on plays at
        // full volume. For example 125 at 100, 123 at 65 and 123 at 100 become a run of one and a
        // run of two.
        if (runs.empty() || volume == T::SIREN_NEXT_VOLUME) {
            runs.push_back({id, 1});
        } else {
            ASSERT_EQ(volume, T::SIREN_VOLUME);
            ASSERT_EQ(id, runs.back().id);
            ++runs.back().length;
        }
    }
    ASSERT_GT(runs.size(), 20u);
    EXPECT_TRUE(runs[0].id == 125 || runs[0].id == 126);
    EXPECT_EQ(runs[0].length, 1);
    // Maps a sound to those that may follow it. No entry leads back to 125 or 126, so these two
    // can only open the cycle.
    const std::map<int, std::set<int>> next = {
        {125, {123}}, {126, {123}}, {123, {127, 128}}, {128, {127, 123}}, {127, {128, 123}}};
    // Fewest and most plays in a row for each sound, both ends included, counting the first one at
    // the lower volume.
    const std::map<int, std::pair<int, int>> lengths = {{123, {2, 3}}, {128, {7, 12}}, {127, {1, 1}}};
    std::set<int> seen;
    bool mergedAfterHorn = false;
    for (size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "run " << i << " of sound " << runs[i].id);
        EXPECT_EQ(next.at(runs[i - 1].id).count(runs[i].id), 1u);
        seen.insert(runs[i].id);
        mergedAfterHorn |= runs[i].id == 128 && runs[i - 1].id == 127;
        // The last run may have been cut off by the end of the frames, so its length could fall
        // short of the minimum. Its place in the order has already been checked above.
        if (i + 1 == runs.size()) break;  // the run still playing at the end
        EXPECT_GE(runs[i].length, lengths.at(runs[i].id).first);
        EXPECT_LE(runs[i].length, lengths.at(runs[i].id).second);
    }
    EXPECT_EQ(seen, (std::set<int>{123, 127, 128})) << "124 is never chosen";
    EXPECT_TRUE(mergedAfterHorn);

    // The run reseeds from the scene's seed, so changing that field is enough to give a different
    // sequence.
    scene.seed = 8;
    EXPECT_NE(run(), sequence) << "another seed, other sirens";
}

TEST_F(TrackObjectSounds, EverySoundOfTheCarsAndSirensIsInTheSampleFolder) {
    // A set, because cars may share engine samples and each file needs checking once.
    std::set<int> used = {T::SOUND_GEAR_UP, T::SOUND_GEAR_DOWN, T::SOUND_TURBO_LOOP, 138, 149};
    for (int id = 123; id <= 128; ++id) used.insert(id);
    // Without any cars the loop below would add no engine samples and the test would pass without
    // having looked at them.
    ASSERT_GT(engine().getNumCars(), 0);
    for (int car = 0; car < engine().getNumCars(); ++car) {
        used.insert(engine().getCarEngineSoundHi(car));
        used.insert(engine().getCarEngineSoundMed(car));
        used.insert(engine().getCarEngineSoundLo(car));
    }
    for (int id : used) {
        const char* name = media::soundFileName(id);
        // Stops here on a missing name, before the null pointer could be used to build a path.
        ASSERT_NE(name, nullptr) << id;
        const std::string path = resourcePath(name);
        ASSERT_TRUE(std::filesystem::exists(path)) << id << " " << name;
        EXPECT_GT(std::filesystem::file_size(path), 44u) << name << ": more than a wave header";
    }
}

}  // namespace
