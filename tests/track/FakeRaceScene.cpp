// The scripted race scene of the road-object tests.
#include "FakeRaceScene.h"

#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "track/TrackObject.h"

// Stands in for the race in road-object tests. Each call from the code under test updates the
// plain fields a test reads or sets, then passes through record, which appends it to one ordered
// log. State changes do not depend on the recording flag, so counters, police groups and pursuers
// stay right while logging is off. The counters have no floor: a decrement without its increment
// goes to -1, which exposes unbalanced calls.
FakeRaceScene::FakeRaceScene(long long seed) : seed(seed), pursuers(MAX_PURSUERS) {}

void FakeRaceScene::reseedEngine() const {
    if (AppEngine* engine = AppEngine::getCanvas()) engine->seedRandom(seed);
}

std::vector<std::string> FakeRaceScene::names() const {
    std::vector<std::string> result;
    for (const Call& call : calls) result.push_back(call.name);
    return result;
}

int FakeRaceScene::count(const std::string& name) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

void FakeRaceScene::record(const char* name, const TrackObject* object, std::vector<double> values) {
    if (recording) calls.push_back({name, object, std::move(values)});
}

void FakeRaceScene::incCivCount() {
    ++civCount;
    record("incCivCount");
}
void FakeRaceScene::decCivCount() {
    --civCount;
    record("decCivCount");
}
void FakeRaceScene::incLatCivCount() {
    ++latCivCount;
    record("incLatCivCount");
}
void FakeRaceScene::decLatCivCount() {
    --latCivCount;
    record("decLatCivCount");
}
void FakeRaceScene::incRacerCount() {
    ++racerCount;
    record("incRacerCount");
}
void FakeRaceScene::decRacerCount() {
    --racerCount;
    record("decRacerCount");
}
void FakeRaceScene::increaseCopCounter() {
    ++copCount;
    record("increaseCopCounter");
}
void FakeRaceScene::decreaseCopCounter() {
    --copCount;
    record("decreaseCopCounter");
}
void FakeRaceScene::destroyTrackObjectAssets(TrackObject* object) {
    record("destroyTrackObjectAssets", object);
}

// True only when the asked side has a bit set and the opposite side has none. With tiltSideBits 1,
// mask 7 gives true; with 63 both sides are set and either mask gives false.
bool FakeRaceScene::isSteering(int mask) {
    const int other = mask == 7 ? 56 : 7;
    return (tiltSideBits & mask) != 0 && (tiltSideBits & other) == 0;
}

void FakeRaceScene::updatePlayerCarSkidSoundEffects(int dt, bool wheelSpin, bool skidA, bool skidB,
                                                    bool surfaceA, bool surfaceB) {
    if (!recording) return;  // the argument list alone would allocate
    record("updatePlayerCarSkidSoundEffects", nullptr,
           {static_cast<double>(dt), double(wheelSpin), double(skidA), double(skidB), double(surfaceA),
            double(surfaceB)});
}

void FakeRaceScene::setStaticSoundPositions(float x, float y, float z, float vx, float vy, float vz) {
    // Returns early because the braced list would build a vector before record could test the
    // flag.
    if (!recording) return;
    record("setStaticSoundPositions", nullptr, {x, y, z, vx, vy, vz});
}

void FakeRaceScene::playerStoppedBoost() {
    record("playerStoppedBoost");
}

void FakeRaceScene::startSlipstreaming(TrackObject* car) {
    // No call here moves the state to 2, so a test of boosting sets the field itself.
    slipstreamState = 1;
    record("startSlipstreaming", car);
}

void FakeRaceScene::stopSlipstreaming() {
    slipstreamState = 0;
    record("stopSlipstreaming");
}

int FakeRaceScene::getFreePoliceGroup() {
    int group = -1;
    // The first clear bit ends the loop: with bits 0b0101 in use, bit 1 is taken and group 7
    // returned. With all four taken, -1 is returned and recorded.
    for (int i = 0; i < 4 && group < 0; ++i) {
        if ((policeGroupsInUse & (1 << i)) == 0) {
            policeGroupsInUse |= 1 << i;
            group = 6 + i;
        }
    }
    record("getFreePoliceGroup", nullptr, {static_cast<double>(group)});
    return group;
}

void FakeRaceScene::setFreePoliceGroup(int group) {
    // The range check keeps the shift within 0 to 3, so handing back -1 from a failed claim
    // changes nothing.
    if (group >= 6 && group <= 9) policeGroupsInUse &= ~(1 << (group - 6));
    record("setFreePoliceGroup", nullptr, {static_cast<double>(group)});
}

void FakeRaceScene::startPursuit(TrackObject* pursuer) {
    bool present = false;
    int free = -1;
    // Scans to the end even after finding a gap, since the pursuer may already sit in a later slot
    // and must not be entered twice.
    for (int i = 0; i < pursuers.length; ++i) {
        if (pursuers[i] == pursuer) {
            present = true;
        } else if (pursuers[i] == nullptr && free < 0) {
            free = i;
        }
    }
    if (!present && free >= 0) pursuers[free] = pursuer;
    pursuer->setFlags(TrackObject::FLAG_IN_PURSUIT);
    record("startPursuit", pursuer);
}

void FakeRaceScene::stopPursuit(TrackObject* pursuer) {
    for (int i = 0; i < pursuers.length; ++i) {
        // Leaves a gap instead of closing up, so the other pursuers keep their indices.
        if (pursuers[i] == pursuer) pursuers[i] = nullptr;
    }
    pursuer->unsetFlags(TrackObject::FLAG_IN_PURSUIT);
    record("stopPursuit", pursuer);
}

midp::array<TrackObject*> FakeRaceScene::getPursuers() {
    return pursuers;
}

void FakeRaceScene::signalCopDied(TrackObject* cop) {
    record("signalCopDied", cop);
}

void FakeRaceScene::addBountyScore(int type) {
    record("addBountyScore", nullptr, {static_cast<double>(type)});
}
