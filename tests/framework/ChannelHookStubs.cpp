// What the sound manager asks of the engine after a refused channel, in the framework tests:
// answered as by a device with every channel free, with no popup to show.
#include <algorithm>

#include "media/ChannelProbe.h"

namespace media {

int GetDeviceAvailableChannelCount(int count) {
    return std::clamp(count, 0, 24);
}

void setDeviceChannelCount(int) {}

void showChannelPopup() {}

}  // namespace media
