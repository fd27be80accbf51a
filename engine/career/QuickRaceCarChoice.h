#pragma once

// Defined by the front end: true while the front end is the current scene and its quick-race
// screen lets the player choose a car. The career's active-car setter then changes the
// chooser's temporary car instead of the career's. Test programs define their own.
bool frontEndQuickRaceCarChoiceOpen();
