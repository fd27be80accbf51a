/*
 * Lets a test go from hand-written file bytes to a list of drawing calls without the engine or a
 * screen. A test chains Bytes calls into a file image, has AnimationManager read it into the
 * installed data, draws into a RecordingGraphics and compares the recorded text. The installed
 * data is a single global pointer, so two InstalledAnimationData objects must not be alive at
 * once: the later one replaces the earlier, and the first to go clears the pointer for both.
 */
#pragma once

// The 2D animation data the framework tests install as the engine's, a graphics context that
// records what is drawn, and a writer of animdata.bin bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "framework/AnimationManager.h"
#include "runtime/lcdui/Graphics.h"

namespace frameworktest {

// Makes data the engine's animation data (null: none).
void setCanvasAnimationData(AnimationManagerData* data);

// Fresh, set-up data installed as the engine's for the fixture's life.
struct InstalledAnimationData {
    AnimationManagerData data;
    InstalledAnimationData() {
        // Set up before it is installed, so the engine's accessor can't hand out data that isn't
        // ready.
        AnimationManager::constructAnimationManager(data);
        setCanvasAnimationData(&data);
    }
    // Runs before the data member is destroyed, so the global pointer doesn't outlive what it
    // points to.
    ~InstalledAnimationData() { setCanvasAnimationData(nullptr); }
};

// Big-endian bytes of the animation files.
struct Bytes {
    std::vector<signed char> data;
    // Keeps the low eight bits: 200 is stored as -56, and a reader has to mask it to get 200 back.
    Bytes& u8(int v) {
        data.push_back(static_cast<signed char>(v));
        return *this;
    }
    // High byte first. Negative values work too, as the shift keeps the sign: -3 becomes FF FD.
    Bytes& s16(int v) { return u8(v >> 8).u8(v); }
    Bytes& s16s(std::initializer_list<int> values) {
        for (int v : values) s16(v);
        return *this;
    }
    int size() const { return static_cast<int>(data.size()); }
};

// A graphics context that records every call as text ("fillRect 1 2 3 4") and keeps a real clip.
class RecordingGraphics : public midp::Graphics {
public:
    std::vector<std::string> calls;
    // The image of the latest drawRegion, kept here because the recorded text leaves it out.
    const midp::Image* lastImage = nullptr;
    // Current clip as x, y, width and height.
    int clip[4] = {0, 0, 1024, 600};
    bool keep = true;  // false: count the calls without keeping their text
    long long count = 0;

    void record(const char* op, std::initializer_list<int> args) {
        ++count;
        if (!keep) return;
        std::string line = op;
        for (int a : args) line += " " + std::to_string(a);
        calls.push_back(line);
    }
    void clipRect(int x, int y, int w, int h) override {
        record("clipRect", {x, y, w, h});
        // The far edges are worked out before the origin is overwritten. From 0 0 1024 600,
        // clipRect(110, 210, 5, 5) gives edges 115 and 215 and so the clip 110 210 5 5. Rectangles
        // that don't meet end with a width or height of 0.
        int x2 = std::min(clip[0] + clip[2], x + w);
        int y2 = std::min(clip[1] + clip[3], y + h);
        clip[0] = std::max(clip[0], x);
        clip[1] = std::max(clip[1], y);
        clip[2] = std::max(0, x2 - clip[0]);
        clip[3] = std::max(0, y2 - clip[1]);
    }
    void setClip(int x, int y, int w, int h) override {
        record("setClip", {x, y, w, h});
        clip[0] = x, clip[1] = y, clip[2] = w, clip[3] = h;
    }
    // The getters leave no record, so code that saves the clip adds nothing to the list.
    int getClipX() override { return clip[0]; }
    int getClipY() override { return clip[1]; }
    int getClipWidth() override { return clip[2]; }
    int getClipHeight() override { return clip[3]; }
    void drawRegion(const midp::Image* image, int sx, int sy, int w, int h, int transform, int x, int y,
                    int anchor) override {
        lastImage = image;
        record("drawRegion", {sx, sy, w, h, transform, x, y, anchor});
    }
    void drawArc(int x, int y, int w, int h, int a, int b) override { record("drawArc", {x, y, w, h, a, b}); }
    void fillArc(int x, int y, int w, int h, int a, int b) override { record("fillArc", {x, y, w, h, a, b}); }
    void drawLine(int x1, int y1, int x2, int y2) override { record("drawLine", {x1, y1, x2, y2}); }
    void drawRect(int x, int y, int w, int h) override { record("drawRect", {x, y, w, h}); }
    void fillRect(int x, int y, int w, int h) override { record("fillRect", {x, y, w, h}); }
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override {
        record("fillTriangle", {x1, y1, x2, y2, x3, y3});
    }
    void setColor(int r, int g, int b) override {
        record("setColor", {r, g, b});
        // Passed on to the base class so that getColor answers with the colour set here.
        midp::Graphics::setColor(r, g, b);
    }

    // The calls from here on are neither recorded nor counted, so an empty list doesn't prove that
    // none of them was made.
    void copyArea(int, int, int, int, int, int, int) override {}
    void drawChar(char, int, int, int) override {}
    void drawChars(char*, int, int, int, int, int) override {}
    void drawImage(const midp::Image*, int, int, int) override {}
    void drawRegionSpecial(const midp::Image*, int, int, int, int, int, int, int, int, int, int) override {}
    void drawRGB(const int*, int, int, int, int, int, int, bool) override {}
    void drawRoundRect(int, int, int, int, int, int) override {}
    void drawString(midp::String*, int, int, int) override {}
    void drawSubstring(midp::String*, int, int, int, int, int) override {}
    void fillRoundRect(int, int, int, int, int, int) override {}
    int getDisplayColor(int color) override { return color; }
    int getGrayScale() override { return 0; }
    int getStrokeStyle() override { return 0; }
    void setStrokeStyle(int) override {}
    void translate(int, int) override {}
    void bind2D() override {}
};

}  // namespace frameworktest
