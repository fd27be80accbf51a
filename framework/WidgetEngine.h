#pragma once

#include "sdk/SDKStringIM.h"

class AppEngine;
class QuadEffectManager;
class Scene;

namespace midp {
class Graphics;
}

// What the touch widgets (UIButton, UIScroller), the scene's popup and its volume screen ask of
// the engine. The engine defines these (engine/widgets/WidgetSeam.cpp); the framework tests define
// recording versions of their own. Each forwards to the engine operation of the same name. All
// are called on the main thread.
namespace framework {

// The single engine (AppEngine::getCanvas), which the widgets use.
AppEngine* engineInstance();
// Its screen-space quad layer.
QuadEffectManager& engineQuadLayer(AppEngine* engine);
// The front end while it is the current scene, else null.
Scene* engineSceneMenu(AppEngine* engine);

// Text: the text of an id, measuring and drawing in one of the engine's fonts.
SDKStringIM engineGetString(AppEngine* engine, int id);
int engineGetStringWidth(AppEngine* engine, SDKStringIM& s, int font);
int engineGetStringLength(AppEngine* engine, int id);
void engineDrawString(AppEngine* engine, midp::Graphics* g, SDKStringIM& s, int font, int x, int y,
                      int anchor);
void engineDrawString(AppEngine* engine, midp::Graphics* g, int id, int font, int x, int y, int anchor);

// The engine's swipe tracker.
void engineSwipePress(AppEngine* engine, int x, int y, int id);
int engineSwipeDrag(AppEngine* engine, int x, int y, int id, int maxSlope, int minDistanceX,
                    int minDistanceY);
void engineSwipeReset(AppEngine* engine);
bool engineIsCheckingSwipe(AppEngine* engine);

// The message window, the soft keys and the loading screen's tip, as the popup uses them.
// The kind of the last window the engine recorded (8: the front end's quick-race screen).
int engineWindowKind(AppEngine* engine);
void engineInitWindowMessageBox(AppEngine* engine, int textId);
// Opens the recorded window again (kinds 0 to 7) with the arguments recorded for it; for the
// quick-race screen's kind 8 an empty box, unrecorded, and the window frame hidden; any other kind
// opens nothing.
void engineReopenWindow(AppEngine* engine);
void engineUpdateWindow(AppEngine* engine, int dt);
void engineRenderWindow(AppEngine* engine, midp::Graphics* g);
void engineRenderBackgroundDim(AppEngine* engine, midp::Graphics* g);
// Wraps the loading screen's tip again into the engine's single wrap buffer.
void engineWrapLoadingTip(AppEngine* engine);
void engineSetSoftKeys(AppEngine* engine, int left, int right);
void engineUnsetSMSKeys(AppEngine* engine);
// The soft-key pair recorded while no popup showed.
int enginePopupSoftKeyLeft(AppEngine* engine);
int enginePopupSoftKeyRight(AppEngine* engine);

// The title bar and the volume settings, as the volume screen uses them.
void engineInitTitle(AppEngine* engine, int text, int subtitle);
void engineUpdateTitle(AppEngine* engine, int dt);
void engineRenderTitle(AppEngine* engine, midp::Graphics* g);
void engineClearTitle(AppEngine* engine);
float engineGetSoundVolume(AppEngine* engine);
float engineGetMusicVolume(AppEngine* engine);
void engineSetSoundVolume(AppEngine* engine, float volume);
void engineSetMusicVolume(AppEngine* engine, float volume);
bool engineSaveSettings(AppEngine* engine);

}  // namespace framework

// The front end's current state number (-1 before its first state), asked of the front end; menu
// is the front end scene (engineSceneMenu). The front end defines it; test programs define their
// own.
int frontEndSceneMenuState(Scene* menu);
