// The frame loop: pacing, events, the PPS objects, one frame of logic and a paint per pass.

#include "engine/loop/AppEngineThread.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "engine/loop/AppEngine.h"
#include "engine/loop/FramePacing.h"
#include "media/MediaManager.h"
#include "platform/pps/PpsCodec.h"
#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "runtime/device/PPSImplementation.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"

// Runs the game's main loop and the engine calls that start, stop and feed it. run settles how
// long to sleep, hands touches to the engine, reads three PPS objects and then lets the engine
// update and paint. Other code steers it through two atomic flags: exit ends the loop, and quit
// also ends it but skips the saves. The engine's running and paused flags decide whether a pass
// does any game work, while its updating and painting flags tell other code when that work is
// under way.
MIDP_DEFINE_CLASS_DESCRIPTOR(AppEngineThread, "game.AppEngineThread", nullptr)

namespace {

namespace screen = platform::screen;
namespace pps = platform::pps;
using PPS = midp::PPSImplementation;

constexpr int PPS_BUFFER = 500;
constexpr const char* INPUT_OBJECT = "/pps/services/input/control";
constexpr const char* AUDIO_OBJECT = "/pps/services/audio/devices/default";
constexpr const char* HDMI_PATH = "/dev/snd/hdmi_mix";
constexpr const char* PREFERRED_PATH = "/dev/snd/pcmPreferredp";

// The last audio route heard (1 HDMI, 0 the preferred device), across the whole run.
int hdmiAudioPathAvailable = 0;

// Reads the object when it changed and enters its top level; false when there is nothing to act on.
bool readObject(PPS::PPS_MSG_DATA* object) {
    // The checks run left to right, so a null object or one without an open descriptor is turned
    // away before its data is polled or read.
    if (object == nullptr || object->fd < 0 || !PPS::HasPPSMsgDataInput(object)) return false;
    PPS::ReadPPSMsgData(object);
    // A true result leaves the decoder inside the object, so the caller must pop it once it has
    // read the attributes.
    return pps::pps_decoder_push(&object->decoder, nullptr) == pps::PPS_DECODER_OK;
}

// Null stands for an attribute that is missing or not a string, so callers test the result before
// comparing it.
const char* attribute(PPS::PPS_MSG_DATA* object, const char* name) {
    const char* value = nullptr;
    if (pps::pps_decoder_get_string(&object->decoder, name, &value) != pps::PPS_DECODER_OK) return nullptr;
    return value;
}

// Ignores case and whatever follows the word, so "Fullscreen" and "fullscreen2" both match
// "fullscreen". The value must not be null.
bool startsWith(const char* value, const char* word) {
    return strncasecmp(value, word, std::strlen(word)) == 0;
}

}  // namespace

AppEngineThread::AppEngineThread(AppEngine* engine, framepacing::Clock* clock)
    : m_clock(clock), m_frameMark(clock->nowMs()), m_engine(engine) {
    // Keeps the engine alive as long as this thread object; the destructor gives the reference
    // back.
    m_engine->_incRef();
}

AppEngineThread::~AppEngineThread() {
    // A true result means the last reference has gone, which leaves the deletion to this thread
    // object.
    if (m_engine->_decRef()) delete m_engine;
}

void AppEngineThread::drainScreenEvents() {
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    screen::screen_context_t context = view->GetScreenContext();
    screen::screen_event_t event = view->GetScreenEvent();
    // The zero timeout makes this a poll: the loop empties the queue without holding up the frame.
    while (screen::screen_get_event(context, event, 0) == 0) {
        int type = 0;
        if (screen::screen_get_event_property_iv(event, screen::SCREEN_PROPERTY_TYPE, &type) != 0) return;
        // An event of type none is how an empty queue shows itself, so the drain ends here.
        if (type == screen::SCREEN_EVENT_NONE) return;
        if (type == screen::SCREEN_EVENT_DISPLAY) {
            view->OnDisplayEvent();
            continue;
        }
        // Relies on touch, move and release having consecutive values, with move between the other
        // two. Other event types are dropped.
        if (type < screen::SCREEN_EVENT_MTOUCH_TOUCH || type > screen::SCREEN_EVENT_MTOUCH_RELEASE) continue;
        int id = -1;
        int position[2] = {-1, -1};
        screen::screen_get_event_property_iv(event, screen::SCREEN_PROPERTY_TOUCH_ID, &id);
        // If the position can't be read, the touch is still passed on, at -1, -1, so a release is
        // not lost to the engine.
        if (screen::screen_get_event_property_iv(event, screen::SCREEN_PROPERTY_POSITION, position) != 0) {
            position[0] = -1;
            position[1] = -1;
        }
        if (type == screen::SCREEN_EVENT_MTOUCH_TOUCH) {
            m_engine->pointerPressed(position[0], position[1], id, 1);
        } else if (type == screen::SCREEN_EVENT_MTOUCH_MOVE) {
            m_engine->pointerDragged(position[0], position[1], id);
        } else {
            m_engine->pointerReleased(position[0], position[1], id);
        }
    }
}

void AppEngineThread::run() {
    PPS::PPS_MSG_DATA* input = PPS::CreatePPSMsgData(INPUT_OBJECT, PPS_BUFFER, true);
    PPS::PPS_MSG_DATA* audio = PPS::CreatePPSMsgData(AUDIO_OBJECT, PPS_BUFFER, true);
    // Changed only by the navigator's window states below, and kept from one pass to the next.
    bool minimised = false;
    // The flag is tested only here, so an exit raised during a pass still lets that pass finish
    // its update and paint.
    while (!m_exit.load(std::memory_order_acquire)) {
        // Quit turns into an exit at the start of a pass, which then runs as the last one. m_quit
        // stays set, so the code after the loop can tell the two apart.
        if (m_quit.load(std::memory_order_acquire)) m_exit.store(true, std::memory_order_release);

        m_clock->startPass();
        // With the mark at 1000 and the time at 1010, the pass sleeps 23 ms, the frame counts 33
        // ms and the next mark is 1033. At 1050 there is no sleep, the frame counts 50 ms and the
        // mark becomes 1050.
        const framepacing::Pace pace = framepacing::pace(m_frameMark, m_clock->nowMs());
        m_clock->sleepMs(pace.sleepMs);
        m_frameMark = pace.nextMark;
        AppEngine::timerBegin("frame");  // the pass's busy part, after its pacing sleep

        drainScreenEvents();
        // The window's close, the end of --frames, a script's deadline and the signals that ask
        // the process to end reach the loop here, whether or not the navigator's object could be
        // written; its "exit" below comes from the navigator itself.
        if (screen::exitRequested()) m_exit.store(true, std::memory_order_release);

        if (readObject(input)) {
            const char* msg = attribute(input, "msg");
            // While the window is minimised these messages are ignored, so a "hide" can't resume a
            // game that the navigator has paused.
            if (!minimised && msg != nullptr) {
                if (std::strcmp(msg, "show") == 0)
                    midp::Runtime::getRuntime()->pauseApplication();
                else if (std::strcmp(msg, "hide") == 0)
                    midp::Runtime::getRuntime()->resumeApplication();
            }
            pps::pps_decoder_pop(&input->decoder);
        }
        // Fetched from the engine on each pass and not released after the loop, unlike the input
        // and audio objects, which run creates itself.
        PPS::PPS_MSG_DATA* navigator = m_engine->m_navigatorPPS;
        if (readObject(navigator)) {
            const char* msg = attribute(navigator, "msg");
            if (msg != nullptr && std::strcmp(msg, "exit") == 0) {
                m_exit.store(true, std::memory_order_release);
            } else if (msg != nullptr && std::strcmp(msg, "windowState") == 0) {
                if (const char* dat = attribute(navigator, "dat")) {
                    // Window states outside these two groups change neither the pause nor the
                    // minimised flag.
                    if (startsWith(dat, "fullscreen") || startsWith(dat, "wake")) {
                        midp::Runtime::getRuntime()->resumeApplication();
                        minimised = false;
                    } else if (startsWith(dat, "thumbnail") || startsWith(dat, "sleep") ||
                               startsWith(dat, "invisible")) {
                        midp::Runtime::getRuntime()->pauseApplication();
                        minimised = true;
                    }
                }
            }
            pps::pps_decoder_pop(&navigator->decoder);
        }
        if (readObject(audio)) {
            const char* path = attribute(audio, "path");
            // -1 marks a missing path or one that is neither device; the last known route then
            // stands.
            int route = -1;
            if (path != nullptr && std::strcmp(path, HDMI_PATH) == 0) route = 1;
            if (path != nullptr && std::strcmp(path, PREFERRED_PATH) == 0) route = 0;
            if (route != -1) {
                const int previous = hdmiAudioPathAvailable;
                hdmiAudioPathAvailable = route;
                MediaManager::SetIOAudioRouteName(path);
                MediaManager* media = m_engine->m_mediaManager;
                // Only a change of route reaches the media manager. As the stored route starts at
                // 0, a first report of the preferred device does nothing here, while a first
                // report of HDMI does.
                if (route != previous && media != nullptr) {
                    const bool race = m_engine->getSceneGame() != nullptr;
                    if (race) {
                        // With a game scene present, sound is disabled and suspended before the
                        // route changes, then enabled and resumed in the same order afterwards.
                        media->setAllGroupEnabled(false);
                        media->suspend();
                    }
                    media->OnAudioRouteChange();
                    if (race) {
                        media->setAllGroupEnabled(true);
                        media->resume();
                    }
                }
            }
            // Balances the push in readObject. It comes last because path is still in use above.
            pps::pps_decoder_pop(&audio->decoder);
        }

        AppEngine& engine = *m_engine;
        // The splash gets its frames even when the engine is paused or not yet running.
        if (engine.isSplashShowing() || (engine.isRunning() && !engine.isPaused())) {
            engine.m_updating.store(true, std::memory_order_release);
            AppEngine::timerBegin("frame update");
            engine.runLoop(pace.frameMs);
            AppEngine::timerEnd("frame update");
            engine.m_updating.store(false, std::memory_order_release);
            // Tested again because the update may have ended the game, as endGame does by clearing
            // the running flag; nothing is painted then.
            if (engine.isRunning()) {
                // pauseGame and end wait for this flag to clear, so it has to cover the whole
                // paint.
                engine.m_painting.store(true, std::memory_order_release);
                AppEngine::timerBegin("frame paint");
                engine.repaint();
                engine.serviceRepaints();
                AppEngine::timerEnd("frame paint");
                engine.m_painting.store(false, std::memory_order_release);
            }
        }
        AppEngine::timerEnd("frame");
    }
    // Reads m_quit, not m_exit, since m_exit is set whichever way the loop ended.
    if (!m_quit.load(std::memory_order_acquire)) {
        m_engine->saveRMSGameData();
        m_engine->saveRMSAppSettings();
    }
    PPS::ReleasePPSMsgData(input, true);
    PPS::ReleasePPSMsgData(audio, true);
}

// A second call only sets the running flag again. The thread is stored before it starts, so quit
// can find it while the loop runs.
void AppEngine::startThread() {
    m_running.store(true, std::memory_order_release);
    if (m_frameThread != nullptr) return;
    midp::assignRef(m_frameThread, new AppEngineThread(this, m_clock.get()));
    m_frameThread->startMainThread();
}

void AppEngine::stopThread() {
    if (m_frameThread == nullptr) return;
    m_frameThread->requestExit();
    // The loop ran on the main thread and has returned by now; the runtime leaves such a thread
    // marked alive, so it is marked dead here and join returns.
    m_frameThread->setDead();
    m_frameThread->join();
    midp::assignRef(m_frameThread, static_cast<AppEngineThread*>(nullptr));
}

// The key bits are taken before the update and just those bits are cleared after it, so the update
// sees them for one frame.
void AppEngine::runLoop(int dt) {
    const int keys = updateKeyBuffer();
    update(dt);
    clearKeyBit(keys);
}

// Only leaves a request, which the loop picks up at the start of its next pass.
void AppEngine::quit() {
    if (m_frameThread == nullptr) {
        std::printf("AppEngine::quit: no frame loop runs\n");
        return;
    }
    m_frameThread->requestQuit();
}

// Stops updates and paints but not the loop, which goes on pacing and reading events until an exit
// is asked for.
void AppEngine::endGame() {
    if (m_mediaManager != nullptr) m_mediaManager->stopAllMedia();
    m_running.store(false, std::memory_order_release);
}

midp::Class* AppEngineThread::getClass() {
    return new AppEngineThreadClass();
}
