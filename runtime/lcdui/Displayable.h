#pragma once

#include "runtime/lang/Object.h"
#include "runtime/util/array.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Displayable);

class Display;

// Something a Display can show: it learns its size and orientation from the display it is shown
// on, and hears when it is shown and hidden. The pointer and key operations are empty here.
class Displayable : public virtual Object {
public:
    Displayable() = default;
    Displayable(const Displayable&) = delete;
    Displayable& operator=(const Displayable&) = delete;

    virtual void showNotify() {}
    virtual void hideNotify() {}
    // Store the size and the orientation the displayable is shown at.
    virtual void sizeChanged(int width, int height);
    virtual void orientationChanged(int orientation);
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    virtual void keyRepeated(int) {}
    ~Displayable() override;
    Class* getClass() override;
    virtual void pointerDragged(int, int, int) {}
    virtual void pointerPressed(int, int, int, int) {}
    virtual void pointerReleased(int, int, int) {}
    // No pointer positions are kept: false, nothing written.
    virtual bool getPointerPos(array<int>& out, int id);
    virtual int getPointerTapCount(int) { return 0; }

    Display* getDisplay() const { return m_display; }
    void setDisplay(Display* display);
    // The size in the displayable's orientation: the stored size, swapped for orientations 2 and 3.
    int getWidth() const;
    int getHeight() const;
    int getOrientation() const { return m_orientation; }
    // Maps a rectangle { x, y, w, h } given in the displayable's orientation to the unrotated
    // screen; orientation 0 leaves it as it is.
    void transformRect(int* rect) const;

private:
    Display* m_display = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_orientation = 0;
};

}  // namespace midp
