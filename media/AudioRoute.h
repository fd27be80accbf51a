#pragma once

namespace midp {

// The PCM device path that effect channels open from now on: "/dev/snd/pcmPreferredp" at start,
// "/dev/snd/hdmi_mix" while sound goes to HDMI. Set by the sound manager on a route change.
void setAudioRouteName(const char* path);
// A copy of the path (at most 255 characters) into `out`, which holds `size` bytes.
void getAudioRouteName(char* out, int size);

// The multimedia renderer's audio output that music and video players attach: "audio:default"
// at start. Set by the sound manager.
void setMMRAudioRouteName(const char* url);
// A copy of the output's name (at most 255 characters) into `out`, which holds `size` bytes.
void getMMRAudioRouteName(char* out, int size);

}  // namespace midp
