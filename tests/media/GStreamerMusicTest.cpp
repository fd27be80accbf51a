// One music track of the sample folder through the sound manager on the GStreamer renderer (fake
// audio sink): it loads, knows its duration at once, plays and fades in to 100.
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundManagerFixture.h"
#include "media/JukeboxTrack.h"
#include "media/Manager.h"
#include "media/PlayerIPhoneCoreAudio.h"
#include "media/SoundFiles.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/lang/String.h"
#include "tests/TestPaths.h"

namespace mmrtest = platform::mmr::test;

namespace {

class GStreamerMusicTest : public mediatest::SoundManagerTest {};

TEST_F(GStreamerMusicTest, FirstTrackLoadsPlaysAndFadesIn) {
    const std::string name = media::soundFileName(0);
    std::filesystem::copy_file(std::string(VOSKET_RESPACK_DIR) + "/media/" + name, assetPath(name));
    platform::mmr::Settings gst;
    gst.backend = platform::mmr::Backend::GStreamer;
    gst.audioSink = platform::mmr::AudioSink::Fake;
    platform::mmr::configure(gst);
    // A connection of its own for the players, on GStreamer (connections keep their backend).
    if (void* earlier = midp::Manager::GetMMRConnection()) {
        platform::mmr::mmr_disconnect(static_cast<platform::mmr::mmr_connection_t*>(earlier));
    }
    midp::initializeMMR();
    manager->setVolume(1.0f);

    auto* track = new JukeboxTrack(manager, MUSIC, 0);
    INCREF(track);
    track->startTrack(0);
    auto* music = dynamic_cast<midp::PlayerIPhoneCoreAudio*>(player(MUSIC, 0));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isMusicPlayer());
    EXPECT_GT(track->getTrackDurationMicros(), 1000000);  // known when the start returns
    EXPECT_TRUE(manager->isMediaPlaying(MUSIC, 0));
    const std::string context = music->getContextName()->c_str();
    EXPECT_TRUE(mmrtest::context(context).playing);
    EXPECT_EQ(mmrtest::context(context).input, assetPath(name));

    settle();
    for (int step = 0; step < 30; ++step) advance(50);
    EXPECT_EQ(manager->getMediaVolume(MUSIC, 0), 100);
    EXPECT_EQ(level(MUSIC, 0), 100);
    EXPECT_DOUBLE_EQ(mmrtest::context(context).pipelineVolume, 1.0);

    track->stopTrack();
    EXPECT_EQ(player(MUSIC, 0), nullptr);
    EXPECT_FALSE(mmrtest::context(context).exists);
    DECREF(track);
}

}  // namespace
