// The GStreamer backend: one playbin per context.
#include "platform/mmr/Media.h"

namespace platform::mmr {

std::unique_ptr<Media> makeGstMedia(bool, int) {
    return nullptr;
}

}  // namespace platform::mmr
