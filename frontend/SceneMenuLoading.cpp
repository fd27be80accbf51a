// The front end's loading: the loading thread and its ten steps, pause and resume of a load, and
// the scene's side of the saver thread.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/ResourceManager.h"
#include "framework/SceneLoader.h"
#include "frontend/SceneMenu.h"
#include "frontend/SceneMenuThread.h"

namespace {

// The loading thread's rounds while paused.
constexpr long PAUSED_WAIT_MS = 1000;
// The frame loop's sleep while the loading thread runs.
constexpr long FRAME_SLEEP_MS = 40;
// The image sets of steps 2 and 3: the character portraits and the padlock.
constexpr long long IMAGE_SET_PORTRAITS = 2;
constexpr long long IMAGE_SET_PADLOCK = 4;
// Step 4: new images per call for the smooth-loaded groups, then the menus' group whole, and the
// map's looping animations (overlay drifts and the event preview pulse).
constexpr int SMOOTH_LOAD_BUDGET = 4;
constexpr int MENU_QUAD_GROUP = 16;
constexpr int MENU_LOOP_ANIMS[] = {86, 87, 84, 85, 98};
constexpr int ANIM_LOOP_RESTART = 3;
// While step 4 loads its groups the progress climbs from 20 by one per call, held below the 60
// that the step's end sets, however many calls the groups take.
constexpr int SMOOTH_LOAD_PROGRESS_CAP = 59;

// Step 5: the shared 3D resources kept in the resource cache for the garage and the races.
struct CachedResource {
    int id;
    int kind;
};
constexpr CachedResource CACHED_RESOURCES[] = {
    {114, ResourceManager::CACHE_KIND_IMAGE2D},  // texture_civilian_and_cop_mastertexture.m3g
    {44, ResourceManager::CACHE_KIND_FILE},      // fx.m3g
    {5, ResourceManager::CACHE_KIND_NODE},       // animrig_car.m3g
    {432, ResourceManager::CACHE_KIND_NODE},     // wheels.m3g
    {408, ResourceManager::CACHE_KIND_IMAGE2D},  // texture_wheels_01.m3g
    {409, ResourceManager::CACHE_KIND_IMAGE2D},  // texture_wheels_02.m3g
};

// The progress after each step (step 4 sets its own while it stays).
constexpr int STEP_PROGRESS[SceneMenu::LOADING_STEP_LAST + 1] = {0, 10, 15, 20, 60, 70, 80, 90, 97, 100};

}  // namespace

// ---- the loading thread

void SceneMenu::updateLoading(int) {
    if (m_loadingThread) {
        midp::Thread::sleep(FRAME_SLEEP_MS);
    } else if (getLoadingControl() != LOADING_DONE && !m_engine->isFading() && !m_engine->isVideoPlaying()) {
        // The fade is the main thread's (paint reads it every frame): it is stopped here, before
        // the thread's first step, rather than by the loading thread.
        m_engine->stopFade();
        // A pause made before the start (the control reads PAUSED) holds the new thread at once.
        midp::assignRef(m_loadingThread, new SceneLoader(this, m_loadingControl));
        m_loadingThread->startOnClock();
    }
    if (m_loadingThread && getLoadingProgress() == 100) {
        // The thread has published its last step; wait for its last instructions before letting
        // it go. doneLoading runs once: the next frame finds no thread.
        m_loadingThread->join();
        midp::releaseRef(m_loadingThread);
        doneLoading();
    }
}

void SceneMenu::run() {
    for (;;) {
        const int control = getLoadingControl();
        if (control == LOADING_DONE) break;
        if (control == LOADING_RUN) {
            updateLoadingState(100);
            if (getLoadingControl() == LOADING_RUN) m_loadingThread->yieldToFrame();
        } else {
            m_loadingThread->waitWhile(PAUSED_WAIT_MS, LOADING_PAUSED);
        }
    }
    setSaverSlow(false);
}

void SceneMenu::pauseLoading() {
    int expected = LOADING_RUN;
    m_loadingControl.compare_exchange_strong(expected, LOADING_PAUSED, std::memory_order_acq_rel);
}

void SceneMenu::resumeLoading() {
    int expected = LOADING_PAUSED;
    if (m_loadingControl.compare_exchange_strong(expected, LOADING_RUN, std::memory_order_acq_rel) &&
        m_loadingThread)
        m_loadingThread->wake();
}

void SceneMenu::updateLoadingState(int) {
    m_engine->timerBegin("SceneMenu::updateLoading");
    const int ran = m_loadingStep;
    QuadEffectManager& quads = m_engine->m_quads;
    int progress = -1;  // the step's own value
    bool advance = true;
    switch (m_loadingStep) {
        case 0:  // the fade, stopped on the main thread as the thread started
            break;
        case 1:
            m_engine->doStartupLoading();
            break;
        case 2:
            m_engine->loadImages(IMAGE_SET_PORTRAITS);
            break;
        case 3:
            m_engine->loadImages(IMAGE_SET_PADLOCK);
            break;
        case 4:
            if (m_smoothLoadIndex < static_cast<int>(std::size(SMOOTH_LOAD_QUADS))) {
                if (quads.loadQuads(SMOOTH_LOAD_QUADS[m_smoothLoadIndex], SMOOTH_LOAD_BUDGET))
                    ++m_smoothLoadIndex;
                progress = std::min(getLoadingProgress() + 1, SMOOTH_LOAD_PROGRESS_CAP);
                advance = false;
                break;
            }
            quads.loadQuads(MENU_QUAD_GROUP);
            for (int anim : MENU_LOOP_ANIMS) quads.playAnim(anim, ANIM_LOOP_RESTART);
            break;
        case 5: {
            ResourceManager& resources = m_engine->getResourceManager();
            for (const CachedResource& r : CACHED_RESOURCES) resources.cachedLoadM3GObject3D(r.id, r.kind);
            break;
        }
        case 6:
            // Let a career save asked for by the start go first.
            if (m_thread && m_thread->m_saveGameData.load(std::memory_order_acquire)) midp::Thread::yield();
            m_garage.load();
            initializeCarSelect();
            if (!m_engine->rmsGameExists()) startNewCareer();
            initStateCarSelect();
            break;
        case 7:
            initMapScreen();
            break;
        case 8:
            loadSounds();
            break;
        default:
            // The last step; DONE is final, whatever a pause wrote meanwhile.
            m_loadingStep = LOADING_STEP_LAST;
            advance = false;
            m_loadingControl.store(LOADING_DONE, std::memory_order_release);
            break;
    }
    if (progress < 0) progress = STEP_PROGRESS[m_loadingStep];
    if (advance) ++m_loadingStep;
    // Published after the step's work: the main thread reads what the steps built only after 100.
    setLoadingProgress(progress);
    char label[64];
    std::snprintf(label, sizeof label, "SceneMenu::updateLoading: step %d, progress %d", ran, progress);
    m_engine->timerEnd(label);
}

void SceneMenu::stopLoading() {
    if (!m_loadingThread) return;
    m_loadingControl.store(LOADING_DONE, std::memory_order_release);
    m_loadingThread->wake();
    m_loadingThread->join();
    midp::releaseRef(m_loadingThread);
}

void SceneMenu::stopThreads() {
    stopLoading();
    if (m_thread) {
        // The quit is raised before the reference goes; a save in progress completes first.
        m_thread->finish(SAVER_QUIT_WAIT_MS);
        midp::releaseRef(m_thread);
    }
}

// ---- the saver

void SceneMenu::startSaver() {
    if (m_thread) return;
    midp::assignRef(m_thread, new SceneMenuThread(this, m_engine));
    m_thread->startOnClock();
}

void SceneMenu::requestSaveGameData() {
    if (!m_thread) return;
    m_thread->m_saveGameData.store(true, std::memory_order_release);
    m_thread->wake();
}

void SceneMenu::requestSaveSettings() {
    if (!m_thread) return;
    m_thread->m_saveSettings.store(true, std::memory_order_release);
    m_thread->wake();
}

void SceneMenu::setSaverSlow(bool slow) {
    if (!m_thread) return;
    m_thread->m_slow.store(slow, std::memory_order_release);
    if (!slow) m_thread->wake();
}
