// Text the clients hand to the renderer: decimal numbers and video output URLs.
#include <cstring>
#include <map>
#include <string>

#include "platform/mmr/Layer.h"

namespace platform::mmr {

namespace {

constexpr int kMaxDigits = 18;  // stays within int64_t
constexpr int64_t kMaxCoordinate = 16384;

// Leaves value untouched on failure. The bounds passed in this file all fit an int, so the
// narrowing after the range check loses nothing.
bool parseInt(const std::string& text, int64_t low, int64_t high, int* value) {
    int64_t parsed = 0;
    if (!parseDecimal(text.c_str(), &parsed) || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

}  // namespace

// Accepts an optional '-' followed by 1 to 18 digits and nothing else: no '+', spaces or fraction.
// Leading zeros count as digits, and value is written only on success.
bool parseDecimal(const char* text, int64_t* value) {
    if (text == nullptr) return false;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) p++;
    int64_t result = 0;
    int digits = 0;
    for (; *p != '\0'; p++, digits++) {
        // The count is checked before the digit is added, so a 19th digit is refused and result
        // never exceeds 999999999999999999, which int64_t holds with either sign.
        if (*p < '0' || *p > '9' || digits == kMaxDigits) return false;
        result = result * 10 + (*p - '0');
    }
    // Refuses "" and a lone "-".
    if (digits == 0) return false;
    *value = negative ? -result : result;
    return true;
}

// Fills a local VideoRect and copies it out at the very end, so a refused URL leaves the caller's
// rect as it was.
bool parseVideoUrl(const char* url, VideoRect* rect) {
    static const char kScheme[] = "screen:";
    if (url == nullptr || std::strncmp(url, kScheme, sizeof kScheme - 1) != 0) return false;
    std::string query = url + sizeof kScheme - 1;
    if (!query.empty() && query[0] == '?') query.erase(0, 1);
    std::map<std::string, std::string> fields;
    size_t start = 0;
    // After the last item, start becomes size + 1 and the loop ends. A trailing '&' leaves start
    // equal to size, which yields one more, empty item and refuses the URL. An empty query skips
    // the loop and fails below for want of wingrp.
    while (start <= query.size() && !query.empty()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string item = query.substr(start, end - start);
        const size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) return false;
        // A repeated key keeps its last value: "dstx=1&dstx=2" gives 2. Keys not looked up below
        // are ignored.
        fields[item.substr(0, equals)] = item.substr(equals + 1);
        start = end + 1;
    }
    VideoRect parsed;
    auto group = fields.find("wingrp");
    if (group == fields.end() || group->second.empty() || group->second.size() > 63) return false;
    for (char c : group->second) {
        if (!isNameChar(c)) return false;
    }
    parsed.group = group->second;
    struct Number {
        const char* key;
        int* field;
        int64_t low;
        int64_t high;
    };
    const Number numbers[] = {
        {"dstx", &parsed.x, -kMaxCoordinate, kMaxCoordinate},
        {"dsty", &parsed.y, -kMaxCoordinate, kMaxCoordinate},
        {"dstw", &parsed.width, 1, kMaxCoordinate},
        {"dsth", &parsed.height, 1, kMaxCoordinate},
        {"zorder", &parsed.zorder, -1000000, 1000000},
    };
    for (const Number& number : numbers) {
        auto it = fields.find(number.key);
        // A missing number keeps VideoRect's default, but one that is malformed or out of range,
        // such as dstw=0, refuses the whole URL.
        if (it != fields.end() && !parseInt(it->second, number.low, number.high, number.field)) return false;
    }
    auto flags = fields.find("initflags");
    if (flags != fields.end()) {
        if (flags->second != "invisible") return false;
        parsed.visible = false;
    }
    *rect = parsed;
    return true;
}

}  // namespace platform::mmr
