#pragma once

// The career map's bookkeeping for the map and picture tests: the state set without an entry
// step, the text slots and the map's sub-step.

#include <memory>
#include <string>

#include "frontend/SceneMenu.h"
#include "runtime/lang/String.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Map {
    static void enter(SceneMenu& m, int state, int phase, int previous = -1) {
        m.m_previousState = previous;
        m.m_state = state;
        m.m_nextState = state;
        m.m_statePhase = phase;
    }
    static std::string slot(SceneMenu& m, int i) { return text(m.m_textSlots[i]); }
    // The text of a handle ("" without data).
    static std::string text(const SDKStringIM& s) {
        if (!s.m_stringData) return "";
        std::unique_ptr<midp::String> t(s.m_stringData->toString());
        return t->c_str();
    }
};
