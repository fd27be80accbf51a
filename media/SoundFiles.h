#pragma once

// Where the sound manager finds the file of a sound: the game's resource tables, which the
// framework defines (framework/SoundFiles.cpp).
namespace media {

// The file name (relative to the resource folder) of a sound id, or null for an id outside the
// sound table. The text is constant for the program's life.
const char* soundFileName(int soundId);

}  // namespace media
