// The icon menu: opening and closing, the touch rules, the hit test with its label, the update
// and the label text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "media/MediaManager.h"
#include "sdk/SDKTextUtils.h"

// Runs a row of two to six icon buttons as a state machine shared by the touch, update and drawing
// methods. Opening lays out the buttons and starts their slide, and a press counts once
// updateIconMenu has seen the slides end. Pressing picks the button under the finger and shows its
// label, dragging moves the pick or leaves the row, and releasing on the row makes the choice. The
// next update reports that choice by returning 1. Closing starts the slide out, and the update
// drops the menu when it has ended.
const int AppEngine::ICON_MENU_BUTTON_MESHES[ICON_MENU_MAX_ITEMS] = {413, 415, 417, 419, 421, 423};
const int AppEngine::ICON_MENU_ICON_MESHES[ICON_MENU_MAX_ITEMS] = {414, 416, 418, 420, 422, 424};
const int AppEngine::ICON_MENU_BUTTON_GROUPS[ICON_MENU_MAX_ITEMS] = {62, 63, 64, 65, 66, 67};
// Opening indexes this by the number of items less one, so four items play 118. The first entry
// has no animation because a menu of one item is refused.
const int AppEngine::ICON_MENU_SLIDE_ON_ANIMS[ICON_MENU_MAX_ITEMS] = {-1, 114, 116, 118, 120, 122};
const int AppEngine::ICON_MENU_SLIDE_OFF_ANIMS[ICON_MENU_MAX_ITEMS] = {-1, 115, 117, 119, 121, 123};

namespace {

constexpr int GROUP_TITLE = 59;
constexpr int GROUP_BAR = 55;
constexpr int GROUP_HIGHLIGHT = 61;
constexpr int GROUP_STEM = 68;
constexpr int GROUP_LABEL = 69;
constexpr int GROUP_LABEL_ALT = 70;
constexpr int MESH_BAR = 402;
constexpr int MESH_HIGHLIGHT = 403;
constexpr int MESH_HIGHLIGHT_ALT = 404;
constexpr int MESH_STEM = 405;
constexpr int MESH_STEM_ALT = 406;
constexpr int MESH_LABEL_LEFT = 407;
constexpr int MESH_LABEL_MIDDLE = 408;
constexpr int MESH_LABEL_RIGHT = 409;
constexpr int ANIM_LABEL_WIDTH = 112;
constexpr int ANIM_BAR_SLIDE = 113;
constexpr int ANIM_TITLE_SLIDE = 131;
constexpr int ITEM_ALT_STYLE = 29;  // the item drawn in the second highlight and label style
constexpr int TEXTURE_BUTTON = 195;
constexpr int TEXTURE_BUTTON_ALT = 197;
constexpr int ICON_ALT_BUTTON = 207;  // the icon that takes the second button backing
constexpr int SOUND_NAVIGATE = 7;
constexpr int SOUND_OPEN = 14;
constexpr int SOUND_CLOSE = 15;
constexpr int FONT_LABEL = 17;
constexpr int CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;
constexpr int CENTRE_BOTTOM = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_BOTTOM;

// Pixels as 16.16 fixed point, which the quad position setters are given here, while the getters
// return whole pixels: 160 becomes 10485760. The product fits an int up to 32767 pixels.
int fixed(int pixels) {
    return pixels * 65536;
}

// True when the animation stands still exactly at the start of the keyframe; an animation that
// does not exist counts as not resting there.
bool restsAt(const QuadEffectManager& quads, int anim, int keyframe) {
    const AnimPlayerQuad* player = quads.getAnim(anim);
    return player && !player->m_playing && player->m_keyframe == keyframe && player->m_keyTime == 0;
}

}  // namespace

// The array length is tested first, since an array too short for its count field has no count to
// read. The clamp keeps loops over the result inside the six-entry mesh tables.
int AppEngine::iconMenuCount() const {
    if (m_iconMenu.length <= MENU_COUNT) return 0;
    return std::clamp(menuGetLength(m_iconMenu), 0, ICON_MENU_MAX_ITEMS);
}

void AppEngine::playInterfaceSound(int sound, bool restart) {
    if (!m_mediaManager) return;
    if (restart) m_mediaManager->stopMedia(MEDIA_GROUP_UI, sound);
    m_mediaManager->playMedia(MEDIA_GROUP_UI, sound, 100);
}

bool AppEngine::initIconMenu(midp::array<short>& menu, midp::array<int>& icons, int y) {
    // The quad tables have two to six buttons; a menu must also hold its items and an icon each.
    const int n = menu.length > MENU_COUNT ? menuGetLength(menu) : 0;
    if (n < 2 || n > ICON_MENU_MAX_ITEMS || menu.length < MENU_HEADER + n || icons.length < n) {
        std::printf("icon menu refused: %d items with %d icons (2 to 6 items, one icon each)\n", n,
                    icons.length);
        // Nothing has been changed yet, so a refused menu leaves the one before it, its state and
        // its quads as they were.
        return false;
    }
    m_iconMenu = menu;
    m_iconMenuTouchId = -1;
    m_quads.setGroupVisible(GROUP_BAR, true);
    m_quads.setMeshPosition(MESH_BAR, fixed(getWidth() / 2), fixed(y), CENTRE);
    // A label left from a menu closed while pressed must not show on the new one.
    m_quads.setGroupVisible(GROUP_HIGHLIGHT, false);
    m_quads.setMeshVisible(MESH_HIGHLIGHT, false);
    m_quads.setMeshVisible(MESH_HIGHLIGHT_ALT, false);
    for (int i = 0; i < ICON_MENU_MAX_ITEMS; ++i) {
        // Groups past the last item are hidden too, as a longer menu before this one may have left
        // them visible.
        m_quads.setGroupVisible(ICON_MENU_BUTTON_GROUPS[i], i < n);
        if (i >= n) continue;
        m_quads.setGroupPosition(ICON_MENU_BUTTON_GROUPS[i], 0, fixed(y), CENTRE);
        m_quads.setMeshTexture(ICON_MENU_ICON_MESHES[i], icons[i]);
        m_quads.setMeshTexture(ICON_MENU_BUTTON_MESHES[i],
                               icons[i] == ICON_ALT_BUTTON ? TEXTURE_BUTTON_ALT : TEXTURE_BUTTON);
    }
    m_quads.playAnim(ICON_MENU_SLIDE_ON_ANIMS[n - 1], QuadEffectManager::QUAD_PLAY_RESTART);
    // A bar kept on screen by clearIconMenu(false) already rests at keyframe 1, so then only the
    // buttons slide in.
    if (!restsAt(m_quads, ANIM_BAR_SLIDE, 1)) m_quads.playAnim(ANIM_BAR_SLIDE, 0);
    m_iconMenuState = ICON_MENU_SLIDING_IN;
    playInterfaceSound(SOUND_OPEN, false);
    return true;
}

void AppEngine::clearIconMenu(bool withBar) {
    // A second call during the slide out must not restart the animation or repeat the sound.
    // Closing during the slide in is allowed.
    if (m_iconMenuState == ICON_MENU_CLOSED || m_iconMenuState == ICON_MENU_SLIDING_OUT) return;
    clearTitle();
    m_quads.playAnim(ICON_MENU_SLIDE_OFF_ANIMS[iconMenuSlideIndex()], QuadEffectManager::QUAD_PLAY_RESTART);
    if (withBar) m_quads.playAnimReverse(ANIM_BAR_SLIDE, 0);
    // Closing ends a press: its label goes with it (the bar may stay on screen).
    m_quads.setGroupVisible(GROUP_HIGHLIGHT, false);
    m_iconMenuTouchId = -1;
    m_iconMenuState = ICON_MENU_SLIDING_OUT;
    playInterfaceSound(SOUND_CLOSE, false);
}

// The first button containing the point becomes the selection. On a miss the selection and the
// highlight stay untouched, so callers learn of a hit from the highlight group, which must be
// hidden beforehand for that test to mean anything.
void AppEngine::iconMenuProcessPointer(int x, int y) {
    const int n = iconMenuCount();
    int hit = -1;
    for (int i = 0; i < n && hit < 0; ++i) {
        if (m_quads.isPointWithinMesh(ICON_MENU_BUTTON_MESHES[i], x, y)) hit = i;
    }
    if (hit < 0) return;
    menuSetSelection(m_iconMenu, static_cast<short>(hit));
    m_quads.setGroupVisible(GROUP_HIGHLIGHT, true);
    placeIconMenuLabel(hit);
}

void AppEngine::placeIconMenuLabel(int i) {
    // The sign of an item is ignored here: its magnitude is the text id that sets both the style
    // and the width.
    const int text = std::abs(menuGetItem(m_iconMenu, i));
    const bool alt = text == ITEM_ALT_STYLE;
    const int highlight = alt ? MESH_HIGHLIGHT_ALT : MESH_HIGHLIGHT;
    m_quads.setGroupVisible(GROUP_LABEL, !alt);
    m_quads.setGroupVisible(GROUP_LABEL_ALT, alt);
    m_quads.setMeshVisible(MESH_HIGHLIGHT, !alt);
    m_quads.setMeshVisible(MESH_HIGHLIGHT_ALT, alt);
    m_quads.setMeshVisible(MESH_STEM, !alt);
    m_quads.setMeshVisible(MESH_STEM_ALT, alt);

    const int button = ICON_MENU_BUTTON_MESHES[i];
    const int x = m_quads.getMeshX(button);
    // The order matters: the highlight goes onto the button, the stem onto the highlight's top,
    // and the label 10 pixels above the stem's top, each read back after the quad below it was
    // moved.
    m_quads.setMeshPosition(highlight, fixed(x), fixed(m_quads.getMeshY(button)), CENTRE);
    m_quads.setGroupPosition(GROUP_STEM, fixed(x), fixed(m_quads.getMeshTop(highlight)), CENTRE_BOTTOM);
    const int labelY = fixed(m_quads.getMeshTop(MESH_STEM) - 10);
    m_quads.setGroupPosition(GROUP_LABEL, fixed(x), labelY, CENTRE_BOTTOM);
    m_quads.setGroupPosition(GROUP_LABEL_ALT, fixed(x), labelY, CENTRE_BOTTOM);

    // The label's time is its width: the backing stretches to the text.
    const int w = getStringWidth(text, FONT_LABEL);
    m_quads.playAnim(ANIM_LABEL_WIDTH, QuadEffectManager::QUAD_PLAY_RESTART);
    // Text 80 pixels wide snaps the animation to time 80. This comes before the edge tests below,
    // which measure the stretched label.
    if (AnimPlayerQuad* width = m_quads.getAnim(ANIM_LABEL_WIDTH)) width->snapToTime(w);

    // The label stays 2 pixels inside the screen.
    int labelX = x;
    // With w = 100, end pieces 8 wide and a screen of 480, the left case centres the label at 8 +
    // 50 + 2 = 60, its edge at 2; the right case gives 480 - 50 - 8 - 2 = 420, its edge at 478.
    if (m_quads.getMeshLeft(MESH_LABEL_LEFT) <= 1) {
        labelX = m_quads.getMeshWidth(MESH_LABEL_LEFT) + w / 2 + 2;
    } else if (m_quads.getMeshRight(MESH_LABEL_RIGHT) > getWidth() - 2) {
        labelX = getWidth() - w / 2 - m_quads.getMeshWidth(MESH_LABEL_RIGHT) - 2;
    }
    // Just the label groups move; the stem stays centred over the button.
    if (labelX != x) {
        m_quads.setGroupPosition(GROUP_LABEL, fixed(labelX), labelY, CENTRE_BOTTOM);
        m_quads.setGroupPosition(GROUP_LABEL_ALT, fixed(labelX), labelY, CENTRE_BOTTOM);
    }
}

void AppEngine::iconMenuPressed(int x, int y, int id) {
    if (m_iconMenuState != ICON_MENU_IDLE) return;
    iconMenuProcessPointer(x, y);
    // Hidden here means that no button was hit, so the press is dropped and the state stays idle.
    if (!m_quads.getGroupVisible(GROUP_HIGHLIGHT)) return;
    m_iconMenuTouchId = id;
    m_iconMenuState = ICON_MENU_PRESSED;
    playInterfaceSound(SOUND_NAVIGATE, false);
}

void AppEngine::iconMenuDragged(int x, int y, int id) {
    // Other fingers are ignored while one holds the menu.
    if (id != m_iconMenuTouchId) return;
    if (m_iconMenuState == ICON_MENU_PRESSED) {
        // The lower bound of 1 keeps the index from becoming -1 if the menu has no items.
        const int last = ICON_MENU_BUTTON_MESHES[std::max(iconMenuCount(), 1) - 1];
        // The finger counts as on the row anywhere on the bar between the outer edges of the first
        // and last button. In a gap between buttons the previous pick therefore stays.
        if (m_quads.isPointWithinMesh(MESH_BAR, x, y) &&
            x >= m_quads.getMeshLeft(ICON_MENU_BUTTON_MESHES[0]) && x <= m_quads.getMeshRight(last)) {
            const int before = menuGetSelection(m_iconMenu);
            iconMenuProcessPointer(x, y);
            // Sounds on a change of button, not on each move, and cuts off the previous sound when
            // the finger crosses buttons quickly.
            if (menuGetSelection(m_iconMenu) != before) playInterfaceSound(SOUND_NAVIGATE, true);
        } else {
            m_quads.setGroupVisible(GROUP_HIGHLIGHT, false);
            m_quads.setMeshVisible(MESH_HIGHLIGHT, false);
            m_quads.setMeshVisible(MESH_HIGHLIGHT_ALT, false);
            m_iconMenuState = ICON_MENU_DRAGGED_OFF;
        }
    } else if (m_iconMenuState == ICON_MENU_DRAGGED_OFF) {
        // Coming back takes a hit on a button itself; touching the bar in a gap is not enough.
        iconMenuProcessPointer(x, y);
        if (m_quads.getGroupVisible(GROUP_HIGHLIGHT)) {
            m_iconMenuState = ICON_MENU_PRESSED;
            playInterfaceSound(SOUND_NAVIGATE, true);
        }
    }
}

void AppEngine::iconMenuReleased(int, int, int id) {
    if (id != m_iconMenuTouchId) return;
    if (m_iconMenuState == ICON_MENU_PRESSED) {
        m_iconMenuTouchId = -1;
        // The choice is only marked here; updateIconMenu hands it to its caller.
        m_iconMenuState = ICON_MENU_CHOSEN;
        m_quads.setGroupVisible(GROUP_HIGHLIGHT, false);
        m_quads.setMeshVisible(MESH_HIGHLIGHT, false);
        m_quads.setMeshVisible(MESH_HIGHLIGHT_ALT, false);
    } else if (m_iconMenuState == ICON_MENU_DRAGGED_OFF) {
        m_iconMenuTouchId = -1;
        // Letting go off the row cancels: no choice is reported, though the selection stays on the
        // last button touched.
        m_iconMenuState = ICON_MENU_IDLE;
    }
}

int AppEngine::updateIconMenu(int dt) {
    switch (m_iconMenuState) {
        case ICON_MENU_SLIDING_IN: {
            const int slide = ICON_MENU_SLIDE_ON_ANIMS[iconMenuSlideIndex()];
            updateTitle(dt);
            m_quads.updateAnim(slide, dt);
            m_quads.updateAnim(ANIM_BAR_SLIDE, dt);
            // The title has its own slide, so touches stay blocked until buttons, bar and title
            // have all arrived.
            if (!m_quads.isAnimPlaying(slide) && !m_quads.isAnimPlaying(ANIM_BAR_SLIDE) &&
                !m_quads.isAnimPlaying(ANIM_TITLE_SLIDE))
                m_iconMenuState = ICON_MENU_IDLE;
            return 0;
        }
        case ICON_MENU_SLIDING_OUT: {
            const int slide = ICON_MENU_SLIDE_OFF_ANIMS[iconMenuSlideIndex()];
            updateTitle(dt);
            m_quads.updateAnim(slide, dt);
            m_quads.updateAnim(ANIM_BAR_SLIDE, dt);
            if (!m_quads.isAnimPlaying(slide) && !m_quads.isAnimPlaying(ANIM_BAR_SLIDE) &&
                !m_quads.getGroupVisible(GROUP_TITLE)) {
                m_iconMenuState = ICON_MENU_CLOSED;
                // Dropped only after the slide out; from here iconMenuCount gives 0.
                m_iconMenu = midp::array<short>();
                // After closing without the bar it still rests at keyframe 1 and stays visible for
                // the next menu.
                if (!restsAt(m_quads, ANIM_BAR_SLIDE, 1)) m_quads.setGroupVisible(GROUP_BAR, false);
            }
            return 0;
        }
        case ICON_MENU_CHOSEN:
            // Going back to idle makes the 1 come once for each choice. The menu stays open until
            // clearIconMenu is called.
            m_iconMenuState = ICON_MENU_IDLE;
            return 1;
        default:
            return 0;
    }
}

void AppEngine::renderIconMenu(midp::Graphics* g) {
    m_quads.render(g, 1);
    renderTitle(g);
    if (m_iconMenuState != ICON_MENU_PRESSED) return;
    // The baseline sits above the label's bottom by a share of the screen height: 320 * 7 / 300
    // gives 7 pixels.
    drawString(g, menuGetSelectedItem(m_iconMenu), FONT_LABEL, m_quads.getMeshX(MESH_LABEL_MIDDLE),
               m_quads.getMeshBottom(MESH_LABEL_MIDDLE) - getHeight() * 7 / 300,
               SDKTextUtils::ANCHOR_HCENTER | SDKTextUtils::ANCHOR_BASELINE);
}
