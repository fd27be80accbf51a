/*
 * Puts the platform side on Runtime: timer requests go into the shared registry, and resume and
 * pause requests pass through the audio flag, the current MIDlet and the static display in turn.
 */
#include "runtime/lang/RuntimeIPhone.h"

#include "runtime/lang/String.h"
#include "runtime/lcdui/DisplayIPhone.h"

namespace midp {

void RuntimeTimerTask::run() {
    updateMediaPlayers();
}

bool RuntimeIPhone::eventLoop() {
    return Runtime::eventLoop();
}

void RuntimeIPhone::scheduleTimer(Timer* timer, long, long) {
    addTimer(timer);
}

void RuntimeIPhone::scheduleTimer(Timer* timer, long) {
    addTimer(timer);
}

void RuntimeIPhone::scheduleTimerAtFixedRate(Timer* timer, long, long) {
    addTimer(timer);
}

void RuntimeIPhone::resumeApplication() {
    // The flag is cleared first, so the MIDlet's startApp already sees the audio as resumed.
    resumeAudio();
    startMIDlet();
    if (DisplayIPhone* display = DisplayIPhone::getStaticDisplay()) display->showNotify();
}

void RuntimeIPhone::pauseApplication() {
    // pauseApp runs before the flag is set; without a MIDlet or a display, that step is skipped.
    pauseMIDlet();
    suspendAudio();
    if (DisplayIPhone* display = DisplayIPhone::getStaticDisplay()) display->hideNotify();
}

void RuntimeIPhone::destroyApplication() {
    destroyMIDlet(true);
}

// The audio lock around the flag is the media layer's, and it is empty.
void RuntimeIPhone::resumeAudio() {
    m_audioSuspended = false;
}

void RuntimeIPhone::suspendAudio() {
    m_audioSuspended = true;
}

String* RuntimeIPhone::getDeviceName() {
    return new String("DEVICE NAME");
}

void interruptionListener(void*, long) {}

}  // namespace midp
