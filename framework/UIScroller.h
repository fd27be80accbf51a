#pragma once

#include "runtime/util/array.h"

class QuadEffectManager;

namespace midp {
class Graphics;
}

// A horizontal carousel of text items showing three at a time (previous, current, next) that
// slides by one item in 500 ms when the player swipes across its area, wrapping around both ways.
// The swipe is followed by the engine's swipe tracker along x only. At rest the side items are
// trimmed to the room beside the clip mesh; during a slide the three texts turn like a drum. Main
// thread only; the owner holds it by value, feeds it every touch of its screen, and calls update
// and render each frame.
class UIScroller {
public:
    static constexpr int SLIDE_MS = 500;
    static constexpr int SWIPE_MAX_SLOPE = 0x8000;  // 16.16: at most half as far across as along
    static constexpr int SWIPE_MIN_DISTANCE = 20;   // pixels

    UIScroller() = default;
    virtual ~UIScroller() = default;
    UIScroller(const UIScroller&) = delete;
    UIScroller& operator=(const UIScroller&) = delete;

    // Centres the swipe area hitMesh at (x, y), empties the items and shows item 0; the side
    // items' texts stay within leftLimit .. the clip mesh's left edge and its right edge ..
    // rightLimit.
    void init(int x, int y, int hitMesh, int clipMesh, int leftLimit, int rightLimit);
    void addItem(int textId);
    // Removes the first item with the text id, if any.
    void removeItem(int textId);
    // Clamped to the items.
    void setCurrentIndex(int index);
    // kind 0 down, 1 move, 2 up; 1 when a slide starts.
    int processPointer(int kind, int x, int y, int id, int extra);
    // Advances a slide; 1 on the update that completes it.
    int update(int dt);
    // The three texts; nothing without items.
    void render(midp::Graphics* g);
    void finish() { m_active = false; }

    int getCurrentIndex() const { return m_currentIndex; }
    int getCount() const { return m_count; }
    int getSpacing() const { return m_spacing; }
    int getSlideOffset() const { return m_slideOffset; }
    bool isSliding() const { return m_slideNext || m_slidePrevious; }
    bool isActive() const { return m_active; }

private:
    midp::array<int> m_items;
    int m_count = 0;
    int m_capacity = 0;
    QuadEffectManager* m_quads = nullptr;
    int m_x = 0, m_y = 0;
    int m_leftLimit = 0, m_rightLimit = 0;
    int m_currentIndex = -1;
    bool m_active = false;
    bool m_slideNext = false, m_slidePrevious = false;
    // The slide clock's value at the slide's start: 0 before the first slide, so that its first
    // update counts; -1 between later slides, so that the first update only starts the clock.
    int m_slideStart = 0;
    int m_slideTime = 0;
    int m_hitMesh = -1, m_clipMesh = -1;
    int m_slideOffset = 0;
    int m_spacing = 0;
};
