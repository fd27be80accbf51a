#pragma once

// Stand-ins the scene and widget tests share: a scene with nothing of its own, and a sound
// manager that records the interface sounds asked of it and plays nothing.

#include <string>
#include <vector>

#include "framework/Scene.h"
#include "media/MediaManager.h"

namespace frameworktest {

// A scene with nothing of its own, for the scene base's services; tells when it is destroyed.
class PlainScene : public Scene {
public:
    explicit PlainScene(AppEngine* engine, bool* destroyed = nullptr)
        : Scene(engine), m_destroyed(destroyed) {}
    ~PlainScene() override {
        if (m_destroyed != nullptr) *m_destroyed = true;
    }
    void start(int) override {}
    void pause() override {}
    void resume() override {}
    void end() override {}
    void render(midp::Graphics*) override {}
    void processKeys(int, int) override {}
    void pointerDragged(int, int, int) override {}
    void pointerPressed(int, int, int, int) override {}
    void pointerReleased(int, int, int) override {}
    void update(int) override {}

private:
    bool* m_destroyed;
};

// Records the sound manager's stops and plays, "stop <group> <id>" and "play <group> <id> <volume>".
class RecordingMediaManager : public MediaManager {
public:
    RecordingMediaManager() : MediaManager(12) {}
    // Fades end before the overrides they call are gone.
    ~RecordingMediaManager() override { endFades(); }
    void stopMedia(int group, int soundId) override {
        calls.push_back("stop " + std::to_string(group) + " " + std::to_string(soundId));
    }
    void playMedia(int group, int soundId, int volume) override {
        calls.push_back("play " + std::to_string(group) + " " + std::to_string(soundId) + " " +
                        std::to_string(volume));
    }
    std::vector<std::string> calls;
};

}  // namespace frameworktest
