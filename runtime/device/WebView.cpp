#include "runtime/device/WebView.h"

#include <cstring>

#include "runtime/lcdui/Display.h"

WebView::WebView(const char* url) {
    setURLToDisplay(url);
}

WebView::~WebView() {
    delete[] m_url;
    midp::releaseRef(m_previous);
}

void WebView::setURLToDisplay(const char* url) {
    delete[] m_url;
    m_url = nullptr;
    if (!url) return;
    size_t size = std::strlen(url) + 1;
    m_url = new char[size];
    std::memcpy(m_url, url, size);
}

void WebView::show(midp::Display* display) {
    // Shown already (or made current some other way): what is current is the view itself, and
    // remembering it would drop the game's displayable and keep the view alive through itself.
    if (!display || m_shown || display->getCurrent() == this) return;
    midp::assignRef(m_previous, display->getCurrent());
    display->setCurrent(this);
    m_shown = true;
}

void WebView::returnToGame() {
    // A view never shown has nothing to give back: leave the display as it is rather than
    // detaching the game's canvas.
    if (!m_shown) return;
    if (midp::Display* display = getDisplay()) display->setCurrent(m_previous);
    midp::releaseRef(m_previous);
    m_shown = false;
}

BrowserTask::BrowserTask(WebView* view) {
    midp::assignRef(m_view, view);
}

BrowserTask::~BrowserTask() {
    midp::releaseRef(m_view);
}

void BrowserTask::run() {
    m_started = true;
    midp::Displayable* canvas = implementation_getCanvas();
    if (m_view && canvas) m_view->show(canvas->getDisplay());
}

char cpLanguage[3];

bool MoreGamesIM_start() {
    std::memcpy(cpLanguage, "en", 3);
    return false;
}

bool MoreGamesIM_isActive() {
    return false;
}

void MoreGamesIM_stop() {}

void MoreGamesTask::run() {
    m_finished = !MoreGamesIM_start();
}
