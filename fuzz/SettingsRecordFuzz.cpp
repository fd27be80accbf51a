// libFuzzer target: the settings record reader over arbitrary bytes. Whatever it reads, the
// volumes stay finite; a record it accepts, written again, reads back to the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/AppEngine.h"
#include "engine/QuickRaceCarChoice.h"
#include "framework/CacheFlags.h"
#include "media/ChannelProbe.h"
#include "runtime/program/MIDlet.h"

// The game's seams that the engine does not define yet. No MIDlet, nothing cached, no front end,
// and no sound manager: the settings never reach the channel probe here.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}
int engineCacheFlags(int) {
    return 0;
}
bool frontEndQuickRaceCarChoiceOpen() {
    return false;
}
namespace media {
int GetDeviceAvailableChannelCount(int) {
    return 0;
}
void setDeviceChannelCount(int) {}
void showChannelPopup() {}
}  // namespace media

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AppEngine* engine = AppEngine::createAppEngine(nullptr);
    midp::array<signed char> bytes(static_cast<int>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    const bool accepted = engine->applySettingsRecord(bytes);
    if (!std::isfinite(engine->getSoundVolume()) || !std::isfinite(engine->getMusicVolume())) std::abort();
    if (!accepted) return 0;
    midp::array<signed char> written = engine->settingsRecord();
    if (!engine->applySettingsRecord(written)) std::abort();
    midp::array<signed char> again = engine->settingsRecord();
    if (again.length != written.length ||
        std::memcmp(again.elements(), written.elements(), static_cast<size_t>(written.length)) != 0)
        std::abort();
    return 0;
}
