// What the touch widgets, the scene's popup and its volume screen ask of the engine.

#include "engine/loop/AppEngine.h"
#include "framework/WidgetEngine.h"

namespace framework {

// Gives framework code a set of free functions that pass straight through to the engine, so it can
// reach strings, swipes, the message window, the title bar, soft keys and volumes by way of a
// plain engine pointer. engineInstance supplies that pointer, and the other functions use it
// without a null check. They keep no state and add no checks of their own, so the order and range
// rules of the engine's methods apply unchanged.
AppEngine* engineInstance() {
    return AppEngine::getCanvas();
}

// Hands out the engine's own layer, not a copy, so a change made through it also shows in the
// message window and the title bar, which use the same quads.
QuadEffectManager& engineQuadLayer(AppEngine* engine) {
    return engine->m_quads;
}

Scene* engineSceneMenu(AppEngine* engine) {
    return engine->getSceneMenu();
}

SDKStringIM engineGetString(AppEngine* engine, int id) {
    return engine->getString(id);
}

int engineGetStringWidth(AppEngine* engine, SDKStringIM& s, int font) {
    return engine->getStringWidth(s, font);
}

int engineGetStringLength(AppEngine* engine, int id) {
    return engine->getStringLength(id);
}

// Draws a string the caller holds; the overload below takes a string id instead.
void engineDrawString(AppEngine* engine, midp::Graphics* g, SDKStringIM& s, int font, int x, int y,
                      int anchor) {
    engine->drawString(g, s, font, x, y, anchor);
}

void engineDrawString(AppEngine* engine, midp::Graphics* g, int id, int font, int x, int y, int anchor) {
    engine->drawString(g, id, font, x, y, anchor);
}

void engineSwipePress(AppEngine* engine, int x, int y, int id) {
    engine->swipePress(x, y, id);
}

// The slope and distance limits are the caller's to choose on each call, and the engine's result
// is returned as it is.
int engineSwipeDrag(AppEngine* engine, int x, int y, int id, int maxSlope, int minDistanceX,
                    int minDistanceY) {
    return engine->swipeDrag(x, y, id, maxSlope, minDistanceX, minDistanceY);
}

void engineSwipeReset(AppEngine* engine) {
    engine->swipeReset();
}

bool engineIsCheckingSwipe(AppEngine* engine) {
    return engine->isCheckingSwipe();
}

int engineWindowKind(AppEngine* engine) {
    return engine->getWindowKind();
}

void engineInitWindowMessageBox(AppEngine* engine, int textId) {
    engine->initWindowMessageBox(textId);
}

void engineReopenWindow(AppEngine* engine) {
    engine->reopenWindow();
}

// Must go on being called after a close has begun, since only updating takes the window from
// closing to closed.
void engineUpdateWindow(AppEngine* engine, int dt) {
    engine->updateWindow(dt);
}

// The engine draws the window's quads in any state, but holds back text and portrait while it is
// closed or its opening animation plays.
void engineRenderWindow(AppEngine* engine, midp::Graphics* g) {
    engine->renderWindow(g);
}

void engineRenderBackgroundDim(AppEngine* engine, midp::Graphics* g) {
    engine->renderBackgroundDim(g);
}

void engineWrapLoadingTip(AppEngine* engine) {
    engine->wrapLoadingText();
}

void engineSetSoftKeys(AppEngine* engine, int left, int right) {
    engine->setSoftKeys(left, right);
}

void engineUnsetSMSKeys(AppEngine* engine) {
    engine->unsetSMSKeys();
}

int enginePopupSoftKeyLeft(AppEngine* engine) {
    return engine->getPopupSoftKeyLeft();
}

int enginePopupSoftKeyRight(AppEngine* engine) {
    return engine->getPopupSoftKeyRight();
}

// Uses the form without an extra text.
void engineInitTitle(AppEngine* engine, int text, int subtitle) {
    engine->initTitle(text, subtitle);
}

void engineUpdateTitle(AppEngine* engine, int dt) {
    engine->updateTitle(dt);
}

void engineRenderTitle(AppEngine* engine, midp::Graphics* g) {
    engine->renderTitle(g);
}

// Only starts the slide out; engineUpdateTitle has to keep running for the bar to disappear.
void engineClearTitle(AppEngine* engine) {
    engine->clearTitle();
}

float engineGetSoundVolume(AppEngine* engine) {
    return engine->getSoundVolume();
}

float engineGetMusicVolume(AppEngine* engine) {
    return engine->getMusicVolume();
}

void engineSetSoundVolume(AppEngine* engine, float volume) {
    engine->setSoundVolume(volume);
}

void engineSetMusicVolume(AppEngine* engine, float volume) {
    engine->setMusicVolume(volume);
}

// Passes on the engine's result, so a caller can tell whether to react. The volume setters above
// do not call this themselves.
bool engineSaveSettings(AppEngine* engine) {
    return engine->saveRMSAppSettings();
}

}  // namespace framework
