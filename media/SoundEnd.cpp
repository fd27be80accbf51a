// The end of the music and the sound manager, and what is kept past it for threads still running.
#include "media/SoundEnd.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "media/JukeboxBGM.h"
#include "media/MediaManager.h"

namespace media {

namespace {

// What a late thread may still use, kept reachable (never freed) until the process ends.
struct Kept {
    std::mutex mutex;
    std::vector<JukeboxBGM*> jukeboxes;
    std::vector<MediaManager*> managers;
};

Kept& kept() {
    static Kept& instance = *new Kept;
    return instance;
}

}  // namespace

bool endSound(JukeboxBGM* jukebox, MediaManager* manager, long startBoundMs) {
    // The jukebox's threads play through the manager: they end first.
    const bool jukeboxEnded = !jukebox || jukebox->end(startBoundMs);
    const bool fadesEnded = !manager || manager->endFades();
    if (jukeboxEnded) {
        delete jukebox;
        jukebox = nullptr;
    }
    if (jukeboxEnded && fadesEnded) {
        delete manager;
        return true;
    }
    std::printf("Sound: kept to the end of the process, a thread still uses it\n");
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (jukebox) k.jukeboxes.push_back(jukebox);
    if (manager) k.managers.push_back(manager);
    return false;
}

}  // namespace media
