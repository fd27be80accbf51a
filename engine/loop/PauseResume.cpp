// The game leaving and regaining the foreground, and its shutdown.
#include <algorithm>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "engine/loop/AppEngineThread.h"
#include "framework/Scene.h"
#include "media/JukeboxBGM.h"
#include "media/Manager.h"
#include "media/MediaManager.h"
#include "runtime/lang/Thread.h"

// Interface sounds of media group 1, in the order they load and unload.
const int AppEngine::UI_SOUND_IDS[UI_SOUND_COUNT] = {23, 4, 5, 7, 6, 19, 20, 14, 15};

void AppEngine::pauseGame() {
    m_saver->m_idle.store(true);
    clearCommandKeys();
    clearKeysPressedDown();
    if (m_scene) m_scene->pause();
    m_paused.store(true, std::memory_order_release);
    if (m_mediaManager) m_mediaManager->suspend();
    if (m_jukebox) m_jukebox->suspend();
    stopVideo();
    while (m_painting.load(std::memory_order_acquire)) midp::Thread::yield();
}

int AppEngine::getChannelsNeeded() const {
    const int inUse = m_mediaManager ? std::max(0, m_mediaManager->getNumberChannelInUsed()) : 0;
    return std::max(0, PROBE_CHANNEL_LIMIT - inUse);
}

void AppEngine::resumeGame() {
    m_saver->m_idle.store(false);
    const int needed = getChannelsNeeded();
    m_availableChannels = GetDeviceAvailableChannelCount(needed);
    const bool enough = m_availableChannels >= needed;
    if (m_mediaManager && enough) m_mediaManager->resume();
    if (m_jukebox && !midp::Manager::isOtherAudioPlaying() && !isVideoPlaying() && enough)
        m_jukebox->resume();
    if (m_scene) {
        m_scene->resume();
        if (!enough) {
            m_scene->showPopup(Scene::POPUP_CHANNELS);
        } else if (m_scene->getPopupKind() != Scene::POPUP_NONE) {
            m_scene->hidePopup();
        }
    }
    clearCommandKeys();
    clearKeysPressedDown();
    m_keyEventCount = 0;
    m_paused.store(false, std::memory_order_release);
}

void AppEngine::showNotify() {
    m_saver->m_idle.store(false);
    if (isPaused()) {
        resumeGame();
        // The frame loop exists whenever the display shows the engine, so only the running flag
        // is left to set.
        m_running.store(true, std::memory_order_release);
    }
}

void AppEngine::hideNotify() {
    // At exit the display lets the canvas go after end: the scene has ended and the media are
    // freed, so there is nothing left to pause.
    if (m_saver->m_exit.load(std::memory_order_acquire)) return;
    m_saver->m_idle.store(true);
    pauseGame();
}

void AppEngine::end() {
    m_running.store(false, std::memory_order_release);
    while (m_updating.load(std::memory_order_acquire) || m_painting.load(std::memory_order_acquire)) {
        midp::Thread::yield();
    }
    if (m_scene) m_scene->end();
    // A video still showing is closed and let go: its player would hold the engine for good.
    releaseVideoPlayer();
    m_videoPlaying.store(false, std::memory_order_release);
    // quit ends the game without saving, here as in the loop's final saves.
    if (m_frameThread == nullptr || !m_frameThread->quitRequested()) {
        m_saver->m_saveSettings.store(true);
        m_saver->m_saveGameData.store(true);
    }
    if (m_mediaManager) m_mediaManager->freeAllMedia();
    m_saver->m_exit.store(true);
}

void AppEngine::loadSounds() {
    if (!m_mediaManager) return;
    for (int id : UI_SOUND_IDS) m_mediaManager->loadMedia(MEDIA_GROUP_UI, id, 1);
}

void AppEngine::unloadSounds() {
    if (!m_mediaManager) return;
    for (int id : UI_SOUND_IDS) m_mediaManager->freeMedia(MEDIA_GROUP_UI, id);
}
