#pragma once

// The front end's touch and confirm bookkeeping, and the car lists the choices read, for the
// input and confirm tests.

#include <initializer_list>

#include "engine/loop/AppEngine.h"
#include "frontend/SceneMenu.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Input {
    // Puts the scene in a state and phase without running an entry step.
    static void enter(SceneMenu& m, int state, int phase = SceneMenu::PHASE_ACTIVE, int previous = -1) {
        m.m_previousState = previous;
        m.m_state = state;
        m.m_nextState = state;
        m.m_statePhase = phase;
    }
    // A car list (menu model) holding the cars, the given row selected.
    static midp::array<short> carList(std::initializer_list<int> cars, int selected = 0) {
        midp::array<short> menu = AppEngine::menuMake(static_cast<int>(cars.size()) + 1);
        for (int car : cars) AppEngine::menuAppendItem(menu, car);
        AppEngine::menuSetSelection(menu, static_cast<short>(selected));
        return menu;
    }
    static void setBuyList(SceneMenu& m, const midp::array<short>& list) {
        m.m_buyCarMenu = list;
        m.m_carouselMenu = list;
    }
    static void setOwnedList(SceneMenu& m, const midp::array<short>& list) {
        m.m_ownedCarMenu = list;
        m.m_carouselMenu = list;
    }
    static midp::array<short>& ownedList(SceneMenu& m) { return m.m_ownedCarMenu; }
    static midp::array<short>& garageMenu(SceneMenu& m) { return m.m_garageMenu; }
    static midp::array<short>& tunerShopMenu(SceneMenu& m) { return m.m_tunerShopMenu; }
    static void setQuickRaceCarChoice(SceneMenu& m, bool on) { m.m_quickRaceCarChoice = on; }
    static void setSmsShowing(SceneMenu& m, bool on) { m.m_smsShowing = on; }
    static bool& smsPageRequested(SceneMenu& m) { return m.m_smsPageRequested; }
    static int freeLookTouchId(const SceneMenu& m) { return m.m_freeLookTouchId; }
    static bool currentCarOwned(const SceneMenu& m) { return m.m_currentCarOwned; }
    static bool aboutButtonReleased(const SceneMenu& m, int b) { return m.m_aboutButtonReleased[b]; }
    static int& upgradeType(SceneMenu& m) { return m.m_upgradeType; }
};
