// The PCM effect player on the null device: formats, chunk placement, one-shots and loops, the
// channel limit, pitch, volume, route changes, and failures at every step of a selection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "media/AudioRoute.h"
#include "media/Manager.h"
#include "runtime/lang/String.h"
#include "tests/TestPaths.h"

namespace audio = platform::audio;
namespace audiotest = platform::audio::test;
using midp::Player;
using midp::PlayerIPhoneCoreAudioWav;
using midp::PlayerListener;

namespace {

using mediatest::MediaTest;
using mediatest::pattern;
using mediatest::wave;

constexpr int64_t kFrame = 20000;  // 20 ms per update

class StopListener : public PlayerListener {
public:
    // The listener lives on a test's stack, so it takes a reference to itself that it never gives
    // back. References taken and dropped by a player then cannot bring its count to zero.
    StopListener() { _incRef(); }
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const Player*, const char* event, midp::Object*) override {
        if (event == PlayerListener::STOPPED) ++stopped;
    }
    // How many STOPPED events have arrived. Tests compare it with exact numbers, so an event sent
    // twice fails as surely as a missing one.
    int stopped = 0;
};

class WavPlayerTest : public MediaTest {
protected:
    // Plays a one-shot to its end: what the channel played.
    std::string playOut(const std::string& name, const std::string& file) {
        PlayerIPhoneCoreAudioWav* player = wav(name, file);
        int id = play(player);
        // EXPECT and not ASSERT, because a failing googletest ASSERT returns without a value and
        // this function returns a string.
        EXPECT_NE(id, 0) << name;
        // 200 updates of 20 ms are 4 s, or 176400 bytes of 16-bit mono at 22050 Hz. Files given to
        // this helper must play for less than that, or the UNREALIZED check below fails.
        run(player, 200, kFrame);
        EXPECT_EQ(player->getState(), Player::UNREALIZED) << name;
        // The player has closed its channel by now. The test device still keeps the played bytes
        // under the channel's id, so the id has to be taken before the run.
        return mediatest::bytes(audiotest::played(id));
    }
    // Prefetches a player whose sound is to be refused: what it printed on both streams.
    std::string prefetchOutput(PlayerIPhoneCoreAudioWav* player, const std::string& name) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // prefetch answers 1 although the sound is refused, so callers have to look at the
        // player's state to learn the outcome. The answer 0 is what a full channel count gives.
        EXPECT_EQ(player->prefetch(), 1) << name;
        // stdout is buffered, so what the player printed is pushed to the captured stream before
        // the capture ends.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }
};

TEST_F(WavPlayerTest, FormatChunkChoosesTheChannelFormat) {
    struct Case {
        int bits, tag, format;
    };
    // Tags 6 and 7 decide the format whatever the bit depth says: tag 7 with 16 bits is still
    // MU_LAW. With tag 1 the bit depth decides, and a depth without a format of its own, such as
    // 12, plays as S16_LE.
    const Case cases[] = {{8, 1, audio::SND_PCM_SFMT_U8},      {16, 1, audio::SND_PCM_SFMT_S16_LE},
                          {24, 1, audio::SND_PCM_SFMT_S24_LE}, {32, 1, audio::SND_PCM_SFMT_S32_LE},
                          {12, 1, audio::SND_PCM_SFMT_S16_LE}, {8, 6, audio::SND_PCM_SFMT_A_LAW},
                          {16, 7, audio::SND_PCM_SFMT_MU_LAW}};
    for (const Case& c : cases) {
        std::string name = "fmt" + std::to_string(c.bits) + "_" + std::to_string(c.tag) + ".wav";
        PlayerIPhoneCoreAudioWav* player = wav(name, wave(pattern(480), c.bits, c.tag));
        int id = play(player);
        ASSERT_NE(id, 0) << name;
        audiotest::Channel channel = audiotest::channel(id);
        EXPECT_EQ(channel.format, c.format) << name;
        EXPECT_EQ(channel.rate, 22050);
        EXPECT_EQ(channel.voices, 1);
        EXPECT_EQ(channel.startMode, audio::SND_PCM_START_GO);
        // The channel's name keeps 31 characters. The fixed text takes 23 of them, so only the
        // first 8 characters of the folder's path are left in it.
        EXPECT_EQ(channel.name, std::string("Wave playback channel: " + m_folder).substr(0, 31));
        player->stop();
    }
}

TEST_F(WavPlayerTest, ChunksAroundTheDataDoNotChangeWhatPlays) {
    const std::string data = pattern(10000);
    // The length 9 keeps the zero bytes of the literal, which would otherwise end the string after
    // \x05. The chunk holds an INAM entry of five bytes, "tone" and its terminator.
    const std::string list = mediatest::chunk("LIST", "INFOINAM" + std::string("\x05\0\0\0tone\0", 9));
    const std::string odd = mediatest::chunk("junk", "abc");
    // RIFF pads a chunk of odd size with one byte so that the next starts at an even offset. This
    // one, written by hand, leaves the pad out: the following chunk header starts right after
    // "abc", and the player has to find it there as well.
    const std::string oddUnpadded = "junk" + std::string("\x03\0\0\0", 4) + "abc";
    struct Case {
        const char* name;
        std::string file;
    };
    // Each file carries the same data, so the expected sound never changes. A chunk before the
    // data must be stepped over by its exact size, and the bytes of a chunk after it must not be
    // played as sound.
    const Case cases[] = {{"plain.wav", wave(data)},
                          {"list_before.wav", wave(data, 16, 1, {list})},
                          {"list_after.wav", wave(data, 16, 1, {}, {list})},
                          {"odd_padded.wav", wave(data, 16, 1, {odd})},
                          {"odd_unpadded.wav", wave(data, 16, 1, {oddUnpadded})},
                          {"both.wav", wave(data, 16, 1, {list, odd}, {list})}};
    for (const Case& c : cases) EXPECT_EQ(playOut(c.name, c.file), data) << c.name;
}

TEST_F(WavPlayerTest, OneShotStopsAtTheFirstUpdateAfterItsChannelRanDry) {
    const std::string data = pattern(22050);  // 0.25 s at 44100 bytes a second
    PlayerIPhoneCoreAudioWav* player = wav("shot.wav", wave(data));
    StopListener listener;
    player->addPlayerListener(&listener);
    int id = play(player);
    ASSERT_NE(id, 0);
    // The count is static, shared by all players, so it has to be back at zero once this one has
    // ended.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 1);
    int updates = 0;
    // The update comes before the clock moves, so each update in the loop sees a channel that has
    // not run dry yet and must not report a stop. The limit of 100 ends the loop if the underrun
    // never comes.
    while (audiotest::channel(id).status != audio::SND_PCM_STATUS_UNDERRUN && updates < 100) {
        player->update(false);
        EXPECT_EQ(listener.stopped, 0);
        audiotest::advance(kFrame);
        ++updates;
    }
    ASSERT_LT(updates, 100);
    // The clock alone ends nothing for the player: the channel is dry, but the player learns of it
    // only in this update. It then tells its listener once, closes the channel and gives back its
    // place in the count.
    player->update(false);
    EXPECT_EQ(listener.stopped, 1);
    EXPECT_EQ(player->getState(), Player::UNREALIZED);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
    EXPECT_FALSE(audiotest::channel(id).open);
    EXPECT_EQ(mediatest::bytes(audiotest::played(id)), data);
}

TEST_F(WavPlayerTest, LoopsRepeatTheirDataExactly) {
    // Shorter than one chunk (4096 bytes), a few chunks, and whole chunks.
    for (int size : {2, 1000, 4095, 10002, 3 * 4096}) {
        const std::string data = pattern(size, size);
        PlayerIPhoneCoreAudioWav* player = wav("loop" + std::to_string(size) + ".wav", wave(data));
        StopListener listener;
        player->addPlayerListener(&listener);
        // The loop count -1 means without end, so in this test only stop() ends the sound.
        int id = play(player, -1);
        ASSERT_NE(id, 0);
        run(player, 40, kFrame);
        std::string played = mediatest::bytes(audiotest::played(id));
        // 40 updates of 20 ms play about 35280 bytes. At the size of 2 bytes that is thousands of
        // passes through the data, and at 3 * 4096 still more than two, so each size crosses its
        // seam.
        EXPECT_GT(played.size(), 30000u) << size;
        // The whole played stream is compared, so one byte lost or doubled at a seam shifts the
        // rest and fails. With 4095 bytes the seam falls inside a 16-bit sample, and the bytes
        // must still follow each other without a gap.
        EXPECT_EQ(played, mediatest::repeated(data, played.size())) << size;
        EXPECT_EQ(listener.stopped, 0);
        EXPECT_EQ(player->getState(), Player::STARTED);
        player->stop();
    }
}

TEST_F(WavPlayerTest, LoopThatRanDryGoesOn) {
    const std::string data = pattern(7000);
    // The channel is prepared again and the loop goes on where it stopped; when that fails, the
    // sound starts again from its beginning on a new channel, silent until a volume is set.
    for (bool prepareFails : {false, true}) {
        PlayerIPhoneCoreAudioWav* player = wav("dry.wav", wave(data));
        StopListener listener;
        player->addPlayerListener(&listener);
        int id = play(player, -1);
        ASSERT_NE(id, 0);
        // The volume tells the two outcomes apart later: a channel that is prepared again keeps
        // 90, while a new selection starts at 0.
        player->setVolume(90);
        run(player, 3, kFrame);
        // Two seconds pass without an update, so nothing refills the channel and it plays out all
        // it was given.
        audiotest::advance(2000000);
        ASSERT_EQ(audiotest::channel(id).status, audio::SND_PCM_STATUS_UNDERRUN);
        // Only the next prepare call fails. The failure is set after the first selection has made
        // its own prepare call, so it hits the recovery.
        if (prepareFails) audiotest::failNext("snd_pcm_plugin_prepare");
        run(player, 10, kFrame);
        EXPECT_EQ(player->getState(), Player::STARTED);
        // The newest channel's id. It equals the old id when the same channel was prepared again,
        // and differs when the player had to open another.
        int now = lastChannel();
        EXPECT_EQ(now != id, prepareFails);
        EXPECT_EQ(listener.stopped, prepareFails ? 1 : 0);
        EXPECT_EQ(player->getVolume(), prepareFails ? 0 : 90);
        std::string played = mediatest::bytes(audiotest::played(now));
        EXPECT_GT(played.size(), data.size());
        // On the old channel the bytes from before and after the gap have to join without a loss
        // or a repeat. On a new channel the record starts empty, so it has to begin with the first
        // byte of the data.
        EXPECT_EQ(played, mediatest::repeated(data, played.size())) << prepareFails;
        EXPECT_EQ(audiotest::channel(now).status, audio::SND_PCM_STATUS_RUNNING);
        player->stop();
    }
}

TEST_F(WavPlayerTest, TheTwentyFifthChannelIsRefused) {
    std::vector<PlayerIPhoneCoreAudioWav*> players;
    for (int i = 0; i < 25; ++i) players.push_back(wav("fx" + std::to_string(i) + ".wav", wave(pattern(64))));
    // The sounds are only 64 bytes long, about 1.5 ms, but no clock moves and no player is updated
    // here, so all 24 keep their channels.
    for (int i = 0; i < 24; ++i) ASSERT_NE(play(players[i]), 0) << i;
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 24);
    testing::internal::CaptureStdout();
    // A full count is answered with 0, unlike a refusal by the device, where prefetch answers 1.
    // The player stays REALIZED, so the same call can simply be made again once a channel is free.
    EXPECT_EQ(players[24]->prefetch(), 0);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("Maximum number of used channel(24) has been reach! - ABORTING SelectSound(" + m_folder),
        std::string::npos)
        << out;
    EXPECT_EQ(players[24]->getState(), Player::REALIZED);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 24);
    EXPECT_EQ(audiotest::openChannelCount(), 24);
    // One given back makes room.
    players[0]->stop();
    EXPECT_EQ(players[24]->prefetch(), 1);
    EXPECT_EQ(players[24]->getState(), Player::PREFETCHED);
}

// Prefetches another player the first time it hears "volumeChanged": a selection tells it before
// it opens its channel, so the other selection runs inside this one, past its channel check.
class SelectInside : public PlayerListener {
public:
    explicit SelectInside(Player* other) : m_other(other) { _incRef(); }
    midp::Class* getClass() override { return nullptr; }
    void playerUpdate(const Player*, const char* event, midp::Object*) override {
        // Only the first volumeChanged starts the other selection. A second one would overwrite
        // the answer that the test is after.
        if (event != PlayerListener::VOLUME_CHANGED || answer != -1) return;
        answer = m_other->prefetch();
    }
    // What the other player's prefetch returned, 0 or 1. The value -1 means that it has not been
    // asked yet.
    int answer = -1;

private:
    // Held without a reference, so the other player has to outlive this listener.
    Player* m_other;
};

TEST_F(WavPlayerTest, TwoSelectionsNeverPassTheLastChannelTogether) {
    // 23 channels are taken, so exactly one is left for the two selections below.
    for (int i = 0; i < 23; ++i)
        ASSERT_NE(play(wav("fx" + std::to_string(i) + ".wav", wave(pattern(64)))), 0);
    PlayerIPhoneCoreAudioWav* first = wav("first.wav", wave(pattern(64)));
    PlayerIPhoneCoreAudioWav* second = wav("second.wav", wave(pattern(64)));
    SelectInside inside(second);
    first->addPlayerListener(&inside);
    testing::internal::CaptureStdout();
    // The first selection passes its check with 23 in use and sends volumeChanged, and the second
    // selection runs to its end inside that call. It can only be refused there if the first has
    // already claimed the 24th place, before its own channel is open.
    EXPECT_EQ(first->prefetch(), 1);
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // The first took the last channel; the second was refused by the count, not by the device,
    // so no "too few channels" popup follows.
    EXPECT_EQ(inside.answer, 0);
    EXPECT_NE(out.find("ABORTING SelectSound(" + m_folder), std::string::npos) << out;
    // m_channelRefused stands for a refusal by the device alone. A selection turned away by the
    // count must leave it false on both players.
    EXPECT_FALSE(first->m_channelRefused);
    EXPECT_FALSE(second->m_channelRefused);
    EXPECT_EQ(first->getState(), Player::PREFETCHED);
    EXPECT_EQ(second->getState(), Player::REALIZED);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 24);
    EXPECT_EQ(audiotest::openChannelCount(), 24);
    // The first player still holds its channel and outlives this function, while the listener is
    // on the stack. It is taken out of the list so that no later event reaches a destroyed object.
    first->m_listeners.removeElement(&inside);
}

TEST_F(WavPlayerTest, DeviceRefusingParametersMarksTheChannelRefused) {
    // The device now gives out one channel, far below the players' own limit of 24. The second
    // selection therefore passes the count and is refused by the device itself.
    audiotest::setChannelLimit(1);
    PlayerIPhoneCoreAudioWav* first = wav("a.wav", wave(pattern(64)));
    PlayerIPhoneCoreAudioWav* second = wav("b.wav", wave(pattern(64)));
    ASSERT_NE(play(first), 0);
    EXPECT_FALSE(second->m_channelRefused);
    // The answer is 1 here as well, so only the flag and the state show that the selection failed.
    EXPECT_EQ(second->prefetch(), 1);
    EXPECT_TRUE(second->m_channelRefused);
    EXPECT_NE(second->getState(), Player::PREFETCHED);
    // The place that the second player claimed has been given back; only the first player's
    // remains.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 1);
    EXPECT_EQ(audiotest::openChannelCount(), 1);
}

TEST_F(WavPlayerTest, FailureAtEachSelectionStepKeepsTheChannelCountRight) {
    struct Case {
        const char* call;
        bool selected;
    };
    // The flag says whether the player still ends up PREFETCHED. Only a failed prepare leaves the
    // selection standing; a failure of any other call here undoes it.
    const Case cases[] = {
        {"snd_pcm_open_name", false},    {"snd_pcm_info", false},          {"snd_pcm_nonblock_mode", false},
        {"snd_pcm_plugin_info", false},  {"snd_pcm_plugin_params", false}, {"snd_pcm_plugin_prepare", true},
        {"snd_pcm_plugin_setup", false}, {"snd_mixer_open", false},        {"snd_mixer_set_filter", false}};
    // A second player holds one channel throughout, so the expected base is 1 and not 0. That
    // shows a failed selection which gives back too much as well as one which gives back too
    // little.
    PlayerIPhoneCoreAudioWav* other = wav("other.wav", wave(pattern(64)));
    ASSERT_NE(play(other), 0);
    for (const Case& c : cases) {
        PlayerIPhoneCoreAudioWav* player = wav(std::string(c.call) + ".wav", wave(pattern(20000)));
        audiotest::failNext(c.call);
        EXPECT_EQ(player->prefetch(), 1) << c.call;
        EXPECT_EQ(player->getState() == Player::PREFETCHED, c.selected) << c.call;
        // Two with the surviving selection, otherwise one. The count has to be right already here,
        // before close() is called.
        EXPECT_EQ(Player::m_numChannelInUsed.load(), c.selected ? 2 : 1) << c.call;
        // Closing gives back whatever the failed selection left open.
        player->close();
        // For the surviving selection close() lowers the count from 2 to 1. For a failed one it
        // must not lower it again.
        EXPECT_EQ(Player::m_numChannelInUsed.load(), 1) << c.call;
        EXPECT_EQ(audiotest::openChannelCount(), 1) << c.call;
        // The one mixer still open belongs to the other player. A selection that fails after its
        // mixer was opened must not leave that mixer behind.
        EXPECT_EQ(audiotest::openMixerCount(), 1) << c.call;
    }
}

TEST_F(WavPlayerTest, DamagedFilesAreRefusedWithOneLine) {
    const std::string riff = "RIFF" + std::string("\x40\0\0\0", 4) + "WAVE";
    const std::string fmt = mediatest::chunk("fmt ", mediatest::fmtPayload(1, 1, 22050, 16));
    const std::string data = mediatest::chunk("data", pattern(64));
    struct Case {
        const char* name;
        std::string file;
    };
    // The sizes are little-endian. Read as a signed 32-bit number, f0 ff ff ff is -16, and a
    // reader adding it to its position would walk backwards; 00 00 00 80 is the lowest such
    // number. In "short.wav" the literal becomes a string without a length, so it ends at its
    // first zero and the file has five bytes. "cut_header.wav" stops after two of the eight bytes
    // of a chunk header.
    const Case cases[] = {
        {"empty.wav", ""},
        {"short.wav", "RIFF\x04\0\0\0"},
        {"not_riff.wav", "RIFX" + riff.substr(4) + fmt + data},
        {"no_fmt.wav", riff + data},
        {"small_fmt.wav",
         riff + mediatest::chunk("fmt ", mediatest::fmtPayload(1, 1, 22050, 16).substr(0, 12)) + data},
        {"no_voices.wav", riff + mediatest::chunk("fmt ", mediatest::fmtPayload(1, 0, 22050, 16)) + data},
        {"no_rate.wav", riff + mediatest::chunk("fmt ", mediatest::fmtPayload(1, 1, 0, 16)) + data},
        {"no_data.wav", riff + fmt},
        {"huge_list.wav", riff + fmt + "LIST" + std::string("\xf0\xff\xff\xff", 4) + data},
        {"negative_list.wav", riff + fmt + "LIST" + std::string("\0\0\0\x80", 4) + data},
        {"huge_fmt.wav",
         riff + "fmt " + std::string("\xff\xff\xff\xff", 4) + mediatest::fmtPayload(1, 1, 22050, 16)},
        {"cut_header.wav", riff + fmt + "da"},
    };
    for (const Case& c : cases) {
        PlayerIPhoneCoreAudioWav* player = wav(c.name, c.file);
        // Damage does not keep the player from being made; the file is judged in prefetch.
        ASSERT_NE(player, nullptr) << c.name;
        const std::string out = prefetchOutput(player, c.name);
        EXPECT_NE(player->getState(), Player::PREFETCHED) << c.name;
        EXPECT_EQ(Player::m_numChannelInUsed.load(), 0) << c.name;
        // The newlines of both streams are counted together, so a second message fails the test
        // whichever stream it goes to.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
        EXPECT_NE(out.find(c.name), std::string::npos) << out;
        player->close();
        EXPECT_EQ(audiotest::openChannelCount(), 0) << c.name;
    }
}

// A sound's name given to a named pipe, a folder, a link to itself or a sparse file of 4 GB: the
// selection neither waits on the pipe nor reads the huge file; one line names the file and says why.
TEST_F(WavPlayerTest, ASoundThatIsNotAFileOfItsKindIsRefusedWithOneLine) {
    const std::string riff = "RIFF" + std::string("\x40\0\0\0", 4) + "WAVE";
    // A complete, playable sound. Where it stays in place, a refusal cannot come from its
    // contents.
    const std::string whole = riff + mediatest::chunk("fmt ", mediatest::fmtPayload(1, 1, 22050, 16)) +
                              mediatest::chunk("data", pattern(64));
    struct Case {
        const char* name;
        const char* words;
        // Puts the odd object at the given path. All but the one for "huge.wav" need the name to
        // be free; that one stretches the file already there.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"pipe.wav", "is a named pipe, not a file",
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"folder.wav", "is a folder, not a file",
         [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"loop.wav", "Too many levels of symbolic links",
         [](const std::string& p) { std::filesystem::create_symlink("loop.wav", p); }},
        {"huge.wav", "is 4294967296 bytes, more than the 67108864 bytes a sound may be",
         [](const std::string& p) { std::filesystem::resize_file(p, 4ULL << 30); }},
    };
    for (const Case& c : cases) {
        PlayerIPhoneCoreAudioWav* player = wav(c.name, whole);
        ASSERT_NE(player, nullptr) << c.name;
        const std::string path = assetPath(c.name);
        // mkfifo, create_directory and create_symlink fail when a file has the name, so it goes
        // first. resize_file needs an existing file: "huge.wav" keeps its valid start and grows to
        // 4294967296 bytes, a size whose low 32 bits are all zero, so a 32-bit size would read 0.
        if (std::string(c.name) != "huge.wav") std::filesystem::remove(path);
        c.make(path);
        // Opening a named pipe for reading normally waits for a writer, and none exists here, so a
        // selection that did so would hang in this call.
        const std::string out = prefetchOutput(player, c.name);
        EXPECT_NE(player->getState(), Player::PREFETCHED) << c.name;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
        EXPECT_NE(out.find(path + ": "), std::string::npos) << out;
        // For the link the words are the system's own error text; for the others they name the
        // kind or the size that was found.
        EXPECT_NE(out.find(c.words), std::string::npos) << out;
        player->close();
        EXPECT_EQ(audiotest::openChannelCount(), 0) << c.name;
        EXPECT_EQ(Player::m_numChannelInUsed.load(), 0) << c.name;
    }
}

TEST_F(WavPlayerTest, DataSizesPastTheFileAreCutToTheBytesPresent) {
    // The RIFF size says 64 bytes although 3000 bytes of data follow. Everything is still expected
    // to play, so this field must not limit what is read.
    const std::string riff = "RIFF" + std::string("\x40\0\0\0", 4) + "WAVE";
    const std::string fmt = mediatest::chunk("fmt ", mediatest::fmtPayload(1, 1, 22050, 16));
    const std::string present = pattern(3000);
    // As little-endian numbers these are 2147483647, 4294967295, 2147483648 and 10000, each more
    // than the 3000 bytes present. The second and third are negative when read as signed. Unlike
    // an oversized LIST chunk, an oversized data chunk is not refused.
    for (const char* size : {"\xff\xff\xff\x7f", "\xff\xff\xff\xff", "\0\0\0\x80", "\x10\x27\0\0"}) {
        // The explicit length 4 copies the zero bytes too; without it "\x10\x27\0\0" would give
        // only two of the four size bytes.
        std::string file = riff + fmt + "data" + std::string(size, 4) + present;
        EXPECT_EQ(playOut("cut.wav", file), present);
    }
}

TEST_F(WavPlayerTest, ReleasedPlayerHoldsNoSampleData) {
    PlayerIPhoneCoreAudioWav* player = wav("big.wav", wave(pattern(50000)));
    ASSERT_NE(play(player), 0);
    // The whole data is held in memory, with one chunk of 4096 bytes on top.
    EXPECT_EQ(player->bufferBytes(), 50000 + 4096);
    player->stop();
    EXPECT_EQ(player->bufferBytes(), 0);
    // The next play reads the file again.
    ASSERT_NE(play(player), 0);
    EXPECT_EQ(player->bufferBytes(), 50000 + 4096);
}

TEST_F(WavPlayerTest, VolumeReachesEveryPresentChannelOfTheGroup) {
    PlayerIPhoneCoreAudioWav* player = wav("vol.wav", wave(pattern(64)));
    int id = play(player);
    ASSERT_NE(id, 0);
    EXPECT_EQ(player->getVolume(), 0);  // a new selection is silent until a volume is set
    struct Case {
        int volume, level;
    };
    for (const Case& c : {Case{100, audio::MIXER_MAX}, Case{0, audio::MIXER_MIN}, Case{10, 8 * 46},
                          Case{400, audio::MIXER_MAX}, Case{1, audio::MIXER_MIN}}) {
        player->setVolume(c.volume);
        audiotest::Channel channel = audiotest::channel(id);
        // A mono sound has only the front left channel in its mixer group. The mask is asserted
        // first because the level checked next means something only for a channel that is present.
        ASSERT_EQ(channel.mixerChannels, audio::SND_MIXER_CHN_MASK_FRONT_LEFT);
        // Volumes above 100 give the same level as 100, and 1 gives the same lowest level as 0.
        EXPECT_EQ(channel.levels[audio::SND_MIXER_CHN_FRONT_LEFT], c.level) << c.volume;
    }
}

TEST_F(WavPlayerTest, EngineSoundFollowsItsPitchWithinItsChunk) {
    PlayerIPhoneCoreAudioWav* player = wav("car_cruise_lo.wav", wave(pattern(30000)));
    int id = play(player, -1);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(player->isEngineSound());
    // Unlike the plain sounds above, which use START_GO, this channel starts once it is full, and
    // its converter is set up for pitch.
    EXPECT_EQ(audiotest::channel(id).startMode, audio::SND_PCM_START_FULL);
    EXPECT_EQ(audiotest::channel(id).srcMode, audio::SND_SRC_MODE_PITCH);
    run(player, 2, kFrame);
    auto names = audiotest::callNames();
    // As long as no pitch has been set, updates must not touch the converter.
    EXPECT_EQ(std::count(names.begin(), names.end(), "snd_pcm_plugin_update_src"), 0);
    struct Case {
        float factor;
        int level;
    };
    // Out-of-range factors are cut to what the converter plays; the chunk never outgrows its buffer.
    for (const Case& c : {Case{1.5f, 500}, Case{1.0f, 0}, Case{0.75f, -250}, Case{9.0f, 3000},
                          Case{0.5f, -500}, Case{1.5f, 500}}) {
        // The level is the factor's distance from 1 in thousandths: 0.75 gives -250 and 1.5 gives
        // 500. A factor of 9 would give 8000 and is cut to 3000.
        player->setPitchFactor(c.factor);
        run(player, 10, kFrame);
        EXPECT_EQ(audiotest::channel(id).srcLevel, c.level) << c.factor;
    }
    std::string played = mediatest::bytes(audiotest::played(id));
    // The record holds the bytes written to the channel, before the converter changes their pitch.
    // It must therefore be the plain data repeated, whatever factors were set on the way.
    EXPECT_EQ(played, mediatest::repeated(pattern(30000), played.size()));
    // Played again, the sound's new channel gets the pitch it still has.
    player->stop();
    // stop() closed the channel but the player keeps its factor. The last one set was 1.5, so the
    // new channel has to reach 500 without another setPitchFactor.
    int again = play(player, -1);
    run(player, 10, kFrame);
    EXPECT_EQ(audiotest::channel(again).srcLevel, 500);
}

// In a race the engine's pitch moves every frame between 0.95 and 2.2; the channel takes every
// chunk the player's count of fragments says it has room for, so no write falls short (each one
// would print the engine's "UPDATE(3)" line) and the loop never runs dry.
TEST_F(WavPlayerTest, EngineSoundWritesAreNeverShortWhateverItsPitch) {
    PlayerIPhoneCoreAudioWav* player = wav("car_cruise_hi.wav", wave(pattern(22050)));
    int id = play(player, -1);
    ASSERT_NE(id, 0);
    testing::internal::CaptureStdout();
    // 900 frames of 33333 microseconds are about 30 s, or ten climbs through a gear.
    for (int frame = 0; frame < 900; ++frame) {
        // Up through a gear in 3 s, then the next gear from lower down; a little jitter.
        const float revs = static_cast<float>(frame % 90) / 90.0f;
        // The factor climbs from 0.95 to about 2.21 in 90 frames and then falls back to 0.95 in a
        // single frame. That jump is the hardest moment, as the channel's rate of consumption
        // changes at once.
        player->setPitchFactor(0.95f + 1.25f * revs + 0.01f * static_cast<float>(frame % 3));
        run(player, 1, 33333);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    size_t shortWrites = 0;
    // Each search starts one character after the last hit, so every occurrence is counted once.
    for (size_t at = out.find("UPDATE(3)"); at != std::string::npos; at = out.find("UPDATE(3)", at + 1))
        ++shortWrites;
    EXPECT_EQ(shortWrites, 0u) << out.substr(0, 400);
    EXPECT_EQ(audiotest::channel(id).underruns, 0);
    EXPECT_EQ(out.find("SND_PCM_STATUS_UNDERRUN"), std::string::npos);
}

TEST_F(WavPlayerTest, ChangedDeviceClosesThePlayer) {
    PlayerIPhoneCoreAudioWav* player = wav("siren_loop.wav", wave(pattern(8000)));
    int id = play(player, -1);
    ASSERT_NE(id, 0);
    run(player, 3, kFrame);
    // The device reports a change on this channel. The player has to notice it in a later update
    // and close, even though the sound is an endless loop.
    audiotest::raiseChange(id);
    run(player, 3, kFrame);
    EXPECT_FALSE(audiotest::channel(id).open);
    EXPECT_EQ(player->getState(), Player::UNREALIZED);
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 0);
}

TEST_F(WavPlayerTest, RouteChangeReopensOnTheNewDevice) {
    PlayerIPhoneCoreAudioWav* loop = wav("loop.wav", wave(pattern(8000)));
    // 80000 bytes last about 1.8 s and only 40 ms pass before the change, so the one-shot is still
    // in the middle of its sound.
    PlayerIPhoneCoreAudioWav* shot = wav("shot.wav", wave(pattern(80000)));
    ASSERT_NE(play(loop, -1), 0);
    ASSERT_NE(play(shot), 0);
    loop->setVolume(80);
    run(loop, 2, kFrame);
    // The route is set before the players are told, since they open their new channels on the
    // device it names. It is global and is set back below, so that later tests do not start on
    // HDMI.
    midp::setAudioRouteName(audio::HDMI_DEVICE);
    loop->OnAudioRouteChange();
    // Taken between the two calls: once the one-shot reopens, lastChannel() gives that player's
    // channel instead.
    int loopChannel = lastChannel();
    shot->OnAudioRouteChange();
    midp::setAudioRouteName(audio::PREFERRED_DEVICE);
    EXPECT_EQ(loop->getState(), Player::STARTED);
    EXPECT_EQ(loop->getVolume(), 0);
    // Only the loop starts again by itself. The one-shot gets a channel on the new device but
    // waits there without playing.
    EXPECT_EQ(shot->getState(), Player::PREFETCHED);
    EXPECT_EQ(audiotest::channel(loopChannel).device, audio::HDMI_DEVICE);
    EXPECT_EQ(audiotest::channel(lastChannel()).device, audio::HDMI_DEVICE);
    // Two and not four: each player gave back its old channel when it took the new one.
    EXPECT_EQ(Player::m_numChannelInUsed.load(), 2);
    EXPECT_EQ(audiotest::openChannelCount(), 2);
}

TEST_F(WavPlayerTest, GeneratedEngineLoopPlaysSeamlessly) {
    std::ifstream in(std::string(VOSKET_RESPACK_DIR) + "/sounds/sfx_911_cruise_med.wav", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes are the plain WAV header: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the
    // head of the data chunk.
    ASSERT_GT(file.size(), 44u);
    PlayerIPhoneCoreAudioWav* player = wav("sfx_911_cruise_med.wav", file);
    int id = play(player, -1);
    ASSERT_NE(id, 0);
    run(player, 60, kFrame);
    std::string played = mediatest::bytes(audiotest::played(id));
    EXPECT_GT(played.size(), file.size());
    // The data is taken to start at byte 44 and to run to the end of the file. A sound generated
    // with a further chunk before or after its data would fail here although it plays correctly.
    EXPECT_EQ(played, mediatest::repeated(file.substr(44), played.size()));
}

}  // namespace
