// The title bar: its three layouts, the slide in and out, and its texts.
#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Shows a title bar in one of three layouts: no text, a title alone, or a title with a subtitle.
// initTitle picks the layout by making quad groups and a mesh visible, and renderTitle reads that
// visibility back to decide what to draw. Clearing only starts the slide out, so updateTitle must
// go on being called until it hides the group.
constexpr int GROUP_TITLE = 59;
constexpr int GROUP_NO_TEXTS = 75;
constexpr int GROUP_TITLE_ONLY = 76;
constexpr int MESH_TITLE_WITH_SUBTITLE = 445;
constexpr int MESH_TITLE_ONLY_BOX = 449;
constexpr int ANIM_TITLE_SLIDE = 131;
constexpr int MESH_LEFT_SOFT_KEY = 383;
// The id that stands for an absent title, subtitle or extra text.
constexpr int NO_TEXT = 2;
constexpr int FONT_TITLE = 13;
constexpr int FONT_SUBTITLE = 12;

}  // namespace

void AppEngine::initTitle(int text, int subtitle) {
    m_titleText = text;
    m_titleSubtitle = subtitle;
    m_quads.setGroupVisible(GROUP_TITLE, true);
    // Exactly one of these three conditions holds for any pair of ids, so the layouts never
    // overlap.
    m_quads.setGroupVisible(GROUP_NO_TEXTS, text == NO_TEXT);
    m_quads.setGroupVisible(GROUP_TITLE_ONLY, text != NO_TEXT && subtitle == NO_TEXT);
    m_quads.setMeshVisible(MESH_TITLE_WITH_SUBTITLE, text != NO_TEXT && subtitle != NO_TEXT);
    m_quads.playAnim(ANIM_TITLE_SLIDE, 0);
}

// The extra text is the middle argument and the subtitle the last, unlike the two-argument form.
void AppEngine::initTitle(int text, int extra, int subtitle) {
    m_titleExtra = extra;
    initTitle(text, subtitle);
}

void AppEngine::clearTitle() {
    m_quads.playAnimReverse(ANIM_TITLE_SLIDE, 0);
}

void AppEngine::updateTitle(int dt) {
    const AnimPlayerQuad* slide = m_quads.getAnim(ANIM_TITLE_SLIDE);
    if (!slide) return;
    if (slide->m_playing) m_quads.updateAnim(ANIM_TITLE_SLIDE, dt);
    // Only a slide that ran backwards to its very start hides the bar; one that ended at its far
    // end stays visible. The test follows the update, so hiding happens in the same call.
    if (!slide->m_playing && slide->m_keyframe == 0 && slide->m_keyTime == 0)
        m_quads.setGroupVisible(GROUP_TITLE, false);
}

void AppEngine::renderTitle(midp::Graphics* g) {
    if (!m_quads.getGroupVisible(GROUP_TITLE)) return;
    const int w = getWidth();
    const int h = getHeight();
    const int anchor = SDKTextUtils::ANCHOR_RIGHT | SDKTextUtils::ANCHOR_BASELINE;
    const bool titleOnly = m_quads.getGroupVisible(GROUP_TITLE_ONLY);
    const bool withSubtitle = m_quads.getMeshVisible(MESH_TITLE_WITH_SUBTITLE);
    if (!titleOnly && !withSubtitle) return;

    // The title, followed by " - " and the extra text when there is one.
    SDKStringIM title = getStringBuffer();
    copyString(title, m_titleText);
    if (m_titleExtra != NO_TEXT) {
        appendString(title, " - ");
        appendString(title, m_titleExtra);
    }
    if (titleOnly) {
        // Margins are given for a 480 by 320 screen and scaled: a width of 960 turns 20 into 40.
        // Multiplying before dividing keeps the integer result from falling to 0.
        drawString(g, title, FONT_TITLE, m_quads.getMeshRight(MESH_TITLE_ONLY_BOX) - w * 20 / 480,
                   m_quads.getMeshBottom(MESH_TITLE_ONLY_BOX) + h * 10 / 320, anchor);
    }
    if (withSubtitle) {
        const int x = m_quads.getMeshRight(MESH_TITLE_WITH_SUBTITLE) - w * 6 / 480;
        const int y = m_quads.getMeshY(MESH_TITLE_WITH_SUBTITLE);
        // On a height of 320 the title's baseline lies 18 below the mesh's y and the subtitle's 5
        // above it.
        drawString(g, title, FONT_TITLE, x, y + h * 18 / 320, anchor);
        drawString(g, m_titleSubtitle, FONT_SUBTITLE, x, y - h * 5 / 320, anchor);
    }
    // The early returns above come before the buffer is taken, so each buffer taken is released
    // here.
    releaseStringBuffer(title);
}

int AppEngine::getTitleHeight() {
    // Counts the gap above the soft key twice, as if the same gap lay below it: top 4 and height
    // 40 give 48.
    return 2 * m_quads.getMeshTop(MESH_LEFT_SOFT_KEY) + m_quads.getMeshHeight(MESH_LEFT_SOFT_KEY);
}
