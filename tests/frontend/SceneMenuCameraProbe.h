#pragma once

// The garage camera's poses, modes and free-look state, for the camera tests and benchmark.

#include "frontend/SceneMenu.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Camera {
    // Puts the scene in a state and phase without running an entry step.
    static void enter(SceneMenu& m, int state, int phase = SceneMenu::PHASE_ACTIVE, int previous = -1,
                      int next = -1) {
        m.m_previousState = previous;
        m.m_state = state;
        m.m_nextState = next == -1 ? state : next;
        m.m_statePhase = phase;
    }
    static midp::array<int>& displayed(SceneMenu& m) { return m.m_cameraDisplayed; }
    static midp::array<int>& current(SceneMenu& m) { return m.m_cameraCurrent; }
    static midp::array<int>& target(SceneMenu& m) { return m.m_cameraTarget; }
    static midp::array<int>& start(SceneMenu& m) { return m.m_cameraStart; }
    // Places the camera at a pose at once (computed and displayed), in fixed mode.
    static void place(SceneMenu& m, const int* pose) {
        for (int i = 0; i < 6; ++i) m.m_cameraCurrent[i] = m.m_cameraDisplayed[i] = pose[i];
        m.m_cameraMode = SceneMenu::CAMERA_FIXED;
    }
    static int mode(const SceneMenu& m) { return m.m_cameraMode; }
    static int nextMode(const SceneMenu& m) { return m.m_cameraNextMode; }
    static int time(const SceneMenu& m) { return m.m_cameraTime; }
    static int duration(const SceneMenu& m) { return m.m_cameraDuration; }
    static int radius(const SceneMenu& m) { return m.m_cameraRadius; }
    static int fromHeight(const SceneMenu& m) { return m.m_rotateFromHeight; }
    static int atHeight(const SceneMenu& m) { return m.m_rotateAtHeight; }
    static int fixedPoint(const SceneMenu& m) { return m.m_cameraFixedPoint; }
    static int yawSpeedTarget(const SceneMenu& m) { return m.m_freeLookYawSpeedTarget; }
    static const m3g::Transform& view(const SceneMenu& m) { return m.m_carCameraTransform; }
    static const m3g::Transform& hemisphere(const SceneMenu& m) { return m.m_hemisphereTransform; }
    static void setBuyList(SceneMenu& m, const midp::array<short>& list) { m.m_buyCarMenu = list; }
};
