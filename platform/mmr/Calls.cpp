// The renderer's calls: connections, contexts, outputs, the input and playback.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mmr/Layer.h"

namespace platform::mmr {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Counted without the terminating null: 63 characters pass validName, 64 do not.
constexpr size_t kMaxContextName = 63;

// Hands the result back unchanged, so a call can log and return in one statement. It is called
// with the layer's or a context's lock held, so logMutex comes last in the lock order: nothing may
// take either of those while holding it.
int logged(const char* call, const std::string& context, const std::string& arguments, int result) {
    Layer& l = layer();
    Lock lock(l.logMutex);
    if (l.recording) l.log.push_back({call, context, arguments, result});
    return result;
}

// Building a std::string from a null pointer is undefined, so null arguments are turned into empty
// text before they are logged or compared.
std::string text(const char* value) {
    return value != nullptr ? value : "";
}

// Records a failure of the context's current call; returns -1 for the caller to return.
int fail(mmr_context& context, const char* call, const std::string& arguments, const Failure& failure) {
    context.failed = true;
    context.errorText = std::string(call) + ": " + failure.text;
    context.errorInfo.error_code = failure.code;
    // Points into errorText, so it is set after the text is complete and is valid only until
    // errorText changes; begin clears the two together.
    context.errorInfo.extra_text = context.errorText.c_str();
    return logged(call, context.name, arguments, -1);
}

int fail(mmr_context& context, const char* call, const std::string& arguments, int code,
         const std::string& why) {
    return fail(context, call, arguments, Failure{code, why});
}

// Starts a call on a context (its lock held): clears the last failure; false when a test planned
// this call to fail (the failure is then recorded).
bool begin(mmr_context& context, const char* call, const std::string& arguments) {
    // Cleared at the start rather than on success, so a call that ends well needs no extra step
    // for mmr_error_info to return null.
    context.failed = false;
    context.errorText.clear();
    context.errorInfo = {};
    if (!layer().failures.shouldFail(call)) return true;
    // The planned error code arrives in errno, so nothing that could change errno may come between
    // shouldFail and this line.
    fail(context, call, arguments, errno, "failed as planned");
    return false;
}

// Accepts 1 to 63 ASCII letters, digits or underscores, whatever the locale: "main_2" passes,
// "a.b" and "a/b" do not. The name is the key in the layer's table and also what removeObjects
// gets.
bool validName(const char* name) {
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxContextName) return false;
    return std::all_of(name, name + length, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The result may be null, which mmr_context_create checks for.
std::unique_ptr<Media> makeMedia(const Settings& settings) {
    if (settings.backend == Backend::Scripted) return std::make_unique<ScriptedMedia>();
    return makeGstMedia(settings.audioSink == AudioSink::Fake, settings.prerollTimeoutMs);
}

}  // namespace

// The context must already be out of the layer's table, as mmr_context_destroy arranges, so that
// it cannot be found there while it is taken apart. The inner block ends before the delete because
// destroying a locked mutex is undefined.
void destroyContext(mmr_context* context) {
    {
        Lock lock(context->mutex);
        if (context->media) {
            context->media->stop();
            context->media->detach();  // the pipeline first: its sink draws into the video's window
            context->media->detachVideo();
            context->media.reset();
        }
    }
    removeObjects(context->name);
    delete context;
}

mmr_connection_t* mmr_connect(const char* name) {
    Layer& l = layer();
    if (l.failures.shouldFail("mmr_connect")) {
        logged("mmr_connect", "", text(name), -1);
        return nullptr;
    }
    auto* connection = new mmr_connection;
    {
        Lock lock(l.mutex);
        // The connection keeps its own copy of the settings, so a later change to the layer's
        // settings does not reach it or the contexts made on it.
        connection->settings = l.settings;
        l.connections.insert(connection);
    }
    logged("mmr_connect", "", text(name), 0);
    return connection;
}

void mmr_disconnect(mmr_connection_t* connection) {
    Layer& l = layer();
    {
        Lock lock(l.mutex);
        // Only the pointer's value is compared. One that is not in the table, such as null, is set
        // to null here, which makes the delete below do nothing and the log show -1.
        if (l.connections.erase(connection) == 0) connection = nullptr;
    }
    logged("mmr_disconnect", "", "", connection != nullptr ? 0 : -1);
    // Contexts made on the connection stay usable until they are destroyed.
    delete connection;
}

mmr_context_t* mmr_context_create(mmr_connection_t* connection, const char* name, uint32_t, mode_t) {
    Layer& l = layer();
    const std::string contextName = text(name);
    // The name is checked first, so a bad name does not use up a planned failure. With no context
    // yet to hold an error record, a refusal shows only as null and in the log.
    if (!validName(name) || l.failures.shouldFail("mmr_context_create")) {
        logged("mmr_context_create", contextName, contextName, -1);
        return nullptr;
    }
    auto context = std::make_unique<mmr_context>();
    {
        Lock lock(l.mutex);
        // The connection is looked up before its settings are read, and a name can belong to one
        // live context at a time. Check and insertion share one hold of the layer's lock, so two
        // threads cannot both take the same name.
        if (l.connections.count(connection) == 0 || l.contexts.count(contextName) != 0) {
            logged("mmr_context_create", contextName, contextName, -1);
            return nullptr;
        }
        context->name = contextName;
        context->backend = connection->settings.backend;
        context->media = makeMedia(connection->settings);
        if (!context->media) {
            logged("mmr_context_create", contextName, contextName, -1);
            return nullptr;
        }
        // The layer's lock is taken before the context's, here and in mmr_context_destroy; the
        // opposite order elsewhere could deadlock.
        Lock contextLock(context->mutex);
        publishState(*context);
        publishPosition(*context, 0);
        // The table does not own the context. It is entered after its first state and position are
        // published, so whoever finds it there finds those done.
        l.contexts[contextName] = context.get();
    }
    if (context->backend == Backend::GStreamer) startRenderer();
    logged("mmr_context_create", contextName, contextName, 0);
    // Ownership passes to the caller until mmr_context_destroy, whose destroyContext deletes the
    // object. The early returns above leave that to the unique_ptr.
    return context.release();
}

int mmr_context_destroy(mmr_context_t* context) {
    if (context == nullptr) return logged("mmr_context_destroy", "", "", -1);
    Layer& l = layer();
    {
        Lock lock(l.mutex);
        auto it = l.contexts.find(context->name);
        if (it == l.contexts.end() || it->second != context) return logged("mmr_context_destroy", "", "", -1);
        // A planned failure comes before the erase, so the context stays registered and usable and
        // can be destroyed by a later call.
        if (l.failures.shouldFail("mmr_context_destroy")) {
            Lock contextLock(context->mutex);
            return fail(*context, "mmr_context_destroy", "", errno, "failed as planned");
        }
        l.contexts.erase(it);
    }
    // Copied because the context is gone by the time the call is logged. The teardown runs after
    // the layer's lock is released, so stopping the media does not hold up calls on other
    // contexts.
    const std::string name = context->name;
    destroyContext(context);
    return logged("mmr_context_destroy", name, "", 0);
}

int mmr_output_attach(mmr_context_t* context, const char* url, const char* type) {
    static const char kCall[] = "mmr_output_attach";
    const std::string arguments = text(url) + "," + text(type);
    if (context == nullptr) return logged(kCall, "", arguments, -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, arguments)) return -1;
    const std::string kind = text(type);
    if (kind == "audio") {
        // The prefix alone is not enough: "audio:" is refused, "audio:x" is accepted. An audio
        // output is only noted in the list; the media is not told.
        if (url == nullptr || std::strncmp(url, "audio:", 6) != 0 || url[6] == '\0')
            return fail(*context, kCall, arguments, EINVAL, "not an audio output URL: " + text(url));
    } else if (kind == "video") {
        VideoRect rect;
        if (!parseVideoUrl(url, &rect))
            return fail(*context, kCall, arguments, EINVAL, "not a video output URL: " + text(url));
        // One video output at a time. A detached one has an empty type and so does not block a new
        // one.
        for (const Output& output : context->outputs) {
            if (output.type == "video")
                return fail(*context, kCall, arguments, EBUSY, "a video output is attached");
        }
        Failure failure;
        if (!context->media->attachVideo(rect, &failure)) return fail(*context, kCall, arguments, failure);
        context->videoVisible = rect.visible;
    } else {
        return fail(*context, kCall, arguments, EINVAL, "not an output type: " + kind);
    }
    // Reached only when all checks and the media have agreed. The id is the index in the list, so
    // the first output gets 0; detached entries keep their place, so after 0 and 1 the next is 2
    // even if 0 was detached.
    context->outputs.push_back({kind, text(url)});
    return logged(kCall, context->name, arguments, static_cast<int>(context->outputs.size() - 1));
}

int mmr_output_detach(mmr_context_t* context, unsigned outputId) {
    static const char kCall[] = "mmr_output_detach";
    if (context == nullptr) return logged(kCall, "", "", -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, "")) return -1;
    if (outputId >= context->outputs.size() || context->outputs[outputId].type.empty())
        return fail(*context, kCall, "", EINVAL, "no output " + std::to_string(outputId));
    Output& output = context->outputs[outputId];
    if (output.type == "video") {
        context->media->detachVideo();
        context->videoVisible = false;
    }
    // The entry is blanked, not erased, because erasing would shift the ids of the outputs behind
    // it. The empty type marks it as detached, so a second detach fails with EINVAL.
    output = Output{};
    return logged(kCall, context->name, "", 0);
}

int mmr_output_parameters(mmr_context_t* context, unsigned outputId, strm_dict_t* parameters) {
    static const char kCall[] = "mmr_output_parameters";
    std::unique_ptr<strm_dict> owned(parameters);  // the call always takes the dictionary
    std::string arguments;
    if (parameters != nullptr) {
        // Joined as "key=value,key=value" before any check, so that refused calls are logged with
        // their parameters too.
        for (const auto& [key, value] : parameters->entries)
            arguments += (arguments.empty() ? "" : ",") + key + "=" + value;
    }
    if (context == nullptr) return logged(kCall, "", arguments, -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, arguments)) return -1;
    if (parameters == nullptr) return fail(*context, kCall, arguments, EINVAL, "no parameters");
    if (outputId >= context->outputs.size() || context->outputs[outputId].type.empty())
        return fail(*context, kCall, arguments, EINVAL, "no output " + std::to_string(outputId));
    // mmr_output_attach lets in only "audio" and "video", so an attached output that is not audio
    // is video.
    const bool audio = context->outputs[outputId].type == "audio";
    // Every value is checked before any is applied.
    int volume = -1;
    // As with volume, -1 means that the key was not given, and the setting is then left alone.
    int visible = -1;
    for (const auto& [key, value] : parameters->entries) {
        // A key that does not belong to the output's type is skipped without an error: "volume" on
        // a video output changes nothing and the call still returns 0.
        if (audio && key == "volume") {
            int64_t level = 0;
            if (!parseDecimal(value.c_str(), &level))
                return fail(*context, kCall, arguments, EINVAL, "not a volume: " + value);
            // Out-of-range levels are clamped, not refused: 250 becomes 100 and -5 becomes 0, so a
            // given volume cannot be mistaken for the -1 above. The volume is kept per context,
            // not per output.
            volume = static_cast<int>(std::clamp<int64_t>(level, 0, 100));
        } else if (!audio && key == "mmf.VideoWriterVisible") {
            if (value != "0" && value != "1")
                return fail(*context, kCall, arguments, EINVAL, "not a visibility: " + value);
            visible = value == "1";
        }
    }
    if (volume >= 0) {
        context->volume = volume;
        context->media->setVolume(volume);
    }
    if (visible >= 0) {
        context->videoVisible = visible == 1;
        context->media->setVideoVisible(context->videoVisible);
    }
    return logged(kCall, context->name, arguments, 0);
}

int mmr_input_attach(mmr_context_t* context, const char* url, const char* type) {
    static const char kCall[] = "mmr_input_attach";
    const std::string arguments = text(url) + "," + text(type);
    if (context == nullptr) return logged(kCall, "", arguments, -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, arguments)) return -1;
    if (text(type) != "track")
        return fail(*context, kCall, arguments, EINVAL, "not an input type: " + text(type));
    std::string path = text(url);
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    if (path.empty()) return fail(*context, kCall, arguments, EINVAL, "no input given");
    // Replaces the attached input.
    if (!context->input.empty()) context->media->detach();
    // The old input is given up before the new one is tried, so a failed attach leaves the context
    // with no input and not playing. Checks that fail further up leave the old input in place.
    context->input.clear();
    context->playing = false;
    Failure failure;
    const bool attached = context->media->attach(path, &failure);
    if (attached) context->input = path;
    // Published for success and failure alike, since the old input is gone in both cases; a
    // duration of -1 goes with a failed attach.
    publishState(*context);
    publishPosition(*context, 0);
    publishMetadata(*context, attached ? context->media->duration() : -1);
    if (!attached) return fail(*context, kCall, arguments, failure);
    return logged(kCall, context->name, arguments, 0);
}

int mmr_input_detach(mmr_context_t* context) {
    static const char kCall[] = "mmr_input_detach";
    if (context == nullptr) return logged(kCall, "", "", -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, "")) return -1;
    // Detaching with nothing attached succeeds and publishes nothing. The outputs are not touched,
    // so they serve the next input.
    if (!context->input.empty()) {
        context->media->stop();
        context->media->detach();
        context->input.clear();
        context->playing = false;
        publishState(*context);
        publishPosition(*context, 0);
        publishMetadata(*context, -1);
    }
    return logged(kCall, context->name, "", 0);
}

int mmr_play(mmr_context_t* context) {
    static const char kCall[] = "mmr_play";
    if (context == nullptr) return logged(kCall, "", "", -1);
    // The backend is fixed when the context is made.
    if (context->backend == Backend::Scripted) passGate(&Layer::plays);
    // Taken only after the gate, so that a call waiting there does not hold the context's lock
    // against other threads.
    Lock lock(context->mutex);
    if (!begin(*context, kCall, "")) return -1;
    Failure failure;
    // Whether there is anything to play is left to the media. On failure, the playing flag and the
    // published state stay as they were.
    if (!context->media->play(&failure)) return fail(*context, kCall, "", failure);
    // Published before the call returns, so a client reading the state right after sees it playing.
    context->playing = true;
    publishState(*context);
    publishPosition(*context, context->media->position());
    return logged(kCall, context->name, "", 0);
}

int mmr_stop(mmr_context_t* context) {
    static const char kCall[] = "mmr_stop";
    if (context == nullptr) return logged(kCall, "", "", -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, "")) return -1;
    // The input stays attached, so mmr_play can follow without a new attach. The position
    // published below is whatever the media reports after stopping.
    context->media->stop();
    context->playing = false;
    publishState(*context);
    publishPosition(*context, context->media->position());
    return logged(kCall, context->name, "", 0);
}

int mmr_seek(mmr_context_t* context, const char* position) {
    static const char kCall[] = "mmr_seek";
    const std::string arguments = text(position);
    if (context == nullptr) return logged(kCall, "", arguments, -1);
    Lock lock(context->mutex);
    if (!begin(*context, kCall, arguments)) return -1;
    int64_t target = 0;
    // Text that is not a number is an error, while a number out of range is clamped below: with a
    // duration of 5000, "9000" seeks to 5000 and "-20" to 0.
    if (!parseDecimal(position, &target))
        return fail(*context, kCall, arguments, EINVAL, "not a position: " + arguments);
    if (context->input.empty()) return fail(*context, kCall, arguments, EINVAL, "no input attached");
    target = std::max<int64_t>(target, 0);
    const int64_t duration = context->media->duration();
    // A negative duration means that the length is not known, so there is no upper bound to apply.
    if (duration >= 0) target = std::min(target, duration);
    Failure failure;
    if (!context->media->seek(target, &failure)) return fail(*context, kCall, arguments, failure);
    // Publishes the clamped target itself and does not ask the media for its position.
    publishPosition(*context, target);
    return logged(kCall, context->name, arguments, 0);
}

// A plain query: it does not go through begin, so it leaves the context's last error in place, and
// it is not logged.
bool mmr_video_shows_frame(mmr_context_t* context) {
    if (context == nullptr) return false;
    Lock lock(context->mutex);
    return context->videoVisible && !context->input.empty() && context->media->hasVideoFrame();
}

const mmr_error_info_t* mmr_error_info(mmr_context_t* context) {
    if (context == nullptr) return nullptr;
    // The context's record changes with every call on any thread: the caller reads a copy of its
    // own, taken under the context's lock.
    thread_local std::string text;
    // One record per thread, shared by all contexts: the returned pointer holds until the same
    // thread next reads a failure here, even that of another context. To keep two errors, copy the
    // first.
    thread_local mmr_error_info_t info{};
    Lock lock(context->mutex);
    if (!context->failed) return nullptr;
    text = context->errorText;
    info.error_code = context->errorInfo.error_code;
    // Set after the copy, since assigning to the string may move its buffer.
    info.extra_text = text.c_str();
    return &info;
}

}  // namespace platform::mmr
