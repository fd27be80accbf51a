// The PCM effect player's streaming: each update copies the next fragments of the sample data into
// the channel, loops or ends the sound, and follows the engine sounds' pitch.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/PlayerIPhoneCoreAudioWav.h"
#include "runtime/lang/String.h"

namespace audio = platform::audio;

namespace midp {

namespace {

// The rate converter's level for a pitch factor: (factor - 1) / 0.001, truncated. Factors outside
// what the converter plays (0.001 to 4) are cut to it first, so no level overflows.
int pitchLevel(float factor) {
    double level = (static_cast<double>(factor) - 1.0) / 0.001;
    if (std::isnan(level)) return 0;
    return static_cast<int>(std::clamp(level, -999.0, 3000.0));
}

}  // namespace

void PlayerIPhoneCoreAudioWav::update(bool) {
    Followup followup;
    {
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        followup = stream();
    }
    switch (followup) {
        case Followup::Stop:
            stop();
            break;
        case Followup::Close:
            close();
            break;
        case Followup::Recover:
            RecoverFromErrorState();
            break;
        case Followup::None:
            break;
    }
}

// Whether the channel's ring has room for the budget's fragments, from the fragment being played
// and the player's own count of the fragments written.
bool PlayerIPhoneCoreAudioWav::roomInRing(int playingFragment, int fragmentCount) const {
    if (fragmentCount <= 0) return false;
    int w = m_writeFragment;
    if (playingFragment <= w && w < fragmentCount) return w + m_budget - fragmentCount < playingFragment;
    return w < playingFragment - 1 - m_budget;
}

// Copies `count` bytes of the data from the copy offset into the chunk. Past the end of the data
// the copy goes on from its start, as often as needed: a loop shorter than a chunk repeats whole.
void PlayerIPhoneCoreAudioWav::fillChunk(int copyOffset, int count) {
    int filled = 0;
    int from = copyOffset;
    while (filled < count) {
        int n = std::min(count - filled, m_dataSize - from);
        std::memcpy(m_chunk + filled, m_data + from, static_cast<size_t>(n));
        filled += n;
        from = 0;
    }
}

PlayerIPhoneCoreAudioWav::Followup PlayerIPhoneCoreAudioWav::stream() {
    if (!m_pcm || !m_mixer || !m_file) return Followup::None;
    if (m_engineSound && m_engineStartCounter >= ENGINE_FAST_UPDATES) {
        m_budget = ENGINE_BUDGET;
    } else {
        if (m_engineSound) ++m_engineStartCounter;
        m_budget = BUDGET;
    }
    if (m_state != STARTED) return Followup::None;

    audio::snd_pcm_channel_setup_t setup{};
    setup.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    setup.mixer_gid = &m_group.gid;
    int rc = audio::snd_pcm_plugin_setup(m_pcm, &setup);
    if (rc < 0) {
        std::fprintf(stderr, "snd_pcm_plugin_setup failed: %s\n", audio::snd_strerror(rc));
        return Followup::None;
    }
    audio::snd_pcm_channel_status_t status{};
    status.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    audio::snd_pcm_plugin_status(m_pcm, &status);
    // The device behind the channel went away: the channel can only close. Waiting for a short
    // write would wait for ever when the ring holds no room.
    if (status.status == audio::SND_PCM_STATUS_CHANGE) return Followup::Close;

    const bool looping = m_loopCount == -1;
    if (looping && status.status == audio::SND_PCM_STATUS_UNDERRUN) {
        std::printf(
            "PlayerIPhoneCoreAudioWav - WARNING: Channel state fall in SND_PCM_STATUS_UNDERRUN instead of "
            "being "
            "SND_PCM_STATUS_RUNNING resURL:%s\n",
            m_resURL->c_str());
        if (audio::snd_pcm_plugin_prepare(m_pcm, audio::SND_PCM_CHANNEL_PLAYBACK) < 0) {
            std::perror(
                "PlayerIPhoneCoreAudioWav - HOUSTON FATAL ERROR: We failed to re-prepare the channel!\n");
            return Followup::Recover;
        }
        audio::snd_pcm_plugin_status(m_pcm, &status);
        if (status.status != audio::SND_PCM_STATUS_PREPARED) {
            std::printf(
                "PlayerIPhoneCoreAudioWav - HOUSTON FATAL ERROR: We have failed by all means to put back "
                "channel in "
                "SND_PCM_STATUS_RUNNING state. Current channel status=%i. Now trying to stop and restart "
                "playback.\n",
                status.status);
            return Followup::Recover;
        }
        m_writeFragment = 0;
    }

    const int playing = status.frag;
    const int fragments = setup.buf.block.frags;
    if (roomInRing(playing, fragments) &&
        (status.status == audio::SND_PCM_STATUS_RUNNING || status.status == audio::SND_PCM_STATUS_UNDERRUN) &&
        (m_readPosition >= m_dataSize || m_remaining <= 0)) {
        if (looping) {
            m_readPosition = 0;
            m_remaining = 1;
        } else if (status.status == audio::SND_PCM_STATUS_UNDERRUN) {
            return Followup::Stop;  // its last fragment has played out
        }
    }

    for (int pass = 0; pass < m_budget; ++pass) {
        if (!roomInRing(playing, fragments) || m_readPosition >= m_dataSize || m_remaining <= 0 || !m_pcm)
            break;
        if (!m_mixer || m_state != STARTED) return Followup::None;

        if (m_engineSound && m_pitchFactor != m_lastPitchFactor) {
            m_lastPitchFactor = m_pitchFactor;
            int length = audio::snd_pcm_plugin_update_src(m_pcm, &setup, pitchLevel(m_pitchFactor));
            // The converter asks for one frame to four fragments; the chunk buffer bounds it.
            if (length > 0) m_chunkLength = std::min(length, m_chunkCapacity);
        }

        if (m_readPosition < 0 || m_readPosition > m_dataSize) m_readPosition = 0;
        m_copyOffset = m_readPosition;
        int count = looping ? m_chunkLength : std::min(m_dataSize - m_readPosition, m_chunkLength);
        fillChunk(m_copyOffset, count);
        m_remaining = count;

        ssize_t written = audio::snd_pcm_plugin_write(m_pcm, m_chunk, static_cast<size_t>(m_remaining));
        if (m_engineSound && written < m_remaining) {
            audio::snd_pcm_channel_status_t now{};
            now.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
            if (audio::snd_pcm_plugin_status(m_pcm, &now) < 0) {
                std::printf("PlayerIPhoneCoreAudioWav - UPDATE - underrun: playback channel status error\n");
            }
            std::printf("UPDATE(3): %s, mDataBuffer: %p, readMoreData: %d, status.status: %d\n",
                        m_resURL->c_str(), static_cast<void*>(m_chunk), m_remaining, now.status);
        }
        ssize_t accepted = std::max<ssize_t>(written, 0);
        if (written < m_remaining) {
            audio::snd_pcm_channel_status_t now{};
            now.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
            if (audio::snd_pcm_plugin_status(m_pcm, &now) < 0) {
                std::printf("PlayerIPhoneCoreAudioWav - UPDATE - underrun: playback channel status error\n");
            }
            if (now.status == audio::SND_PCM_STATUS_UNDERRUN || now.status == audio::SND_PCM_STATUS_READY) {
                if (audio::snd_pcm_plugin_prepare(m_pcm, audio::SND_PCM_CHANNEL_PLAYBACK) < 0) {
                    std::printf(
                        "PlayerIPhoneCoreAudioWav - UPDATE - underrun: playback channel prepare error\n");
                }
            }
            if (now.status == audio::SND_PCM_STATUS_CHANGE) return Followup::Close;
            if (m_pcm && m_state == STARTED) {
                ssize_t again = audio::snd_pcm_plugin_write(m_pcm, m_chunk + accepted,
                                                            static_cast<size_t>(m_remaining - accepted));
                if (again > 0) {
                    accepted += again;
                    m_writeFragment = (m_writeFragment + 1) % fragments;
                }
            }
        } else {
            m_writeFragment = (m_writeFragment + 1) % fragments;
        }
        // A loop goes on from where the channel stopped taking bytes, within the data, so the
        // sound repeats exactly however its chunks wrapped.
        if (looping) {
            m_readPosition = static_cast<int>((m_copyOffset + accepted) % m_dataSize);
        } else {
            m_readPosition += static_cast<int>(accepted);
        }
    }

    audio::snd_pcm_plugin_status(m_pcm, &status);
    if (status.status == audio::SND_PCM_STATUS_PREPARED) audio::snd_pcm_playback_go(m_pcm);
    if (m_readPosition >= m_dataSize) m_remaining = 0;
    return Followup::None;
}

}  // namespace midp
