#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Where a channel's queue is played. The device keeps the queue's accounting (bytes queued,
// status, underruns); an output plays the bytes handed to it and says how many have been played.
namespace platform::audio {

struct OutputFormat {
    int format = 0;  // SND_PCM_SFMT_*
    int rate = 0;    // frames per second
    int voices = 0;
    int frameBytes = 0;
};

class Output {
public:
    virtual ~Output() = default;
    // The channel's format; the queue is empty and stopped.
    virtual void configure(const OutputFormat& format) = 0;
    // Bytes appended to the queue (any count, not necessarily whole frames).
    virtual void queue(const uint8_t* bytes, size_t size) = 0;
    // Playing begins or resumes at `now` (microseconds).
    virtual void play(int64_t now) = 0;
    virtual void pause() = 0;
    // Stops and forgets everything queued.
    virtual void drop() = 0;
    // Speed of play: 1 is the channel's rate.
    virtual void setRateFactor(int perMille) = 0;
    // Amplitude factor, 0 to 1.
    virtual void setGain(float gain) = 0;
    // Bytes of the `queued` ones played since the last call, up to `now`; all of them once the
    // output has nothing left to play.
    virtual size_t played(size_t queued, int64_t now) = 0;
};

// Consumes the queue at the rate on the device's clock, playing nothing.
std::unique_ptr<Output> makeNullOutput();

// OpenAL Soft: one streaming source (null while no device is open, see openOpenAL).
std::unique_ptr<Output> makeOpenALOutput();
// Opens the default OpenAL device and its context; false (with one printed line) when none opens.
bool openOpenAL();
// Closes the device when one is open; every OpenAL output must be gone before.
void closeOpenAL();

}  // namespace platform::audio
