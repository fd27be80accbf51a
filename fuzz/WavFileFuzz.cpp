// libFuzzer target: a .wav file's RIFF reading and the PCM effect player's selection and streaming
// over arbitrary bytes, on the null device. Whatever the file holds, a stopped player must give
// its channel and mixer back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/Player.h"
#include "media/PlayerIPhoneCoreAudioWav.h"
#include "platform/audio/AudioTest.h"
#include "runtime/lang/String.h"
#include "tests/support/TempDir.h"

namespace audiotest = platform::audio::test;

namespace {

struct Players {
    testsupport::TempDir dir{"wav-fuzz"};
    std::string folder;
    midp::PlayerIPhoneCoreAudioWav* effect;
    midp::PlayerIPhoneCoreAudioWav* engine;

    Players() {
        if (!dir.made()) std::abort();
        folder = dir.path();
        effect = make(folder + "/fx.wav");
        engine = make(folder + "/car_cruise_lo.wav");
        audiotest::reset();
        std::freopen("/dev/null", "w", stdout);  // the players' messages
    }

    static midp::PlayerIPhoneCoreAudioWav* make(const std::string& path) {
        auto* player = new midp::PlayerIPhoneCoreAudioWav(new midp::String(path.c_str()));
        player->_incRef();
        return player;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Players players;
    const bool engine = size % 2 == 1;
    midp::PlayerIPhoneCoreAudioWav* player = engine ? players.engine : players.effect;
    std::FILE* file = std::fopen(player->getResourceURL()->c_str(), "wb");
    if (!file) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    player->setLoopCount(size % 3 == 0 ? -1 : 0);
    player->prefetch();
    player->start();
    for (int i = 0; i < 4; ++i) {
        if (engine && size > 0) player->setPitchFactor(static_cast<float>(data[i % size]) / 64.0f);
        player->update(false);
        audiotest::advance(40000);
    }
    player->stop();
    player->close();
    if (midp::Player::m_numChannelInUsed.load() != 0 || audiotest::openChannelCount() != 0 ||
        audiotest::openMixerCount() != 0 || player->bufferBytes() != 0)
        std::abort();
    audiotest::reset();
    return 0;
}
