// The PCM effect player: controls, life cycle, the selection of a sound, volume and release.
// Streaming (update) is in PlayerIPhoneCoreAudioWavStream.cpp.
#include "media/PlayerIPhoneCoreAudioWav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "media/AudioRoute.h"
#include "media/WaveFile.h"
#include "runtime/io/ResourceLimits.h"
#include "runtime/lang/String.h"

namespace audio = platform::audio;

namespace midp {

String* PlayerIPhoneCoreAudioWavClass::getName() {
    return new String("javax.microedition.media.iphone.PlayerIPhoneCoreAudioWav");
}

Object* PlayerIPhoneCoreAudioWavClass::newInstance() {
    return nullptr;
}

PlayerIPhoneCoreAudioWav::PlayerIPhoneCoreAudioWav(String* path) {
    assignRef(m_resURL, path);
}

PlayerIPhoneCoreAudioWav::~PlayerIPhoneCoreAudioWav() {
    // Must come before the path is released, because the release of the channel may print it.
    PlayerIPhoneCoreAudioWav::close();
    releaseRef(m_resURL);
}

Control* PlayerIPhoneCoreAudioWav::getControl(String* name) {
    INCREF(name);
    Control* control = nullptr;
    if (name && name->equals("VolumeControl")) {
        // The cast names which of the two base interfaces the returned Control is reached through.
        control = static_cast<VolumeControl*>(this);
    } else if (name && name->equals("PitchControl")) {
        control = static_cast<PitchControl*>(this);
    }
    DECREF(name);
    return control;
}

Class* PlayerIPhoneCoreAudioWav::getClass() {
    return new PlayerIPhoneCoreAudioWavClass();
}

// CLOSED does not last: ReleaseHandle ends by setting UNREALIZED, so a closed effect player can be
// prefetched again. RecoverFromErrorState depends on this.
void PlayerIPhoneCoreAudioWav::close() {
    if (m_state != CLOSED) m_state = CLOSED;
    ReleaseHandle();
}

void PlayerIPhoneCoreAudioWav::realize() {
    if (m_state != UNREALIZED) return;
    setContentType(new String("audio/x-caf"));
    m_state = REALIZED;
}

// Reserves a channel in the process-wide count, then lets SelectSound open the device. The
// reservation either becomes the open channel's own count in selectLocked or is given back here.
// The result 1 means that a selection was tried; only the state PREFETCHED tells that it
// succeeded.
int PlayerIPhoneCoreAudioWav::prefetch() {
    Player::prefetch();
    if (m_state != REALIZED) return 0;
    bool holdsChannel;
    {
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        holdsChannel = m_pcm != nullptr;
    }
    // The channel is reserved in one step, so selections on two threads never pass the limit
    // together. A player that holds a channel gives it back first, so it may reserve the 25th.
    int inUse = m_numChannelInUsed.load();
    do {
        // At 24 a player that holds a channel passes and the count is 25 until its old channel is
        // released. At 25 even a holder is refused, since the one extra place is taken.
        if (inUse > MAX_CHANNELS || (inUse == MAX_CHANNELS && !holdsChannel)) {
            std::printf(
                "PlayerIPhoneCoreAudioWav - PREFECH - Maximum number of used channel(%i) has been reach! - "
                "ABORTING SelectSound(%s)\n",
                inUse, m_resURL->c_str());
            return 0;
        }
    } while (!m_numChannelInUsed.compare_exchange_weak(inUse, inUse + 1));
    {
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        m_channelReserved = true;
    }
    const bool selected = SelectSound(m_resURL);
    {
        // A selection that failed gives the reservation back.
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        if (m_channelReserved) --m_numChannelInUsed;
        m_channelReserved = false;
    }
    if (selected) m_state = PREFETCHED;
    return 1;
}

// Plays from the beginning, but only once a selection has left the file open; without one it
// returns with the state unchanged. The streaming itself is done by update.
void PlayerIPhoneCoreAudioWav::start() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        if (!m_file) return;
    }
    Player::start();
    // A second start while playing must not rewind the stream, so the positions below are left
    // alone.
    if (m_state == STARTED) return;
    m_state = STARTED;
    m_paused = false;
    m_readPosition = 0;
    m_remaining = 1;
    m_copyOffset = 0;
}

// Drains what is queued, tells the listeners, then releases the channel, the file and the samples.
// Without an open file it does nothing, and no listener hears of it.
void PlayerIPhoneCoreAudioWav::stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
        if (!m_file) return;
        if (m_state == STARTED && m_pcm) {
            // The plugin layer is drained first, as it may still hold converted data that has to
            // reach the channel before the channel itself is drained. A failed drain is only
            // reported; the release goes ahead.
            int rc = audio::snd_pcm_plugin_playback_drain(m_pcm);
            if (rc < 0) {
                std::printf("snd_pcm_plugin_playback_drain: file %s, channel %p, player %p\n",
                            m_resURL->c_str(), static_cast<void*>(m_pcm), static_cast<void*>(this));
                std::fprintf(stderr, "snd_pcm_plugin_playback_drain failed: %s\n", audio::snd_strerror(rc));
            }
            rc = audio::snd_pcm_playback_drain(m_pcm);
            if (rc < 0) {
                std::printf("snd_pcm_playback_drain: file %s, channel %p, player %p\n", m_resURL->c_str(),
                            static_cast<void*>(m_pcm), static_cast<void*>(this));
                std::fprintf(stderr, "snd_pcm_playback_drain failed: %s\n", audio::snd_strerror(rc));
            }
        }
    }
    // Called after this method has let go of the handle mutex, so its own hold is not kept while
    // listeners run.
    notifyListeners(PlayerListener::STOPPED, nullptr);
    Player::stop();
    close();
}

// Selects the sound again on the new output. It goes to SelectSound directly, not through
// prefetch, so no channel is reserved and selectLocked counts the new one itself. A one-shot sound
// that was playing ends up PREFETCHED and is not restarted.
void PlayerIPhoneCoreAudioWav::OnAudioRouteChange() {
    if (!m_resURL || m_resURL->length() == 0) return;
    if (m_state != PREFETCHED && m_state != STARTED) return;
    // Read before the selection, because SelectSound stops the player and the state is then no
    // longer STARTED.
    bool loopingAndPlaying = m_state == STARTED && m_loopCount == -1;
    if (!SelectSound(m_resURL)) return;
    m_state = PREFETCHED;
    if (loopingAndPlaying) start();
}

void PlayerIPhoneCoreAudioWav::setVolume(int level) {
    // Stored first, so the level is kept even when no mixer is open yet and nothing can be
    // written.
    m_volume.store(level, std::memory_order_relaxed);
    SetNativeVolume();
    notifyListeners(PlayerListener::VOLUME_CHANGED, nullptr);
}

void PlayerIPhoneCoreAudioWav::SetMuted(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    SetNativeVolume();
}

bool PlayerIPhoneCoreAudioWav::IsPlaying() {
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    if (!m_pcm) return false;
    audio::snd_pcm_channel_status_t status{};
    status.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    // Only a running channel counts: one that is prepared, paused or out of data gives false, and
    // so does a failed query.
    return audio::snd_pcm_plugin_status(m_pcm, &status) >= 0 &&
           status.status == audio::SND_PCM_STATUS_RUNNING;
}

void PlayerIPhoneCoreAudioWav::Pause() {
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    if (m_paused) return;
    // The flag is set even with no channel open, so that Pause and Resume stay paired and a
    // repeated call does nothing.
    m_paused = true;
    if (m_pcm) audio::snd_pcm_playback_pause(m_pcm);
}

void PlayerIPhoneCoreAudioWav::Resume() {
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    if (!m_paused) return;
    m_paused = false;
    if (m_pcm) audio::snd_pcm_playback_resume(m_pcm);
}

// Rebuilds the channel, and the order matters: stop leaves the player UNREALIZED, which lets
// prefetch pass its state check and open everything again, and start needs the file that prefetch
// opened.
void PlayerIPhoneCoreAudioWav::RecoverFromErrorState() {
    errno = 0;
    std::perror("PlayerIPhoneCoreAudioWav - RecoverFromErrorState()\n");
    stop();
    prefetch();
    start();
    m_writeFragment = 0;
    SetNativeVolume();
}

void PlayerIPhoneCoreAudioWav::SetNativeVolume() {
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    setNativeVolumeLocked();
}

// Needs the handle mutex held. The group is read, changed and written back, so the fields not
// touched here keep the values the mixer reported.
void PlayerIPhoneCoreAudioWav::setNativeVolumeLocked() {
    if (!m_mixer) return;
    int rc = audio::snd_mixer_group_read(m_mixer, &m_group);
    if (rc < 0) {
        std::fprintf(stderr, "Can not set the new volume - snd_mixer_group_read failed: %s\n",
                     audio::snd_strerror(rc));
        return;
    }
    // Volume 100 gives 800 and volume 10 gives 8 x 46 = 368. Volume 1 gives -48, which is why the
    // result is held to the group's own range below.
    int level = 8 * getQNXVolume(m_volume.load(std::memory_order_relaxed), 8);
    if (level > m_group.max) level = m_group.max;
    if (level < m_group.min) level = m_group.min;
    static constexpr int kChannels[] = {audio::SND_MIXER_CHN_FRONT_LEFT,   audio::SND_MIXER_CHN_FRONT_RIGHT,
                                        audio::SND_MIXER_CHN_REAR_LEFT,    audio::SND_MIXER_CHN_REAR_RIGHT,
                                        audio::SND_MIXER_CHN_FRONT_CENTER, audio::SND_MIXER_CHN_WOOFER};
    for (int channel : kChannels) {
        // Writes only the speaker positions that the group's channel mask says it has.
        if (m_group.channels & (1u << channel)) m_group.volume.values[channel] = level;
    }
    rc = audio::snd_mixer_group_write(m_mixer, &m_group);
    if (rc < 0) std::fprintf(stderr, "snd_mixer_group_write failed: %s\n", audio::snd_strerror(rc));
}

void PlayerIPhoneCoreAudioWav::ReleaseHandle() {
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    releaseLocked();
}

// Needs the handle mutex held. It may be called at any stage of a selection and more than once:
// each handle is tested, closed and cleared.
void PlayerIPhoneCoreAudioWav::releaseLocked() {
    if (m_mixer) {
        audio::snd_mixer_close(m_mixer);
        m_mixer = nullptr;
    }
    if (m_pcm) {
        audio::snd_pcm_close(m_pcm);
        m_pcm = nullptr;
        // A selection that failed midway has an open channel that was never counted; closing it
        // must not lower the count.
        if (m_channelCounted) {
            m_channelCounted = false;
            int left = --m_numChannelInUsed;
            if (left < 0) {
                std::printf(
                    "PlayerIPhoneCoreAudio - DETACH - ERROR IN DECOUNT OF CHANNEL IN USED: "
                    "m_numChannelInUsed(%i) < 0; "
                    "resURL=%s\n",
                    left, m_resURL->c_str());
            }
        }
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // The samples are read again at the next selection: a released player holds no sound data.
    freeBuffers();
    // Overwrites whatever state the caller had set, so a caller that wants another state must
    // store it after the release.
    m_state = UNREALIZED;
}

void PlayerIPhoneCoreAudioWav::freeBuffers() {
    delete[] m_data;
    // Cleared so that a second call deletes null, which does nothing.
    m_data = nullptr;
    delete[] m_chunk;
    m_chunk = nullptr;
    m_chunkCapacity = 0;
    m_dataSize = 0;
    m_bufferBytes = 0;
}

// Silences and stops the old sound, then opens the new one under the handle mutex. The stored
// volume is left at 0, and the listeners hear of that change.
bool PlayerIPhoneCoreAudioWav::SelectSound(String* path) {
    setVolume(0);
    const char* url = m_resURL->c_str();
    // Matches anywhere in the path, with case respected. The flag has to be settled before
    // selectLocked, which picks the converter mode, start mode, queue limit and chunk size by it.
    if (std::strstr(url, "_cruise_")) {
        std::printf("Engine Sound: %s\n", url);
        m_engineSound = true;
        m_engineStartCounter = 0;
    } else {
        m_engineSound = false;
    }
    // Runs before the mutex is taken here, so its listeners are not called under it.
    stop();
    std::lock_guard<std::recursive_mutex> lock(m_handleMutex);
    // The stop above does nothing without an open file, so a channel or mixer left on its own is
    // released here.
    if (m_file || m_pcm || m_mixer) releaseLocked();
    return selectLocked(path);
}

bool PlayerIPhoneCoreAudioWav::readHeaderLocked(String* path) {
    if (riff::checkHeader(m_file) == -1) {
        std::printf("CheckHdr #1: not a RIFF/WAVE file=%s\n", path->c_str());
        return false;
    }
    WaveFormat format;
    if (!riff::readFormat(m_file, &format)) {
        // No usable "fmt " chunk: the file is refused as one that cannot be opened, and nothing of
        // it stays open.
        std::printf("Failed to read the format of audio file=%s\n", path->c_str());
        releaseLocked();
        return false;
    }
    m_sampleFormat = sampleFormatFor(format);
    // Held to the largest int, so a header claiming 4000000000 becomes 2147483647 instead of
    // turning negative; 44100 passes unchanged.
    m_rate = static_cast<int>(format.sampleRate > 0x7fffffffu ? 0x7fffffffu : format.sampleRate);
    m_voices = format.channels;
    return true;
}

// Opens the device, reads the format, sets up the channel, opens its mixer and loads all samples
// into memory, in that order, since each step uses what an earlier one found. Needs the handle
// mutex held. The caller sets the state after success.
bool PlayerIPhoneCoreAudioWav::selectLocked(String* path) {
    char route[256];
    getAudioRouteName(route, sizeof route);
    int rc = audio::snd_pcm_open_name(&m_pcm, route, audio::SND_PCM_OPEN_PLAYBACK);
    if (rc < 0) {
        // Cleared so that the release does not close a handle the failed open never gave.
        m_pcm = nullptr;
        std::printf("snd_pcm_open_name failed - %s\n", audio::snd_strerror(rc));
        releaseLocked();
        return false;
    }
    audio::snd_pcm_info_t info{};
    if (audio::snd_pcm_info(m_pcm, &info) < 0) {
        std::perror("snd_pcm_info failed");
        releaseLocked();
        return false;
    }
    m_card = info.card;
    // Writes then return at once when the queue is full instead of holding up the calling thread.
    if (audio::snd_pcm_nonblock_mode(m_pcm, 1) < 0) {
        std::perror("snd_pcm_nonblock_mode failed");
        return false;
    }
    // Never a pipe, a folder or a file larger than any sound: the open would wait or the read run on.
    std::string refusal;
    m_file = openResourceFile(path->c_str(), &refusal);
    if (!m_file) {
        std::printf("Failed to open audio file=%s: %s\n", path->c_str(), refusal.c_str());
        return false;
    }
    if (!readHeaderLocked(path)) return false;

    audio::snd_pcm_channel_info_t channelInfo{};
    channelInfo.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    rc = audio::snd_pcm_plugin_info(m_pcm, &channelInfo);
    if (rc < 0) {
        std::fprintf(stderr, "snd_pcm_plugin_info failed: %s\n", audio::snd_strerror(rc));
        return false;
    }
    if (m_engineSound) audio::snd_pcm_plugin_set_src_mode(m_pcm, audio::SND_SRC_MODE_PITCH, 0);

    audio::snd_pcm_channel_params_t params{};
    params.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    params.mode = audio::SND_PCM_MODE_BLOCK;
    // START_FULL lets the device begin by itself once the queue is full, so the limit of 15
    // fragments also bounds how much must be written before an engine sound is heard. START_GO
    // waits for an explicit go.
    params.start_mode = m_engineSound ? audio::SND_PCM_START_FULL : audio::SND_PCM_START_GO;
    params.stop_mode = audio::SND_PCM_STOP_STOP;
    // This is only a request; the size really granted is read back by the setup call and used for
    // the chunk.
    params.buf.block.frag_size = channelInfo.max_fragment_size;
    params.buf.block.frags_min = 1;
    params.buf.block.frags_max = m_engineSound ? 15 : -1;
    params.format.interleave = 1;
    params.format.rate = m_rate;
    params.format.voices = m_voices;
    params.format.format = m_sampleFormat;
    std::snprintf(params.sw_mixer_subchn_name, sizeof params.sw_mixer_subchn_name,
                  "Wave playback channel: %s", m_resURL->c_str());
    rc = audio::snd_pcm_plugin_params(m_pcm, &params);
    if (rc < 0) {
        // Marks a refusal by the device; no other failure in this selection sets it.
        m_channelRefused = true;
        std::fprintf(stderr, "snd_pcm_plugin_params failed: %s\n", audio::snd_strerror(rc));
        releaseLocked();
        return false;
    }
    // A new channel's converter plays at the recorded pitch: the next update applies the factor.
    m_lastPitchFactor = 1.0f;
    rc = audio::snd_pcm_plugin_prepare(m_pcm, audio::SND_PCM_CHANNEL_PLAYBACK);
    if (rc < 0) std::fprintf(stderr, "snd_pcm_plugin_prepare failed: %s\n", audio::snd_strerror(rc));

    // Zeroed so that an empty group name after the setup call means the driver supplied none.
    std::memset(&m_group, 0, sizeof m_group);
    audio::snd_pcm_channel_setup_t setup{};
    setup.channel = audio::SND_PCM_CHANNEL_PLAYBACK;
    // The setup call writes the mixer group's identity through this pointer into m_group, which
    // the volume code later reads and writes.
    setup.mixer_gid = &m_group.gid;
    rc = audio::snd_pcm_plugin_setup(m_pcm, &setup);
    if (rc < 0) {
        std::fprintf(stderr, "snd_pcm_plugin_setup failed: %s\n", audio::snd_strerror(rc));
        releaseLocked();
        return false;
    }
    if (m_group.gid.name[0] == '\0') {
        std::printf("Mixer Pcm Group [%s] Not Set \n", m_group.gid.name);
        releaseLocked();
        return false;
    }
    rc = audio::snd_mixer_open(&m_mixer, m_card, setup.mixer_device);
    if (rc < 0) {
        m_mixer = nullptr;
        std::fprintf(stderr, "snd_mixer_open failed: %s\n", audio::snd_strerror(rc));
        releaseLocked();
        return false;
    }
    audio::snd_mixer_filter_t filter{};
    rc = audio::snd_mixer_set_filter(m_mixer, &filter);
    if (rc < 0) {
        std::fprintf(stderr, "snd_mixer_set_filter: %s\n", audio::snd_strerror(rc));
        return false;
    }

    int32_t dataSize = 0;
    if (!riff::findData(m_file, &dataSize)) {
        std::printf("Failed to find the data of audio file=%s\n", path->c_str());
        releaseLocked();
        return false;
    }
    // The chunk: one fragment, or for engine sounds as many bytes as the rate converter may ask for.
    freeBuffers();
    // Falls back to 1 so the chunk never has zero length. A granted fragment of 4096 bytes gives
    // an ordinary sound a chunk of 4096.
    m_chunkLength = setup.buf.block.frag_size > 0 ? setup.buf.block.frag_size : 1;
    m_chunkCapacity = m_chunkLength * (m_engineSound ? ENGINE_CHUNK_FRAGMENTS : 1);
    m_chunk = new unsigned char[static_cast<size_t>(m_chunkCapacity)]();

    // The samples start where the "data" chunk's header ended.
    m_dataOffset = static_cast<int>(std::ftell(m_file));
    // A size too large to allocate makes the selection fail instead of throwing, and an empty data
    // chunk still gets one byte.
    m_data = new (std::nothrow) unsigned char[static_cast<size_t>(dataSize > 0 ? dataSize : 1)]();
    if (!m_data) {
        std::printf("Error while reading audio data of file %s\n", path->c_str());
        releaseLocked();
        return false;
    }
    size_t got = std::fread(m_data, 1, static_cast<size_t>(dataSize), m_file);
    // A file cut short is still played: if the header promises 10000 bytes and 6000 arrive, the
    // size becomes 6000.
    if (got < static_cast<size_t>(dataSize)) {
        std::printf("Error while reading audio data of file %s\n", path->c_str());
        dataSize = static_cast<int32_t>(got);
    }
    m_dataSize = dataSize;
    // Widened before the addition so the sum cannot overflow: a 4096-byte chunk with 10000 bytes
    // of samples gives 14096.
    m_bufferBytes = static_cast<int64_t>(m_chunkCapacity) + (dataSize > 0 ? dataSize : 1);

    m_copyOffset = 0;
    m_writeFragment = 0;
    // The channel the prefetch reserved becomes this one; a selection without one (a new audio
    // route) counts its channel now.
    if (m_channelReserved) {
        m_channelReserved = false;
    } else {
        ++m_numChannelInUsed;
    }
    // Set only after the last step that can fail, so every earlier release leaves the count alone.
    m_channelCounted = true;
    return true;
}

}  // namespace midp
