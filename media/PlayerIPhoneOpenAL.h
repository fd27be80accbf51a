#pragma once

#include "media/Player.h"

namespace midp {

MIDP_DECLARE_CLASS_DESCRIPTOR(PlayerIPhoneOpenAL);

// The place of a positional (3D) sound player. It stores a position and a velocity and otherwise
// plays nothing; OnAudioRouteChange stays abstract, so nothing can make one (Manager::createPlayer
// never does) and the game's positional calls have no audible effect.
class PlayerIPhoneOpenAL : public Player, public PitchControl, public PositionControl, public VolumeControl {
public:
    PlayerIPhoneOpenAL();
    ~PlayerIPhoneOpenAL() override;

    // "PitchControl", "VolumeControl" and "PositionControl" give the matching part, else null.
    Control* getControl(String* name) override;
    bool isExclusive() override { return false; }
    void update(bool) override {}
    Class* getClass() override;
    void close() override {}
    int64_t getDuration() override { return 0; }
    int64_t getMediaTime() override { return 0; }
    int prefetch() override;
    void realize() override {}
    void setLoopCount(int) override {}
    int64_t setMediaTime(int64_t) override { return 0; }
    void start() override;
    void stop() override;

    void setPitchFactor(float) override {}
    float getPitchFactor() override { return 0.0f; }
    void setPosition(float x, float y, float z) override;
    void setVelocity(float x, float y, float z) override;
    void setReferenceDistance(float) override {}
    void setRolloffFactor(float) override {}
    void setVolume(int) override {}
    int getVolume() override { return 0; }

    void checkContext() {}
    void updatePosition() {}
    void updateVelocity() {}
    static void createShared();
    static void destroyShared();
    static bool doesSharedContextExist() { return false; }
    static void setListenerPosition(float, float, float) {}
    static void setListenerOrientation(float, float, float, float, float, float) {}
    static void setListenerVelocity(float x, float y, float z);

    float m_positionX = 0.0f, m_positionY = 0.0f, m_positionZ = 0.0f;
    float m_velocityX = 0.0f, m_velocityY = 0.0f, m_velocityZ = 0.0f;
};

// Checks the positional library's error state: nothing to check.
void checkOpenALError();

}  // namespace midp
