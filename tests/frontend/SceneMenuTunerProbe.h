#pragma once

// Opens the tuner shop's pages through the state table and reads the shop's page values, for the
// tuner tests and the paint page's picture.

#include "engine/loop/AppEngine.h"
#include "frontend/SceneMenu.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Tuner {
    // Enters state through its real entry step, as if the scene were leaving from.
    static void open(SceneMenu& m, int state, int from) {
        m.m_state = from;
        m.m_statePhase = SceneMenu::PHASE_ACTIVE;
        m.m_nextState = state;
        m.stateTransitionIn();
    }
    // Opens the group menu of the type with the group selected, as a choice on it leaves it.
    static void selectGroup(SceneMenu& m, AppEngine& engine, int type, int group) {
        m.m_upgradeType = type;
        open(m, SceneMenu::STATE_TUNER_SHOP_SUBMENU, SceneMenu::STATE_TUNER_SHOP);
        AppEngine::menuSetSelection(engine.getUpgradeTypes()[type].m_menu, static_cast<short>(group));
    }
    static int& tunerValue(SceneMenu& m) { return m.m_tunerValue; }
    static int paintSlider(const SceneMenu& m) { return m.m_paintSlider; }
    static int susDragStartY(const SceneMenu& m) { return m.m_susDragStartY; }
    static const midp::array<m3g::Mesh*>& paintBars(const SceneMenu& m) { return m.m_paintBars; }
    static SceneMenu::PaintTrack paintTrack(const SceneMenu& m) { return m.paintTrack(); }
};
