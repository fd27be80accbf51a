/*
 * Callers must cope with a null font, since nothing here holds glyphs, metrics or a font object.
 */
#include "runtime/lcdui/Font.h"

#include "runtime/lang/String.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Font, "javax.microedition.lcdui.Font", nullptr)

Class* Font::getClass() {
    return new FontClass();
}

Font* Font::getFont(int, int, float) {
    return nullptr;
}

int FontIPhone::stringWidth(String*) {
    return 0;
}

}  // namespace midp
