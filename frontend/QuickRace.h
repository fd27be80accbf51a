#pragma once

struct Event;
class SceneMenu;
namespace midp {
class Graphics;
}

// The quick-race chooser of the front end: the event type, the track and the car of a race
// outside the career.
class QuickRace {
public:
    QuickRace() = default;
    QuickRace(const QuickRace&) = delete;
    QuickRace& operator=(const QuickRace&) = delete;

    void init();
    // kind: 0 press, 1 drag, 2 release.
    void processPointer(int kind, int x, int y, int id, int extra);
    void resetButtons();
    void render(midp::Graphics* g);
    // The track of the event chosen for the quick race's car choice.
    void setNewTrack(const Event& event);
    // Whether the quick race's own car list offers the car.
    bool isCarAllowed(int car) const;

    // Set by the garage's quick-race item: the car select lists the cars allowed in the quick
    // race.
    bool m_quickRaceCarList = false;
    // Set by the car button: the player went to the garage to choose a car.
    bool m_garagePressed = false;
};
