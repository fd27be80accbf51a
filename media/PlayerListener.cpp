/*
 * Defines each event name once for the whole program, so every constant has a single address that
 * raisers and listeners share; another literal with the same text may sit elsewhere and fail their
 * pointer comparison.
 */
#include "media/PlayerListener.h"

namespace midp {

const char* const PlayerListener::CLOSED = "closed";
const char* const PlayerListener::DEVICE_AVAILABLE = "deviceAvailable";
const char* const PlayerListener::DEVICE_UNAVAILABLE = "deviceUnavailable";
const char* const PlayerListener::DURATION_UPDATED = "durationUpdated";
const char* const PlayerListener::END_OF_MEDIA = "endOfMedia";
const char* const PlayerListener::ERROR = "error";
const char* const PlayerListener::FRAME_SHOWN = "frameShown";
const char* const PlayerListener::STARTED = "started";
const char* const PlayerListener::STOPPED = "stopped";
const char* const PlayerListener::VOLUME_CHANGED = "volumeChanged";

}  // namespace midp
