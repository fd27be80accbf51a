#pragma once

class MediaManager;

// Told when a fade of the sound manager has reached its target.
class MediaManagerFadeListener {
public:
    virtual ~MediaManagerFadeListener() = default;
    // Called on the fade's own thread, with no lock of the manager held; `target` is the fade's
    // target truncated to an int. A fade cancelled because its slot was freed, or because the
    // manager is being destroyed, calls nobody.
    virtual void soundFadedTo(MediaManager* manager, int group, int soundId, int target) = 0;
};
