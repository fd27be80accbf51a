#pragma once

// Puts the front end in a state and phase without running an entry step, and reads its menus.

#include "frontend/SceneMenu.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Menus {
    static void enter(SceneMenu& m, int state, int phase, int previous = -1) {
        m.m_previousState = previous;
        m.m_state = state;
        m.m_nextState = state;
        m.m_statePhase = phase;
    }
    static void setConfirm(SceneMenu& m, int id) { m.m_confirmType = id; }
    static void setSmsShowing(SceneMenu& m, bool showing) { m.m_smsShowing = showing; }
    static midp::array<short>& mainMenu(SceneMenu& m) { return m.m_menuMain; }
    static midp::array<short>& options(SceneMenu& m) { return m.m_menuOptions; }
};
