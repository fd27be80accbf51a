#pragma once

#include "platform/mmr/Mmr.h"

namespace midp {

// Calls on a multimedia renderer context shared by the music and video players.

// The renderer connection made by the media manager (null before the first player was made).
platform::mmr::mmr_connection_t* rendererConnection();

// Prints the text of the context's last failure (the renderer's words, which name the file of a failed
// attach; the error number's text when it gives none) and a line end; nothing for a null context or a
// context whose last call succeeded.
void logRendererError(platform::mmr::mmr_context_t* context);

// Hands one output parameter to the renderer; false when the output does not exist (a negative
// id) or the renderer refused it (the caller logs).
bool setRendererOutputParameter(platform::mmr::mmr_context_t* context, int outputId, const char* key,
                                const char* value);

// Sets an audio output's "volume" to the 0 to 100 level on the renderer's curve (steepness 10),
// logging a failure.
void setRendererVolume(platform::mmr::mmr_context_t* context, int outputId, int level);

}  // namespace midp
