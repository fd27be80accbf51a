// libFuzzer target: the .rff font reader over arbitrary bytes, then a fixed text measured,
// wrapped and drawn in the font through a callback that checks the parts it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sdk/SDKFont.h"
#include "sdk/SDKString.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Glyph parts have unsigned 8-bit sizes.
void checkPart(void*, short, short, short w, short h, short, short) {
    if (w < 0 || w > 255 || h < 0 || h > 255) std::abort();
}

void exercise(const SDKString& s) {
    const int n = s.length();
    SDKTextUtils::getSubStringSize(&s, 0, n);
    SDKTextUtils::drawSubString(&s, 0, n, 500, 300,
                                SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_BASELINE, checkPart);
    unsigned short room[8];
    unsigned short* wrap = SDKTextUtils::wrapSubString(&s, 0, n, room, 8, 40, '|');
    if (wrap[0] < 1 || wrap[wrap[0] + 1] != n) std::abort();
    SDKTextUtils::drawWrappedString(&s, wrap, wrap[0] + 3, 1, wrap[0], 10, 10, SDKTextUtils::ANCHOR_VCENTER,
                                    checkPart);
    if (wrap != room) delete[] wrap;
}

}  // namespace

// A refused font prints one line: keep standard output quiet while fuzzing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int k = 0; k < SDKTextUtils::CHARMAP_SIZE; ++k)
        SDKTextUtils::s_charMapISO[k] = static_cast<unsigned short>(0x80 + k);
    SDKFont* font =
        SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(data), static_cast<long>(size));
    font->refreshISOOffsets();
    SDKTextUtils::setFont(font);
    SDKTextUtils::setTransform(static_cast<long>(size % 8));

    // One-byte text with upper bytes and a break character, and two-byte text with a soft hyphen.
    SDKString latin("Lap 2 of 5 | Acc\xE9l\xE9ration \xADtr\xE8s");
    exercise(latin);
    SDKString wide;
    static const unsigned char utf16[] = {0x04, 0x1A, 0x00, 0x41, 0x00, 0xAD, 0x00, 0x20, 0x04, 0x4B,
                                          0x00, 0x7C, 0x00, 0x42, 0x00, 0x20, 0x00, 0x20, 0x00, 0xE9};
    wide.setCharData(reinterpret_cast<signed char*>(const_cast<unsigned char*>(utf16)), 0, sizeof utf16,
                     SDKString::TEXT_ENCODING_UTF);
    exercise(wide);

    SDKTextUtils::setFont(nullptr);
    delete font;
    return 0;
}
