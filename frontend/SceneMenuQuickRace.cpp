// The front end's quick-race state: the chooser (QuickRace) over the garage, and where it leads:
// back to the main menu, to the garage's car choice, or into the race.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"

void SceneMenu::initQuickRace() {
    cameraRotate(false, ROTATE_FROM_HEIGHT_STANDARD, ROTATE_AT_HEIGHT_STANDARD, CAMERA_RADIUS_DEFAULT);
    m_quickRace.init();
    m_engine->setWindowKind(AppEngine::WINDOW_KIND_QUICK_RACE);
    m_state = STATE_QUICK_RACE;
}

void SceneMenu::updateQuickRace(int dt) {
    AppEngine& engine = *m_engine;
    engine.updateWindow(dt);
    // The chooser's frame comes first: its first frame builds the track list, which the soft keys
    // set on activation ask about.
    m_quickRace.update(dt);
    const int window = engine.getWindowState();
    if (m_statePhase == PHASE_ENTERING) {
        if (window != AppEngine::WINDOW_OPENING && window != AppEngine::WINDOW_CLOSING) stateActive();
    } else if (m_statePhase == PHASE_LEAVING) {
        if (window == AppEngine::WINDOW_CLOSED && !engine.m_quads.getGroupVisible(GROUP_TITLE))
            stateTransitionIn();
    }
    // Once the chooser has finished it is left once: the leaving phase runs its course.
    if (!m_quickRace.isRunning() && m_statePhase != PHASE_LEAVING && m_state == STATE_QUICK_RACE) {
        int sector = 0, type = 0, event = 0;
        if (m_quickRace.isBackPressed()) {
            m_quickRaceCarChoice = false;
            if (engine.rmsGetActiveCarIndex() >= 0) m_garage.loadCar(engine.rmsGetActiveCarIndex());
            m_garage.setEnvironment(0);
            engine.m_quads.setMeshVisible(MESH_WINDOW_FRAME, true);
            processMenuBack();
            m_quickRace.clearBackPressed();
        } else if (m_quickRace.isGaragePressed()) {
            m_quickRaceCarChoice = true;
            m_quickRace.getSelectedRace(sector, type, event, engine.getQuickRaceEvent());
            engine.setCurrentRaceSectorAndEvent(sector, event);
            stateTransitionOut(STATE_CAREER_GARAGE);
        } else if (m_quickRace.getSelectedRace(sector, type, event, engine.getQuickRaceEvent())) {
            engine.setCurrentRaceSectorAndEvent(sector, event);
            m_previousState = m_state;
            engine.m_quads.setMeshVisible(MESH_WINDOW_FRAME, true);
            startRace(AppEngine::RACE_MODE_QUICK, false);
        }
    }
    if (m_garage.isLoaded()) updateCarSelect(dt);
}

void SceneMenu::renderQuickRace(midp::Graphics* g) {
    renderCarWindow(g);
    m_quickRace.render(g);
}
