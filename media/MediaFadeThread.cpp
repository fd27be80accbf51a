#include "media/MediaFadeThread.h"

#include "media/MediaClock.h"
#include "media/MediaManager.h"

MediaFadeThread::MediaFadeThread(MediaManager* manager, int kind, int group, int soundId, float target,
                                 int durationMs, MediaManagerFadeListener* listener)
    : m_manager(manager),
      m_kind(kind),
      m_group(group),
      m_soundId(soundId),
      m_target(target),
      m_duration(durationMs),
      m_listener(listener),
      m_clock(MediaClock::current()) {}

void MediaFadeThread::run() {
    m_ran.store(true, std::memory_order_release);
    MediaClock& clock = *m_clock;
    bool goesOn = false;
    // The start value stays the one read here, so the fade is linear in time from it.
    float start = m_manager->fadeStartValue(this, goesOn);
    if (goesOn && start != m_target) {
        long long t0 = clock.nowMillis();
        for (;;) {
            long long elapsed = clock.nowMillis() - t0;
            float value = m_target;
            if (m_duration > 0) {
                // t in steps of one thousandth; a duration of 0 or less goes straight to the target.
                float t = static_cast<float>(elapsed * 1000 / m_duration) * 0.001f;
                if (t < 0.0f) t = 0.0f;
                if (t < 1.0f) value = t * m_target + (1.0f - t) * start;
            }
            if (!m_manager->fadeApply(this, value)) break;
            if (value == m_target) break;
            clock.sleepMillis(STEP_MS, m_cancelled);
        }
    }
    if (m_listener && !isCancelled()) {
        m_listener->soundFadedTo(m_manager, m_group, m_soundId, static_cast<int>(m_target));
    }
    m_manager->fadeEnded(this);
}
