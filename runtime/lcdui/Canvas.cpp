/*
 * Translates between key codes and game actions with fixed switches, and passes paint requests on
 * to the display the canvas is attached to. Without a display the requests are dropped, not kept
 * for later.
 */
#include "runtime/lcdui/Canvas.h"

#include "runtime/lang/String.h"
#include "runtime/lcdui/Display.h"

namespace midp {

MIDP_DEFINE_CLASS_DESCRIPTOR(Canvas, "javax.microedition.lcdui.Canvas", nullptr)

Class* Canvas::getClass() {
    return new CanvasClass();
}

// One switch can take both kinds of code because their values do not overlap: actions lie in
// 1..12, keys in 35..57. So 50 gives 1, and 1 stays 1.
int Canvas::getGameAction(int keyCode) {
    switch (keyCode) {
        case UP:
        case LEFT:
        case RIGHT:
        case DOWN:
        case FIRE:
        case GAME_A:
        case GAME_B:
        case GAME_C:
        case GAME_D:
            return keyCode;
        case KEY_NUM2:
            return UP;
        case KEY_NUM4:
            return LEFT;
        case KEY_NUM5:
            return FIRE;
        case KEY_NUM6:
            return RIGHT;
        case KEY_NUM8:
            return DOWN;
        default:
            return 0;
    }
}

// Not an exact inverse of getGameAction: GAME_A (9) gives 53, which maps back to FIRE (8).
int Canvas::getKeyCode(int gameAction) {
    switch (gameAction) {
        case UP:
            return KEY_NUM2;
        case LEFT:
            return KEY_NUM4;
        case RIGHT:
            return KEY_NUM6;
        case DOWN:
            return KEY_NUM8;
        case FIRE:
        case GAME_A:
        case GAME_B:
        case GAME_C:
        case GAME_D:
            return KEY_NUM5;
        case KEY_POUND:
        case KEY_STAR:
            return gameAction;
        default:
            return gameAction >= KEY_NUM0 && gameAction <= KEY_NUM9 ? gameAction : 0;
    }
}

void Canvas::repaint() {
    repaint(0, 0, getWidth(), getHeight());
}

void Canvas::repaint(int x, int y, int width, int height) {
    if (Display* display = getDisplay()) display->repaint(x, y, width, height);
}

void Canvas::serviceRepaints() {
    if (Display* display = getDisplay()) display->serviceRepaints();
}

}  // namespace midp
