// Key bits: key codes turned into bits, the queue of released keys and the masks the scene reads.
//
// The platform delivers no key events to the canvas, so on this device the masks stay 0; the
// scenes still read them every frame.
#include "engine/loop/AppEngine.h"

namespace {

// The key bit of a listed key code, 0 for a code not listed.
int listedKeyBit(int code) {
    if (code >= midp::Canvas::KEY_NUM0 && code <= midp::Canvas::KEY_NUM9) {
        return 1 << (code - midp::Canvas::KEY_NUM0);
    }
    switch (code) {
        case midp::Canvas::KEY_POUND:
            return 0x400;
        case midp::Canvas::KEY_STAR:
            return 0x800;
        case midp::Canvas::FIRE:
            return 0x1000;
        case midp::Canvas::UP:
            return 0x2000;
        case midp::Canvas::DOWN:
            return 0x4000;
        case midp::Canvas::LEFT:
            return 0x8000;
        case midp::Canvas::RIGHT:
            return 0x10000;
        case -9:
            return 0x20000;
        case -10:
            return 0x40000;
        case -6:
            return AppEngine::KEY_BIT_SOFT_LEFT;
        case -7:
            return AppEngine::KEY_BIT_SOFT_RIGHT;
        case -8:
            return AppEngine::KEY_BIT_SELECT;
        default:
            return 0;
    }
}

}  // namespace

void AppEngine::keyPressed(int) {}

void AppEngine::keyReleased(int code) {
    const int bits = translateKeyCode(code);
    if (bits != 0 && m_keyEventCount < KEY_EVENT_CAPACITY) m_keyEvents[m_keyEventCount++] = -bits;
}

int AppEngine::translateKeyCode(int code) {
    if (const int bit = listedKeyBit(code)) return bit;
    switch (const int action = getGameAction(code)) {
        case UP:
        case LEFT:
        case RIGHT:
        case DOWN:
        case FIRE:
            return listedKeyBit(action);
        default:
            return 0;
    }
}

int AppEngine::updateKeyBuffer() {
    constexpr int commandKeys = KEY_BIT_SOFT_LEFT | KEY_BIT_SOFT_RIGHT | KEY_BIT_SELECT;
    int released = 0;
    for (int i = m_keyEventCount - 1; i >= 0; --i) {
        const int bits = -m_keyEvents[i];
        m_keysHeld &= ~bits;
        if (bits & commandKeys) m_keyCommands = 0;
        released |= bits;
    }
    m_keyEventCount = 0;
    return released;
}

void AppEngine::clearKeyBit(int bits) {
    m_keysHeld &= ~bits;
}

void AppEngine::clearKeysPressedDown() {
    m_keysHeld = 0;
}

void AppEngine::clearCommandKeys() {
    m_keyCommands = 0;
    m_keysHeld &= ~KEY_BIT_SELECT;
}
