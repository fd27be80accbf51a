/*
 * Sets up a new sound manager for each test, writes the sound files it loads, and moves its fades
 * along on a manual clock. Time passes in advance, which then waits in settle until the running
 * fades have caught up, so that checks do not race with fade threads.
 */
#include "SoundManagerFixture.h"

#include "media/Control.h"
#include "media/SoundFiles.h"
#include "platform/mmr/MmrTest.h"
#include "runtime/lang/String.h"

namespace mediatest {

void SoundManagerTest::SetUp() {
    MediaTest::SetUp();
    probe::reset(24);
    manager = new MediaManager(12);
    manager->setMusicGroup(MUSIC);
}

void SoundManagerTest::TearDown() {
    // Goes before the base teardown, the reverse of SetUp, as the manager was built on that
    // fixture.
    delete manager;
    MediaTest::TearDown();
}

bool SoundManagerTest::loadEffect(int group, int soundId, int bytes) {
    writeAsset(media::soundFileName(soundId), wave(pattern(bytes)));
    return manager->loadMedia(group, soundId, 0);
}

void SoundManagerTest::addMusic(int soundId, int64_t durationMs) {
    std::string name = media::soundFileName(soundId);
    writeAsset(name, "");
    platform::mmr::test::addMedium(assetPath(name), durationMs);
}

int SoundManagerTest::level(int group, int soundId) {
    midp::Player* p = player(group, soundId);
    // -1 stands for an empty slot or a player without volume control.
    if (!p) return -1;
    auto* volume = dynamic_cast<midp::VolumeControl*>(p->getControl(new midp::String("VolumeControl")));
    return volume ? volume->getVolume() : -1;
}

void SoundManagerTest::settle(const std::function<bool()>& idle) {
    ASSERT_TRUE(clock.settle([this] { return manager->getRunningFadeCount(); }, idle));
}

void SoundManagerTest::advance(long long ms, const std::function<bool()>& idle) {
    clock.advance(ms);
    settle(idle);
}

}  // namespace mediatest
