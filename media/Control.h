#pragma once

#include "runtime/lang/Object.h"

namespace midp {

class Control;
class String;

// Something that hands out controls by name.
class Controllable : public virtual Object {
public:
    // The control part of this object named by `name` ("VolumeControl", "PitchControl",
    // "PositionControl"), with no reference added, or null. The name is held for the call, so a
    // name that nobody else holds is deleted.
    virtual Control* getControl(String* name) = 0;
};

MIDP_DECLARE_CLASS_DESCRIPTOR(Control);

// The base of every control ("javax.microedition.media.Control").
class Control : public virtual Object {
public:
    Class* getClass() override;
};

// Volume of the player that owns the control, 0 to 100.
class VolumeControl : public Control {
public:
    virtual void setVolume(int level) = 0;
    virtual int getVolume() = 0;
};

// Playback pitch as a factor: 1.0 plays a sound at its recorded pitch.
class PitchControl : public Control {
public:
    virtual void setPitchFactor(float factor) = 0;
    virtual float getPitchFactor() = 0;
};

// Position of a sound in space.
class PositionControl : public Control {
public:
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setVelocity(float x, float y, float z) = 0;
    virtual void setReferenceDistance(float distance) = 0;
    virtual void setRolloffFactor(float factor) = 0;
};

}  // namespace midp
