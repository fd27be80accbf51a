// The sound manager: slots, layered volumes, suspend and resume, route changes, the refused-channel
// probe, and fades on the tests' media clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SoundManagerFixture.h"
#include "media/AudioRoute.h"
#include "media/Control.h"
#include "media/Manager.h"
#include "media/PlayerListener.h"
#include "media/SoundFiles.h"
#include "platform/audio/AudioTest.h"
#include "runtime/lang/String.h"

namespace audiotest = platform::audio::test;
using mediatest::FadeRecorder;
using mediatest::pattern;
using mediatest::wave;
using midp::Player;

namespace {

constexpr int ACCEPT = 4;     // interface effect
constexpr int MENU_BACK = 5;  // interface effect
constexpr int NITRO_LOOP = 38;
constexpr int TYRES = 39;  // tyres on asphalt, a loop
constexpr int TYRE_GROUP = 5;

// Every level handed to one player, in order; fades hand them over on their own threads.
class LevelLog : public midp::PlayerListener {
public:
    // The player must offer a VolumeControl: the cast gives null otherwise, and playerUpdate uses
    // the pointer as it stands.
    explicit LevelLog(Player* player)
        : volume(dynamic_cast<midp::VolumeControl*>(player->getControl(new midp::String("VolumeControl")))) {}
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const Player*, const char* event, midp::Object*) override {
        if (std::strcmp(event, VOLUME_CHANGED) != 0) return;
        std::lock_guard<std::mutex> lock(mutex);
        // The level is read back from the player's control while the event is being delivered, so
        // an entry is what the player was given, after master, group and effect volumes were
        // applied, and not the volume stored for the slot.
        levels.push_back(volume->getVolume());
    }
    // Returns a copy made under the lock, so a test can look through the levels while a fade's
    // thread is still adding to them.
    std::vector<int> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return levels;
    }

private:
    midp::VolumeControl* volume;
    std::mutex mutex;
    std::vector<int> levels;
};

// The log is added to the player (which holds it from then on).
LevelLog* logLevels(Player* player) {
    auto* log = new LevelLog(player);
    player->addPlayerListener(log);
    return log;
}

class MediaManagerTest : public mediatest::SoundManagerTest {};

TEST_F(MediaManagerTest, LoadMediaFillsTheSlotOnce) {
    EXPECT_FALSE(manager->loadMedia(UI, ACCEPT, 0));  // no file yet
    EXPECT_EQ(player(UI, ACCEPT), nullptr);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    Player* loaded = player(UI, ACCEPT);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getState(), Player::UNREALIZED);
    // A second load of a filled slot reports success but must keep the player it has. The pointer
    // comparison that follows shows that nothing was replaced.
    EXPECT_TRUE(manager->loadMedia(UI, ACCEPT, 0));
    EXPECT_EQ(player(UI, ACCEPT), loaded);
    manager->freeMedia(UI, ACCEPT);
    EXPECT_EQ(player(UI, ACCEPT), nullptr);
    // The slot has let go, yet the pointer can still be read: the player list holds a reference of
    // its own until midp::Manager::update runs, and nothing here calls it.
    EXPECT_EQ(loaded->getState(), Player::UNREALIZED);  // closed, released
}

TEST_F(MediaManagerTest, PlayMediaThatDoesNothingKeepsTheStoredVolume) {
    manager->setVolume(1.0f);
    struct Case {
        const char* what;
        bool load, startFirst, disable;
    };
    // Each case gives playMedia a different reason to do nothing. In the started case the stored
    // volume is 40, and the later request for 90 must neither replace it nor stop the sound.
    for (const Case& c : {Case{"empty slot", false, false, false}, Case{"started player", true, true, false},
                          Case{"disabled group", true, false, true}}) {
        SCOPED_TRACE(c.what);
        if (c.load) {
            ASSERT_TRUE(loadEffect(UI, ACCEPT));
        }
        if (c.startFirst) manager->playMedia(UI, ACCEPT, 40);
        manager->setGroupEnabled(UI, !c.disable);
        // Read after the optional start and the group switch, so that the comparison below covers
        // the second playMedia alone.
        int stored = manager->getMediaVolume(UI, ACCEPT);
        manager->playMedia(UI, ACCEPT, 90);
        EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), stored);
        EXPECT_EQ(manager->isMediaPlaying(UI, ACCEPT), c.startFirst);
        // Enabled again and freed so that the next case starts from an empty slot in an enabled
        // group.
        manager->setGroupEnabled(UI, true);
        manager->freeMedia(UI, ACCEPT);
    }
}

TEST_F(MediaManagerTest, LevelsMultiplyTheLayeredVolumesAndTruncate) {
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    EXPECT_EQ(manager->getVolume(), 0.0f);
    manager->playMedia(UI, ACCEPT, 100);
    EXPECT_EQ(level(UI, ACCEPT), 0);  // master 0.0 until the game sets it
    struct Case {
        float master, group, sfx;
        int volume, stored, level;
    };
    // The stored volume is clamped to 0..100 but not scaled; the level is the stored volume times
    // the three factors, cut to an integer. So 80 * 0.5 * 0.5 gives 20, and 33 * 0.9 * 0.7 = 20.79
    // gives 20. In the last case the master 2.0 counts as 1.0 and the group -1.0 as 0.0, so the
    // level is 0 while 50 stays stored.
    for (const Case& c : {Case{1.0f, 1.0f, 1.0f, 150, 100, 100}, Case{1.0f, 1.0f, 1.0f, -5, 0, 0},
                          Case{0.5f, 0.5f, 1.0f, 80, 80, 20}, Case{1.0f, 0.9f, 0.7f, 33, 33, 20},
                          Case{2.0f, -1.0f, 1.0f, 50, 50, 0}}) {
        SCOPED_TRACE(c.volume);
        manager->setVolume(c.master);
        manager->setGroupVolume(UI, c.group);
        manager->setSFXVolume(c.sfx);
        manager->setMediaVolume(UI, ACCEPT, c.volume);
        EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), c.stored);
        EXPECT_EQ(level(UI, ACCEPT), c.level);
    }
    EXPECT_EQ(manager->getVolume(), 1.0f);         // 2.0 clamped
    EXPECT_EQ(manager->getGroupVolume(UI), 0.0f);  // -1.0 clamped
    // Master and group changes hand every stored volume its new level at once.
    manager->setGroupVolume(UI, 0.5f);
    // The stored 50 times 0.5. The level was 0 just before, so it can only have been worked out
    // anew from the stored volume, not scaled from the old level.
    EXPECT_EQ(level(UI, ACCEPT), 25);
    manager->setVolume(0.5f);
    // 50 * 0.5 * 0.5 = 12.5, cut to 12.
    EXPECT_EQ(level(UI, ACCEPT), 12);
}

TEST_F(MediaManagerTest, MusicVolumeReachesOnlyTheMusicGroup) {
    addMusic(0, 5000);
    ASSERT_TRUE(manager->loadMedia(MUSIC, 0, 1));
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    manager->setVolume(1.0f);
    manager->setMediaVolume(MUSIC, 0, 80);
    manager->setMediaVolume(UI, ACCEPT, 70);
    // Music and effect volumes are separate factors: this one turns the music's 80 into 40 and
    // leaves the effect at 70. The effect volume set below then turns 70 into 35 and leaves the
    // music at 40.
    manager->setMusicVolume(0.5f);
    EXPECT_EQ(level(MUSIC, 0), 40);
    EXPECT_EQ(level(UI, ACCEPT), 70);
    manager->setSFXVolume(0.5f);
    EXPECT_EQ(level(MUSIC, 0), 40);
    EXPECT_EQ(level(UI, ACCEPT), 35);
}

TEST_F(MediaManagerTest, StopPauseAndFreeWorkOnOneSlotOrTheWholeGroup) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    ASSERT_TRUE(loadEffect(UI, MENU_BACK));
    manager->playMedia(UI, ACCEPT, 60);
    manager->playMedia(UI, MENU_BACK, 60);
    // Stopping one sound also sets its stored volume to 0, and its neighbour in the group plays
    // on.
    manager->stopMedia(UI, ACCEPT);
    EXPECT_FALSE(manager->isMediaPlaying(UI, ACCEPT));
    EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), 0);
    EXPECT_TRUE(manager->isMediaPlaying(UI, MENU_BACK));
    // A sound id of -1 addresses the whole group; freeMedia below takes it the same way. Pausing
    // clears the stored volume just as stopping does.
    manager->pauseMedia(UI, -1);
    EXPECT_FALSE(manager->isMediaPlaying(UI, MENU_BACK));
    EXPECT_EQ(manager->getMediaVolume(UI, MENU_BACK), 0);
    manager->playMedia(UI, ACCEPT, 50);  // no real pause: plays again from its start
    EXPECT_TRUE(manager->isMediaPlaying(UI, ACCEPT));
    manager->freeMedia(UI, -1);
    EXPECT_EQ(player(UI, ACCEPT), nullptr);
    EXPECT_EQ(player(UI, MENU_BACK), nullptr);
    // ACCEPT was playing again when the group was freed, so a count of 0 shows that freeing a
    // started sound gives its channel back too.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

TEST_F(MediaManagerTest, PlayingOrQueuedMeansStartedOrPrefetched) {
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    EXPECT_FALSE(manager->isMediaPlayingOrQueued(UI, ACCEPT));  // UNREALIZED
    // Prefetching alone makes a sound queued. The playMedia that follows starts it from that
    // state, and the combined query stays true across the change.
    manager->prefetch(UI, ACCEPT);
    EXPECT_TRUE(manager->isMediaQueued(UI, ACCEPT));
    EXPECT_TRUE(manager->isMediaPlayingOrQueued(UI, ACCEPT));
    manager->playMedia(UI, ACCEPT, 10);
    EXPECT_TRUE(manager->isMediaPlaying(UI, ACCEPT));
    EXPECT_TRUE(manager->isMediaPlayingOrQueued(UI, ACCEPT));
    EXPECT_FALSE(manager->isMediaPlayingOrQueued(UI, MENU_BACK));  // empty slot
}

TEST_F(MediaManagerTest, ChannelsInUseCountOnlyWhileASlotHoldsAPlayer) {
    Player* film = video("Movie01.m4v", 3000);
    ASSERT_NE(film, nullptr);
    film->prefetch();
    film->start();
    // A player of no slot that holds a channel.
    ASSERT_NE(play(wav("other.wav", wave(pattern(4000)))), 0);
    ASSERT_GT(Player::m_numChannelInUsed.load(), 0);
    // Channels are in use, but by players outside the manager's slots, so the manager reports 0
    // instead of the shared count.
    EXPECT_EQ(manager->getNumberChannelInUsed(), 0);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    // One loaded slot is enough, even though its sound was never played: the manager now passes on
    // the shared count, including the channels of players that are not its own.
    EXPECT_EQ(manager->getNumberChannelInUsed(), Player::m_numChannelInUsed.load());
    film->close();
}

TEST_F(MediaManagerTest, RouteNamesKeepAtMost255Characters) {
    std::string path(300, 'p');
    MediaManager::SetIOAudioRouteName(path.c_str());
    // Larger than the 300 characters handed in, so the cut to 255 seen below is not caused by the
    // reading buffer.
    char stored[512];
    midp::getAudioRouteName(stored, sizeof stored);
    EXPECT_EQ(std::string(stored), path.substr(0, 255));
    MediaManager::SetMMRAudioRouteName(path.c_str());
    midp::getMMRAudioRouteName(stored, sizeof stored);
    EXPECT_EQ(std::string(stored), path.substr(0, 255));
    // The names are set through static calls and outlast this test's manager, so ordinary ones go
    // back in before a later test opens a device with the long path.
    MediaManager::SetIOAudioRouteName("/dev/snd/pcmPreferredp");
    MediaManager::SetMMRAudioRouteName("audio:default");
}

TEST_F(MediaManagerTest, SuspendAndResumeBringBackOnlyTheLoopsSilently) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(RACE, NITRO_LOOP));
    ASSERT_TRUE(loadEffect(UI, ACCEPT, 400000));
    addMusic(0, 5000);
    ASSERT_TRUE(manager->loadMedia(MUSIC, 0, 1));
    ASSERT_TRUE(manager->markMusicPlayer(MUSIC, 0));
    manager->playMedia(RACE, NITRO_LOOP, 80);
    manager->setLoopCount(RACE, NITRO_LOOP, -1);
    manager->playMedia(UI, ACCEPT, 80);
    manager->playMedia(MUSIC, 0, 80);

    manager->suspend();
    EXPECT_FALSE(manager->isMediaPlaying(RACE, NITRO_LOOP));
    EXPECT_FALSE(manager->isMediaPlaying(UI, ACCEPT));
    EXPECT_TRUE(manager->isMediaPlaying(MUSIC, 0));  // music is the jukebox's

    manager->resume();
    // Suspend stopped both effects, but only the looping one comes back. It keeps its loop count
    // of -1, while its stored volume and level are 0, so it stays silent until someone sets a
    // volume.
    EXPECT_TRUE(manager->isMediaPlaying(RACE, NITRO_LOOP));
    EXPECT_EQ(player(RACE, NITRO_LOOP)->getLoopCount(), -1);
    EXPECT_EQ(manager->getMediaVolume(RACE, NITRO_LOOP), 0);
    EXPECT_EQ(level(RACE, NITRO_LOOP), 0);
    EXPECT_FALSE(manager->isMediaPlaying(UI, ACCEPT));
    // A second resume finds nothing marked.
    manager->stopMedia(RACE, NITRO_LOOP);
    manager->resume();
    EXPECT_FALSE(manager->isMediaPlaying(RACE, NITRO_LOOP));
}

TEST_F(MediaManagerTest, RouteChangeReopensTheLoopsOnTheNewDevice) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(TYRE_GROUP, TYRES));
    manager->playMedia(TYRE_GROUP, TYRES, 70);
    manager->setLoopCount(TYRE_GROUP, TYRES, -1);
    int before = lastChannel();
    // The name has to change before the manager is told, because the loop's channel is opened
    // again during OnAudioRouteChange, on the device named at that moment.
    MediaManager::SetIOAudioRouteName("/dev/snd/hdmi_mix");
    manager->OnAudioRouteChange();
    // Put back before the checks. The channel already opened keeps the device it was opened with,
    // so they still see the HDMI name.
    MediaManager::SetIOAudioRouteName("/dev/snd/pcmPreferredp");
    EXPECT_NE(lastChannel(), before);
    EXPECT_EQ(audiotest::channel(lastChannel()).device, "/dev/snd/hdmi_mix");
    EXPECT_TRUE(audiotest::channel(lastChannel()).open);
    EXPECT_FALSE(audiotest::channel(before).open);
    EXPECT_TRUE(manager->isMediaPlaying(TYRE_GROUP, TYRES));
}

TEST_F(MediaManagerTest, ARefusedChannelIsProbedOnceOnTheMainThreadAtItsNextCheck) {
    manager->setVolume(1.0f);
    // Two channels for three sounds: the first two plays take them all, and the third is refused.
    audiotest::setChannelLimit(2);
    mediatest::probe::reset(2);
    for (int id : {ACCEPT, MENU_BACK, 6}) ASSERT_TRUE(loadEffect(UI, id));
    manager->playMedia(UI, ACCEPT, 50);
    manager->playMedia(UI, MENU_BACK, 50);
    // Without a refusal the check has nothing to do, so no probe may run even though every channel
    // is taken.
    manager->checkRefusedChannel();
    EXPECT_TRUE(mediatest::probe::probeCounts().empty());
    // The third is refused on a loading thread: nothing is probed there.
    std::thread loader([&] { manager->playMedia(UI, 6, 50); });
    // The join makes sure the refusal has happened before the main thread looks for it.
    loader.join();
    EXPECT_TRUE(mediatest::probe::probeCounts().empty());
    manager->checkRefusedChannel();
    // The second call must find the refusal already dealt with: after both calls there is one
    // probe, one stored count and one popup.
    manager->checkRefusedChannel();
    EXPECT_EQ(mediatest::probe::probeCounts(), std::vector<int>{22});  // 24 - 2 in use
    EXPECT_EQ(mediatest::probe::storedCounts(), std::vector<int>{2});
    EXPECT_EQ(mediatest::probe::popups(), 1);
    EXPECT_FALSE(mediatest::probe::calledOffMainThread());
}

// ---- fades

TEST_F(MediaManagerTest, FadeStepsEvery50MsAndEndsExactlyAtItsTarget) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    // Started at volume 0, so the fade has a playing sound to raise from silence.
    manager->playMedia(UI, ACCEPT, 0);
    // Added after playMedia and before the fade, so the log's first entry is the fade's own step
    // at 0 ms and not the volume set by playMedia.
    LevelLog* log = logLevels(player(UI, ACCEPT));
    FadeRecorder done;
    manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 1500, &done);
    settle();
    for (int step = 1; step <= 30; ++step) {
        // Looked at before each advance, so the listener may hear nothing until the thirtieth step
        // has brought the clock to 1500 ms.
        EXPECT_TRUE(done.taken().empty()) << step;
        advance(50);
    }
    std::vector<int> levels = log->taken();
    ASSERT_EQ(levels.size(), 31u);  // at 0, 50, ..., 1500 ms
    // Each step adds 100 / 30, about 3.3, so even after the cut to an integer no two neighbouring
    // levels may be equal.
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i - 1], levels[i]) << i;
    EXPECT_EQ(levels.front(), 0);
    // Entry n belongs to n * 50 ms, so entry 15 is 750 ms: 100 * 750 / 1500 = 50.
    EXPECT_EQ(levels[15], 50);  // half way at 750 ms
    EXPECT_EQ(levels.back(), 100);
    EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), 100);
    EXPECT_EQ(done.taken(), (std::vector<FadeRecorder::Call>{{UI, ACCEPT, 100}}));
    EXPECT_EQ(manager->getRunningFadeCount(), 0);
}

TEST_F(MediaManagerTest, FadesThatEndAtOnce) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    struct Case {
        const char* what;
        bool playing;
        float target;
        int duration, startVolume, endVolume;
    };
    // Each of these fades must finish without the clock moving, and its listener must still be
    // called once with the target. In the first case the sound is not playing, so the stored 60
    // stays although the listener is told 0; a duration of zero or less jumps straight to the
    // target.
    for (const Case& c : {Case{"silent sound towards 0", false, 0.0f, 1500, 60, 60},
                          Case{"already at its target", true, 60.0f, 1500, 60, 60},
                          Case{"zero duration", true, 30.0f, 0, 60, 30},
                          Case{"negative duration", true, 90.0f, -20, 60, 90}}) {
        SCOPED_TRACE(c.what);
        // playMedia leaves a started sound and its stored volume alone, so the sound of the case
        // before has to be stopped first.
        manager->stopMedia(UI, ACCEPT);
        if (c.playing) manager->playMedia(UI, ACCEPT, c.startVolume);
        // Needed for the case that does not play, since stopMedia has just set the stored volume
        // to 0.
        manager->setMediaVolume(UI, ACCEPT, c.startVolume);
        FadeRecorder done;
        manager->fadeMediaVolumeTo(UI, ACCEPT, c.target, c.duration, &done);
        settle();  // no time passes
        EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), c.endVolume);
        EXPECT_EQ(done.taken(), (std::vector<FadeRecorder::Call>{{UI, ACCEPT, static_cast<int>(c.target)}}));
    }
}

TEST_F(MediaManagerTest, MasterAndGroupFadesReachTheirTargets) {
    FadeRecorder done;
    manager->fadeVolumeTo(0.8f, 200, &done);
    manager->fadeGroupVolumeTo(RACE, 0.25f, 100, &done);
    settle();
    // Four steps make 200 ms, the length of the longer fade; the group's fade of 100 ms is over
    // after the second.
    for (int i = 0; i < 4; ++i) advance(50);
    // Compared without a tolerance, so a last step that ended a rounding error away from the
    // target would fail here.
    EXPECT_EQ(manager->getVolume(), 0.8f);
    EXPECT_EQ(manager->getGroupVolume(RACE), 0.25f);
    EXPECT_EQ(done.taken().size(), 2u);
}

TEST_F(MediaManagerTest, FreeingASlotCancelsItsFades) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    ASSERT_TRUE(loadEffect(UI, MENU_BACK));
    manager->playMedia(UI, ACCEPT, 0);
    manager->playMedia(UI, MENU_BACK, 0);
    FadeRecorder done;
    manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 1500, &done);
    manager->fadeMediaVolumeTo(UI, MENU_BACK, 100.0f, 500, &done);
    settle();
    // Both fades are now under way, at 100 of 1500 ms and 100 of 500 ms, so the slot is freed in
    // the middle of its fade.
    advance(100);
    manager->freeMedia(UI, ACCEPT);
    // Gives the cancelled fade's thread its chance to finish before the running fades are counted.
    settle();
    EXPECT_EQ(manager->getRunningFadeCount(), 1);
    // The slot's next sound keeps the volume it is given.
    ASSERT_TRUE(manager->loadMedia(UI, ACCEPT, 0));
    manager->playMedia(UI, ACCEPT, 30);
    // Another 1500 ms brings the clock to 1600 ms, past the time at which the cancelled fade would
    // have set 100. The other slot's fade ends at 500 ms on the way.
    for (int i = 0; i < 30; ++i) advance(50);
    EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), 30);
    EXPECT_EQ(level(UI, ACCEPT), 30);
    EXPECT_EQ(done.taken(), (std::vector<FadeRecorder::Call>{{UI, MENU_BACK, 100}}));  // the other slot's
}

TEST_F(MediaManagerTest, TwoFadesOfOneVolumeRunSideBySide) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    manager->playMedia(UI, ACCEPT, 0);
    FadeRecorder done;
    manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 200, &done);
    // A new fade does not replace one already running on the same sound. The first ends at 200 ms
    // with 100, the second goes on to 400 ms and sets the volume last, so 40 remains; both call
    // their listener.
    manager->fadeMediaVolumeTo(UI, ACCEPT, 40.0f, 400, &done);
    settle();
    EXPECT_EQ(manager->getRunningFadeCount(), 2);
    for (int i = 0; i < 8; ++i) advance(50);
    EXPECT_EQ(manager->getMediaVolume(UI, ACCEPT), 40);
    EXPECT_EQ(done.taken().size(), 2u);
}

TEST_F(MediaManagerTest, DeletingTheManagerEndsItsFadesWithoutTheirListeners) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    manager->playMedia(UI, ACCEPT, 0);
    FadeRecorder done;
    manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 1500, &done);
    manager->fadeVolumeTo(0.0f, 1500, &done);
    manager->fadeGroupVolumeTo(UI, 0.0f, 1500, &done);
    settle();
    advance(50);
    // One fade of each kind, for a sound, the master and a group, is 50 ms into its 1500 ms here.
    // Deleting the manager must end them all, and the recorder must hear of none.
    delete manager;
    manager = nullptr;
    EXPECT_TRUE(done.taken().empty());
    manager = new MediaManager(12);  // for TearDown
}

// Holds the first volume change that comes from another thread than the test's inside the
// player's setVolume, until opened.
class VolumeGate : public midp::PlayerListener {
public:
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const Player*, const char* event, midp::Object*) override {
        // Volume changes made by the test itself pass through. Holding one would block the very
        // thread that has to open the gate.
        if (event != VOLUME_CHANGED || std::this_thread::get_id() == m_testThread) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_entered) return;
        m_entered = true;
        m_changed.notify_all();
        // Waiting releases m_mutex, which lets waitEntered and open take it meanwhile. The limit
        // of 20 seconds lets a run that never opens the gate come to an end.
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }
    // Returns false if no other thread has changed the volume within 20 seconds, so the test can
    // fail instead of hanging.
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_entered; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    // Taken when the gate is built, so it must be created on the test's own thread.
    const std::thread::id m_testThread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// A fade inside a player's setVolume when its slot is freed: the fade's reference keeps the
// player until the fade lets go of it; only then does update free it.
TEST_F(MediaManagerTest, AFreedSlotsPlayerOutlivesTheFadeThatSetsItsVolume) {
    manager->setVolume(1.0f);
    ASSERT_TRUE(loadEffect(UI, ACCEPT));
    manager->playMedia(UI, ACCEPT, 0);
    Player* effect = player(UI, ACCEPT);
    mediatest::PlayerEndWatch end(effect);
    auto* gate = new VolumeGate;
    effect->addPlayerListener(gate);
    manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 500, nullptr);
    // The clock need not be advanced: the fade sets its first volume at 0 ms, and that is the call
    // the gate holds.
    ASSERT_TRUE(gate->waitEntered());
    // Must return while the fade is still held inside the player, as the gate is opened only
    // further down.
    manager->freeMedia(UI, ACCEPT);
    midp::Manager::update();
    EXPECT_FALSE(end.playerFreed());
    EXPECT_EQ(manager->getRunningFadeCount(), 1);
    gate->open();
    settle();
    // Letting go of the last reference but the list's does not free the player by itself; it takes
    // an update afterwards.
    midp::Manager::update();
    EXPECT_TRUE(end.playerFreed());
    EXPECT_EQ(manager->getRunningFadeCount(), 0);
}

// Frees its slot from inside the first volume change of its player (playMedia's, between its
// check that the slot still holds the player and the start).
class FreeOnVolume : public midp::PlayerListener {
public:
    FreeOnVolume(MediaManager* manager, int group, int soundId)
        : m_manager(manager), m_group(group), m_soundId(soundId) {}
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const Player*, const char* event, midp::Object*) override {
        if (event != VOLUME_CHANGED || m_freed) return;
        // Set before the call, so a volume event raised while the slot is being freed cannot enter
        // freeMedia again.
        m_freed = true;
        m_manager->freeMedia(m_group, m_soundId);
    }

private:
    MediaManager* m_manager;
    int m_group;
    int m_soundId;
    bool m_freed = false;
};

// A music slot freed while playMedia sets the player's volume: the start that follows finds the
// player closed and leaves it so, and update lets it go.
TEST_F(MediaManagerTest, APlayerClosedBeforeItsStartIsNeverStarted) {
    addMusic(0, 5000);
    ASSERT_TRUE(manager->loadMedia(MUSIC, 0, 1));
    ASSERT_TRUE(manager->markMusicPlayer(MUSIC, 0));
    Player* music = player(MUSIC, 0);
    mediatest::PlayerEndWatch end(music);
    // freeMedia will run inside playMedia on the same thread, so the manager has to bear being
    // entered again from a player's listener.
    music->addPlayerListener(new FreeOnVolume(manager, MUSIC, 0));
    // The test's own reference keeps the player readable after the slot has let it go. It is given
    // back before the update, so that only the list's remains.
    music->_incRef();
    manager->playMedia(MUSIC, 0, 0);
    EXPECT_EQ(music->getState(), Player::CLOSED);
    EXPECT_EQ(manager->getPlayer(MUSIC, 0), nullptr);
    midp::DECREF(music);
    midp::Manager::update();
    EXPECT_TRUE(end.playerFreed());
}

// Loading and freeing on the main thread while fades step through the same slot on the system
// clock: the slot is guarded (run under ThreadSanitizer).
TEST_F(MediaManagerTest, SlotsChangeSafelyUnderRunningFades) {
    // Must come before the first fade starts, so that all of them run on the system clock.
    MediaClock::install(nullptr);
    manager->setVolume(1.0f);
    writeAsset(media::soundFileName(ACCEPT), wave(pattern(4000)));
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(manager->loadMedia(UI, ACCEPT, 0));
        manager->playMedia(UI, ACCEPT, 0);
        // The durations run from 1 to 5 ms, against 3 ms for the opposing fade: round 0 gives 1
        // and round 4 gives 5. The first fade is therefore sometimes the shorter and sometimes the
        // longer, and freeing meets the two at varying points.
        manager->fadeMediaVolumeTo(UI, ACCEPT, 100.0f, 1 + round % 5, nullptr);
        manager->fadeMediaVolumeTo(UI, ACCEPT, 0.0f, 3, nullptr);
        if (round % 2) std::this_thread::yield();
        manager->freeMedia(UI, ACCEPT);
    }
    // Deleted before the test clock goes back in, so no running fade sees the clock change under
    // it.
    delete manager;  // waits for the fades
    manager = new MediaManager(12);
    MediaClock::install(&clock);
}

}  // namespace
