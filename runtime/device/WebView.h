#pragma once

#include "runtime/lcdui/Displayable.h"
#include "runtime/util/Timer.h"

namespace midp {
class Display;
}

// A displayable that holds a web address: show makes it current on a display, remembering what
// was current, and returnToGame gives that back. It draws nothing.
class WebView : public midp::Displayable {
public:
    WebView() = default;
    explicit WebView(const char* url);
    ~WebView() override;

    void setURLToDisplay(const char* url);
    const char* getURL() const { return m_url; }

    // Makes the view current on `display`, remembering what was current. Nothing happens while
    // the view is shown or already current there.
    void show(midp::Display* display);
    // Makes the displayable that was current before show current again. Nothing happens when
    // the view was never shown.
    void returnToGame();
    bool isShown() const { return m_shown; }

    void showNotify() override {}
    void hideNotify() override {}

private:
    midp::Displayable* m_previous = nullptr;  // counted while shown
    char* m_url = nullptr;
    bool m_shown = false;
};

// Shows a web view on the display of the game's canvas.
class BrowserTask : public midp::TimerTask {
public:
    explicit BrowserTask(WebView* view);
    ~BrowserTask() override;
    BrowserTask(const BrowserTask&) = delete;
    BrowserTask& operator=(const BrowserTask&) = delete;

    void run() override;
    bool isStarted() const { return m_started; }

private:
    WebView* m_view = nullptr;
    bool m_started = false;
};

// Starts the more-games service; finished as soon as it has run, since the service never starts.
class MoreGamesTask : public midp::TimerTask {
public:
    void run() override;
    bool isFinished() const { return m_finished; }

private:
    bool m_finished = false;
};

// The more-games service: this device has none, so it never starts.
extern char cpLanguage[3];
bool MoreGamesIM_start();
bool MoreGamesIM_isActive();
void MoreGamesIM_stop();

// The game's canvas (the application defines it); the browser task shows its web view on the
// canvas's display.
midp::Displayable* implementation_getCanvas();
