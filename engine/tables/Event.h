#pragma once

#include "runtime/util/array.h"

// The career table: sectors (areas of the city map), each with its events in career order; every
// event carries its rule parameters, its rivals and eight cutscene slots of story steps. Read once
// from events.bin at start-up (EventTable.cpp) and held by the engine.

// One message or video of a cutscene.
struct CutsceneStep {
    // 2D animation of the sender's portrait; VIDEO_SPEAKER marks a video step. Consecutive steps
    // with the same speaker belong to one conversation.
    int m_speaker = -1;
    // 2D animation started when the step's timer runs out; NO_ANIMATION starts none.
    int m_animation = -1;
    // Text id of the message, or the movie resource id of a video step; 2 and -1 show nothing
    // (the message window passes over such a step).
    int m_textId = 2;
    // Set once the step has been shown.
    signed char m_shown = 0;

    static constexpr int VIDEO_SPEAKER = 26;
    static constexpr int NO_ANIMATION = 4;
};

// One cutscene slot: its script, empty when the slot has none.
struct Cutscene {
    midp::array<CutsceneStep> m_steps;
};

// One race or challenge. Copies (construction and assignment) take the scalar fields and share
// the three opponent arrays and the slot array with the source: a change made through the
// source's arrays shows in every copy, a change of its scalars does not. Assignment takes a
// reference to the source's storage before releasing its own, so assigning an event to itself
// keeps it intact.
struct Event {
    static constexpr int TYPE_CIRCUIT = 0;
    static constexpr int TYPE_SPRINT = 1;
    static constexpr int TYPE_LAP_KO = 2;
    static constexpr int TYPE_COP_TAKEOUT = 3;
    static constexpr int TYPE_CHASEDOWN = 4;
    static constexpr int TYPE_HOT_CAR = 5;
    static constexpr int TYPE_BOUNTY = 6;
    static constexpr int TYPE_HWY_BATTLE = 7;
    static constexpr int TYPE_DRIFT_MODE = 8;
    static constexpr int TYPE_TUTORIAL = 9;

    // Cutscene slots: before the race, after it, after a won race and after a lost one (both only
    // when slot 1 is empty), slot 4 without a fixed use, messages in the front end for the next
    // event, the video before the start, and the post-race screens after a win.
    static constexpr int CUTSCENE_BEFORE = 0;
    static constexpr int CUTSCENE_AFTER = 1;
    static constexpr int CUTSCENE_AFTER_WIN = 2;
    static constexpr int CUTSCENE_AFTER_LOSS = 3;
    static constexpr int CUTSCENE_NEXT_EVENT = 5;
    static constexpr int CUTSCENE_VIDEO = 6;
    static constexpr int CUTSCENE_POST_RACE_WIN = 7;
    static constexpr int CUTSCENE_SLOTS = 8;

    static constexpr int QUAD_ID_COUNT = 4;

    short m_titleId = 0;
    signed char m_type = TYPE_CIRCUIT;
    signed char m_track = 0;  // track index handed to the race set-up
    signed char m_laps = 0;
    int m_purse = 0;
    int m_hotCarHealthLimit = 0;  // 16.16 percentage of health; below it a hot-car event is lost
    int m_hotCarIndex = -1;       // car driven in a hot-car event
    int m_hotCarColor = 0;
    int m_targetScore = 0;   // bounty and drift events
    short m_timeLimit = 0;   // seconds
    int m_hostileSkill = 0;  // 16.16, for every police and attacker car
    short m_copTarget = 0;   // police cars to wreck in a cop-takeout event
    // [0] the mesh the career map textures for the event; [1] to [3] meshes of the event screen.
    short m_quadIds[QUAD_ID_COUNT] = {0, 0, 0, 0};
    int m_rivalSkillMin = 0;  // 16.16; the rivals' skills spread evenly from min to max
    int m_rivalSkillMax = 0;
    int m_trafficDensity = 0;  // 16.16; 0 or less turns civilian traffic off
    signed char m_maxTraffic = 0;
    signed char m_trafficFlags = 0;  // bit 0: no traffic along the road, bit 1: no cross traffic
    // One element per rival, all three of the same length.
    midp::array<int> m_opponentCars;
    midp::array<int> m_opponentColors;
    midp::array<int> m_opponentSpoilers;  // negative: no spoiler
    midp::array<Cutscene> m_cutscenes{CUTSCENE_SLOTS};
    int m_sectorIndex = -1;
    int m_eventIndex = -1;
    signed char m_difficulty = -1;  // chosen on the quick-race screen; not in the file
};

// One area of the career map.
struct Sector {
    static constexpr int QUAD_ID_COUNT = 9;

    short m_nameId = 2;
    // Quad-layer ids the career map and the sector and event screens show or animate; [0] the
    // group shown on the map while the sector is unlocked.
    short m_quadIds[QUAD_ID_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Touch area on the career map in screen pixels, edges included.
    int m_mapX = 0;
    int m_mapY = 0;
    int m_mapWidth = 0;
    int m_mapHeight = 0;
    midp::array<Event> m_events;
};
