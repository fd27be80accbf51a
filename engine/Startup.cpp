// The engine's construction-time set-up and its start-up load order.

#include <cstdio>
#include <string>

#include "engine/AppEngine.h"
#include "engine/EngineThread.h"
#include "engine/FramePacing.h"
#include "framework/Scene.h"
#include "m3g/Graphics3D.h"
#include "media/JukeboxBGM.h"
#include "media/MediaManager.h"
#include "runtime/io/InputStream.h"
#include "runtime/lang/Thread.h"
#include "runtime/program/Program.h"

namespace {

constexpr int MEDIA_GROUP_COUNT = 12;
constexpr int MUSIC_GROUP = 0;
constexpr int MUSIC_TRACKS = 4;
constexpr int RESOURCE_VERSION = 0;
constexpr int RESOURCE_QUADS = 63;
constexpr int STARTUP_QUAD_GROUPS[] = {17, 18};

}  // namespace

// Builds what exists for the engine's whole life; endLifeCycle() gives most of it up again. The
// animation data is constructed before the three loaders that are handed it.
void AppEngine::initLifeCycle() {
    m_clock = framepacing::makeClock(midp::programOptions().fixedStep);
    // The constant seed goes with the fixed-step clock: neither time nor chance may differ between
    // two such runs.
    if (midp::programOptions().fixedStep) m_random.setSeed(FIXED_STEP_SEED);
    m_mutex = midp::Thread::createMutex();
    m_navigatorPPS = midp::PPSImplementation::CreatePPSMsgData("/pps/services/navigator/control", 500, false);
    AnimationManager::constructAnimationManager(m_animData);
    AnimationManager::loadSubimageFile(m_animData, m_resourceManager);
    AnimationManager::loadAnimFile(m_animData, m_resourceManager);
    AnimationManager::loadColorsFile(m_animData, m_resourceManager);
    m_graphics3D = m3g::Graphics3D::getInstance();
    loadAnimManager3D();
    offerDrawnPlaces(true);
}

void AppEngine::endLifeCycle() {
    offerDrawnPlaces(false);
    midp::PPSImplementation::ReleasePPSMsgData(m_navigatorPPS, false);
    m_navigatorPPS = nullptr;
    // The thread is stopped before the scene, the media objects, the mutex and the clock go, since
    // it could still be using them.
    stopThread();
    midp::assignRef(m_scene, static_cast<Scene*>(nullptr));
    m_midlet = nullptr;
    releaseVideoPlayer();
    // The jukebox plays through the media manager, so it goes first.
    delete m_jukebox;
    m_jukebox = nullptr;
    delete m_mediaManager;
    m_mediaManager = nullptr;
    delete m_mutex;
    m_mutex = nullptr;
    delete m_clock;
    m_clock = nullptr;
}

void AppEngine::loadAnimManager3D() {
    m_anim3D.loadAnimFile(m_resourceManager);
}

// Returns false at the first refused table; m_held then stays true, so the saver stays held.
bool AppEngine::start() {
    // The saver writes nothing until the whole start-up has succeeded: a start that stops (a
    // refused file) leaves both stores as they were, and the stores count as loaded only once
    // their loaders have run (StoreSaves).
    m_saver->m_held.store(true, std::memory_order_release);
    m_mediaManager = new MediaManager(MEDIA_GROUP_COUNT);
    m_mediaManager->setMusicGroup(MUSIC_GROUP);
    m_jukebox = new JukeboxBGM(m_mediaManager, MUSIC_GROUP);
    for (int track = 0; track < MUSIC_TRACKS; ++track) m_jukebox->addTrack(track);

    // A refused table has printed its line; the game cannot run without it.
    if (!loadTrackData() || !loadSplineData() || !loadCarData() || !loadObjectData() ||
        !initAppearanceLibrary() || !loadTunershopData() || !loadEventSectorData())
        return false;
    // From here on the tables are complete, which the career needs: its arrays take their lengths
    // from the cars, tracks, events and upgrade groups.
    loadTextSDKStrings();
    loadRMSAppSettings();
    resetRMSGameData();
    loadRMSGameData();
    initWraps();
    m_quads.loadQuadData(m_resourceManager.loadBinaryFile(RESOURCE_QUADS));
    doStartupLoading();
    initTempStringBuffers();
    initCache();
    loadImages(IMAGE_SET_LOADING);
    changeScene(SCENE_MENU, -1);
    m_paused.store(false, std::memory_order_release);
    // Released last, so a save requested while the career was loading is written only now that all
    // the state above is in place.
    m_saver->m_held.store(false, std::memory_order_release);
    return true;
}

// Runs once: the flag is set before the work, so a second call returns at once.
void AppEngine::doStartupLoading() {
    if (m_startupLoaded) return;
    m_startupLoaded = true;
    std::string text;
    midp::InputStream* stream = m_resourceManager.loadBinaryFile(RESOURCE_VERSION);
    if (stream == nullptr) {
        std::printf("version.bin: missing; the version text stays empty\n");
    } else {
        stream->_incRef();
        // The first byte is the length of the text, and a negative value means the file has none.
        // A length of 5 with 3 bytes behind it prints "3 of 5" and keeps the three characters.
        const int length = stream->read();
        for (int i = 0; length > 0 && i < length; ++i) {
            const int c = stream->read();
            if (c < 0) {
                std::printf("version.bin: %d of %d version bytes present; the text keeps them\n", i, length);
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        if (length < 0) std::printf("version.bin: empty; the version text stays empty\n");
        // Gives back the reference taken above; the stream is deleted here only when that was the
        // last one.
        if (stream->_decRef()) delete stream;
    }
    // Also reached without a file, with an empty text.
    m_versionString = SDKStringIM(text.c_str(), 0, static_cast<int>(text.size()));
    for (int group : STARTUP_QUAD_GROUPS) m_quads.loadQuads(group);
}
