#include <algorithm>

#include "platform/audio/Output.h"

namespace platform::audio {

namespace {

class NullOutput : public Output {
public:
    void configure(const OutputFormat& format) override {
        m_format = format;
        drop();
    }

    void queue(const uint8_t*, size_t) override {}

    void play(int64_t now) override {
        m_playing = true;
        m_last = now;
    }

    void pause() override { m_playing = false; }

    void drop() override {
        m_playing = false;
        m_partial = 0;
    }

    void setRateFactor(int perMille) override { m_perMille = perMille; }
    void setGain(float) override {}

    // Frames due = elapsed microseconds x rate x factor; the remainder of a frame is carried in
    // units of 1/(10^6 x 1000) frame, so the count is exact whatever the steps of the clock.
    size_t played(size_t queued, int64_t now) override {
        if (!m_playing || m_format.frameBytes <= 0) return 0;
        const int64_t elapsed = std::clamp<int64_t>(now - m_last, 0, kMaxStep);
        m_last = now;
        m_partial += elapsed * m_format.rate * m_perMille;
        const int64_t frames = m_partial / kUnitsPerFrame;
        m_partial %= kUnitsPerFrame;
        const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(m_format.frameBytes);
        if (bytes >= queued) {
            m_partial = 0;
            return queued;
        }
        return static_cast<size_t>(bytes);
    }

private:
    static constexpr int64_t kUnitsPerFrame = 1000000LL * 1000;
    // A longer gap (a paused program) plays at most an hour: the product stays within 64 bits.
    static constexpr int64_t kMaxStep = 3600LL * 1000000;

    OutputFormat m_format;
    bool m_playing = false;
    int64_t m_last = 0;
    int64_t m_partial = 0;
    int m_perMille = 1000;
};

}  // namespace

std::unique_ptr<Output> makeNullOutput() {
    return std::make_unique<NullOutput>();
}

}  // namespace platform::audio
