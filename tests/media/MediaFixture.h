#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/PlayerIPhoneCoreAudio.h"
#include "media/PlayerIPhoneCoreAudioWav.h"
#include "media/PlayerIPhoneVideo.h"
#include "platform/audio/AudioTest.h"
#include "tests/support/TempDir.h"

namespace mediatest {

// One RIFF chunk with its pad byte when odd.
std::string chunk(const std::string& id, const std::string& payload);
// A PCM "fmt " chunk's 16 bytes.
std::string fmtPayload(int tag, int channels, int rate, int bits);
// A RIFF/WAVE file: "fmt ", the `before` chunks, "data", the `after` chunks.
std::string wave(const std::string& data, int bits = 16, int tag = 1,
                 const std::vector<std::string>& before = {}, const std::vector<std::string>& after = {});
// `count` bytes of a pattern that never repeats within 251 bytes.
std::string pattern(int count, int seed = 1);
// The first `count` bytes of `data` repeated.
std::string repeated(const std::string& data, size_t count);
std::string bytes(const std::vector<uint8_t>& v);

// Records the events it hears, by pointer; the test holds it (count it up once).
class RecordingListener : public midp::PlayerListener {
public:
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const midp::Player* player, const char* event, midp::Object* data) override {
        events.push_back(event);
        EXPECT_NE(player, nullptr);
        EXPECT_EQ(data, nullptr);
    }
    std::vector<const char*> events;
};

// The scripted renderer's attaches held at their gate (platform::mmr::test::holdAttaches) for the
// life of the object. A watchdog opens the gate should the test's own calls still run after a
// generous bound: a call that waits for the held attach then returns after the gate opened, and
// stillHeld() tells, so such a call fails the test instead of hanging it.
class HeldAttaches {
public:
    HeldAttaches();
    ~HeldAttaches();
    HeldAttaches(const HeldAttaches&) = delete;
    HeldAttaches& operator=(const HeldAttaches&) = delete;

    // Waits until `count` attaches wait at the gate; false if they did not come within the bound.
    bool waitFor(int count);
    // Whether the gate is still closed: no call of the test had to wait for the attach.
    bool stillHeld();
    // Opens the gate.
    void release();

private:
    struct State;
    State* m_state;
};

// Tells whether a player has been freed: it listens to the player, which holds it until its end,
// while the watch holds another reference.
class PlayerEndWatch {
public:
    explicit PlayerEndWatch(midp::Player* player);
    ~PlayerEndWatch();
    PlayerEndWatch(const PlayerEndWatch&) = delete;
    PlayerEndWatch& operator=(const PlayerEndWatch&) = delete;

    bool playerFreed() const;

private:
    midp::PlayerListener* m_listener;
};

// Media tests: a resource folder and a PPS root of their own, a fresh null device and a fresh
// scripted renderer on the tests' clocks, and every player closed at the end (which must give
// every channel and every renderer context back).
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes an asset file into the resource folder.
    void writeAsset(const std::string& name, const std::string& contents);
    midp::Player* create(const std::string& name);
    // Writes and creates a PCM effect player.
    midp::PlayerIPhoneCoreAudioWav* wav(const std::string& name, const std::string& contents);
    // Writes an (empty) asset, gives the scripted renderer a medium of `durationMs` at its path and
    // creates a music or a video player for it.
    midp::PlayerIPhoneCoreAudio* music(const std::string& name, int64_t durationMs);
    midp::PlayerIPhoneVideo* video(const std::string& name, int64_t durationMs);
    std::string assetPath(const std::string& name) const;
    // Prefetches and starts it; the channel it opened (0 when none).
    int play(midp::PlayerIPhoneCoreAudioWav* player, int loopCount = 0);
    // update, then the clock on by `micros`, `times` times.
    void run(midp::Player* player, int times, int64_t micros);
    static int lastChannel();

    testsupport::TempDir m_dir{"media"};
    std::string m_folder;
};

}  // namespace mediatest
