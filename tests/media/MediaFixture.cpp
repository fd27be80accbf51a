/*
 * Supplies what the media tests share: builders for WAVE bytes, a gate that holds renderer
 * attaches, a watch on a player's lifetime and the base fixture. Setup gives the file system,
 * audio device and renderer a fresh state. The player helpers write the asset first and then
 * create the player by name. Teardown closes the players and lets the manager update before it
 * checks that channels, mixers and contexts are gone.
 */
#include "MediaFixture.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "media/Manager.h"
#include "platform/mmr/MmrTest.h"
#include "platform/pps/Pps.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/String.h"

namespace mediatest {

namespace {

// Writes the lowest byte first, as RIFF fields need: 22050 (0x5622) in 4 bytes gives 22 56 00 00.
std::string le(uint32_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

}  // namespace

// How long a held attach may wait for the test: far beyond any call that does not wait for it.
constexpr auto kHeldAttachBound = std::chrono::seconds(20);

struct HeldAttaches::State {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    bool openedByWatchdog = false;
    std::thread watchdog;
};

HeldAttaches::HeldAttaches() : m_state(new State) {
    platform::mmr::test::holdAttaches();
    m_state->watchdog = std::thread([s = m_state] {
        std::unique_lock<std::mutex> lock(s->mutex);
        // True means the test released the gate in time; false means the bound ran out, and the
        // watchdog opens it.
        if (s->done.wait_for(lock, kHeldAttachBound, [s] { return s->ended; })) return;
        // Set before the gate opens and under the mutex, so a call freed by the watchdog cannot
        // return and still find the gate reported as held.
        s->openedByWatchdog = true;
        platform::mmr::test::releaseAttaches();
    });
}

HeldAttaches::~HeldAttaches() {
    // Releasing first ends the watchdog's wait; otherwise the join could last the whole bound. The
    // state is deleted only after the join because the thread uses it until then. A test may
    // already have released, so this can be the second call.
    release();
    m_state->watchdog.join();
    delete m_state;
}

bool HeldAttaches::waitFor(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kHeldAttachBound;
    while (platform::mmr::test::heldAttaches() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool HeldAttaches::stillHeld() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->openedByWatchdog;
}

void HeldAttaches::release() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->ended = true;
    }
    m_state->done.notify_all();
    platform::mmr::test::releaseAttaches();
}

std::string chunk(const std::string& id, const std::string& payload) {
    // The size field leaves out the pad byte: a payload of 3 bytes is stored as size 3 but takes 8
    // + 3 + 1 = 12 bytes.
    std::string out = id + le(static_cast<uint32_t>(payload.size()), 4) + payload;
    if (payload.size() % 2) out += '\0';
    return out;
}

std::string fmtPayload(int tag, int channels, int rate, int bits) {
    // Bytes per frame, with the sample width rounded up to whole bytes: 2 channels of 12 bits give
    // 2 * 2 = 4.
    int align = channels * ((bits + 7) / 8);
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
}

std::string wave(const std::string& data, int bits, int tag, const std::vector<std::string>& before,
                 const std::vector<std::string>& after) {
    std::string body = "WAVE" + chunk("fmt ", fmtPayload(tag, 1, 22050, bits));
    for (const std::string& c : before) body += c;
    body += chunk("data", data);
    for (const std::string& c : after) body += c;
    // The RIFF size counts "WAVE" and the chunks but not its own 8-byte header: 4 data bytes alone
    // make 4 + 24 + 12 = 40, in a file of 48 bytes.
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string pattern(int count, int seed) {
    std::string out;
    // The i / 251 term shifts the next block by one, so blocks differ too: with seed 1, byte 0 is
    // 13 and byte 251 is 14.
    for (int i = 0; i < count; ++i) out += static_cast<char>((i * 7 + seed * 13 + i / 251) % 251);
    return out;
}

std::string repeated(const std::string& data, size_t count) {
    std::string out;
    while (out.size() < count) out += data;
    return out.substr(0, count);
}

std::string bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

namespace {

class SilentListener : public midp::PlayerListener {
public:
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const midp::Player*, const char*, midp::Object*) override {}
};

}  // namespace

PlayerEndWatch::PlayerEndWatch(midp::Player* player) : m_listener(new SilentListener) {
    midp::INCREF(m_listener);
    player->addPlayerListener(m_listener);
}

PlayerEndWatch::~PlayerEndWatch() {
    midp::DECREF(m_listener);
}

bool PlayerEndWatch::playerFreed() const {
    // The one reference left is the watch's own, so the player has dropped the one it held as long
    // as it lived.
    return m_listener->getRefCount() == 1;
}

void MediaTest::SetUp() {
    ASSERT_TRUE(m_dir.made());
    m_folder = m_dir.path();
    std::filesystem::create_directories(m_folder + "/app/native/res");
    midp::test::setBaseFolder(m_folder.c_str());
    platform::audio::test::reset();
    platform::pps::setRoot(m_folder + "/pps");
    platform::mmr::test::reset();
}

void MediaTest::TearDown() {
    for (int i = 0; i < midp::Manager::getPlayerCount(); ++i) {
        midp::Player* player = midp::Manager::getPlayer(i);
        player->close();
        midp::DECREF(player);
    }
    // Players nothing holds any more go now, so the next test starts with only the held ones.
    midp::Manager::update();
    EXPECT_EQ(midp::Player::m_numChannelInUsed.load(), 0);
    EXPECT_EQ(platform::audio::test::openChannelCount(), 0);
    EXPECT_EQ(platform::audio::test::openMixerCount(), 0);
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
    // Reset after the check, so a leaked count fails this test without carrying over into the
    // next.
    midp::Player::m_numChannelInUsed = 0;
    midp::test::setBaseFolder(nullptr);
}

void MediaTest::writeAsset(const std::string& name, const std::string& contents) {
    std::ofstream(assetPath(name), std::ios::binary) << contents;
}

midp::Player* MediaTest::create(const std::string& name) {
    return midp::Manager::createPlayer(new midp::String(name.c_str()));
}

std::string MediaTest::assetPath(const std::string& name) const {
    return m_folder + "/app/native/res/" + name;
}

midp::PlayerIPhoneCoreAudio* MediaTest::music(const std::string& name, int64_t durationMs) {
    writeAsset(name, "");
    // The file is empty, so the duration comes from this entry, made under the same path before
    // the player is created.
    platform::mmr::test::addMedium(assetPath(name), durationMs);
    return dynamic_cast<midp::PlayerIPhoneCoreAudio*>(create(name));
}

midp::PlayerIPhoneVideo* MediaTest::video(const std::string& name, int64_t durationMs) {
    writeAsset(name, "");
    platform::mmr::test::addMedium(assetPath(name), durationMs);
    return dynamic_cast<midp::PlayerIPhoneVideo*>(create(name));
}

midp::PlayerIPhoneCoreAudioWav* MediaTest::wav(const std::string& name, const std::string& contents) {
    writeAsset(name, contents);
    return dynamic_cast<midp::PlayerIPhoneCoreAudioWav*>(create(name));
}

int MediaTest::play(midp::PlayerIPhoneCoreAudioWav* player, int loopCount) {
    player->setLoopCount(loopCount);
    player->prefetch();
    player->start();
    std::vector<int> ids = platform::audio::test::channelIds();
    // The last id is taken as the channel just opened. The state check keeps a player that failed
    // to start from returning another player's channel.
    return player->getState() == midp::Player::STARTED && !ids.empty() ? ids.back() : 0;
}

void MediaTest::run(midp::Player* player, int times, int64_t micros) {
    for (int i = 0; i < times; ++i) {
        // The update comes before the step, so the last step is not followed by one: 3 times 50000
        // updates at 0, 50000 and 100000 and ends at 150000.
        player->update(false);
        platform::audio::test::advance(micros);
    }
}

int MediaTest::lastChannel() {
    std::vector<int> ids = platform::audio::test::channelIds();
    return ids.empty() ? 0 : ids.back();
}

}  // namespace mediatest
