// The loading screen: a progress bar and a tip, fixed or cycling through the illustrated tips
// with a cross-fade between them.

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/QuadEngine.h"
#include "runtime/lcdui/Graphics.h"
#include "sdk/SDKTextUtils.h"

namespace {

// The loading bar's mesh, and the scopes of the bar and of what is drawn over it.
constexpr int LOADING_MESH_BAR = 456;
constexpr int LOADING_SCOPE_BAR = 128;
constexpr int LOADING_SCOPE_OVER = 256;

constexpr int TIP_FONT = 1;
constexpr int NO_PICTURE = -1;
constexpr int ONE = 1 << 16;
constexpr int DEFAULT_SCOPE = 1;

int tipPicture(int tip) {
    return AppEngine::LOADING_TUTES[tip][0];
}

int tipText(int tip) {
    return AppEngine::LOADING_TUTES[tip][1];
}

}  // namespace

const short AppEngine::LOADING_TUTES[LOADING_TIP_COUNT][2] = {
    {465, 446}, {462, 410}, {463, 415}, {458, 443}, {459, 444}, {460, 445}, {461, 445},
    {464, 418}, {464, 419}, {466, 413}, {466, 414}, {467, 411}, {468, 411},
};

void AppEngine::initLoadingLayout() {
    m_loadingScreenW = framework::engineCanvasWidth();
    m_loadingScreenH = framework::engineCanvasHeight();
    m_loadingWrapWidth = m_loadingScreenW * 200 / 480;
}

void AppEngine::setLoadingTipAlpha(int mesh, float alpha) {
    if (mesh == NO_PICTURE) return;
    // Through the record, so the node changes under the quad lock and a later placement of the
    // mesh keeps the value.
    m_quads.setMeshAlpha(mesh, static_cast<int>(alpha * ONE));
}

void AppEngine::wrapLoadingText() {
    wrapString(m_loadingText, TIP_FONT, m_loadingWrapWidth);
}

void AppEngine::openLoading(int textId, int tip) {
    m_quads.setGroupVisible(LOADING_GROUP, true);
    m_loadingText = textId;
    m_loadingTip = tip;
    wrapLoadingText();
    for (int t = 0; t < LOADING_TIP_COUNT; ++t) setLoadingTipAlpha(tipPicture(t), 0.0f);
    if (tip != -1) setLoadingTipAlpha(tipPicture(tip), 1.0f);
    m_loadingHold = LOADING_HOLD_MS;
}

void AppEngine::initLoadingFixed(int textId) {
    openLoading(textId, -1);
}

void AppEngine::initLoadingCycling(int tip) {
    if (tip < 0 || tip >= LOADING_TIP_COUNT) return;
    openLoading(tipText(tip), tip);
}

void AppEngine::initLoadingCycling() {
    initLoadingCycling(rand(0, LOADING_TIP_COUNT - 1));
}

void AppEngine::updateLoading(int dt) {
    if (isVideoPlaying() || m_loadingTip == -1) return;
    if (m_loadingHold > 0) {
        m_loadingHold -= dt;
        if (m_loadingHold <= 0) {
            m_loadingHold = 0;
            m_loadingFade = LOADING_FADE_MS;
            m_loadingTip = (m_loadingTip + 1) % LOADING_TIP_COUNT;
            m_loadingText = tipText(m_loadingTip);
        }
        return;
    }
    const int old = m_loadingFade;
    m_loadingFade = m_loadingFade > dt ? m_loadingFade - dt : 0;
    const float x = static_cast<float>(m_loadingFade) / LOADING_FADE_MS;
    const int previous = tipPicture((m_loadingTip + LOADING_TIP_COUNT - 1) % LOADING_TIP_COUNT);
    const int current = tipPicture(m_loadingTip);
    // Tips that share a picture keep it shown; only their text changes.
    if (previous != current) {
        setLoadingTipAlpha(previous, x);
        setLoadingTipAlpha(current, 1.0f - x);
    }
    // The text changes in the middle of the cross-fade.
    if (static_cast<float>(old) / LOADING_FADE_MS > 0.5f && x <= 0.5f) wrapLoadingText();
    if (m_loadingFade == 0) m_loadingHold = LOADING_HOLD_MS;
}

void AppEngine::renderLoading(midp::Graphics* g, int progress, int) {
    if (isVideoPlaying()) return;
    const int W = m_loadingScreenW;
    const int H = m_loadingScreenH;
    AnimationManager::setColor(g, 0);
    g->fillRect(0, 0, W, H);
    if (progress <= 99) {
        m_quads.render(g, LOADING_SCOPE_BAR);
        const int mw = m_quads.getMeshWidth(LOADING_MESH_BAR);
        const int mh = m_quads.getMeshHeight(LOADING_MESH_BAR);
        const int bx = m_quads.getMeshX(LOADING_MESH_BAR);
        const int by = m_quads.getMeshY(LOADING_MESH_BAR);
        const int margin = W * 15 / 480;
        const int inner = mw - 2 * margin;
        const int filled = MathExt::Fmul(inner * ONE, MathExt::Fdiv(progress * ONE, 100 * ONE)) >> 16;
        // The part of the bar not loaded yet is covered in black.
        g->setColor(0);
        g->fillRect(bx - mw / 2 + margin + filled, by - mh / 2, inner - filled, mh);
        m_quads.render(g, LOADING_SCOPE_OVER);
    }
    m_quads.render(g, DEFAULT_SCOPE);
    const bool picture = m_loadingTip != -1 && tipPicture(m_loadingTip) != NO_PICTURE;
    const int x = picture ? W / 2 - W * 10 / 480 : (W - m_loadingWrapWidth) / 2;
    drawWrappedString(g, TIP_FONT, x, H / 2 - H * 35 / 320,
                      SDKTextUtils::ANCHOR_LEFT | SDKTextUtils::ANCHOR_TOP);
}
