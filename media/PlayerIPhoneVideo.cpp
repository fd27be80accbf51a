/*
 * Plays a video through a renderer context that belongs to one player. The constructor creates the
 * context with its video and audio outputs, prefetch attaches the medium as input, and start plays
 * it. From then on update polls the renderer's state, reports the first frame, and at the end runs
 * stop, which detaches the input, and close, which destroys the context. Methods that touch the
 * context take one recursive mutex, since they call each other while holding it.
 */
#include "media/PlayerIPhoneVideo.h"

#include <cstdio>

#include "media/AudioRoute.h"
#include "media/RendererContext.h"
#include "runtime/device/EAGLView.h"
#include "runtime/lang/String.h"

namespace mmr = platform::mmr;

namespace midp {

namespace {

// Numbers the video players' contexts over the whole process.
std::atomic<int> s_videoCounter{0};

// Keeps the game's window awake while a video plays. Without a window there is no screen to keep
// on, and a player does not make one.
void keepScreenAwake(bool keepAwake) {
    if (EAGLView* view = EAGLView::getStaticEAGLViewIfMade()) view->setKeepAwake(keepAwake);
}

}  // namespace

String* PlayerIPhoneVideoClass::getName() {
    return new String("javax.microedition.media.iphone.PlayerIPhoneVideo");
}

Object* PlayerIPhoneVideoClass::newInstance() {
    return nullptr;
}

PlayerIPhoneVideo::PlayerIPhoneVideo(String* path) {
    assignRef(m_resURL, path);
    char name[50];
    // fetch_add returns the count before the increment, so the first player gets ZVTQVideo0 and
    // players made at the same time still get different names. Nine letters, at most eleven
    // characters of number and the terminator fit the 50 bytes.
    std::snprintf(name, sizeof name, "ZVTQVideo%i", s_videoCounter.fetch_add(1));
    assignRef(m_contextName, new String(name));
    // Needs m_contextName set, because the context and its state objects are opened under that
    // name.
    PlayerIPhoneVideo::InitContext();
}

PlayerIPhoneVideo::~PlayerIPhoneVideo() {
    PlayerIPhoneVideo::close();
    releaseRef(m_contextName);
    releaseRef(m_resURL);
}

void PlayerIPhoneVideo::InitContext() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_context = mmr::mmr_context_create(rendererConnection(), m_contextName->c_str(), 0, 0777);
    if (!m_context) {
        std::printf("Failed to create video MMR context \n");
        return;
    }
    m_videoOutputId = mmr::mmr_output_attach(m_context, kVideoOutputURL, "video");
    // A failed attach is only logged; the negative id stays and makes close skip that output.
    if (m_videoOutputId < 0) logRendererError(m_context);
    char output[256];
    getMMRAudioRouteName(output, sizeof output);
    m_audioOutputId = mmr::mmr_output_attach(m_context, output, "audio");
    if (m_audioOutputId < 0) logRendererError(m_context);
    // isPlaying depends on this object: while it is not open, update takes a started player as
    // ended.
    if (!m_stateObject.open(m_contextName->c_str(), "state")) {
        std::printf("Failed to open video state file. Playback state will not be handle \n");
        return;
    }
    if (!m_statusObject.open(m_contextName->c_str(), "status")) {
        std::printf("Failed to open video status file. Current seek status will not be handle \n");
    }
}

Control* PlayerIPhoneVideo::getControl(String* name) {
    INCREF(name);
    Control* control = name && name->equals("VolumeControl") ? static_cast<VolumeControl*>(this) : nullptr;
    DECREF(name);
    return control;
}

Class* PlayerIPhoneVideo::getClass() {
    return new PlayerIPhoneVideoClass();
}

void PlayerIPhoneVideo::realize() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state != UNREALIZED) return;
    m_state = REALIZED;
    setContentType(new String("video/mp4"));
}

int PlayerIPhoneVideo::prefetch() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Player::prefetch();
    if (m_state == REALIZED) {
        // A refused medium still leads to PREFETCHED; start looks at m_inputRefused before it
        // plays.
        SelectMedia(m_resURL);
        m_state = PREFETCHED;
    }
    return 0;
}

void PlayerIPhoneVideo::SelectMedia(String* path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_context) return;
    // Marked also after a failure, so that stop detaches whatever the renderer holds.
    m_inputRefused = mmr::mmr_input_attach(m_context, path->c_str(), "track") != 0;
    if (m_inputRefused) logRendererError(m_context);
    m_inputAttached = true;
}

void PlayerIPhoneVideo::start() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Player::start();
        // A second start on a playing video returns here, so listeners are not told twice and the
        // frame flag is kept.
        if (m_state == STARTED) return;
        m_state = STARTED;
        m_frameShown = false;
    }
    // Sent after the block above has released its lock, with the state already STARTED. A listener
    // may close the player meanwhile, so the context is tested again under the new lock.
    notifyListeners(PlayerListener::STARTED, nullptr);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A medium the renderer refused was named by the attach's line; a play would only fail again.
    if (!m_context || m_inputRefused) return;
    keepScreenAwake(true);
    if (mmr::mmr_play(m_context) != 0) {
        logRendererError(m_context);
        std::printf("Unable to play the sound \n");
        return;
    }
    if (!setRendererOutputParameter(m_context, m_videoOutputId, "mmf.VideoWriterVisible", "1")) {
        logRendererError(m_context);
    }
    // Writes the stored volume to the audio output now that the medium plays.
    SetNativeVolume();
}

void PlayerIPhoneVideo::stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The renderer is stopped only from STARTED; on a player that was merely prefetched, stop
        // still notifies and detaches the input.
        if (m_state == STARTED && m_context && mmr::mmr_stop(m_context) != 0) logRendererError(m_context);
    }
    keepScreenAwake(false);
    notifyListeners(PlayerListener::STOPPED, nullptr);
    detach();
    Player::stop();
}

void PlayerIPhoneVideo::detach() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Both stop and close come through here. When update runs one after the other, the first
    // detaches and the second returns at this test.
    if (!m_inputAttached) return;
    if (m_context && mmr::mmr_input_detach(m_context) != 0) logRendererError(m_context);
    m_inputAttached = false;
    m_inputRefused = false;
}

void PlayerIPhoneVideo::update(bool) {
    if (m_state != STARTED) return;
    if (isPlaying()) {
        // start clears m_frameShown, so FRAME_SHOWN is sent at most once for each start.
        if (!m_frameShown && showsFrame()) {
            m_frameShown = true;
            notifyListeners(PlayerListener::FRAME_SHOWN, nullptr);
        }
        return;
    }
    // Reached as soon as the renderer no longer reports playing, whatever the cause. Listeners get
    // END_OF_MEDIA first, then STOPPED from stop, before close takes the context away.
    notifyListeners(PlayerListener::END_OF_MEDIA, nullptr);
    stop();
    close();
}

bool PlayerIPhoneVideo::isPlaying() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_stateObject.isOpen() && rendererStateIsPlaying(m_stateObject.read());
}

bool PlayerIPhoneVideo::showsFrame() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_context && mmr::mmr_video_shows_frame(m_context);
}

void PlayerIPhoneVideo::close() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    detach();
    // Makes close repeatable: the destructor calls it again after update has already closed the
    // player.
    if (!m_context) return;
    m_stateObject.close();
    m_statusObject.close();
    // Outputs go before the context they are attached to; the test for a negative id also keeps
    // the unsigned cast valid.
    if (m_audioOutputId >= 0 &&
        mmr::mmr_output_detach(m_context, static_cast<unsigned>(m_audioOutputId)) != 0) {
        logRendererError(m_context);
    }
    if (m_videoOutputId >= 0 &&
        mmr::mmr_output_detach(m_context, static_cast<unsigned>(m_videoOutputId)) != 0) {
        logRendererError(m_context);
    }
    if (mmr::mmr_context_destroy(m_context) != 0) {
        logRendererError(m_context);
        std::printf("Error destroying video mmr context \n");
    }
    // Cleared even when destroying failed, so later calls such as SetNativeVolume skip the
    // renderer.
    m_context = nullptr;
    m_videoOutputId = -1;
    m_audioOutputId = -1;
}

void PlayerIPhoneVideo::setVolume(int level) {
    // Stored before the renderer is touched, so a level set without a context is still kept.
    m_volume.store(level, std::memory_order_relaxed);
    SetNativeVolume();
    notifyListeners(PlayerListener::VOLUME_CHANGED, nullptr);
}

void PlayerIPhoneVideo::SetNativeVolume() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_context) setRendererVolume(m_context, m_audioOutputId, m_volume.load(std::memory_order_relaxed));
}

void PlayerIPhoneVideo::notifyListeners(const char* event, Object* data) const {
    Player::notifyListeners(event, data);
}

}  // namespace midp
