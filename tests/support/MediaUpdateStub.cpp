// The test version of the media players' update, for programs that do not link the media
// library (which defines the real one): it forwards to the hook a program installed.

#include <atomic>

#include "runtime/lang/RuntimeIPhone.h"
#include "tests/support/GameStubs.h"

namespace gamestubs {

namespace {

std::atomic<MediaUpdate> mediaUpdate{nullptr};

}  // namespace

void setMediaUpdate(MediaUpdate update) {
    mediaUpdate.store(update, std::memory_order_release);
}

}  // namespace gamestubs

void midp::updateMediaPlayers() {
    gamestubs::MediaUpdate update = gamestubs::mediaUpdate.load(std::memory_order_acquire);
    if (update != nullptr) update();
}
