#include "runtime/lcdui/Display.h"

#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/program/MIDlet.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Display, "javax.microedition.lcdui.Display", nullptr)

Display::Display(int width, int height) : m_width(width), m_height(height) {}

Display::~Display() {
    releaseRef(m_current);
    releaseRef(m_graphics);
}

Class* Display::getClass() {
    return new DisplayClass();
}

Display* Display::getDisplay(MIDlet* midlet) {
    return midlet != nullptr ? midlet->getDisplay() : nullptr;
}

void Display::setGraphics(Graphics* graphics) {
    assignRef(m_graphics, graphics);
}

void Display::refresh() {
    m_painting.store(true, std::memory_order_release);
    if (m_current != nullptr) {
        Graphics* graphics = m_graphics;
        if (graphics != nullptr) graphics->bind2D();
        // Only a canvas paints itself; the game's one displayable is its canvas.
        if (auto* canvas = dynamic_cast<Canvas*>(m_current)) canvas->paint(graphics);
    }
    m_painting.store(false, std::memory_order_release);
}

void Display::showNotify() {
    if (!m_shown && m_current != nullptr) m_current->showNotify();
    m_shown = true;
}

void Display::hideNotify() {
    if (m_shown && m_current != nullptr) m_current->hideNotify();
    m_shown = false;
}

void Display::setCurrent(Displayable* next) {
    if (next == m_current) return;
    while (isPainting()) Thread::yield();
    INCREF(next);
    Displayable* old = m_current;
    if (old != nullptr) {
        old->hideNotify();
        old->setDisplay(nullptr);
    }
    m_current = next;
    DECREF(old);
    if (next == nullptr) return;
    next->setDisplay(this);
    next->sizeChanged(getWidth(), getHeight());
    next->orientationChanged(getOrientation());
    if (m_shown) next->showNotify();
}

void Display::setOrientation(int orientation) {
    if (m_current != nullptr && orientation != m_orientation) m_current->orientationChanged(orientation);
    m_orientation = orientation;
}

}  // namespace midp
