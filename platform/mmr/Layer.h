#pragma once

// Inside the renderer layer: connections, contexts and the layer's shared state.
//
// Locks: the layer's mutex guards the tables (contexts, connections, settings); each context's
// mutex guards that context. Take the layer's before a context's, never the other way; the call
// log, the scripted media and the failure plan have locks of their own, taken last.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FailurePlan.h"
#include "platform/mmr/Media.h"
#include "platform/mmr/MmrTest.h"

namespace platform::mmr {

struct strm_dict {
    std::vector<std::pair<std::string, std::string>> entries;
};

struct mmr_connection {
    Settings settings;
};

struct Output {
    std::string type;  // "audio" or "video"; "" once detached
    std::string url;
};

struct mmr_context {
    std::mutex mutex;
    std::string name;
    Backend backend = Backend::Scripted;
    std::unique_ptr<Media> media;
    std::vector<Output> outputs;
    std::string input;
    bool playing = false;
    int volume = -1;
    bool videoVisible = false;
    int64_t lastPublishedPosition = -1;
    // The last call's failure.
    bool failed = false;
    std::string errorText;
    mmr_error_info_t errorInfo{};
};

struct Layer {
    std::mutex mutex;
    Settings settings;
    std::set<mmr_connection*> connections;
    std::map<std::string, mmr_context*> contexts;

    // Scripted media: path -> length (ms). A lock of its own, taken last: attaches look media up
    // with their context's lock held.
    std::mutex mediaMutex;
    std::map<std::string, int64_t> media;

    // The tests' gates for scripted attaches and plays (MmrTest.h): a lock of their own, taken
    // last.
    struct Gate {
        bool held = false;
        int waiting = 0;
    };
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    Gate attaches;
    Gate plays;

    std::mutex logMutex;
    bool recording = false;  // the calls are kept (tests: from their first reset on)
    std::vector<test::Call> log;
    FailurePlan failures;
};

Layer& layer();

// A scripted attach (its context's lock held) or play (before it takes that lock) waits here while
// the tests hold attaches or plays.
void passGate(Layer::Gate Layer::*gate);

// Stops a context that is no longer in the table, releases its media, removes its objects and
// frees it.
void destroyContext(mmr_context* context);

// Publishing a context's objects (Objects.cpp); called with the context's lock held.
void publishState(const mmr_context& context);
void publishPosition(mmr_context& context, int64_t positionMs);
void publishMetadata(const mmr_context& context, int64_t durationMs);
void removeObjects(const std::string& contextName);

// A bounded decimal integer: an optional '-' and 1 to 18 digits, nothing else.
bool parseDecimal(const char* text, int64_t* value);
// A video output URL, "screen:?wingrp=..&dstx=..": false for anything malformed.
bool parseVideoUrl(const char* url, VideoRect* rect);

// The renderer thread that polls the GStreamer contexts (Renderer.cpp): started on demand,
// stopped by stopRenderer (waits for it) and at exit.
void startRenderer();
void stopRenderer();

}  // namespace platform::mmr
