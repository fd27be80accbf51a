// libFuzzer target: the settings record reader over arbitrary bytes. Whatever it reads, the
// volumes stay within 0 to 1; a record it accepts, written again, reads back whole to the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/career/SettingsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<int>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    SettingsRecord record;
    const bool accepted = record.decode(bytes);
    for (float volume : {record.soundVolume, record.musicVolume})
        if (!(volume >= 0.0f && volume <= 1.0f)) std::abort();
    if (!accepted) return 0;
    const midp::array<signed char> written = record.encode();
    SettingsRecord again;
    if (!again.decode(written)) std::abort();
    const midp::array<signed char> rewritten = again.encode();
    if (rewritten.length != written.length ||
        std::memcmp(rewritten.elements(), written.elements(), static_cast<size_t>(written.length)) != 0)
        std::abort();
    return 0;
}
