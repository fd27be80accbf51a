#include "media/PlayerIPhoneCoreAudio.h"

#include <cstdio>

#include "media/AudioRoute.h"
#include "media/RendererContext.h"
#include "runtime/lang/String.h"

namespace mmr = platform::mmr;

namespace midp {

namespace {

// Numbers the players' contexts over the whole process.
std::atomic<int> s_contextCounter{0};

}  // namespace

String* PlayerIPhoneCoreAudioClass::getName() {
    return new String("javax.microedition.media.iphone.PlayerIPhoneCoreAudio");
}

Object* PlayerIPhoneCoreAudioClass::newInstance() {
    return nullptr;
}

PlayerIPhoneCoreAudio::PlayerIPhoneCoreAudio(String* path) {
    assignRef(m_resURL, path);
    char name[50];
    std::snprintf(name, sizeof name, "ZVTQ%i", s_contextCounter.fetch_add(1));
    assignRef(m_contextName, new String(name));
    PlayerIPhoneCoreAudio::InitContext();
}

PlayerIPhoneCoreAudio::~PlayerIPhoneCoreAudio() {
    PlayerIPhoneCoreAudio::close();
    releaseRef(m_contextName);
    releaseRef(m_resURL);
}

PlayerIPhoneCoreAudio::Renderer::~Renderer() {
    if (inputAttached.load(std::memory_order_acquire) && mmr::mmr_input_detach(context) != 0) {
        logRendererError(context);
    }
    if (audioOutputId >= 0 && mmr::mmr_output_detach(context, static_cast<unsigned>(audioOutputId)) != 0) {
        logRendererError(context);
    }
    if (mmr::mmr_context_destroy(context) != 0) logRendererError(context);
}

std::shared_ptr<PlayerIPhoneCoreAudio::Renderer> PlayerIPhoneCoreAudio::renderer() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_renderer;
}

void PlayerIPhoneCoreAudio::InitContext() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    mmr::mmr_context_t* context =
        mmr::mmr_context_create(rendererConnection(), m_contextName->c_str(), 0, 0777);
    if (!context) {
        std::printf("Failed to create MMR context \n");
        return;
    }
    m_renderer = std::make_shared<Renderer>();
    m_renderer->context = context;
    char output[256];
    getMMRAudioRouteName(output, sizeof output);
    m_renderer->audioOutputId = mmr::mmr_output_attach(context, output, "audio");
    if (m_renderer->audioOutputId < 0) logRendererError(context);
    if (!m_stateObject.open(m_contextName->c_str(), "state")) {
        std::printf("Failed to open state file. Playback state will not be handle \n");
        return;
    }
    if (!m_statusObject.open(m_contextName->c_str(), "status")) {
        std::printf("Failed to open status file. Current seek status will not be handle \n");
    }
}

Control* PlayerIPhoneCoreAudio::getControl(String* name) {
    INCREF(name);
    Control* control = name && name->equals("VolumeControl") ? static_cast<VolumeControl*>(this) : nullptr;
    DECREF(name);
    return control;
}

Class* PlayerIPhoneCoreAudio::getClass() {
    return new PlayerIPhoneCoreAudioClass();
}

void PlayerIPhoneCoreAudio::realize() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != UNREALIZED) return;
    setContentType(new String("audio/x-caf"));
    m_state = REALIZED;
}

int PlayerIPhoneCoreAudio::prefetch() {
    Player::prefetch();
    if (m_state != REALIZED) return 0;
    SelectSound(m_resURL);
    // A close during the selection leaves the player CLOSED.
    int realized = REALIZED;
    m_state.compare_exchange_strong(realized, PREFETCHED);
    return 1;
}

void PlayerIPhoneCoreAudio::SelectSound(String* path) {
    std::shared_ptr<Renderer> renderer;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_renderer || m_inputAttached || m_attaching) return;
        // The channel is taken before the attach, so players selecting on two threads never pass
        // the limit together.
        int inUse = m_numChannelInUsed.load();
        do {
            if (inUse >= MAX_CHANNELS) {
                std::printf(
                    "PlayerIPhoneCoreAudioWav - PREFECH - Maximum number of used channel(%i) has been reach! "
                    "- "
                    "ABORTING SelectSound\n",
                    inUse);
                return;
            }
        } while (!m_numChannelInUsed.compare_exchange_weak(inUse, inUse + 1));
        // Marked and counted also when the attach fails, so that detach balances it.
        m_inputAttached = true;
        m_attaching = true;
        renderer = m_renderer;
    }
    // The preroll, with no lock of the player's held.
    const bool refused = mmr::mmr_input_attach(renderer->context, path->c_str(), "track") != 0;
    if (refused) logRendererError(renderer->context);
    renderer->inputAttached.store(true, std::memory_order_release);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_attaching = false;
    m_inputRefused = refused;
    if (!m_renderer) return;  // closed meanwhile: the input ends with the context
    if (!m_metadataObject.open(m_contextName->c_str(), "metadata")) {
        std::printf("Failed to open metadata file. Current time will not be handle \n");
    }
}

void PlayerIPhoneCoreAudio::start() {
    Player::start();
    std::shared_ptr<Renderer> renderer;
    bool seek;
    int32_t seekTime;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A close on another thread since the caller looked at the player wins: it stays closed.
        if (m_state == STARTED || m_state == CLOSED) return;
        m_state = STARTED;
        // A medium the renderer refused was named by the attach's line; a play would only fail again.
        if (!m_renderer || m_inputRefused) return;
        // Until the play has been asked for, the renderer still reads stopped: update leaves the
        // player alone meanwhile.
        m_starting = true;
        renderer = m_renderer;
        seek = m_seekPending;
        seekTime = m_seekTime;
    }
    if (mmr::mmr_play(renderer->context) != 0) {
        logRendererError(renderer->context);
        std::printf("Unable to play the sound \n");
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_starting = false;
        return;
    }
    if (seek) {
        char position[15];
        std::snprintf(position, sizeof position, "%d", seekTime / 1000);
        if (mmr::mmr_seek(renderer->context, position) != 0) logRendererError(renderer->context);
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_seekPending = false;
    }
    SetNativeVolume();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_playing = true;
    m_starting = false;
}

void PlayerIPhoneCoreAudio::stop() {
    std::shared_ptr<Renderer> renderer;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_state == STARTED) renderer = m_renderer;
    }
    if (renderer && mmr::mmr_stop(renderer->context) != 0) logRendererError(renderer->context);
    renderer.reset();
    notifyListeners(PlayerListener::STOPPED, nullptr);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Player::stop();
        m_playing = false;
    }
    close();
}

void PlayerIPhoneCoreAudio::close() {
    std::shared_ptr<Renderer> renderer;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_state != CLOSED) m_state = CLOSED;
        if (!m_renderer) return;
        m_stateObject.close();
        m_statusObject.close();
        m_metadataObject.close();
        detach();
        m_playing = false;
        renderer = std::move(m_renderer);
    }
    // The context ends here, or with the last call still holding it (an attach in progress).
}

void PlayerIPhoneCoreAudio::detach() {
    std::shared_ptr<Renderer> renderer;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_inputAttached) return;
        const int left = --m_numChannelInUsed;
        if (left < 0) {
            std::printf(
                "PlayerIPhoneCoreAudio - DETACH - ERROR IN DECOUNT OF CHANNEL IN USED: "
                "m_numChannelInUsed(%i) < "
                "0; "
                "resURL=%s\n",
                left, m_resURL->c_str());
        }
        m_inputAttached = false;
        m_inputRefused = false;
        // An attach in progress, or a close, leaves the input to the context's end.
        if (m_attaching || !m_renderer || m_state == CLOSED) return;
        renderer = m_renderer;
    }
    if (!renderer->inputAttached.exchange(false, std::memory_order_acq_rel)) return;
    if (mmr::mmr_input_detach(renderer->context) != 0) logRendererError(renderer->context);
}

void PlayerIPhoneCoreAudio::update(bool) {
    if (m_state != STARTED) return;
    std::shared_ptr<Renderer> renderer;
    {
        // The main thread never waits for the player: held by another thread, it is looked at
        // again at the next frame.
        std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock() || m_state != STARTED || !m_renderer || m_starting) return;
        if (isPlaying() || m_loopCount != -1) return;
        m_state = PREFETCHED;
        renderer = m_renderer;
    }
    if (mmr::mmr_seek(renderer->context, "0") != 0) logRendererError(renderer->context);
}

bool PlayerIPhoneCoreAudio::isPlaying() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_stateObject.hasNewData()) m_playing = rendererStateIsPlaying(m_stateObject.read());
    return m_playing;
}

int64_t PlayerIPhoneCoreAudio::getDuration() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int64_t millis = 0;
    if (m_duration == -1 && m_metadataObject.isOpen() &&
        readRendererNumber(m_metadataObject.read(), "md_title_duration", kMaxRendererMillis, &millis)) {
        m_duration = millis * 1000;
    }
    return m_duration;
}

int64_t PlayerIPhoneCoreAudio::getMediaTime() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int64_t position = -1;
    if (m_statusObject.isOpen()) {
        int64_t millis = 0;
        position = readRendererNumber(m_statusObject.read(), "position", kMaxRendererMillis, &millis)
                       ? millis * 1000
                       : 0;
    }
    // Summed in 32 bits, wrapping.
    return static_cast<int32_t>(static_cast<uint32_t>(m_seekTime) + static_cast<uint32_t>(position));
}

int64_t PlayerIPhoneCoreAudio::setMediaTime(int64_t time) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_seekTime = static_cast<int32_t>(time);
    m_seekPending = true;
    return getMediaTime();
}

void PlayerIPhoneCoreAudio::setVolume(int level) {
    m_volume.store(level, std::memory_order_relaxed);
    SetNativeVolume();
    notifyListeners(PlayerListener::VOLUME_CHANGED, nullptr);
}

void PlayerIPhoneCoreAudio::SetNativeVolume() {
    std::shared_ptr<Renderer> renderer;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // While the input is being attached the level is only stored: start applies it.
        if (m_attaching) return;
        renderer = m_renderer;
    }
    if (!renderer) return;
    // Calls on two threads may pass each other: the last one applied is the level stored last.
    int level;
    do {
        level = m_volume.load(std::memory_order_relaxed);
        setRendererVolume(renderer->context, renderer->audioOutputId, level);
    } while (level != m_volume.load(std::memory_order_relaxed));
}

}  // namespace midp
