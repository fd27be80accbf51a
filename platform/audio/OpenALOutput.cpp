// OpenAL Soft output: one streaming source per channel, every write queued as one buffer.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <deque>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Output.h"
#include "platform/audio/SampleFormat.h"

namespace platform::audio {

namespace {

// Shared by every OpenAL output. openOpenAL leaves either both set or both null.
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;

// Buffers circulate between two places: m_inFlight while the source holds them, m_spare while they
// are free. The front of m_inFlight is the oldest one queued.
class OpenALOutput : public Output {
public:
    OpenALOutput() {
        alGenSources(1, &m_source);
        // A source of 0 marks an output that cannot play: queue() then ignores its bytes and
        // played() reports everything as consumed, so the channel does not stall.
        if (alGetError() != AL_NO_ERROR) m_source = 0;
    }

    ~OpenALOutput() override {
        // OpenAL refuses to delete a buffer that is still attached to a source. drop() detaches
        // them and moves them all to m_spare, which the last line then deletes.
        drop();
        if (m_source != 0) alDeleteSources(1, &m_source);
        if (!m_spare.empty()) alDeleteBuffers(static_cast<ALsizei>(m_spare.size()), m_spare.data());
    }

    void configure(const OutputFormat& format) override {
        // Bytes of a partial frame in the old format must not be joined to data in the new one.
        drop();
        m_format = format;
    }

    // Whole frames are queued; a partial frame waits for the next write. The bytes of a write
    // are counted as played when its buffer has played.
    void queue(const uint8_t* bytes, size_t size) override {
        if (m_source == 0 || m_format.frameBytes <= 0) return;
        m_carry.insert(m_carry.end(), bytes, bytes + size);
        // Counts the bytes accepted since the last buffer, including those still waiting in
        // m_carry. With 4-byte frames, a write of 6 queues 4 bytes but is entered as 6; a
        // following write of 2 completes the next frame and is entered as 2, so both sums come to
        // 8.
        m_uncounted += size;
        const size_t frames = m_carry.size() / static_cast<size_t>(m_format.frameBytes);
        if (frames == 0) return;
        const size_t used = frames * static_cast<size_t>(m_format.frameBytes);
        const size_t samples = frames * static_cast<size_t>(m_format.voices);
        ALuint buffer = takeBuffer();
        // Without a buffer the bytes stay in m_carry and in m_uncounted, and go out with the next
        // write that gets one.
        if (buffer == 0) return;
        const ALsizei rate = m_format.rate;
        if (m_format.format == SND_PCM_SFMT_U8) {
            alBufferData(buffer, m_format.voices == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8, m_carry.data(),
                         static_cast<ALsizei>(used), rate);
        } else {
            // The other formats are converted to 16 bits. `samples` counts single voices, not
            // frames, hence two per stereo frame. alBufferData copies its input, so m_converted
            // can be overwritten by the next write.
            toS16(m_format.format, m_carry.data(), samples, &m_converted);
            alBufferData(buffer, m_format.voices == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                         m_converted.data(), static_cast<ALsizei>(samples * sizeof(int16_t)), rate);
        }
        alSourceQueueBuffers(m_source, 1, &buffer);
        m_inFlight.push_back({buffer, m_uncounted});
        m_uncounted = 0;
        // Must come after alBufferData, which reads 8-bit data straight from m_carry.
        m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(used));
        if (m_playing) keepPlaying();
    }

    void play(int64_t) override {
        m_playing = true;
        keepPlaying();
    }

    void pause() override {
        m_playing = false;
        if (m_source != 0) alSourcePause(m_source);
    }

    void drop() override {
        m_playing = false;
        if (m_source != 0) {
            alSourceStop(m_source);
            alSourcei(m_source, AL_BUFFER, 0);  // unqueues every buffer
        }
        // Only after the source has let go of them may these buffers be refilled.
        for (const auto& entry : m_inFlight) m_spare.push_back(entry.buffer);
        m_inFlight.clear();
        m_carry.clear();
        m_uncounted = 0;
    }

    void setRateFactor(int perMille) override {
        // AL_PITCH changes speed and pitch together; 1500 per mille becomes 1.5.
        if (m_source != 0) alSourcef(m_source, AL_PITCH, static_cast<float>(perMille) / 1000.0f);
    }

    void setGain(float gain) override {
        if (m_source != 0) alSourcef(m_source, AL_GAIN, gain);
    }

    size_t played(size_t queued, int64_t) override {
        // Buffers that finished before a pause stay in m_inFlight and are counted by a later call,
        // once playing has resumed.
        if (!m_playing) return 0;
        if (m_source == 0) return queued;
        ALint processed = 0;
        alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
        size_t bytes = 0;
        for (ALint i = 0; i < processed && !m_inFlight.empty(); ++i) {
            // A source gives its buffers back in the order they were queued, so the front entry
            // belongs to the one unqueued here.
            ALuint buffer = m_inFlight.front().buffer;
            alSourceUnqueueBuffers(m_source, 1, &buffer);
            bytes += m_inFlight.front().bytes;
            m_spare.push_back(buffer);
            m_inFlight.pop_front();
        }
        if (m_inFlight.empty()) return queued;  // ran dry: a partial frame never plays
        keepPlaying();
        return bytes;
    }

private:
    struct InFlight {
        ALuint buffer;
        size_t bytes;
    };

    // Reuses a played buffer before creating one; returns 0 when OpenAL cannot create any.
    ALuint takeBuffer() {
        if (!m_spare.empty()) {
            const ALuint buffer = m_spare.back();
            m_spare.pop_back();
            return buffer;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        return alGetError() == AL_NO_ERROR ? buffer : 0;
    }

    // A source that stopped for want of buffers does not restart by itself when more arrive.
    void keepPlaying() {
        if (m_source == 0 || m_inFlight.empty()) return;
        ALint state = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(m_source);
    }

    OutputFormat m_format;
    ALuint m_source = 0;
    bool m_playing = false;
    std::deque<InFlight> m_inFlight;
    std::vector<ALuint> m_spare;
    std::vector<uint8_t> m_carry;
    std::vector<int16_t> m_converted;
    size_t m_uncounted = 0;
};

}  // namespace

std::unique_ptr<Output> makeOpenALOutput() {
    return std::make_unique<OpenALOutput>();
}

bool openOpenAL() {
    if (g_device != nullptr) return true;
    g_device = alcOpenDevice(nullptr);
    if (g_device == nullptr) return false;
    g_context = alcCreateContext(g_device, nullptr);
    // On failure everything is undone, context before device, and both globals return to null so
    // that a later call can try again.
    if (g_context == nullptr || alcMakeContextCurrent(g_context) != ALC_TRUE) {
        if (g_context != nullptr) alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        return false;
    }
    return true;
}

void closeOpenAL() {
    if (g_device == nullptr) return;
    // A context has to be released as the current one before it is destroyed, and destroyed before
    // its device is closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_context);
    alcCloseDevice(g_device);
    g_context = nullptr;
    g_device = nullptr;
}

}  // namespace platform::audio
