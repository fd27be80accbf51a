// The code pages of "charmap": the Unicode characters of the bytes 128 to 255.
#include <bit>
#include <cstdio>
#include <string>

#include "runtime/lang/System.h"
#include "sdk/ResourcePrefix.h"
#include "sdk/SDKFont.h"
#include "sdk/SDKTextUtils.h"

namespace {

constexpr int TABLE_BYTES = 256;

}  // namespace

void SDKTextUtils::loadCharMap(signed char encoding) {
    // The file holds one table per encoding of the mask from 1 up, in bit order.
    int table = 0;
    if (encoding > 1) {
        uint32_t below = (encoding >= 32 ? ~0u : (1u << encoding) - 1) & ~1u;
        table = std::popcount(static_cast<uint32_t>(s_textEncodings) & below);
    }
    midp::array<signed char> bytes;
    std::string why;
    ResourcePrefix read = readResourcePrefix("charmap", (table + 1L) * TABLE_BYTES, bytes, &why);
    if (read != ResourcePrefix::READ) {
        if (read == ResourcePrefix::MISSING) why = "is missing";
        if (read == ResourcePrefix::SHORT) why = "ends before table " + std::to_string(table);
        const std::string line = "Charmap file \"charmap\" " + why + "; the character map stays as it was.";
        midp::System::println(line.c_str());
        return;
    }
    const signed char* at = bytes.elements() + table * TABLE_BYTES;
    for (int k = 0; k < CHARMAP_SIZE; ++k)
        s_charMapISO[k] = static_cast<unsigned short>(static_cast<uint8_t>(at[2 * k]) << 8 |
                                                      static_cast<uint8_t>(at[2 * k + 1]));
    // The current font's byte table follows the map; other fonts catch up when made current.
    if (s_currentFont) s_currentFont->refreshISOOffsets();
}

int SDKTextUtils::utf2iso(unsigned short code) {
    // In order, not by halves: the tables of some code pages are not sorted.
    for (int k = 0; k < CHARMAP_SIZE; ++k)
        if (s_charMapISO[k] == code) return 128 + k;
    return 128 + CHARMAP_SIZE;
}

int SDKTextUtils::getCodePos(const unsigned short* table, unsigned short code, int low, int high,
                             int absent) {
    while (low <= high) {
        int middle = (low + high) >> 1;
        if (table[middle] == code) return middle;
        if (table[middle] > code) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return absent;
}
