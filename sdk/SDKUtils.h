#pragma once

#include "runtime/util/array.h"
#include "sdk/SDKStringIM.h"

namespace midp {
class Graphics;
class Image;
class InputStream;
}  // namespace midp
class SDKFont;

// The text layer as the game sees it: languages, strings, fonts, and measuring, wrapping and
// drawing text into the graphics of the frame being painted. Main thread only.
//
// Wrap data travels as arrays of line count, line starts, end and break character. A handle
// without data reads as the empty string: it measures 0 and draws nothing.
class SDKUtils {
public:
    // The graphics text is drawn into, held with one reference; nothing is drawn while it is null.
    static midp::Graphics* s_graphics;

    // Languages and strings.
    static int loadTextHeader(midp::array<signed char>& bytes);  // the language count
    static int chooseLanguage(int choice);                       // 0 for -1, else the choice
    static int setCurrentLanguage(int index);                    // 1 when refused, else 0
    static int getCurrentLanguage();
    static int loadStringsChunk(int chunk);  // always 10
    static void freeStringsChunk(int chunk);
    // Fills h with string n: a handle with data turns its very string into a view over the
    // table's bytes (every handle sharing the data reads the new text); a handle without data
    // gets new data. Returns a copy of h.
    static SDKStringIM getString(int n, SDKStringIM& h);
    static SDKStringIM getHeaderString(int language, int n, SDKStringIM& h);
    // A null handle gives a handle over a new string.
    static SDKStringIM getHeaderString(int language, int n, SDKStringIM* h);

    // Fonts: the current font's values and settings.
    static SDKFont* loadFont(midp::Image* image, midp::array<signed char>& rff);  // owned by the caller
    static void setFont(void* font);
    static SDKFont* getFont();
    static int getLineSize();
    static int getLeadingSpacing();
    static int getSpaceSpacing();
    static int getCharSpacing();
    static int getBaselinePosition();
    static void setCharSpacing(int value);
    static void setSpaceSpacing(int value);
    static void setLeadingSpacing(int value);
    static void setTransform(int t);
    static void setFontImage(midp::Image* image);
    static void setFontChunk(midp::array<signed char>& rff);

    // Measuring, wrapping and drawing.
    static void setGraphics(midp::Graphics* g);
    static int getStringSize(SDKStringIM& s);
    static int getSubStringSize(SDKStringIM& s, int start, int count);
    static void drawString(SDKStringIM& s, int x, int y, int anchor);
    static void drawSubString(SDKStringIM& s, int start, int count, int x, int y, int anchor);
    // Lines firstLine to firstLine + lineCount - 1 (from 1), cut to the lines the data holds.
    static void drawWrappedString(SDKStringIM& s, midp::array<short>& wrap, int firstLine, int lineCount,
                                  int x, int y, int anchor);
    // Wraps the string into lines no wider than width and at every breakChar. When wrap holds
    // the line count + 3 entries they are written into it and an array sharing it is returned;
    // otherwise wrap is left as it is and a new array is returned, which the caller keeps.
    static midp::array<short> wrapString(SDKStringIM& s, midp::array<short>& wrap, int width,
                                         short breakChar);
    static midp::array<short> wrapSubString(SDKStringIM& s, int start, int count, midp::array<short>& wrap,
                                            int width, short breakChar);
    // A new array of data[0] + 3 entries copied from data.
    static midp::array<short> convertWrapData(const unsigned short* data);

    // Forwarders to the graphics and streams.
    static void drawRegion(midp::Image* image, int srcX, int srcY, int width, int height, int transform,
                           int x, int y, int anchor);
    static void setClip(midp::Graphics* g, int x, int y, int width, int height);
    static void skipNative(midp::InputStream* stream, long long n);

    // Constant answers of services the game does not use.
    static int getFontDifferentiator(int) { return 0; }
    static int isLoadedStringsChunk(int) { return 1; }
    static int isRecordEmpty(int) { return 1; }
    static int getRecordSizeAvailable() { return 0; }
    static midp::array<signed char> loadRecord(int) { return {}; }
    static void saveRecord(int, midp::array<signed char>&) {}
    static void removeRecord(int) {}

private:
    // Draws a glyph part as an image region: transform 0, anchor top-left.
    static void renderFunc(void* image, short x, short y, short w, short h, short srcX, short srcY);
};
