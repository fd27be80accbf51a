#pragma once

// The front-end tests' access to the menu scene and the garage it holds (the one test friend of
// each): a nested class for each concern's tests, defined beside them. A nested class of a
// friend has the friend's access.
class SceneMenuTestAccess {
public:
    struct Core;         // SceneMenuCoreTest.cpp
    struct Loading;      // SceneMenuLoadingTest.cpp
    struct Startup;      // SceneMenuStartupProbe.h
    struct Menus;        // SceneMenuMenusProbe.h
    struct Input;        // SceneMenuInputProbe.h
    struct Camera;       // SceneMenuCameraProbe.h
    struct Cars;         // CarsTest.cpp
    struct Tuner;        // SceneMenuTunerProbe.h
    struct Map;          // SceneMenuMapProbe.h
    struct Story;        // StoryTest.cpp
    struct Leaderboard;  // LeaderboardTest.cpp
    struct Garage;       // GarageTest.cpp
    struct Texts;        // TextPlacementTest.cpp
};
