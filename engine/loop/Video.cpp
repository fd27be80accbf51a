// Full-screen cutscene videos over the suspended music.
#include <cstdio>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "media/Control.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "media/Player.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"

namespace {

// The music comes back after a video, but never over another application's sound (the game's
// resume and the scenes' loading follow the same rule).
void resumeMusicAfterVideo(JukeboxBGM* jukebox) {
    if (jukebox && !midp::Manager::isOtherAudioPlaying()) jukebox->resume();
}

}  // namespace

void AppEngine::playVideo(int resourceId) {
    if (m_jukebox) m_jukebox->suspend();
    if (m_mediaManager) m_mediaManager->stopAllMedia();
    // A video still playing is dropped first: its player would otherwise keep its window.
    releaseVideoPlayer();
    m_videoReplayPending = false;
    const char* name = ResourceManager::getFileName(resourceId);
    midp::Player* player = name ? midp::Manager::createPlayer(new midp::String(name)) : nullptr;
    if (!player) {
        std::printf("video %d (%s) could not be played\n", resourceId, name ? name : "no such resource");
        resumeMusicAfterVideo(m_jukebox);
        return;
    }
    m_videoPlayer = player;  // the reference createPlayer gave
    m_videoPlaying.store(true, std::memory_order_release);
    m_saver->m_idle.store(true);
    m_videoResourceId = resourceId;
    player->prefetch();
    player->addPlayerListener(this);
    if (auto* volume =
            dynamic_cast<midp::VolumeControl*>(player->getControl(new midp::String("VolumeControl")))) {
        volume->setVolume(static_cast<int>(m_soundVolume * 100));
    }
    player->start();
}

void AppEngine::stopVideo() {
    midp::Player* player = m_videoPlayer;
    if (!player) return;
    midp::INCREF(player);  // the listener may drop the engine's reference inside stop
    player->stop();
    m_videoPlaying.store(false, std::memory_order_release);
    releaseVideoPlayer();
    midp::DECREF(player);
    m_videoReplayPending = true;
}

void AppEngine::releaseVideoPlayer() {
    midp::Player* player = m_videoPlayer;
    if (!player) return;
    m_videoPlayer = nullptr;
    // The player outlives the engine's reference in the media players' list: it must neither keep
    // its renderer context and window nor hold the engine as its listener.
    player->m_listeners.removeElement(this);
    player->close();
    midp::DECREF(player);
}

void AppEngine::playerUpdate(const midp::Player*, const char* event, midp::Object*) {
    std::printf("AppEngine::playerUpdate: %s\n", event);
    if (event == midp::PlayerListener::FRAME_SHOWN) {
        // "video <resource>" as a state: a script waits on it to look at the video, whose frames
        // come on the renderer's clock, not on the game's.
        reportSceneState("video", m_videoResourceId);
        return;
    }
    if (event != midp::PlayerListener::STOPPED) return;
    releaseVideoPlayer();
    resumeMusicAfterVideo(m_jukebox);
    m_videoPlaying.store(false, std::memory_order_release);
    m_saver->m_idle.store(false);
}
