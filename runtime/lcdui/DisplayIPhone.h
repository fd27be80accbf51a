#pragma once

#include "runtime/lcdui/Display.h"

namespace midp {

class EAGLView;

// The display of the game's window: painting makes the window's EGL context current, paints and
// swaps the buffers. There is one, made with the window and never destroyed.
class DisplayIPhone : public Display {
public:
    // Creates the display's 2D graphics and becomes the display singleton.
    DisplayIPhone(int width, int height, EAGLView* view);

    // The display singleton; null until the window has made it.
    static DisplayIPhone* getStaticDisplay();

    // Make current, paint, swap; the pending repaint is done.
    void refresh() override;
    // Paints when a repaint is pending; nothing otherwise.
    void serviceRepaints() override;
    // Marks a repaint pending; the whole screen is always painted.
    void repaint(int x, int y, int width, int height) override;
    // Back to orientation 0, then shown.
    void showNotify() override;
    void hideNotify() override;

    EAGLView* getView() const { return m_view; }
    // The window the display paints into (none: painting skips the context and the swap).
    void setView(EAGLView* view) { m_view = view; }
    bool isRepaintPending() const { return m_repaintPending; }

private:
    EAGLView* m_view;
    bool m_repaintPending = false;
};

}  // namespace midp
