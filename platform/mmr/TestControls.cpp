// The test controls: scripted media and their clock, planned failures and the call log.
#include <vector>

#include "platform/mmr/Layer.h"

namespace platform::mmr::test {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Publishes what a scripted medium's move on the clock changed (the context's lock held).
void moved(mmr_context& context, bool ended) {
    if (ended) {
        context.playing = false;
        publishState(context);
    }
    publishPosition(context, context.media->position());
}

// The pointer to member selects which of the layer's gates to act on, so attaches and plays share
// these helpers and one gateMutex.
void hold(Layer::Gate Layer::*gate) {
    Layer& l = layer();
    Lock lock(l.gateMutex);
    (l.*gate).held = true;
}

void release(Layer::Gate Layer::*gate) {
    Layer& l = layer();
    Lock lock(l.gateMutex);
    (l.*gate).held = false;
    // Both gates share this condition variable, so every waiter is woken rather than one that may
    // belong to the other gate.
    l.gateChanged.notify_all();
}

int waiting(Layer::Gate Layer::*gate) {
    Layer& l = layer();
    Lock lock(l.gateMutex);
    return (l.*gate).waiting;
}

}  // namespace

void reset() {
    // The gates open first because a held attach keeps its context's lock, and the contexts are
    // about to be torn down.
    releaseAttaches();
    releasePlays();
    // Must come before l.mutex is taken: stopping joins the renderer thread, whose poll takes that
    // same mutex, so joining under it could deadlock.
    stopRenderer();
    Layer& l = layer();
    std::vector<mmr_context*> contexts;
    {
        Lock lock(l.mutex);
        for (const auto& [name, context] : l.contexts) contexts.push_back(context);
        // Contexts leave the map under the lock and are destroyed after it is released; from here
        // on a lookup by name no longer finds them.
        l.contexts.clear();
        l.settings.backend = Backend::Scripted;
        // Each connection carries its own settings, so changing the layer's alone would leave
        // existing connections on their old backend.
        for (mmr_connection* connection : l.connections) connection->settings.backend = Backend::Scripted;
    }
    for (mmr_context* context : contexts) destroyContext(context);
    {
        Lock lock(l.mediaMutex);
        l.media.clear();
    }
    l.failures.clear();
    Lock lock(l.logMutex);
    l.log.clear();
    l.recording = true;
}

void addMedium(const std::string& path, int64_t durationMs) {
    Layer& l = layer();
    Lock lock(l.mediaMutex);
    // Any negative length is stored as -1, and adding a path again replaces its length.
    l.media[path] = durationMs < 0 ? -1 : durationMs;
}

void advance(int64_t milliseconds) {
    Layer& l = layer();
    Lock lock(l.mutex);
    for (const auto& [name, context] : l.contexts) {
        // The layer's lock is taken first, then the context's, as in endMedium and context().
        // Unlike the renderer's poll, which skips a busy context, this waits, so it blocks while
        // an attach on that context is held.
        Lock contextLock(context->mutex);
        // The cast gives null for a context without media or on another backend, and such contexts
        // are skipped.
        auto* media = dynamic_cast<ScriptedMedia*>(context->media.get());
        if (media == nullptr || !context->playing) continue;
        // Publishes the position on every advance, even of 0 ms, without the renderer thread's 100
        // ms step.
        moved(*context, media->advance(milliseconds));
    }
}

void endMedium(const std::string& contextName) {
    Layer& l = layer();
    Lock lock(l.mutex);
    auto it = l.contexts.find(contextName);
    if (it == l.contexts.end()) return;
    mmr_context& context = *it->second;
    Lock contextLock(context.mutex);
    auto* media = dynamic_cast<ScriptedMedia*>(context.media.get());
    if (media == nullptr || context.input.empty()) return;
    // The result is ignored: a context with an input publishes "state::stopped" and its position
    // even if it was not playing.
    media->end();
    moved(context, true);
}

void holdAttaches() {
    hold(&Layer::attaches);
}

void releaseAttaches() {
    release(&Layer::attaches);
}

int heldAttaches() {
    return waiting(&Layer::attaches);
}

void holdPlays() {
    hold(&Layer::plays);
}

void releasePlays() {
    release(&Layer::plays);
}

int heldPlays() {
    return waiting(&Layer::plays);
}

void failNext(const std::string& call, int error) {
    layer().failures.failNext(call, error);
}

std::vector<Call> calls() {
    Layer& l = layer();
    Lock lock(l.logMutex);
    return l.log;
}

void clearCalls() {
    Layer& l = layer();
    Lock lock(l.logMutex);
    l.log.clear();
}

Context context(const std::string& name) {
    Layer& l = layer();
    Lock lock(l.mutex);
    Context out;
    auto it = l.contexts.find(name);
    // An unknown name returns the defaults, with exists false.
    if (it == l.contexts.end()) return out;
    mmr_context& c = *it->second;
    Lock contextLock(c.mutex);
    out.exists = true;
    out.input = c.input;
    out.playing = c.playing;
    out.positionMs = c.media->position();
    for (const Output& output : c.outputs) out.outputs.push_back(output.type);
    out.volume = c.volume;
    out.videoVisible = c.videoVisible;
    out.pipelineVolume = c.media->pipelineVolume();
    out.videoWindow = c.media->videoWindow();
    return out;
}

int contextCount() {
    Layer& l = layer();
    Lock lock(l.mutex);
    return static_cast<int>(l.contexts.size());
}

}  // namespace platform::mmr::test
