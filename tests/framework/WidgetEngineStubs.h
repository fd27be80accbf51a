#pragma once

#include <map>
#include <string>
#include <vector>

class QuadEffectManager;
class Scene;

// The framework tests' version of the engine the touch widgets, the popup and the volume screen
// call: texts are given by the test and measured at a fixed width per character; the window,
// soft-key, title, swipe, drawing and save calls are recorded as lines in one log, in order.
namespace frameworktest {

struct WidgetEngine {
    static constexpr int GLYPH_WIDTH = 10;  // pixels per character in every font

    QuadEffectManager* quads = nullptr;  // what engineQuadLayer answers; the test sets it
    Scene* sceneMenu = nullptr;          // what engineSceneMenu answers
    const Scene* scene = nullptr;        // when set, window openings log its popup kind
    int menuState = -1;                  // what frontEndSceneMenuState answers
    std::map<int, std::string> texts;    // by text id; others are empty
    int windowKind = -1;
    int popupSoftKeyLeft = 0, popupSoftKeyRight = 0;
    bool checkingSwipe = false;
    int swipeResult = 0;  // what engineSwipeDrag answers
    float soundVolume = 0.7f, musicVolume = 0.5f;
    int saves = 0;
    // "draw <text> font <f> at <x> <y> anchor <a>", "messagebox <text>", "softkeys <l> <r>", ...
    std::vector<std::string> log;

    // The log lines that start with prefix.
    std::vector<std::string> logOf(const std::string& prefix) const;
};

// A fresh engine (no quad layer, nothing logged).
WidgetEngine& resetWidgetEngine();
WidgetEngine& widgetEngine();

}  // namespace frameworktest
