#pragma once

#include "runtime/lcdui/Displayable.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(Canvas);

class Graphics;

// A displayable that paints itself: the game's engine is one. It always covers the whole window.
// repaint only asks the display for a paint; serviceRepaints has the display carry it out
// (make the context current, paint, swap).
class Canvas : public Displayable {
public:
    // Game actions.
    static constexpr int UP = 1;
    static constexpr int LEFT = 2;
    static constexpr int RIGHT = 5;
    static constexpr int DOWN = 6;
    static constexpr int FIRE = 8;
    static constexpr int GAME_A = 9;
    static constexpr int GAME_B = 10;
    static constexpr int GAME_C = 11;
    static constexpr int GAME_D = 12;
    // Key codes.
    static constexpr int KEY_NUM0 = 48;
    static constexpr int KEY_NUM2 = 50;
    static constexpr int KEY_NUM4 = 52;
    static constexpr int KEY_NUM5 = 53;
    static constexpr int KEY_NUM6 = 54;
    static constexpr int KEY_NUM8 = 56;
    static constexpr int KEY_NUM9 = 57;
    static constexpr int KEY_STAR = 42;
    static constexpr int KEY_POUND = 35;

    void showNotify() override {}
    void hideNotify() override {}
    Class* getClass() override;

    // The game action of a key code (digits 2, 4, 5, 6 and 8 stand for the directions and fire;
    // a game action passes as itself), 0 for any other code.
    virtual int getGameAction(int keyCode);
    // The key code of a game action (a digit), a key code passes as itself, 0 otherwise.
    virtual int getKeyCode(int gameAction);
    virtual bool hasPointerEvents() { return false; }
    virtual bool hasPointerMotionEvents() { return false; }
    virtual bool hasRepeatEvents() { return false; }
    virtual bool isDoubleBuffered() { return true; }
    virtual void paint(Graphics* graphics) = 0;
    // The whole canvas.
    virtual void repaint();
    // The display repaints the whole screen whatever the rectangle; nothing without a display.
    virtual void repaint(int x, int y, int width, int height);
    virtual void serviceRepaints();
    // Nothing: the canvas always covers the whole window.
    virtual void setFullScreenMode(bool) {}
};

}  // namespace midp
