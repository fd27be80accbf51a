#pragma once

#include <vector>

// A render callback that records the glyph parts it is asked to draw.
namespace sdktest {

struct DrawnPart {
    void* image;
    int x, y, w, h, sx, sy;
};

inline std::vector<DrawnPart>& drawnParts() {
    static std::vector<DrawnPart> parts;
    return parts;
}

inline void recordPart(void* image, short x, short y, short w, short h, short sx, short sy) {
    drawnParts().push_back({image, x, y, w, h, sx, sy});
}

}  // namespace sdktest
