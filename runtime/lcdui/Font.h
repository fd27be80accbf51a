#pragma once

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Font);

class String;

// A font of the 2D graphics. Text is drawn by the game's own bitmap fonts, so nothing makes a
// font object: the default font and every requested font are null.
class Font : public Object {
public:
    Class* getClass() override;
    virtual int stringWidth(String* text) = 0;

    static Font* getDefaultFont() { return nullptr; }
    static Font* getFont(int face, int style, float size);
};

// The platform font; never instantiated by the runtime.
class FontIPhone : public Font {
public:
    // No glyph metrics exist: every string is 0 pixels wide.
    int stringWidth(String* text) override;
};

}  // namespace midp
