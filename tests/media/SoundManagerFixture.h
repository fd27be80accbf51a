#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ChannelProbeStubs.h"
#include "ManualClock.h"
#include "MediaFixture.h"
#include "media/MediaManager.h"

namespace mediatest {

// Records what fades tell it; thread-safe (fades call it on their own threads).
class FadeRecorder : public MediaManagerFadeListener {
public:
    struct Call {
        int group, soundId, target;
        bool operator==(const Call&) const = default;
    };
    void soundFadedTo(MediaManager*, int group, int soundId, int target) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({group, soundId, target});
    }
    std::vector<Call> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::vector<Call> calls;
};

// A sound manager of 12 groups (group 0 music) on the tests' media clock, over the null audio
// device and the scripted renderer. Sound files carry the names of the resource table.
class SoundManagerTest : public MediaTest {
protected:
    static constexpr int MUSIC = 0;
    static constexpr int UI = 1;
    static constexpr int RACE = 2;

    void SetUp() override;
    void TearDown() override;

    // Writes the effect file of a sound id (`bytes` of 16-bit samples) and loads it.
    bool loadEffect(int group, int soundId, int bytes = 4000);
    // Writes the music file of a sound id and gives the scripted renderer its medium.
    void addMusic(int soundId, int64_t durationMs);
    // The level the slot's player was handed last (its volume control's value).
    int level(int group, int soundId);
    midp::Player* player(int group, int soundId) { return manager->getPlayer(group, soundId); }

    // Waits until every fade has done what the current time allows; `idle` adds a condition.
    void settle(const std::function<bool()>& idle = {});
    // The media clock on by `ms`, then settle.
    void advance(long long ms, const std::function<bool()>& idle = {});

    InstalledClock installed;
    ManualClock& clock = installed.clock;
    MediaManager* manager = nullptr;
};

}  // namespace mediatest
