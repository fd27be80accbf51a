#pragma once

namespace midp {

class Player;
class String;

// The players that play through the multimedia renderer and the renderer's connection. They live
// with the renderer's players; Manager::createPlayer only chooses between them by file ending.

// A new renderer audio player (compressed audio: the music) for the full path, count 0.
Player* newRendererAudioPlayer(String* path);
// A new video player for the full path, count 0.
Player* newVideoPlayer(String* path);
// Connects to the multimedia renderer: the connection handle, or null when none could be made.
void* connectMediaRenderer();

}  // namespace midp
