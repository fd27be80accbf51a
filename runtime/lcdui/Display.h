#pragma once

#include <atomic>
#include <mutex>

#include "runtime/lang/Object.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Display);

class Displayable;
class Graphics;
class MIDlet;

// The device screen in the MIDP display model: one current displayable at a time, the one 2D
// graphics object it paints with, and whether the screen is shown (the application is in the
// foreground). It starts hidden.
class Display : public Object {
public:
    Display(int width, int height);
    ~Display() override;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    Class* getClass() override;

    // Paints the current displayable (if any) with the display's graphics, after marking the 2D
    // state for binding; the painting flag is set for the duration. The displayable is held for
    // the paint and cannot be changed by another thread meanwhile. While another thread is
    // changing the current displayable, nothing is painted (its notifications may wait for the
    // painting thread, which therefore must not wait for them).
    virtual void refresh();
    virtual void serviceRepaints() = 0;
    virtual void repaint(int x, int y, int width, int height) = 0;
    // The application came to the foreground: the current displayable hears it once.
    virtual void showNotify();
    // The application went to the background: the current displayable hears it once.
    virtual void hideNotify();
    // Makes `next` current (null: none), after waiting for a paint in progress to end; no paint
    // starts before the change is complete. The old one is hidden and detached; the new one
    // learns the display, its size and orientation, and is shown when the display is.
    virtual void setCurrent(Displayable* next);
    // No vibration on this device.
    virtual bool vibrate(int) { return false; }

    // The display of a MIDlet.
    static Display* getDisplay(MIDlet* midlet);

    // Not counted: a caller on another thread than the painting one gets a pointer that the next
    // setCurrent may release.
    Displayable* getCurrent() const { return m_current.load(std::memory_order_acquire); }
    Graphics* getGraphics() const { return m_graphics; }
    void setGraphics(Graphics* graphics);
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getOrientation() const { return m_orientation; }
    // Tells the current displayable about a change of orientation, then stores it.
    void setOrientation(int orientation);
    bool isShown() const { return m_shown; }
    bool isPainting() const { return m_painting.load(std::memory_order_acquire); }

private:
    // Held by a paint and by a change of the current displayable (both may nest on one thread: a
    // paint may change the current displayable).
    mutable std::recursive_mutex m_currentLock;
    std::atomic<Displayable*> m_current{nullptr};
    Graphics* m_graphics = nullptr;
    int m_width;
    int m_height;
    int m_orientation = 0;
    bool m_shown = false;
    // Set by the painting thread while refresh runs.
    std::atomic<bool> m_painting{false};
};

}  // namespace midp
