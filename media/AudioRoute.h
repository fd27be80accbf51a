#pragma once

namespace midp {

// The PCM device path that effect channels open from now on: "/dev/snd/pcmPreferredp" at start,
// "/dev/snd/hdmi_mix" while sound goes to HDMI. Set by the sound manager on a route change.
void setAudioRouteName(const char* path);
// A copy of the path (at most 255 characters) into `out`, which holds `size` bytes.
void getAudioRouteName(char* out, int size);

}  // namespace midp
