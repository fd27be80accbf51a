// The car carousel: opening and closing, touches with the drag threshold and the fling, the
// settling glide and the drawing of the cards.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/MathExt.h"
#include "sdk/SDKTextUtils.h"

namespace {

// A press becomes a drag once the finger has moved this far across.
constexpr int CAR_MENU_DRAG_THRESHOLD = 16;

constexpr int CARDS_DRAWN = 4;
constexpr int GROUP_CAROUSEL = 20;
constexpr int GROUP_TITLE = 59;
constexpr int MESH_SELECT = 154;
constexpr int MESH_TOUCH = 156;  // its centre y is the line of the names
constexpr int ANIM_SLIDE = 42;
constexpr int ANIM_SELECT_SHOWN = 43;  // keyframe 0 shown, keyframe 1 hidden
constexpr int ANIM_SELECT_PRESS = 44;
constexpr int ANIM_TITLE_SLIDE = 131;
constexpr int SCOPE_OVER_NAMES = 0x1000;
constexpr int TOUCH_MARGIN_Y = 15;
constexpr int SETTLE_RATE = 327;  // about 0.5 % of the gap per millisecond
constexpr int FONT_CARD = 0;
constexpr int FONT_CARD_HIGHLIGHTED = 1;

// v modulo n in 0 .. n - 1 for any sign of v (n > 0).
int wrap(int v, int n) {
    const int r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

void AppEngine::initCarMenu(midp::array<short>& menu, bool selectEnabled) {
    m_carMenuOffset = 0;
    m_carMenuTarget = 0;
    m_carMenuTouchId = -1;
    m_carMenuState = CAR_MENU_SLIDING_IN;
    m_carMenu = menu;
    m_carMenuSelectEnabled = selectEnabled;
    showCarSelectButton(selectEnabled);
    m_quads.setGroupVisible(GROUP_CAROUSEL, true);
    m_quads.playAnim(ANIM_SLIDE, 0);
}

void AppEngine::clearCarMenu() {
    if (m_carMenuState == CAR_MENU_SELECT_PRESSED) {
        m_carMenuState = CAR_MENU_SELECT_CLOSING;
    } else {
        m_quads.playAnimReverse(ANIM_SLIDE, 0);
        m_carMenuState = CAR_MENU_SLIDING_OUT;
    }
    clearTitle();
}

bool AppEngine::isCarMenuVisible() const {
    return m_quads.getGroupVisible(GROUP_CAROUSEL);
}

void AppEngine::showCarSelectButton(bool shown) {
    m_quads.playAnimTo(ANIM_SELECT_SHOWN, shown ? 0 : 1);
}

void AppEngine::enableCarSelectButton(bool enabled) {
    m_carMenuSelectEnabled = enabled;
    showCarSelectButton(enabled);
}

void AppEngine::carMenuPressed(int x, int y, int id) {
    if (m_carMenuTouchId != -1) return;
    if (m_carMenuState != CAR_MENU_IDLE && m_carMenuState != CAR_MENU_SETTLING) return;
    if (!isCarMenuVisible() || !m_quads.isPointWithinMesh(MESH_TOUCH, x, y, 0, TOUCH_MARGIN_Y)) return;
    m_carMenuTouchId = id;
    m_carMenuPressX = x;
    m_carMenuPressY = y;
    if (m_carMenuState == CAR_MENU_IDLE) {
        m_carMenuState = CAR_MENU_PRESSED;
    } else {
        m_carMenuState = CAR_MENU_DRAGGING;
        showCarSelectButton(false);
    }
}

void AppEngine::carMenuDragged(int x, int, int id) {
    if (m_carMenuTouchId == -1 || id != m_carMenuTouchId) return;
    const int dx = x - m_carMenuPressX;
    if (m_carMenuState == CAR_MENU_PRESSED) {
        const int count = m_carMenu.length > MENU_COUNT ? menuGetLength(m_carMenu) : 0;
        if (std::abs(dx) >= CAR_MENU_DRAG_THRESHOLD && count >= 2) {
            m_carMenuState = CAR_MENU_DRAGGING;
            m_carMenuTarget = dx;
            showCarSelectButton(false);
        }
    } else if (m_carMenuState == CAR_MENU_DRAGGING) {
        m_carMenuTarget = dx;
    }
}

int AppEngine::carMenuReleased(int x, int y, int id) {
    if (m_carMenuTouchId == -1 || id != m_carMenuTouchId) return CAR_MENU_RELEASE_NONE;
    m_carMenuTouchId = -1;
    if (m_carMenuState == CAR_MENU_PRESSED) {
        if (m_carMenuSelectEnabled && m_quads.isPointWithinMesh(MESH_SELECT, x, y)) {
            m_carMenuState = CAR_MENU_SELECT_PRESSED;
            m_quads.playAnim(ANIM_SELECT_PRESS, QuadEffectManager::QUAD_PLAY_RESTART);
            return CAR_MENU_RELEASE_SELECT;
        }
        m_carMenuState = CAR_MENU_IDLE;
        return CAR_MENU_RELEASE_NONE;
    }
    if (m_carMenuState != CAR_MENU_DRAGGING) return CAR_MENU_RELEASE_NONE;
    // The fling: the row goes on three times as far as the finger took it beyond the drawn
    // offset; every half card beyond the middle steps the selection one card, and the row then
    // glides from where it stands back to rest.
    // Flings follow one another within a frame when the queue holds several: each may double the
    // offset the next one starts from, so one fling steps at most MAX_FLING_CARDS cards.
    m_carMenuState = CAR_MENU_SETTLING;
    const int s = carMenuSpacing();
    const int half = s / 2;
    const long long reach = static_cast<long long>(MAX_FLING_CARDS) * s + half;
    int target = static_cast<int>(std::clamp(3LL * m_carMenuTarget - 2LL * m_carMenuOffset, -reach, reach));
    if (s > 0 && target < -half) {
        while (target < -half) {
            menuSelectNext(m_carMenu);
            m_carMenuOffset += s;
            target += s;
        }
    } else if (s > 0) {
        while (target > half) {
            menuSelectPrev(m_carMenu);
            m_carMenuOffset -= s;
            target -= s;
        }
    }
    m_carMenuTarget = 0;
    return CAR_MENU_RELEASE_DRAG;
}

void AppEngine::carMenuSlide(int offset) {
    if (m_carMenuState == CAR_MENU_SLIDING_IN || m_carMenuState == CAR_MENU_SLIDING_OUT) return;
    m_carMenuState = CAR_MENU_SETTLING;
    m_carMenuOffset = offset;
    m_carMenuTarget = 0;
    showCarSelectButton(false);
}

void AppEngine::carMenuSlideLeft() {
    carMenuSlide(carMenuSpacing());
}

void AppEngine::carMenuSlideRight() {
    carMenuSlide(-carMenuSpacing());
}

int AppEngine::updateCarMenu(int dt) {
    m_quads.updateAnim(ANIM_SELECT_SHOWN, dt);
    switch (m_carMenuState) {
        case CAR_MENU_SLIDING_IN:
            updateTitle(dt);
            m_quads.updateAnim(ANIM_SLIDE, dt);
            if (!m_quads.isAnimPlaying(ANIM_SLIDE) && !m_quads.isAnimPlaying(ANIM_TITLE_SLIDE))
                m_carMenuState = CAR_MENU_IDLE;
            return 0;
        case CAR_MENU_SLIDING_OUT:
            updateTitle(dt);
            m_quads.updateAnim(ANIM_SLIDE, dt);
            if (!m_quads.isAnimPlaying(ANIM_SLIDE) && !m_quads.getGroupVisible(GROUP_TITLE)) {
                m_carMenuState = CAR_MENU_IDLE;
                m_quads.setGroupVisible(GROUP_CAROUSEL, false);
                m_carMenu = midp::array<short>();
            }
            return 0;
        case CAR_MENU_SELECT_PRESSED:
        case CAR_MENU_SELECT_CLOSING: {
            m_quads.updateAnim(ANIM_SELECT_PRESS, dt);
            if (m_quads.isAnimPlaying(ANIM_SELECT_PRESS)) return 0;
            const bool close = m_carMenuState == CAR_MENU_SELECT_CLOSING;
            m_carMenuState = CAR_MENU_IDLE;
            if (close) clearCarMenu();
            return 1;
        }
        case CAR_MENU_DRAGGING:
        case CAR_MENU_SETTLING:
            m_carMenuOffset = MathExt::interpFilter(m_carMenuOffset, m_carMenuTarget, dt, SETTLE_RATE);
            if (m_carMenuState == CAR_MENU_SETTLING && m_carMenuOffset == m_carMenuTarget) {
                m_carMenuState = CAR_MENU_IDLE;
                showCarSelectButton(m_carMenuSelectEnabled);
            }
            return 0;
        default:
            return 0;
    }
}

int AppEngine::carMenuCards(std::array<int, CARDS_DRAWN>& indices, int& x, int& selected) const {
    const int n = m_carMenu.length > MENU_COUNT ? menuGetLength(m_carMenu) : 0;
    x = getWidth() / 2 + m_carMenuOffset;
    selected = 0;
    if (n <= 0) return 0;
    int first = 2 * n + menuGetSelection(m_carMenu);
    if (n == 1) {
        indices[0] = wrap(first, n);
        return 1;
    }
    // From the leftmost card still right of half a card.
    const int s = carMenuSpacing();
    while (s > 0 && x > s / 2) {
        --first;
        x -= s;
        ++selected;
    }
    // A fast fling leaves an offset of several cards, so first may be negative.
    for (int i = 0; i < CARDS_DRAWN; ++i) indices[i] = wrap(first + i, n);
    return CARDS_DRAWN;
}

void AppEngine::renderCarMenu(midp::Graphics* g) {
    m_quads.render(g, 1);
    if (!isCarMenuVisible()) return;
    renderTitle(g);
    std::array<int, CARDS_DRAWN> indices{};
    int x = 0;
    int selected = 0;
    const int cards = carMenuCards(indices, x, selected);
    const AnimPlayerQuad* select = m_quads.getAnim(ANIM_SELECT_SHOWN);
    const bool mayHighlight = m_carMenuState != CAR_MENU_DRAGGING && m_carMenuState != CAR_MENU_SETTLING &&
                              !(select && select->getCurrentKeyframe() == 1);
    const int y = m_quads.getMeshY(MESH_TOUCH);
    const int h = getHeight();
    const int anchor = SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_BASELINE;
    for (int i = 0; i < cards; ++i, x += carMenuSpacing()) {
        const int car = menuGetItem(m_carMenu, indices[i]);
        if (car < 0 || car >= getNumCars()) continue;
        const int font = mayHighlight && i == selected ? FONT_CARD_HIGHLIGHTED : FONT_CARD;
        drawString(g, getCarMakeStringID(static_cast<short>(car)), font, x, y - h * 2 / 320, anchor);
        drawString(g, getCarDescriptionStringID(car), font, x, y + h * 11 / 320, anchor);
    }
    m_quads.render(g, SCOPE_OVER_NAMES);
}
