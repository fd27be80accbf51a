/*
 * Implements the midp::Graphics interface so that tests can inspect region drawing without a
 * screen. Calls to drawRegion are appended to a public list in the order they arrive, while the
 * other overrides ignore their input or return a fixed or unchanged value.
 */
#pragma once

#include <vector>

#include "runtime/lcdui/Graphics.h"

namespace sdktest {

// A graphics context that records its drawRegion calls and draws nothing.
class RecordingGraphics : public midp::Graphics {
public:
    // The defaulted comparison covers all fields, and the image is compared by address, so two
    // images with equal pixels still differ.
    struct Region {
        const midp::Image* image;
        int srcX, srcY, width, height, transform, x, y, anchor;
        bool operator==(const Region&) const = default;
    };
    // Nothing here empties the list; it grows until its user clears it.
    std::vector<Region> regions;

    void drawRegion(const midp::Image* image, int srcX, int srcY, int width, int height, int transform, int x,
                    int y, int anchor) override {
        // The values fill Region by position. All but the first are ints, so a swapped pair would
        // still compile and record wrong data.
        regions.push_back({image, srcX, srcY, width, height, transform, x, y, anchor});
    }

    void clipRect(int, int, int, int) override {}
    void copyArea(int, int, int, int, int, int, int) override {}
    void drawArc(int, int, int, int, int, int) override {}
    void drawChar(char, int, int, int) override {}
    void drawChars(char*, int, int, int, int, int) override {}
    void drawImage(const midp::Image*, int, int, int) override {}
    void drawLine(int, int, int, int) override {}
    void drawRect(int, int, int, int) override {}
    void drawRegionSpecial(const midp::Image*, int, int, int, int, int, int, int, int, int, int) override {}
    void drawRGB(const int*, int, int, int, int, int, int, bool) override {}
    void drawRoundRect(int, int, int, int, int, int) override {}
    void drawString(midp::String*, int, int, int) override {}
    void drawSubstring(midp::String*, int, int, int, int, int) override {}
    void fillArc(int, int, int, int, int, int) override {}
    void fillRect(int, int, int, int) override {}
    void fillRoundRect(int, int, int, int, int, int) override {}
    void fillTriangle(int, int, int, int, int, int) override {}
    // The clip getters return 0 whatever setClip or clipRect received, so drawing code that reads
    // the clip back sees an empty one.
    int getClipHeight() override { return 0; }
    int getClipWidth() override { return 0; }
    int getClipX() override { return 0; }
    int getClipY() override { return 0; }
    int getDisplayColor(int color) override { return color; }
    int getGrayScale() override { return 0; }
    int getStrokeStyle() override { return 0; }
    void setClip(int, int, int, int) override {}
    void setStrokeStyle(int) override {}
    void translate(int, int) override {}
    void bind2D() override {}
};

}  // namespace sdktest
