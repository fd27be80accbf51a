// The swipe tracker: the first touch pressed is followed until it is released or reset, and its
// drag is read as a swipe along its main axis. A second touch pressed meanwhile is remembered and
// otherwise ignored.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"

namespace {

// |b - a| without overflow, at most INT_MAX: touch positions come from outside.
int distance(int a, int b) {
    return static_cast<int>(std::min<long long>(std::llabs(static_cast<long long>(b) - a), INT_MAX));
}

}  // namespace

void AppEngine::swipePress(int x, int y, int id) {
    if (m_swipeId == -1) {
        m_swipeId = id;
        m_swipeSecondId = -1;
        m_swipeStartX = m_swipeX = x;
        m_swipeStartY = m_swipeY = y;
    } else if (m_swipeSecondId == -1) {
        m_swipeSecondId = id;
    }
}

void AppEngine::swipeRelease(int, int, int id) {
    if (id == m_swipeId) {
        swipeReset();
    } else if (id == m_swipeSecondId) {
        m_swipeSecondId = -1;
    }
}

void AppEngine::swipeReset() {
    m_swipeId = -1;
    m_swipeSecondId = -1;
}

int AppEngine::swipeDrag(int x, int y, int id, int maxSlope, int minDistanceX, int minDistanceY) {
    if (m_swipeId == -1 || id != m_swipeId) return SWIPE_NONE;
    m_swipeX = x;
    m_swipeY = y;
    const int dx = distance(m_swipeStartX, x);
    const int dy = distance(m_swipeStartY, y);
    if (dx > dy) {
        if (!swipeDragHorizontal(dx, dy, maxSlope, minDistanceX)) return SWIPE_NONE;
        return x < m_swipeStartX ? SWIPE_LEFT : SWIPE_RIGHT;
    }
    if (dy > dx) {
        if (!swipeDragHorizontal(dy, dx, maxSlope, minDistanceY)) return SWIPE_NONE;
        return y < m_swipeStartY ? SWIPE_UP : SWIPE_DOWN;
    }
    return SWIPE_NONE;
}

int AppEngine::swipeDragHorizontal(int along, int across, int maxSlope, int minDistance) {
    if (along == 0) return 0;
    return along > minDistance && MathExt::Fdiv(across, along) < maxSlope ? 1 : 0;
}
