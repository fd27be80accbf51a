#pragma once

#include <string>
#include <vector>

#include "track/RaceScene.h"

// A scripted race scene for road-object tests: its answers are fields the test sets, its
// counters count, its slipstream, police-group and pursuit bookkeeping behave as the race's do,
// and every call is recorded in order. Tests run at a fixed frame time and on a fixed random
// seed, which reseedEngine gives the engine's generator (AppEngine::rand) when an engine exists.
class FakeRaceScene : public RaceScene {
public:
    // The frame time the tests step with (ms).
    static constexpr int FRAME_MS = 40;
    // One pursuer entry per road-object slot.
    static constexpr int MAX_PURSUERS = 40;

    struct Call {
        std::string name;
        const TrackObject* object = nullptr;  // the object argument, if any
        std::vector<double> values;           // the number arguments, in order

        bool operator==(const Call&) const = default;
    };

    explicit FakeRaceScene(long long seed = 1);

    // Gives the engine's generator the seed again (nothing without an engine).
    void reseedEngine() const;
    // The names of the recorded calls, in order.
    std::vector<std::string> names() const;
    // How many calls of the name were recorded.
    int count(const std::string& name) const;

    // ---- scripted answers
    long long seed;
    TrackObject* playerCar = nullptr;
    NonUniformSpline* spline = nullptr;
    int eventType = 0;
    int trackFlags = 1;  // a circuit
    bool mainState = true;
    int steeringAngleF = 0;
    int tiltSideBits = 0;  // 7 left, 56 right
    int playerCarYawF = 0;
    bool driftMiniGameActive = false;
    int boostAnimTime = 0;
    bool driftBoosting = false;
    int slipstreamState = 0;    // 0 none, 1 in a wake, 2 boosting out of it
    int policeGroupsInUse = 0;  // bit i: group 6 + i
    bool otherAttackerAttacking = false;

    // ---- kept by the calls
    int civCount = 0;
    int latCivCount = 0;
    int racerCount = 0;
    int copCount = 0;
    // One entry per slot, null where none; getPursuers shares this storage.
    midp::array<TrackObject*> pursuers;
    std::vector<Call> calls;
    // Off: calls are not recorded (recording allocates; a steady frame must not).
    bool recording = true;

    // ---- RaceScene
    TrackObject* getPlayerCar() override { return playerCar; }
    NonUniformSpline* getTrackSpline() override { return spline; }
    int getEventType() override { return eventType; }
    int getTrackFlags() override { return trackFlags; }
    bool inMainState() override { return mainState; }

    void incCivCount() override;
    void decCivCount() override;
    void incLatCivCount() override;
    void decLatCivCount() override;
    void incRacerCount() override;
    void decRacerCount() override;
    void increaseCopCounter() override;
    void decreaseCopCounter() override;
    void destroyTrackObjectAssets(TrackObject* object) override;

    int getPlayerCarSteeringAngleF() override { return steeringAngleF; }
    bool isSteering(int mask) override;
    int getPlayerCarYawF() override { return playerCarYawF; }
    bool isDriftMiniGameActive() override { return driftMiniGameActive; }
    void updatePlayerCarSkidSoundEffects(int dt, bool wheelSpin, bool skidA, bool skidB, bool surfaceA,
                                         bool surfaceB) override;
    void setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) override;

    int getBoostAnimTime() override { return boostAnimTime; }
    void playerStoppedBoost() override;
    bool isDriftBoosting() override { return driftBoosting; }
    bool isSlipstreaming() override { return slipstreamState != 0; }
    bool isSlipstreamBoosting() override { return slipstreamState == 2; }
    void startSlipstreaming(TrackObject* car) override;
    void stopSlipstreaming() override;

    int getFreePoliceGroup() override;
    void setFreePoliceGroup(int group) override;
    void startPursuit(TrackObject* pursuer) override;
    void stopPursuit(TrackObject* pursuer) override;
    midp::array<TrackObject*> getPursuers() override;
    bool isOtherAttackerAttacking(TrackObject*, TrackObject*) override { return otherAttackerAttacking; }
    void signalCopDied(TrackObject* cop) override;
    void addBountyScore(int type) override;

private:
    void record(const char* name, const TrackObject* object = nullptr, std::vector<double> values = {});
};
