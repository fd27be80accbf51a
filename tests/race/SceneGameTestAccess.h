#pragma once

// The race tests' access to the race scene (the scene's one test friend).

#include <atomic>

#include "race/SceneGame.h"
#include "track/TrackObject.h"

// The core's fields the tests set up or read, and a nested class for each concern's tests: a
// nested class of a friend has the friend's access.
class SceneGameTestAccess {
public:
    static int& state(SceneGame& s) { return s.m_state; }
    static int& raceResult(SceneGame& s) { return s.m_raceResult; }
    static int& menuState(SceneGame& s) { return s.m_menuState; }
    static int& musicRestoreTimer(SceneGame& s) { return s.m_musicRestoreTimer; }
    static int& eventTimer(SceneGame& s) { return s.m_eventTimer; }
    static int& eventEndTimer(SceneGame& s) { return s.m_eventEndTimer; }
    static int& sparkCooldown(SceneGame& s) { return s.m_sparkCooldown; }
    static int& bustedMeter(SceneGame& s) { return s.m_bustedMeter; }
    static short& wreckCount(SceneGame& s) { return s.m_wreckCount; }
    static int& chasedownWreckTarget(SceneGame& s) { return s.m_chasedownWreckTarget; }
    static bool& focusActive(SceneGame& s) { return s.m_focusActive; }
    static bool& chronoslip(SceneGame& s) { return s.m_chronoslip; }
    static bool& sectorCleared(SceneGame& s) { return s.m_sectorCleared; }
    static int& sectorIndexAtStart(SceneGame& s) { return s.m_sectorIndexAtStart; }
    static int& newlyUnlockedCars(SceneGame& s) { return s.m_newlyUnlockedCars; }
    static int& pagePhase(SceneGame& s) { return s.m_pagePhase; }
    static int& pagesToShow(SceneGame& s) { return s.m_pagesToShow; }
    static std::atomic<int>& tiltSideBits(SceneGame& s) { return s.m_tiltSideBits; }
    static int& slipstreamState(SceneGame& s) { return s.m_slipstreamState; }
    static int& activeCops(SceneGame& s) { return s.m_activeCops; }
    static int& copsInPlay(SceneGame& s) { return s.m_copsInPlay; }
    static int civCount(SceneGame& s) { return s.m_civCount; }
    static int latCivCount(SceneGame& s) { return s.m_latCivCount; }
    static int racerCount(SceneGame& s) { return s.m_racerCount; }
    static bool& copSpawnAllowed(SceneGame& s) { return s.m_copSpawnAllowed; }
    static bool& hotCarFailed(SceneGame& s) { return s.m_hotCarFailed; }
    static signed char& trackFlags(SceneGame& s) { return s.m_trackFlags; }
    static int lapCount(SceneGame& s) { return s.m_lapCount; }
    static midp::array<StatEntry>& newRecordRows(SceneGame& s) { return s.m_newRecordRows; }
    static StylePointStats& stylePoints(SceneGame& s) { return s.m_stylePointStats; }
    static TrackObject*& playerCar(SceneGame& s) { return s.m_playerCar; }
    static TrackObject* focusTarget(SceneGame& s) { return s.m_focusTarget; }
    static int focusWait(SceneGame& s) { return s.m_focusWait; }
    static bool focusFlag(SceneGame& s) { return s.m_focusFlag; }
    static AnimPlayer3D& countdownPlayer(SceneGame& s) { return *s.m_countdownPlayer; }
    static int worldTime(SceneGame& s, int dt) { return s.worldTime(dt); }

    // The concerns' own reach, each defined beside the tests that use it.
    struct Loading;         // LoadingFixture.h
    struct EffectsPicture;  // RaceEffectsPictureTest.cpp
    struct Setup;           // RaceSetupTest.cpp
    struct SetupPicture;    // RaceSetupPictureTest.cpp
    struct Driving;         // DrivingTest.cpp
    struct Collisions;      // CollisionsTest.cpp
    struct Nitro;           // NitroTest.cpp
    struct Input;           // InputTest.cpp
    struct Camera;          // CameraProbe.h
    struct Traffic;         // TrafficTest.cpp
    struct Rules;           // RulesTest.cpp
    struct Hud;             // HudProbe.h
    struct Messages;        // MessagesTest.cpp
    struct Markers;         // CarMarkerPictureTest.cpp
    struct Style;           // StyleTest.cpp
    struct StylePicture;    // StyleTallyPictureTest.cpp
    struct Drift;           // DriftTest.cpp
    struct Pages;           // PagesProbe.h
    struct Menus;           // MenusTest.cpp
    struct Tutorial;        // TutorialProbe.h
    struct Story;           // StoryTest.cpp
    struct TextPlacement;   // tests/frontend/TextPlacementTest.cpp
    struct CollisionBench;  // bench/race/CollisionBench.cpp
};
