// The renderer thread: watches the GStreamer contexts' pipelines, publishes the position of the
// playing ones and their end of stream.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/mmr/Layer.h"

namespace platform::mmr {

namespace {

using Lock = std::lock_guard<std::mutex>;

// How often the pipelines are polled, and how far a published position may lag.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr int64_t kPositionStepMs = 100;

class Renderer {
public:
    ~Renderer() { stop(); }

    void start() {
        Lock lock(m_mutex);
        if (m_thread.joinable()) return;
        m_stopping = false;
        m_thread = std::thread([this] { run(); });
    }

    void stop() {
        std::thread thread;
        {
            Lock lock(m_mutex);
            m_stopping = true;
            thread.swap(m_thread);
        }
        m_wake.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            lock.unlock();
            pollAll();
            lock.lock();
            m_wake.wait_for(lock, kPollInterval, [this] { return m_stopping; });
        }
    }

    static void pollAll() {
        Layer& l = layer();
        Lock lock(l.mutex);
        for (const auto& [name, context] : l.contexts) {
            // A context busy in a call (a preroll may take a while) is polled next time.
            std::unique_lock<std::mutex> contextLock(context->mutex, std::try_to_lock);
            if (!contextLock.owns_lock() || context->backend != Backend::GStreamer || !context->media)
                continue;
            poll(*context);
        }
    }

    static void poll(mmr_context& context) {
        const PollResult result = context.media->poll();
        // The line names the file: a damaged medium that prerolled may fail only once it plays.
        if (result.failed)
            std::fprintf(stderr, "mmr: %s: playback of %s failed: %s\n", context.name.c_str(),
                         context.input.c_str(), result.error.c_str());
        if ((result.ended || result.failed) && context.playing) {
            context.playing = false;
            publishState(context);
            publishPosition(context, context.media->position());
            return;
        }
        if (!context.playing) return;
        const int64_t position = context.media->position();
        if (position >= 0 && (context.lastPublishedPosition < 0 ||
                              std::llabs(position - context.lastPublishedPosition) >= kPositionStepMs))
            publishPosition(context, position);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

Renderer& renderer() {
    static Renderer instance;
    return instance;
}

}  // namespace

void startRenderer() {
    renderer().start();
}

void stopRenderer() {
    renderer().stop();
}

}  // namespace platform::mmr
