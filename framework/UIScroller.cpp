// The text carousel: items, swipes, the slide and the drum of three texts.
#include "framework/UIScroller.h"

#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/WidgetEngine.h"
#include "sdk/SDKStringData.h"

namespace {

// Turns horizontal swipes into slides of one item and draws the previous, current and next texts
// around a centre. init must come first, then addItem fills the list. processPointer only raises a
// direction flag; update runs the slide clock from it, derives the pixel offset and changes the
// index when the slide ends. render reads that offset and index, and trims the side texts only
// while nothing moves.
constexpr int ANCHOR_BASELINE = 0x40;
constexpr int TEXT_ANCHOR = QuadEffectManager::ANCHOR_HCENTER | ANCHOR_BASELINE;
constexpr int FONT_SIDE = 0;
constexpr int FONT_CURRENT = 1;
constexpr int SWIPE_ANY_DISTANCE_Y = 0x7FFFFFFF;

int textLength(const SDKStringIM& s) {
    return s.m_stringData != nullptr ? s.m_stringData->length() : 0;
}

}  // namespace

void UIScroller::init(int x, int y, int hitMesh, int clipMesh, int leftLimit, int rightLimit) {
    AppEngine* engine = framework::engineInstance();
    m_quads = &framework::engineQuadLayer(engine);
    m_x = x;
    m_y = y;
    m_hitMesh = hitMesh;
    m_clipMesh = clipMesh;
    m_leftLimit = leftLimit;
    m_rightLimit = rightLimit;
    m_currentIndex = 0;
    m_count = 0;
    m_quads->setMeshPosition(hitMesh, x << 16, y << 16,
                             QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER);
    m_active = true;
    // The distance between neighbouring texts: a 480 pixel canvas and a 180 pixel swipe area give
    // 16 + 60 = 76.
    m_spacing = framework::engineCanvasWidth() / 30 + m_quads->getMeshWidth(hitMesh) / 3;
}

void UIScroller::addItem(int textId) {
    if (m_count == m_capacity) {
        // Grows by a quarter plus 9: 0, 9, 20, 34. The 9 lets growth start from an empty array.
        const int capacity = m_capacity + m_capacity / 4 + 9;
        midp::array<int> items(capacity);
        for (int i = 0; i < m_count; ++i) items[i] = m_items[i];
        m_items = items;
        m_capacity = capacity;
    }
    m_items[m_count++] = textId;
}

void UIScroller::removeItem(int textId) {
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i] != textId) continue;
        for (int j = i + 1; j < m_count; ++j) m_items[j - 1] = m_items[j];
        --m_count;
        return;
    }
}

void UIScroller::setCurrentIndex(int index) {
    // With no items the upper bound is -1 and the outer max still gives 0.
    m_currentIndex = std::max(0, std::min(index, m_count - 1));
}

int UIScroller::processPointer(int kind, int x, int y, int id, int) {
    AppEngine* engine = framework::engineInstance();
    // y is passed as 0 throughout, so that only motion along x counts.
    if (kind == 0) {
        // A press is recorded wherever it lands; the swipe area is checked only on moves.
        framework::engineSwipePress(engine, x, 0, id);
        return 0;
    }
    // Before init there is no swipe area to move over.
    if (kind != 1 || m_quads == nullptr || !framework::engineIsCheckingSwipe(engine) ||
        !m_quads->isPointWithinMesh(m_hitMesh, x, y)) {
        return 0;
    }
    const int swipe = framework::engineSwipeDrag(engine, x, 0, id, SWIPE_MAX_SLOPE, SWIPE_MIN_DISTANCE,
                                                 SWIPE_ANY_DISTANCE_Y);
    if (swipe == 1) {
        m_slideNext = true;  // swiped to the left: the next item comes in from the right
    } else if (swipe == 2) {
        m_slidePrevious = true;
    } else {
        return 0;
    }
    framework::engineSwipeReset(engine);
    return 1;
}

int UIScroller::update(int dt) {
    if (!isSliding()) return 0;
    // With -1 stored, a first dt of 16 sets both start and time to 16, so elapsed is 0 and the
    // texts stay put for that frame.
    if (m_slideStart == -1) m_slideStart = dt;
    m_slideTime += dt;
    const int elapsed = m_slideTime - m_slideStart;
    // Halfway, at 250 ms with a spacing of 76, the offset is 38 pixels, negated when the next item
    // comes in from the right.
    m_slideOffset = elapsed * m_spacing / SLIDE_MS;
    if (m_slideNext) m_slideOffset = -m_slideOffset;
    if (elapsed < SLIDE_MS) return 0;
    m_currentIndex += m_slideNext ? 1 : -1;
    m_slideOffset = 0;
    m_slideStart = -1;
    m_slideTime = 0;
    m_slideNext = m_slidePrevious = false;
    // Without items the index stays 0.
    if (m_currentIndex < 0) m_currentIndex = m_count > 0 ? m_count - 1 : 0;
    if (m_currentIndex >= m_count) m_currentIndex = 0;
    return 1;
}

void UIScroller::render(midp::Graphics* g) {
    if (!m_active || m_count == 0) return;
    AppEngine* engine = framework::engineInstance();
    const bool sliding = isSliding();
    const int textY = m_y + framework::engineCanvasHeight() * 4 / 320;
    // Where a text leaving one side re-enters on the other.
    const double wrapRight = m_x + 1.15 * m_spacing;
    const double wrapLeft = m_x - 1.85 * m_spacing;
    int curX = m_x + m_slideOffset - m_spacing;
    if (m_slidePrevious && curX > wrapRight) curX -= 3 * m_spacing;
    if (m_slideNext && curX < wrapLeft) curX += 3 * m_spacing;
    // Adding m_count keeps the left operand from going negative: with 3 items and index 0, the
    // left text is item 2.
    int idx = (m_count + m_currentIndex - 1) % m_count;
    for (int i = 0; i < 3; ++i) {
        const int font = i == 1 && !sliding ? FONT_CURRENT : FONT_SIDE;
        SDKStringIM text = framework::engineGetString(engine, m_items[idx]);
        if (!sliding && i != 1) {
            // At rest the side texts keep to their room: the left one loses characters from its
            // start, the right one from its end (an empty text always fits).
            const int room = i == 0 ? m_quads->getMeshLeft(m_clipMesh) - m_leftLimit
                                    : m_rightLimit - m_quads->getMeshRight(m_clipMesh);
            // Drops one character per turn and measures again, since character widths may differ.
            while (textLength(text) > 0 && framework::engineGetStringWidth(engine, text, font) > room) {
                const int length = textLength(text);
                text = i == 0 ? text.substring(1, length) : text.substring(0, length - 1);
            }
        }
        framework::engineDrawString(engine, g, text, font, curX, textY, TEXT_ANCHOR);
        // Undoes a wrap of the left text, so the other two are placed from the unwrapped position:
        // -190 again, then -90 and 10.
        if (m_slideNext && i == 0) curX = m_x + m_slideOffset - m_spacing;
        curX += m_spacing;
        // Sliding to the previous item, the right text wraps: at offset 20 it would stand at 120
        // and is drawn at -180.
        if (m_slidePrevious && curX > wrapRight) curX -= 3 * m_spacing;
        idx = (idx + 1) % m_count;
    }
}
