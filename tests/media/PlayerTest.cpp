// The player family: the volume curve, players by file ending, controls, listeners, the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaFixture.h"
#include "media/Manager.h"
#include "media/PlayerIPhoneOpenAL.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/lang/String.h"

using midp::Manager;
using midp::Player;
using midp::PlayerListener;
using midp::String;

namespace {

using mediatest::MediaTest;

TEST(VolumeCurve, MatchesTheCurveAndItsRoundingBoundaries) {
    struct Case {
        int volume, steepness, expected;
    };
    // The expected values fit 100 + 2 * steepness * log2(volume / 100), cut toward zero: 50 at 10
    // gives 100 - 20 = 80, and 1 at 10 gives -32.9, hence -32. Volumes of 0 or less are a case of
    // their own and give 0, so the result for 1 lies below that for 0. Nothing is clamped above
    // 100: 200 at 10 gives 120.
    const Case cases[] = {
        {0, 8, 0},    {0, 10, 0},   {-5, 10, 0},    {100, 8, 100}, {100, 10, 100}, {10, 10, 33},
        {1, 10, -32}, {50, 10, 80}, {200, 10, 120}, {10, 8, 46},   {1, 8, -6},     {75, 8, 93},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Player::getQNXVolume(c.volume, c.steepness), c.expected)
            << c.volume << " at " << c.steepness;
    }
}

class ManagerTest : public MediaTest {};

TEST_F(ManagerTest, KindFollowsTheLastThreeCharactersOfThePath) {
    struct Case {
        const char* name;
        const char* kind;
    };
    // Only the lower-case endings wav and m4v choose a kind of their own; anything else, the
    // upper-case WAV included, falls to the renderer's audio player.
    const Case cases[] = {{"click.wav", "pcm"},
                          {"intro.m4v", "video"},
                          {"track.mp3", "renderer audio"},
                          {"loop.caf", "renderer audio"},
                          {"LOUD.WAV", "renderer audio"}};
    for (const Case& c : cases) {
        writeAsset(c.name, mediatest::wave("ab"));
        Player* player = create(c.name);
        ASSERT_NE(player, nullptr) << c.name;
        // Both stay empty if no cast matches, so an unexpected player type fails the comparisons
        // below.
        std::string kind, path;
        if (auto* music = dynamic_cast<midp::PlayerIPhoneCoreAudio*>(player)) {
            kind = "renderer audio";
            path = music->getResourceURL()->c_str();
        } else if (auto* video = dynamic_cast<midp::PlayerIPhoneVideo*>(player)) {
            kind = "video";
            path = video->getResourceURL()->c_str();
        } else if (auto* effect = dynamic_cast<midp::PlayerIPhoneCoreAudioWav*>(player)) {
            kind = "pcm";
            path = effect->getResourceURL()->c_str();
        }
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(path, assetPath(c.name));
        EXPECT_EQ(player->getState(), Player::UNREALIZED);
        EXPECT_EQ(player->getRefCount(), 2);  // the caller's and the list's
    }
}

TEST_F(ManagerTest, MissingFileGivesNullAndLeavesTheListAlone) {
    // The list is shared by all players, so the test compares with the count it finds instead of
    // assuming an empty list.
    int before = Manager::getPlayerCount();
    EXPECT_EQ(create("absent.wav"), nullptr);
    EXPECT_EQ(Manager::getPlayerCount(), before);
    // The comma operator writes the file first and then passes its name on, so the file exists by
    // the time create looks for it.
    Player* made = create((writeAsset("present.wav", "x"), "present.wav"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Manager::getPlayerCount(), before + 1);
    // The old count is the index of the newest entry, because a new player goes to the end of the
    // list.
    Player* listed = Manager::getPlayer(before);
    EXPECT_EQ(listed, made);
    // getPlayer hands out a reference of its own, which the caller has to give back.
    midp::DECREF(listed);
    EXPECT_NE(Manager::GetMMRConnection(), nullptr);
}

TEST_F(ManagerTest, UpdateDrivesEveryStartedRendererPlayer) {
    midp::PlayerIPhoneVideo* film = video("a.m4v", 1000);
    midp::PlayerIPhoneCoreAudio* track = music("b.mp3", 1000);
    ASSERT_TRUE(film && track);
    EXPECT_TRUE(film->isExclusive());
    EXPECT_FALSE(track->isExclusive());
    // The loop count is what separates the two outcomes below: at its end the film drops to
    // REALIZED, while the endless track is rewound and waits in PREFETCHED.
    track->setLoopCount(-1);
    for (Player* player : {static_cast<Player*>(film), static_cast<Player*>(track)}) {
        player->prefetch();
        player->start();
    }
    // No time has passed yet, so this update must leave both players started.
    midp::updateMediaPlayers();
    EXPECT_EQ(film->getState(), Player::STARTED);
    EXPECT_EQ(track->getState(), Player::STARTED);
    // Exactly the length of both files. The states change only in the update that follows, which
    // is where the end is noticed.
    platform::mmr::test::advance(1000);
    Manager::update();
    // Both were visited: the video ended, the looping track was rewound.
    EXPECT_EQ(film->getState(), Player::REALIZED);
    EXPECT_EQ(track->getState(), Player::PREFETCHED);
}

// A positional player as far as it exists: the stub with the route change it leaves open.
// What update does with a player its creator has given up: one only the list holds that plays
// nothing is freed (and leaves the list); one held elsewhere stays.
TEST_F(ManagerTest, UpdateFreesAPlayerOnlyTheListHolds) {
    enum Kind { EFFECT, MUSIC, VIDEO };
    struct Case {
        const char* name;
        Kind kind;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*use)(Player*);  // what the creator did with it
        bool givenUp;          // the creator's reference released
        bool freed;
    };
    auto closeIt = [](Player* p) { p->close(); };
    auto playAndStop = [](Player* p) {
        p->prefetch();
        p->start();
        p->stop();
    };
    auto nothing = [](Player*) {};
    const Case cases[] = {
        {"closed effect, given up", EFFECT, closeIt, true, true},
        {"played and stopped effect, given up", EFFECT, playAndStop, true, true},
        {"unused effect, given up", EFFECT, nothing, true, true},
        {"played and stopped music, given up", MUSIC, playAndStop, true, true},
        {"closed video, given up", VIDEO, closeIt, true, true},
        {"closed effect, still held", EFFECT, closeIt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* player = c.kind == MUSIC   ? static_cast<Player*>(music("m.mp3", 1000))
                         : c.kind == VIDEO ? static_cast<Player*>(video("v.m4v", 1000))
                                           : wav("fx.wav", mediatest::wave(mediatest::pattern(400)));
        ASSERT_NE(player, nullptr);
        // Set up while the creator still holds the player, so that its end can be asked about
        // later without touching the player itself.
        mediatest::PlayerEndWatch end(player);
        c.use(player);
        // Counted after the use and before the release, so the difference below is the work of
        // update alone.
        const int before = Manager::getPlayerCount();
        // A new player has two references, the creator's and the list's. Dropping the creator's
        // leaves the one by which update recognises a player that has been given up.
        if (c.givenUp) midp::DECREF(player);
        Manager::update();
        EXPECT_EQ(end.playerFreed(), c.freed);
        EXPECT_EQ(Manager::getPlayerCount(), before - (c.freed ? 1 : 0));
        // The case that was still held is released now. This shows that the reference alone kept
        // the player, and it leaves nothing behind for the next case.
        if (!c.givenUp) {
            midp::DECREF(player);
            Manager::update();
            EXPECT_TRUE(end.playerFreed());
        }
    }
    // The music and video players must have taken their renderer contexts with them.
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
}

// A playing effect given up plays on to its end, fed by update, and is freed once it has stopped.
TEST_F(ManagerTest, APlayingPlayerGivenUpPlaysOutFirst) {
    auto* effect = wav("fx.wav", mediatest::wave(mediatest::pattern(4000)));
    mediatest::PlayerEndWatch end(effect);
    ASSERT_NE(play(effect), 0);
    midp::DECREF(effect);
    int frames = 0;
    // The bound of 200 rounds turns a player that is never freed into a failed check instead of an
    // endless loop.
    for (; frames < 200 && !end.playerFreed(); ++frames) {
        Manager::update();
        platform::audio::test::advance(20000);
    }
    EXPECT_TRUE(end.playerFreed());
    // A count of 1 would mean the first update had freed the player while it was still playing.
    EXPECT_GT(frames, 1);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

class PositionalPlayer : public midp::PlayerIPhoneOpenAL {
public:
    // Does nothing, as the test only asks for controls and sets values through them.
    void OnAudioRouteChange() override {}
};

TEST_F(ManagerTest, ControlsByNamePerPlayer) {
    auto* effect = wav("fx.wav", mediatest::wave("ab"));
    ASSERT_NE(effect, nullptr);
    PositionalPlayer positional;
    Player* track = music("m.mp3", 1000);
    Player* film = video("v.m4v", 1000);
    struct Case {
        const char* name;
        bool effect, positional, renderer;
    };
    // The name has to match in full: "Volume" finds nothing on any player. Pitch is offered by the
    // effect and the positional player but not by those of the renderer, and position by the
    // positional player alone.
    const Case cases[] = {{"VolumeControl", true, true, true},
                          {"PitchControl", true, true, false},
                          {"PositionControl", false, true, false},
                          {"Volume", false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(effect->getControl(new String(c.name)) != nullptr, c.effect) << c.name;
        EXPECT_EQ(positional.getControl(new String(c.name)) != nullptr, c.positional) << c.name;
        EXPECT_EQ(track->getControl(new String(c.name)) != nullptr, c.renderer) << c.name;
        EXPECT_EQ(film->getControl(new String(c.name)) != nullptr, c.renderer) << c.name;
    }
    auto* volume = dynamic_cast<midp::VolumeControl*>(effect->getControl(new String("VolumeControl")));
    ASSERT_NE(volume, nullptr);
    // Set through the control and read from the player, which shows that the control works on the
    // player itself and not on a copy of its values.
    volume->setVolume(37);
    EXPECT_EQ(effect->getVolume(), 37);
    auto* pitch = dynamic_cast<midp::PitchControl*>(effect->getControl(new String("PitchControl")));
    pitch->setPitchFactor(1.25f);
    EXPECT_EQ(effect->getPitchFactor(), 1.25f);

    auto* position =
        dynamic_cast<midp::PositionControl*>(positional.getControl(new String("PositionControl")));
    position->setPosition(1, 2, 3);
    position->setVelocity(4, 5, 6);
    // One component of each call is checked: the third argument of setPosition arrives as Z, the
    // first of setVelocity as X.
    EXPECT_EQ(positional.m_positionZ, 3.0f);
    EXPECT_EQ(positional.m_velocityX, 4.0f);
}

TEST_F(ManagerTest, ListenerAddedTwiceHearsEveryEventTwiceByIdentity) {
    auto* effect = wav("fx.wav", mediatest::wave(mediatest::pattern(100)));
    mediatest::RecordingListener listener;
    // The listener lives on the stack. With this extra reference, the releases by the player can
    // never be the last and so never delete it.
    listener._incRef();  // held by the test
    effect->addPlayerListener(&listener);
    effect->addPlayerListener(&listener);
    effect->setVolume(50);
    // Two entries for a single volume change: adding the same listener again is not filtered out.
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0], PlayerListener::VOLUME_CHANGED);
    EXPECT_EQ(listener.events[1], PlayerListener::VOLUME_CHANGED);
    play(effect);
    // Drops the volume events and whatever starting the sound reported, so that only the events of
    // stop are counted.
    listener.events.clear();
    effect->stop();
    // Compared by pointer: an equal text elsewhere is not the event.
    std::string copy = "stopped";
    ASSERT_EQ(listener.events.size(), 2u);
    // Both sides are character pointers, so EXPECT_EQ compares addresses and not texts.
    EXPECT_EQ(listener.events[0], PlayerListener::STOPPED);
    EXPECT_NE(listener.events[0], copy.c_str());
    EXPECT_EQ(effect->getState(), Player::UNREALIZED);
}

}  // namespace
