#pragma once

// A sound manager that records the interface sounds asked of it and plays nothing.

#include <string>
#include <vector>

#include "media/MediaManager.h"

namespace enginetest {

class RecordingMediaManager : public MediaManager {
public:
    RecordingMediaManager() : MediaManager(12) {}
    void stopMedia(int group, int soundId) override {
        calls.push_back("stop " + std::to_string(group) + " " + std::to_string(soundId));
    }
    void playMedia(int group, int soundId, int volume) override {
        calls.push_back("play " + std::to_string(group) + " " + std::to_string(soundId) + " " +
                        std::to_string(volume));
    }
    std::vector<std::string> calls;
};

}  // namespace enginetest
