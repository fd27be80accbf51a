// The back action of every state (processMenuBack): each screen goes back to the one it was
// opened from; a tuner page first puts back on the car what is installed.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"

// Switches once on m_state and, for a handled state, ends in one transition request or, on the
// main menu, a confirmation instead. Camera, tuning and map work is started before the transition
// is requested. A state without a case ignores back.
void SceneMenu::processMenuBack() {
    switch (m_state) {
        case STATE_BUY_CAR:
        case STATE_GARAGE_BUY_CAR:
            stateTransitionFade(STATE_CAREER_GARAGE);
            break;
        case STATE_MAIN_MENU:
            confirm(CONFIRM_QUIT);
            break;
        case STATE_OPTIONS:
        case STATE_HELP:
        case STATE_QUICK_RACE:
        case STATE_NETWORK_CAR_SELECT:
            stateTransitionOut(STATE_MAIN_MENU);
            break;
        case STATE_OPTIONS_SOUND:
        case STATE_ABOUT_MENU:
            stateTransitionOut(STATE_OPTIONS);
            break;
        case STATE_ABOUT:
            stateTransitionOut(STATE_ABOUT_MENU);
            break;
        case STATE_CAREER_GARAGE:
            // The garage has two ways back, so the flag picks between them.
            stateTransitionOut(m_quickRaceCarChoice ? STATE_QUICK_RACE : STATE_MAIN_MENU);
            break;
        case STATE_SELL_CAR:
        case STATE_CAR_SELECT:
        case STATE_TUNER_SHOP:
            stateTransitionOut(STATE_CAREER_GARAGE);
            break;
        case STATE_FREE_LOOK:
            // cameraFreeLook left in m_cameraNextMode the mode it interrupted or, if a move was
            // running, the mode that move was to end in.
            if (m_cameraNextMode == CAMERA_FIXED) {
                // The mode is still free look here, so isCameraInterpolating is false and a new
                // move to the remembered point always starts.
                cameraMoveToFixedPoint(m_cameraFixedPoint, false);
            } else {
                // Resumes the orbit at the last requested heights, but at the default radius,
                // whatever zoom the player left.
                cameraRotate(false, m_rotateFromHeight, m_rotateAtHeight, CAMERA_RADIUS_DEFAULT);
            }
            // Free look opens from many screens, so its way back is remembered, not fixed.
            stateTransitionOut(static_cast<signed char>(m_previousState));
            break;
        case STATE_TUNER_SHOP_SUBMENU:
            stateTransitionOut(STATE_TUNER_SHOP);
            break;
        case STATE_PERFORMANCE_UPGRADE:
            stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
            break;
        case STATE_BODY_KIT:
        case STATE_PAINT_JOB:
        case STATE_SPOILER:
        case STATE_SUS_HEIGHT:
        case STATE_VINYLS:
        case STATE_WHEELS:
            restoreInstalledTuning(m_state);
            stateTransitionOut(STATE_TUNER_SHOP_SUBMENU);
            break;
        case STATE_SECTOR_SELECT:
            m_engine->m_quads.playAnimReverse(ANIM_MAP_SLIDE, QuadEffectManager::QUAD_PLAY_RESTART);
            stateTransitionOut(STATE_MAIN_MENU);
            break;
        case STATE_EVENT_SELECT: {
            // Read once so zoom and destination agree: the bonus sector passes false and skips
            // sector select, any other passes true and returns there.
            const bool bonus = m_engine->getCurrentRaceSectorIndex() == BONUS_SECTOR;
            zoomOutOfSector(!bonus);
            stateTransitionOut(bonus ? STATE_MAIN_MENU : STATE_SECTOR_SELECT);
            break;
        }
        default:
            break;
    }
}
