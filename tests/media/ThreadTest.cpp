// The players across threads: creation on loading threads while the main thread updates, volume
// changes from a fade thread while the main thread streams and stops, and music started on a
// track-start thread while the main thread updates and a fade thread stops and closes it.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "MediaFixture.h"
#include "media/Manager.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/lang/String.h"

namespace audiotest = platform::audio::test;
using midp::Manager;
using midp::Player;
using midp::PlayerIPhoneCoreAudioWav;

namespace {

using mediatest::MediaTest;
using mediatest::pattern;
using mediatest::wave;

class ThreadTest : public MediaTest {};

TEST_F(ThreadTest, PlayersCreatedOnThreeThreadsWhileUpdating) {
    PlayerIPhoneCoreAudioWav* playing = wav("loop.wav", wave(pattern(5000)));
    // Loops without end, so this player is being streamed during the whole creation phase.
    ASSERT_NE(play(playing, -1), 0);
    writeAsset("fx.wav", wave(pattern(100)));
    // Counts the looping player too, so the players made below take the indexes from `before` up.
    const int before = Manager::getPlayerCount();
    constexpr int kPerThread = 20;
    std::vector<std::vector<Player*>> made(3);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // `t` is captured by value because the loop changes it. Each thread writes only to its own
        // made[t], so the inner vectors need no lock.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) made[t].push_back(create("fx.wav"));
            done.fetch_add(1);
        });
    }
    // Keeps updating for as long as any creator is at work, so additions to the list overlap with
    // walks over it.
    while (done.load() < 3) {
        Manager::update();
        audiotest::advance(5000);
    }
    for (std::thread& thread : threads) thread.join();
    Manager::update();
    EXPECT_EQ(Manager::getPlayerCount(), before + 3 * kPerThread);
    std::set<Player*> listed;
    for (int i = before; i < Manager::getPlayerCount(); ++i) {
        Player* player = Manager::getPlayer(i);
        listed.insert(player);
        // Gives back the reference that came with getPlayer.
        midp::DECREF(player);
    }
    for (const auto& list : made) {
        // The total could be right with one player listed twice and another lost; looking each one
        // up rules that out.
        for (Player* player : list) EXPECT_EQ(listed.count(player), 1u);
    }
    EXPECT_EQ(playing->getState(), Player::STARTED);
}

TEST_F(ThreadTest, VolumeFromAnotherThreadWhileStreamingAndStopping) {
    PlayerIPhoneCoreAudioWav* player = wav("siren_loop.wav", wave(pattern(6000)));
    std::atomic<bool> fading{true};
    // Changes the volume without pause, through 0 to 100 and round again, while the main thread
    // plays, streams and stops the same player.
    std::thread fade([&] {
        int volume = 0;
        while (fading.load()) player->setVolume(volume++ % 101);
    });
    for (int round = 0; round < 5; ++round) {
        // The stop of the round before left the player UNREALIZED, so each round goes through a
        // whole start again.
        ASSERT_NE(play(player, -1), 0);
        run(player, 10, 20000);
        player->stop();
        EXPECT_EQ(player->getState(), Player::UNREALIZED);
    }
    fading.store(false);
    fade.join();
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

TEST_F(ThreadTest, MusicStartedOnOneThreadWhileUpdatedAndClosedOnOthers) {
    writeAsset("track.mp3", "");
    // The medium lasts 200 ms and the main loop moves the clock 20 ms a pass, so a track can reach
    // its end in about ten passes, in the midst of other starts and closes.
    platform::mmr::test::addMedium(assetPath("track.mp3"), 200);
    constexpr int kTracks = 40;
    std::mutex mutex;
    std::deque<Player*> started;  // handed from the track-start thread to the fade thread
    std::atomic<int> closed{0};

    std::thread trackStart([&] {
        for (int i = 0; i < kTracks; ++i) {
            Player* track = create("track.mp3");
            track->setIsMusicPlayer(true);
            // Odd tracks loop and every third one, from 0, has a negative media time. Six tracks
            // in a row cover each mix: track 0 plays once with a seek, track 3 loops with one.
            track->setLoopCount(i % 2 ? -1 : 0);
            track->setMediaTime(i % 3 ? 0 : -1500000);
            track->prefetch();
            track->start();
            // The result is not needed; the call reads the metadata while other threads update and
            // advance the renderer.
            dynamic_cast<midp::PlayerIPhoneCoreAudio*>(track)->getDuration();
            // Handed over only after its start has returned, so the fade thread never stops a
            // track that is still starting.
            std::lock_guard<std::mutex> lock(mutex);
            started.push_back(track);
        }
    });
    std::thread fade([&] {
        while (closed.load() < kTracks) {
            Player* track = nullptr;
            {
                // The lock covers just the queue. It is let go before the yield and the stop, so
                // neither holds up the track-start thread.
                std::lock_guard<std::mutex> lock(mutex);
                if (!started.empty()) {
                    track = started.front();
                    started.pop_front();
                }
            }
            if (!track) {
                std::this_thread::yield();
                continue;
            }
            auto* volume =
                dynamic_cast<midp::VolumeControl*>(track->getControl(new midp::String("VolumeControl")));
            for (int level = 0; level <= 100; level += 25) volume->setVolume(level);
            track->stop();
            // Stop has already closed the track, so this second close must not give its channel
            // back again; the final count would show it.
            track->close();
            closed.fetch_add(1);
        }
    });
    // Runs until the fade thread has closed the last track, so neither join below waits on work
    // that still needs the main loop.
    while (closed.load() < kTracks) {
        Manager::update();
        platform::mmr::test::advance(20);
    }
    trackStart.join();
    fade.join();
    Manager::update();
    // After forty starts and closes, a channel released twice or not at all, or a context left
    // behind, shows up in these two counts.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
}

}  // namespace
