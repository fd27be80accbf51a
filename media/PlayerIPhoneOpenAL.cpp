/*
 * Keeps the Player state machine going for a positional player without producing sound: prefetch
 * and start change the state between aquireBusyLock and releaseLock, and the setters just store
 * coordinates.
 */
#include "media/PlayerIPhoneOpenAL.h"

#include "media/AudioLock.h"
#include "runtime/lang/String.h"

namespace midp {

String* PlayerIPhoneOpenALClass::getName() {
    return new String("javax.microedition.media.iphone.PlayerIPhoneOpenAL");
}

Object* PlayerIPhoneOpenALClass::newInstance() {
    return nullptr;
}

PlayerIPhoneOpenAL::PlayerIPhoneOpenAL() {
    aquireBusyLock();
    releaseLock();
}

PlayerIPhoneOpenAL::~PlayerIPhoneOpenAL() {
    // A virtual call from a destructor resolves to this class's own close, which is empty.
    close();
}

Control* PlayerIPhoneOpenAL::getControl(String* name) {
    INCREF(name);
    Control* control = nullptr;
    if (name && name->equals("PitchControl")) {
        // Each control interface is a separate base of the object, so the pointer must be
        // converted from this; an unknown or null name gives null.
        control = static_cast<PitchControl*>(this);
    } else if (name && name->equals("VolumeControl")) {
        control = static_cast<VolumeControl*>(this);
    } else if (name && name->equals("PositionControl")) {
        control = static_cast<PositionControl*>(this);
    }
    DECREF(name);
    return control;
}

Class* PlayerIPhoneOpenAL::getClass() {
    return new PlayerIPhoneOpenALClass();
}

int PlayerIPhoneOpenAL::prefetch() {
    aquireBusyLock();
    Player::prefetch();
    // Checked after the base prefetch, so a player in another state keeps it; the result is 0
    // either way.
    if (m_state == REALIZED) {
        checkContext();
        m_state = PREFETCHED;
    }
    releaseLock();
    return 0;
}

void PlayerIPhoneOpenAL::start() {
    aquireBusyLock();
    checkContext();
    Player::start();
    // Set after Player::start, whatever state that left; stop leaves the state to Player::stop.
    m_state = STARTED;
    releaseLock();
}

void PlayerIPhoneOpenAL::stop() {
    aquireBusyLock();
    Player::stop();
    releaseLock();
}

void PlayerIPhoneOpenAL::setPosition(float x, float y, float z) {
    m_positionX = x;
    m_positionY = y;
    m_positionZ = z;
}

void PlayerIPhoneOpenAL::setVelocity(float x, float y, float z) {
    m_velocityX = x;
    m_velocityY = y;
    m_velocityZ = z;
}

void PlayerIPhoneOpenAL::createShared() {
    aquireBusyLock();
    releaseLock();
}

void PlayerIPhoneOpenAL::destroyShared() {
    aquireBusyLock();
    releaseLock();
}

void PlayerIPhoneOpenAL::setListenerVelocity(float, float, float) {
    aquireBusyLock();
    releaseLock();
}

void checkOpenALError() {}

}  // namespace midp
