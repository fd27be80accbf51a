#include "runtime/lcdui/DisplayIPhone.h"

#include "runtime/device/EAGLView.h"
#include "runtime/device/WindowTest.h"
#include "runtime/lcdui/GraphicsIPhoneGLES.h"

namespace midp {

namespace {

DisplayIPhone* s_display = nullptr;

}  // namespace

DisplayIPhone::DisplayIPhone(int width, int height, EAGLView* view) : Display(width, height), m_view(view) {
    setGraphics(new GraphicsIPhoneGLES(this));
    s_display = this;
}

DisplayIPhone* DisplayIPhone::getStaticDisplay() {
    return s_display;
}

// The process has one display, made by the window singleton and kept to the end.
DisplayIPhone* newDisplayIPhone(int width, int height, EAGLView* view) {
    if (s_display == nullptr) {
        // The singleton's own reference: the display lives as long as the process, whoever else
        // holds it or lets it go.
        INCREF(new DisplayIPhone(width, height, view));
    }
    return s_display;
}

void test::releaseStaticDisplay() {
    DisplayIPhone* display = s_display;
    s_display = nullptr;
    DECREF(display);
}

void DisplayIPhone::refresh() {
    if (m_view != nullptr) m_view->makeCurrent();
    Display::refresh();
    if (m_view != nullptr) m_view->swapBuffers();
    m_repaintPending = false;
}

void DisplayIPhone::serviceRepaints() {
    if (!m_repaintPending) return;
    refresh();
    m_repaintPending = false;
}

void DisplayIPhone::repaint(int, int, int, int) {
    m_repaintPending = true;
}

void DisplayIPhone::showNotify() {
    setOrientation(0);
    Display::showNotify();
}

void DisplayIPhone::hideNotify() {
    Display::hideNotify();
}

}  // namespace midp
