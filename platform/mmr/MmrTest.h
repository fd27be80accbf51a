#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mmr/Mmr.h"

// Test controls of the multimedia renderer layer. The scripted backend plays media of a given
// duration on the tests' clock: a playing context's position moves only with advance(), and at
// its medium's end the context stops and publishes "state::stopped".
namespace platform::mmr::test {

// Back to a fresh layer on the scripted backend: every context destroyed, no media, no planned
// failures, the clock at 0, the call log cleared and kept from now on (the program itself keeps
// none). Connections made before stay valid and make
// scripted contexts from now on.
void reset();

// A medium the scripted backend can attach: a path and its length in milliseconds (-1: a length
// it never learns, so no duration is published). Paths not given fail the attach with ENOENT.
void addMedium(const std::string& path, int64_t durationMs);

// Moves the tests' clock on: every playing scripted context advances and may reach its end.
void advance(int64_t milliseconds);
// Ends the medium of a context now (end of stream), as if it had played out.
void endMedium(const std::string& contextName);

// Holds every scripted attach from now on inside mmr_input_attach, its context's lock held as a
// long preroll holds it, until releaseAttaches() (reset releases them too). heldAttaches() counts
// the attaches waiting there now.
void holdAttaches();
void releaseAttaches();
int heldAttaches();

// Holds every mmr_play on a scripted context from now on, before it takes its context's lock (so
// other calls on the context go on meanwhile), until releasePlays() (reset releases them too).
// heldPlays() counts the plays waiting there now.
void holdPlays();
void releasePlays();
int heldPlays();

// The next call of `call` (a function name such as "mmr_play") fails with `error`.
void failNext(const std::string& call, int error = EIO);

// One call of the layer: its name, the context's name ("" for none), its text arguments joined by
// ',' (for example the URL, the seek position, or "volume=33" for parameters), and its result.
struct Call {
    std::string name;
    std::string context;
    std::string arguments;
    int result;
};
std::vector<Call> calls();
void clearCalls();

// A context as it is now.
struct Context {
    bool exists = false;
    std::string input;  // attached input, "" for none
    bool playing = false;
    int64_t positionMs = 0;
    std::vector<std::string> outputs;  // the attached outputs' types, by id ("" once detached)
    int volume = -1;                   // the last "volume" given to an audio output, -1 never
    bool videoVisible = false;         // the last "mmf.VideoWriterVisible"
    double pipelineVolume = -1;        // GStreamer: the pipeline's volume, 0..1 (-1: no pipeline)
    unsigned long videoWindow = 0;     // GStreamer on X11: the video's window (0: none)
};
Context context(const std::string& name);
// Contexts that exist now.
int contextCount();

}  // namespace platform::mmr::test
