#pragma once

#include "runtime/lang/Runtime.h"
#include "runtime/util/Timer.h"

namespace midp {

class String;

// Feeds the media players; defined by the media layer. Only the runtime's timer task calls it,
// and no timer ever runs, so the frame loop feeds the players itself.
void updateMediaPlayers();

// The runtime's timer task: feeds the media players (never run: timers do not fire).
class RuntimeTimerTask : public TimerTask {
public:
    void run() override;
};

// The platform's runtime: timers only register, pause and resume requests reach the MIDlet, the
// audio flag and the display.
class RuntimeIPhone : public Runtime {
public:
    long freeMemory() override { return 0; }
    long totalMemory() override { return 0; }
    bool eventLoop() override;
    // The three only register the timer; the delay and period stay in it.
    void scheduleTimer(Timer* timer, long delay) override;
    void scheduleTimer(Timer* timer, long delay, long period) override;
    void scheduleTimerAtFixedRate(Timer* timer, long delay, long period) override;
    // The audio resumes, the MIDlet starts again, then the display shows.
    void resumeApplication() override;
    // The MIDlet pauses, the audio is suspended, then the display hides.
    void pauseApplication() override;
    void destroyApplication() override;
    void resumeAudio() override;
    void suspendAudio();

    // Always false: nothing sets it.
    bool isOtherAudioPlaying() const { return m_otherAudioPlaying; }
    bool isAudioSuspended() const { return m_audioSuspended; }
    // A new string "DEVICE NAME", owned by the caller.
    String* getDeviceName();

private:
    bool m_otherAudioPlaying = false;
    bool m_audioSuspended = true;
};

// The audio session's interruption callback: nothing registers it.
void interruptionListener(void* data, long state);

}  // namespace midp
