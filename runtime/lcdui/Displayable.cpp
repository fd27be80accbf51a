/*
 * Stores the unrotated size and the orientation, and derives from them the measures and rectangles
 * of a turned displayable.
 */
#include "runtime/lcdui/Displayable.h"

#include "runtime/lang/String.h"
#include "runtime/lcdui/Display.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Displayable, "javax.microedition.lcdui.Displayable", nullptr)

Displayable::~Displayable() {
    releaseRef(m_display);
}

Class* Displayable::getClass() {
    return new DisplayableClass();
}

void Displayable::sizeChanged(int width, int height) {
    m_width = width;
    m_height = height;
}

void Displayable::orientationChanged(int orientation) {
    m_orientation = orientation;
}

bool Displayable::getPointerPos(array<int>&, int) {
    return false;
}

void Displayable::setDisplay(Display* display) {
    assignRef(m_display, display);
}

// Orientations 2 and 3 swap the sides: a stored 320x480 answers 480 wide and 320 high.
int Displayable::getWidth() const {
    return m_orientation == 2 || m_orientation == 3 ? m_height : m_width;
}

int Displayable::getHeight() const {
    return m_orientation == 2 || m_orientation == 3 ? m_width : m_height;
}

// Maps x, y, width, height in place from the turned view to the unrotated one. With 320x480, the
// rectangle 10, 20, 30, 40 becomes 280, 420, 30, 40 in orientation 1; 260, 10, 40, 30 in 2; and
// 20, 440, 40, 30 in 3.
void Displayable::transformRect(int* rect) const {
    // Copied first, since cases 2 and 3 overwrite elements whose old values they still need.
    const int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    switch (m_orientation) {
        case 1:
            rect[0] = m_width - x - w;
            rect[1] = m_height - y - h;
            break;
        case 2:
            rect[0] = m_width - y - h;
            rect[1] = x;
            rect[2] = h;
            rect[3] = w;
            break;
        case 3:
            rect[0] = y;
            rect[1] = m_height - x - w;
            rect[2] = h;
            rect[3] = w;
            break;
        default:
            break;
    }
}

}  // namespace midp
