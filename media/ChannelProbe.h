#pragma once

// What the sound manager asks of the game engine when the audio device refused a new channel.
// The engine defines these (its free-channel probe, its device channel count and the current
// scene's channel popup); the media tests define small versions of their own. All three are
// called on the main thread only, from MediaManager::checkRefusedChannel.
namespace media {

// How many of `count` PCM channels the device opens and configures now (0 for a count below 1).
int GetDeviceAvailableChannelCount(int count);
// Stores the probe's result as the engine's device channel count.
void setDeviceChannelCount(int count);
// Shows the current scene's popup of kind 0 (too few audio channels), when the engine has a
// canvas and a scene.
void showChannelPopup();

}  // namespace media
