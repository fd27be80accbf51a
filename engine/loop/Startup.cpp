// The engine's construction-time set-up and its start-up load order.

#include <cstdio>
#include <string>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "engine/loop/FramePacing.h"
#include "framework/Scene.h"
#include "m3g/Graphics3D.h"
#include "media/JukeboxBGM.h"
#include "media/MediaManager.h"
#include "media/SoundEnd.h"
#include "runtime/io/InputStream.h"
#include "runtime/lang/Thread.h"
#include "runtime/program/Program.h"

namespace {

constexpr int MEDIA_GROUP_COUNT = 12;
constexpr int MUSIC_GROUP = 0;
constexpr int MUSIC_TRACKS = 4;
constexpr int RESOURCE_VERSION = 0;
constexpr int STARTUP_QUAD_GROUPS[] = {17, 18};

// Without the resource folder nothing can load: one line says where it was looked for.
bool resourceFolderPresent() {
    const std::string problem = ResourceManager::folderProblem();
    if (problem.empty()) return true;
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
}

}  // namespace

void AppEngine::initLifeCycle() {
    m_clock = framepacing::makeClock(midp::programOptions().fixedStep);
    if (midp::programOptions().fixedStep) m_random.setSeed(FIXED_STEP_SEED);
    m_mutex = midp::Thread::createMutex();
    m_navigatorPPS = midp::PPSImplementation::CreatePPSMsgData("/pps/services/navigator/control", 500, false);
    AnimationManager::constructAnimationManager(m_animData);
    // Without a resource folder the start names it alone, not each file it lacks.
    const bool resources = ResourceManager::folderProblem().empty();
    if (resources) {
        AnimationManager::loadSubimageFile(m_animData, m_resourceManager);
        AnimationManager::loadAnimFile(m_animData, m_resourceManager);
        AnimationManager::loadColorsFile(m_animData, m_resourceManager);
    }
    m_graphics3D = m3g::Graphics3D::getInstance();
    if (resources) loadAnimManager3D();
    offerDrawnPlaces(true);
}

void AppEngine::endLifeCycle() {
    offerDrawnPlaces(false);
    midp::PPSImplementation::ReleasePPSMsgData(m_navigatorPPS, false);
    m_navigatorPPS = nullptr;
    stopThread();
    midp::assignRef(m_scene, static_cast<Scene*>(nullptr));
    m_midlet = nullptr;
    releaseVideoPlayer();
    // The jukebox plays through the media manager, so it goes first; a track start or a fade past
    // its bound keeps them both.
    media::endSound(m_jukebox, m_mediaManager, JukeboxBGM::START_END_WAIT_MS);
    m_jukebox = nullptr;
    m_mediaManager = nullptr;
    delete m_mutex;
    m_mutex = nullptr;
    // Threads past their bounds (a save, a fade) keep their shares of the clock.
    framepacing::endClock(m_clock);
}

void AppEngine::loadAnimManager3D() {
    m_anim3D.loadAnimFile(m_resourceManager);
}

bool AppEngine::start() {
    // The saver writes nothing until the whole start-up has succeeded: a start that stops (a
    // refused file) leaves both stores as they were, and the stores count as loaded only once
    // their loaders have run (StoreSaves).
    m_saver->m_held.store(true, std::memory_order_release);
    m_mediaManager = new MediaManager(MEDIA_GROUP_COUNT);
    m_mediaManager->setMusicGroup(MUSIC_GROUP);
    m_jukebox = new JukeboxBGM(m_mediaManager, MUSIC_GROUP);
    for (int track = 0; track < MUSIC_TRACKS; ++track) m_jukebox->addTrack(track);

    // A refused table has printed its line; the game cannot run without it. The quad layer is
    // every screen's interface: read with the tables, so a refused quads.bin ends the start too.
    if (!resourceFolderPresent() || !loadTrackData() || !loadSplineData() || !loadCarData() ||
        !loadObjectData() || !initAppearanceLibrary() || !loadTunershopData() || !loadEventSectorData() ||
        !loadQuadLayer())
        return false;
    loadTextSDKStrings();
    loadRMSAppSettings();
    resetRMSGameData();
    loadRMSGameData();
    initWraps();
    doStartupLoading();
    initTempStringBuffers();
    initCache();
    loadImages(IMAGE_SET_LOADING);
    changeScene(SCENE_MENU, -1);
    m_paused.store(false, std::memory_order_release);
    m_saver->m_held.store(false, std::memory_order_release);
    return true;
}

void AppEngine::doStartupLoading() {
    if (m_startupLoaded) return;
    m_startupLoaded = true;
    const std::string text = readVersionText(m_resourceManager.loadBinaryFile(RESOURCE_VERSION));
    m_versionString = SDKStringIM(text.c_str(), 0, static_cast<int>(text.size()));
    for (int group : STARTUP_QUAD_GROUPS) m_quads.loadQuads(group);
}
