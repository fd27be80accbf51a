/*
 * Keeps the current displayable by a counted reference and carries paints, visibility and
 * orientation to it. One recursive lock orders these: refresh gives up when another thread has it,
 * while the notifications and setCurrent wait. The displayable holds a counted reference back to
 * the display, so the two keep each other alive until setCurrent detaches it.
 */
#include "runtime/lcdui/Display.h"

#include "runtime/lang/String.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/program/MIDlet.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Display, "javax.microedition.lcdui.Display", nullptr)

Display::Display(int width, int height) : m_width(width), m_height(height) {}

Display::~Display() {
    Displayable* current = m_current.exchange(nullptr);
    releaseRef(current);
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
    std::unique_lock<std::recursive_mutex> lock(m_currentLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    m_painting.store(true, std::memory_order_release);
    if (Displayable* current = getCurrent()) {
        // Held for the paint: a paint that changes the current displayable keeps painting it.
        INCREF(current);
        Graphics* graphics = m_graphics;
        if (graphics != nullptr) graphics->bind2D();
        // Only a canvas paints itself; the game's one displayable is its canvas.
        if (auto* canvas = dynamic_cast<Canvas*>(current)) canvas->paint(graphics);
        DECREF(current);
    }
    m_painting.store(false, std::memory_order_release);
}

void Display::showNotify() {
    std::lock_guard<std::recursive_mutex> lock(m_currentLock);
    Displayable* current = getCurrent();
    if (!m_shown && current != nullptr) current->showNotify();
    // Recorded even with no current displayable: setCurrent reads it to decide whether a newcomer
    // gets showNotify.
    m_shown = true;
}

void Display::hideNotify() {
    std::lock_guard<std::recursive_mutex> lock(m_currentLock);
    Displayable* current = getCurrent();
    if (m_shown && current != nullptr) current->hideNotify();
    m_shown = false;
}

void Display::setCurrent(Displayable* next) {
    // Waits for a paint in progress; none starts until the change is complete.
    std::lock_guard<std::recursive_mutex> lock(m_currentLock);
    Displayable* old = getCurrent();
    if (next == old) return;
    // Taken before the old one is let go, since the old one may hold the only other reference to
    // next.
    INCREF(next);
    if (old != nullptr) {
        old->hideNotify();
        old->setDisplay(nullptr);
    }
    // Stored before the old one is released, so that getCurrent no longer hands out a pointer that
    // DECREF may delete.
    m_current.store(next, std::memory_order_release);
    DECREF(old);
    if (next == nullptr) return;
    // Display, size and orientation come first so that showNotify can already rely on them.
    next->setDisplay(this);
    next->sizeChanged(getWidth(), getHeight());
    next->orientationChanged(getOrientation());
    if (m_shown) next->showNotify();
}

void Display::setOrientation(int orientation) {
    std::lock_guard<std::recursive_mutex> lock(m_currentLock);
    Displayable* current = getCurrent();
    // The new value is stored only after the callback: going from 0 to 2, getOrientation still
    // answers 0 inside orientationChanged.
    if (current != nullptr && orientation != m_orientation) current->orientationChanged(orientation);
    m_orientation = orientation;
}

}  // namespace midp
