#pragma once

#include "runtime/lang/Object.h"

namespace midp {

class Player;

// Receives a player's events. An event is one of the constants below and is recognised by
// comparing the pointer, not the text. Callbacks run on the thread that raised the event.
class PlayerListener : public virtual Object {
public:
    static const char* const CLOSED;              // sent by nothing
    static const char* const DEVICE_AVAILABLE;    // sent by nothing
    static const char* const DEVICE_UNAVAILABLE;  // sent by nothing
    static const char* const DURATION_UPDATED;    // sent by nothing
    static const char* const END_OF_MEDIA;        // the video has ended
    static const char* const ERROR;               // sent by nothing
    static const char* const FRAME_SHOWN;         // the started video's first frame is on the screen
    static const char* const STARTED;             // the video player's start
    static const char* const STOPPED;             // every audio and video player's stop
    static const char* const VOLUME_CHANGED;      // every audio and video player's setVolume

    // `data` is always null.
    virtual void playerUpdate(const Player* player, const char* event, Object* data) = 0;
};

}  // namespace midp
