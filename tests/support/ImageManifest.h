#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One probe line of the generated image set's manifest.txt: a pixel of a file (from the top
// left) with what the PNG decodes to and what the runtime's image holds there after the magenta
// key, both 0xRRGGBBAA.
struct ImageManifestProbe {
    std::string file;
    int x = 0, y = 0;
    uint32_t decoded = 0;
    uint32_t image = 0;
};

inline std::vector<ImageManifestProbe> readImageManifest(const std::string& folder) {
    std::ifstream in(folder + "/manifest.txt");
    std::vector<ImageManifestProbe> probes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ImageManifestProbe probe;
        std::string decoded, image;
        fields >> probe.file >> probe.x >> probe.y >> decoded >> image;
        probe.decoded = static_cast<uint32_t>(std::stoul(decoded, nullptr, 16));
        probe.image = static_cast<uint32_t>(std::stoul(image, nullptr, 16));
        probes.push_back(probe);
    }
    return probes;
}
