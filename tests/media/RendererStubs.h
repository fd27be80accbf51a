/*
 * Offers a player that plays nothing but remembers how it was made and how often it was updated. A
 * test makes one with a kind and a path, lets the code under test drive it, then reads the public
 * fields. Realize and close move the state; the remaining playback calls are empty or return 0.
 */
#pragma once

#include <string>

#include "media/Player.h"
#include "runtime/lang/String.h"

namespace mediatest {

// Stands in for the renderer's players: knows its kind and path, plays nothing. Its getControl
// answers like the renderer's players (volume only).
class RecordingPlayer : public midp::Player, public midp::VolumeControl {
public:
    RecordingPlayer(const char* kind, midp::String* path) : kind(kind), path(path->c_str()) {}
    midp::Control* getControl(midp::String* name) override {
        INCREF(name);
        midp::Control* control =
            name && name->equals("VolumeControl") ? static_cast<VolumeControl*>(this) : nullptr;
        DECREF(name);
        return control;
    }
    // `kind` is a std::string, so this compares text, not pointers.
    bool isExclusive() override { return kind == "video"; }
    void update(bool exclusiveAndStarted) override {
        ++updates;
        if (exclusiveAndStarted) ++exclusiveUpdates;
    }
    midp::Class* getClass() override { return Player::getClass(); }
    void close() override { m_state = CLOSED; }
    int64_t getDuration() override { return 0; }
    int64_t getMediaTime() override { return 0; }
    void realize() override { m_state = REALIZED; }
    int64_t setMediaTime(int64_t) override { return 0; }
    void OnAudioRouteChange() override {}
    void setVolume(int) override {}
    int getVolume() override { return 0; }

    std::string kind;
    std::string path;
    int updates = 0;
    int exclusiveUpdates = 0;
};

}  // namespace mediatest
