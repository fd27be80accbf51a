// The engine's screen fade and the line pattern that dims the picture behind a popup.
#include "engine/loop/AppEngine.h"
#include "m3g/CompositingMode.h"
#include "runtime/lcdui/Graphics.h"

namespace {

constexpr int FADE_DIM = 0xAAAAAA;

}  // namespace

void AppEngine::startFadeOut() {
    m_fadeLevel = FADE_CLEAR;
    m_fadeDir = -1;
    m_fading = true;
}

void AppEngine::startFadeOutDim() {
    m_fadeLevel = FADE_DIM;
    m_fadeDir = -1;
    m_fading = true;
}

void AppEngine::startFadeIn() {
    m_fadeLevel = 0;
    m_fadeDir = 1;
    m_fading = true;
}

void AppEngine::stopFade() {
    m_fadeLevel = FADE_CLEAR;
    m_fadeDir = 1;
    m_fading = false;
}

void AppEngine::updateFade(int dt) {
    if (!m_fading) return;
    // The packed level moves as one integer: with a step of equal bytes no byte carries into the
    // next before the level passes an end value. Wrapping arithmetic keeps an odd step defined.
    const unsigned delta =
        static_cast<unsigned>(m_fadeStep) * static_cast<unsigned>(m_fadeDir) * static_cast<unsigned>(dt >> 3);
    m_fadeLevel = static_cast<int>(static_cast<unsigned>(m_fadeLevel) + delta);
    if (m_fadeDir > 0 && m_fadeLevel > FADE_CLEAR - 1) {
        m_fadeLevel = FADE_CLEAR;
        m_fading = false;
    } else if (m_fadeDir < 0 && m_fadeLevel <= 0) {
        m_fadeLevel = 0;
        m_fading = false;
    }
}

void AppEngine::renderFade(midp::Graphics* g) {
    // Opaque, so that the multiplication darkens the colour and leaves the frame's alpha alone.
    renderFade(g, m3g::CompositingMode::MODULATE,
               static_cast<int>(0xFF000000u | static_cast<unsigned>(m_fadeLevel)), 0, 0, 0, 0);
}

void AppEngine::renderFade(midp::Graphics* g, int blending, int argb, int, int, int, int) {
    m_postEffects.m_compositingMode->setBlending(blending);
    m_postEffects.setColor(argb);
    m_postEffects.apply(g);
}

void AppEngine::renderBackgroundDim(midp::Graphics* g, bool) {
    g->setColor(0);
    const int width = getWidth();
    const int height = getHeight();
    for (int y = 0; y < height; y += 2) g->fillRect(0, y, width, 1);
}
