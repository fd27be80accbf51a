#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the sample-resource generator's media manifest (build/<kind>/respack/media/manifest.json)
// says of its files: durations, and probe pixels of the videos (flat areas the same in every frame).
namespace mediamanifest {

struct Probe {
    int x, y, r, g, b;
};

// What the generator's manifest says of one file.
struct Entry {
    int64_t durationMs = -1;
    int fps = 0;
    std::vector<Probe> probes;
};

inline std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The number after the next `"key": ` from *from on (moving *from past it), -1 when none.
inline int64_t numberAfter(const std::string& text, const std::string& key, size_t* from) {
    const std::string quoted = "\"" + key + "\":";
    size_t at = text.find(quoted, *from);
    if (at == std::string::npos) return -1;
    at = text.find_first_of("0123456789", at + quoted.size());
    if (at == std::string::npos) return -1;
    size_t end = text.find_first_not_of("0123456789", at);
    *from = end;
    return std::stoll(text.substr(at, end - at));
}

inline Entry manifestEntry(const std::string& folder, const std::string& name) {
    const std::string manifest = readFile(folder + "/manifest.json");
    Entry entry;
    size_t start = manifest.find("\"name\": \"" + name + "\"");
    if (start == std::string::npos) return entry;
    size_t end = manifest.find("\"name\":", start + 1);
    const std::string item =
        manifest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = 0;
    entry.durationMs = numberAfter(item, "duration_ms", &at);
    at = 0;
    entry.fps = static_cast<int>(numberAfter(item, "fps", &at));
    at = 0;
    for (;;) {
        Probe p{};
        p.x = static_cast<int>(numberAfter(item, "x", &at));
        if (p.x < 0) break;
        p.y = static_cast<int>(numberAfter(item, "y", &at));
        const int64_t rgb = numberAfter(item, "rgb", &at);  // the first of the three
        p.r = static_cast<int>(rgb);
        const size_t comma1 = item.find(',', at), comma2 = item.find(',', comma1 + 1);
        p.g = std::stoi(item.substr(comma1 + 1));
        p.b = std::stoi(item.substr(comma2 + 1));
        at = comma2 + 1;
        entry.probes.push_back(p);
    }
    return entry;
}

inline int probeTolerance(const std::string& folder) {
    size_t at = 0;
    const int64_t tolerance = numberAfter(readFile(folder + "/manifest.json"), "probe_tolerance", &at);
    return tolerance >= 0 ? static_cast<int>(tolerance) : 12;
}

}  // namespace mediamanifest
