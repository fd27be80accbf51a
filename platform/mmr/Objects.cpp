// A context's PPS objects: state, status and metadata, rewritten whole on every change.
#include <filesystem>
#include <string>

#include "platform/mmr/Layer.h"
#include "platform/pps/Pps.h"

namespace platform::mmr {

std::string objectPath(const char* contextName, const char* object) {
    return std::string("/pps/services/multimedia/renderer/context/") +
           (contextName != nullptr ? contextName : "") + "/" + (object != nullptr ? object : "");
}

void publishState(const mmr_context& context) {
    pps::publish(objectPath(context.name.c_str(), "state"),
                 context.playing ? "state::playing\n" : "state::stopped\n");
}

void publishPosition(mmr_context& context, int64_t positionMs) {
    // The renderer thread's poll compares against this and publishes again only after a move of at
    // least 100 ms: with 1000 remembered, 1080 is skipped and 1100 goes out.
    context.lastPublishedPosition = positionMs;
    pps::publish(objectPath(context.name.c_str(), "status"),
                 "position::" + std::to_string(positionMs) + "\n");
}

// A negative duration means the length is unknown. The object is still rewritten, with no
// attributes, so the duration of an earlier medium doesn't linger.
void publishMetadata(const mmr_context& context, int64_t durationMs) {
    pps::publish(objectPath(context.name.c_str(), "metadata"),
                 durationMs >= 0 ? "md_title_duration::" + std::to_string(durationMs) + "\n" : std::string());
}

void removeObjects(const std::string& contextName) {
    std::error_code ignored;
    std::string folder;
    for (const char* object : {"state", "status", "metadata"}) {
        const std::string file = pps::hostPath(objectPath(contextName.c_str(), object).c_str());
        // An empty path means the name forms no valid object path; an empty name, for instance,
        // leaves an empty path component.
        if (file.empty()) return;
        std::filesystem::remove(file, ignored);
        // pps::write appends clients' requests to this file beside the object; left behind, it
        // would keep the folder from being removed.
        std::filesystem::remove(file + ".requests", ignored);
        folder = std::filesystem::path(file).parent_path();
    }
    std::filesystem::remove(folder, ignored);  // only when nothing else was put there
}

}  // namespace platform::mmr
