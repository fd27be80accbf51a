// The engine as the touch widgets, the popup and the volume screen see it, in the framework
// tests: recorded, not performed.
#include "WidgetEngineStubs.h"

#include "framework/Scene.h"
#include "framework/WidgetEngine.h"
#include "sdk/SDKStringData.h"

namespace frameworktest {

// Answers the engine calls of the widgets from one shared WidgetEngine object, and no function
// here uses the AppEngine it is handed. Queries return fields the test has set, while most
// commands append one line to the log, so the log keeps the order of calls across drawing, swipes,
// windows and titles. Volumes and saves change fields instead. Because the object outlives a
// single test, resetWidgetEngine() has to run between tests, and quads must be set before anything
// asks for the quad layer.
WidgetEngine& widgetEngine() {
    static WidgetEngine engine;
    return engine;
}

// Assigns defaults into the same object, so references taken earlier stay valid and see the
// emptied log and null pointers.
WidgetEngine& resetWidgetEngine() {
    return widgetEngine() = WidgetEngine();
}

std::vector<std::string> WidgetEngine::logOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        // A line shorter than the prefix compares unequal and is skipped; an empty prefix matches
        // every line.
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

namespace {

std::string text(const SDKStringIM& s) {
    std::string out;
    // A string without data reads as empty, so it can still be measured (width 0) and drawn.
    if (s.m_stringData == nullptr) return out;
    for (int i = 0; i < s.m_stringData->length(); ++i) out += static_cast<char>(s.m_stringData->charAt(i));
    return out;
}

void record(const std::string& line) {
    widgetEngine().log.push_back(line);
}

// Both engineDrawString overloads end here, so a text logs the same line whether passed as a
// string or by id. Tests compare whole lines, such as "draw ALPHA font 1 at 500 307 anchor 66", so
// the format must not change.
void recordDraw(const std::string& s, int font, int x, int y, int anchor) {
    record("draw " + s + " font " + std::to_string(font) + " at " + std::to_string(x) + " " +
           std::to_string(y) + " anchor " + std::to_string(anchor));
}

}  // namespace

}  // namespace frameworktest

using frameworktest::record;
using frameworktest::widgetEngine;

namespace framework {

AppEngine* engineInstance() {
    // Null is enough because the functions below never touch the pointer.
    return nullptr;
}

QuadEffectManager& engineQuadLayer(AppEngine*) {
    return *widgetEngine().quads;
}

Scene* engineSceneMenu(AppEngine*) {
    return widgetEngine().sceneMenu;
}

SDKStringIM engineGetString(AppEngine*, int id) {
    // Indexing the map adds an empty entry for an unknown id, which therefore reads as empty text.
    return SDKStringIM(widgetEngine().texts[id].c_str());
}

int engineGetStringWidth(AppEngine*, SDKStringIM& s, int) {
    // The font is ignored: "ALPHA" is 5 x 10 = 50 pixels wide in each.
    return static_cast<int>(frameworktest::text(s).size()) * frameworktest::WidgetEngine::GLYPH_WIDTH;
}

int engineGetStringLength(AppEngine*, int id) {
    return static_cast<int>(widgetEngine().texts[id].size());
}

void engineDrawString(AppEngine*, midp::Graphics*, SDKStringIM& s, int font, int x, int y, int anchor) {
    frameworktest::recordDraw(frameworktest::text(s), font, x, y, anchor);
}

void engineDrawString(AppEngine*, midp::Graphics*, int id, int font, int x, int y, int anchor) {
    frameworktest::recordDraw(widgetEngine().texts[id], font, x, y, anchor);
}

void engineSwipePress(AppEngine*, int x, int y, int id) {
    record("swipe press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id));
}

int engineSwipeDrag(AppEngine*, int x, int y, int id, int maxSlope, int minDistanceX, int minDistanceY) {
    record("swipe drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(id) + " " +
           std::to_string(maxSlope) + " " + std::to_string(minDistanceX) + " " +
           std::to_string(minDistanceY));
    // The answer does not depend on the coordinates or limits, which can only be checked through
    // the log.
    return widgetEngine().swipeResult;
}

void engineSwipeReset(AppEngine*) {
    record("swipe reset");
}

bool engineIsCheckingSwipe(AppEngine*) {
    return widgetEngine().checkingSwipe;
}

int engineWindowKind(AppEngine*) {
    return widgetEngine().windowKind;
}

void engineInitWindowMessageBox(AppEngine*, int textId) {
    // The engine records a window only while the scene shows no popup.
    const Scene* scene = widgetEngine().scene;
    // The popup kind is read at the moment of the call, so the line shows whether the popup was
    // already gone; without a scene the suffix is left out.
    record("messagebox " + std::to_string(textId) +
           (scene ? " popup " + std::to_string(scene->getPopupKind()) : std::string()));
}

void engineReopenWindow(AppEngine*) {
    record("reopen " + std::to_string(widgetEngine().windowKind));
}

void engineUpdateWindow(AppEngine*, int dt) {
    record("window update " + std::to_string(dt));
}

void engineRenderWindow(AppEngine*, midp::Graphics*) {
    record("window render");
}

void engineRenderBackgroundDim(AppEngine*, midp::Graphics*) {
    record("dim");
}

void engineWrapLoadingTip(AppEngine*) {
    record("wrap tip");
}

void engineSetSoftKeys(AppEngine*, int left, int right) {
    record("softkeys " + std::to_string(left) + " " + std::to_string(right));
}

void engineUnsetSMSKeys(AppEngine*) {
    record("unset sms keys");
}

int enginePopupSoftKeyLeft(AppEngine*) {
    return widgetEngine().popupSoftKeyLeft;
}

int enginePopupSoftKeyRight(AppEngine*) {
    return widgetEngine().popupSoftKeyRight;
}

void engineInitTitle(AppEngine*, int text, int subtitle) {
    record("title " + std::to_string(text) + " " + std::to_string(subtitle));
}

void engineUpdateTitle(AppEngine*, int dt) {
    record("title update " + std::to_string(dt));
}

void engineRenderTitle(AppEngine*, midp::Graphics*) {
    record("title render");
}

void engineClearTitle(AppEngine*) {
    record("title clear");
}

float engineGetSoundVolume(AppEngine*) {
    return widgetEngine().soundVolume;
}

float engineGetMusicVolume(AppEngine*) {
    return widgetEngine().musicVolume;
}

void engineSetSoundVolume(AppEngine*, float volume) {
    // Stored unclamped and unlogged, so the getter returns exactly what was set.
    widgetEngine().soundVolume = volume;
}

void engineSetMusicVolume(AppEngine*, float volume) {
    widgetEngine().musicVolume = volume;
}

bool engineSaveSettings(AppEngine*) {
    // Saves are counted rather than logged, and each one reports success.
    ++widgetEngine().saves;
    return true;
}

}  // namespace framework

int frontEndSceneMenuState(Scene*) {
    return widgetEngine().menuState;
}
