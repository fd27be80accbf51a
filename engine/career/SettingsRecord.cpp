#include "engine/career/SettingsRecord.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/career/SavedRecords.h"
#include "sdk/ByteReader.h"

midp::array<signed char> SettingsRecord::encode() const {
    midp::array<signed char> bytes(BYTES);
    SavedRecords::RecordWriter out(bytes);
    out.writeInt(FORMAT);
    out.writeFloat(soundVolume);
    out.writeFloat(musicVolume);
    out.writeBool(vibration);
    out.writeBool(carMarkers);
    out.writeBool(unitsMiles);
    out.writeBool(noticeShown);
    out.writeByte(callToActionCount);
    return bytes;
}

bool SettingsRecord::decode(const midp::array<signed char>& bytes, int* repairs) {
    ByteReader in(bytes.elements(), bytes.length);
    const int format = in.s32();
    if (in.failed() || format < OLDEST_FORMAT) return false;
    const struct {
        float* volume;
        const char* name;
    } volumes[] = {{&soundVolume, "sound"}, {&musicVolume, "music"}};
    for (const auto& v : volumes) {
        const float read = std::bit_cast<float>(static_cast<int32_t>(in.s32()));
        if (in.failed()) return false;
        if (!std::isfinite(read)) {
            // A volume that is no number keeps the one in force; the rest of the record is read.
            std::printf(
                "gamesett: the %s volume is not a number, kept at %.2f; the rest of the settings are kept\n",
                v.name, static_cast<double>(*v.volume));
            if (repairs) ++*repairs;
            continue;
        }
        *v.volume = read;
    }
    for (bool* flag : {&vibration, &carMarkers, &unitsMiles, &noticeShown}) {
        const int read = in.u8();
        if (in.failed()) return false;
        *flag = read != 0;
    }
    const int count = in.s8();
    if (in.failed()) return false;
    callToActionCount = count;
    return in.remaining() == 0;
}
