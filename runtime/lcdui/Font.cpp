#include "runtime/lcdui/Font.h"

#include "runtime/lang/String.h"

namespace midp {

String* FontClass::getName() {
    return new String("javax.microedition.lcdui.Font");
}
Object* FontClass::newInstance() {
    return nullptr;
}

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
