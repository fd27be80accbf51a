// The volume screen through the engine: touches queued and handed over by the update, the
// volumes set by the holding finger, the settings store written only when a volume changed, and
// the effects sample on the effects slider's release.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/SceneHostFixture.h"
#include "tests/engine/SceneHosts.h"
#include "tests/framework/SceneDoubles.h"

namespace {

// On 1024 x 600: sliders from x 433 to 731, music band y 420-490, effects band 491-562.
class VolumeScreen : public SceneHostFixture<enginetest::HostScene> {
protected:
    void SetUp() override {
        SceneHostFixture::SetUp();
        loadStores();  // the volumes are saved
        lendSounds(&sounds);
        loadSampleQuads({58, 59});
        host(new enginetest::HostScene(&engine(), true));
        scene->initVolumesState();
    }
    // The files of the data folder, which a settings save rewrites; emptied.
    int takeSavedFiles() {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(baseFolder() + "/data")) {
            std::filesystem::remove_all(entry.path());
            ++count;
        }
        return count;
    }

    frameworktest::RecordingMediaManager sounds;
};

TEST_F(VolumeScreen, AHeldFingerSetsTheVolumesAndSavesOnlyOnChange) {
    engine().setMusicVolume(0.5f);
    engine().setSoundVolume(0.5f);
    takeSavedFiles();
    engine().pointerPressed(582, 420, 3, 0);  // the music band's top edge, half way along
    engine().pointerPressed(731, 562, 4, 0);  // a second finger on the effects band
    frames(10);
    EXPECT_FLOAT_EQ(engine().getMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(engine().getSoundVolume(), 0.5f);
    EXPECT_EQ(takeSavedFiles(), 0) << "nothing changed";

    engine().pointerDragged(731, 450, 3);
    engine().pointerDragged(433, 540, 4);
    frames(10);
    EXPECT_FLOAT_EQ(engine().getMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine().getSoundVolume(), 0.5f) << "the second finger moves nothing";
    EXPECT_GT(takeSavedFiles(), 0);
    frames(10);
    EXPECT_EQ(takeSavedFiles(), 0) << "a resting finger writes nothing";

    // Into the effects band: the held finger now sets the effects volume, clamped at the ends.
    engine().pointerDragged(300, 491, 3);
    engine().pointerReleased(433, 540, 4);
    frames(2);
    EXPECT_FLOAT_EQ(engine().getSoundVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine().getMusicVolume(), 1.0f);
    EXPECT_GT(takeSavedFiles(), 0);
    EXPECT_TRUE(sounds.calls.empty()) << "only the holding finger's release counts";
    engine().pointerReleased(300, 491, 3);
    frames(1);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop 1 23", "play 1 23 100"}));
    EXPECT_EQ(scene->getVolumePointerId(), -1);
}

TEST_F(VolumeScreen, BandsEndAtTheirEdgesAndOnlyEffectsReleasesSound) {
    struct Case {
        int x, y;
        bool takes, effects;
    };
    const Case cases[] = {
        {433, 420, true, false},  {731, 490, true, false}, {432, 450, false, false}, {732, 450, false, false},
        {600, 419, false, false}, {600, 491, true, true},  {433, 562, true, true},   {600, 563, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        sounds.calls.clear();
        engine().pointerPressed(c.x, c.y, 1, 0);
        frames(1);
        EXPECT_EQ(scene->getVolumePointerId(), c.takes ? 1 : -1);
        engine().pointerReleased(c.x, c.y, 1);
        frames(1);
        EXPECT_EQ(sounds.calls.size(), c.effects ? 2u : 0u);
    }
}

}  // namespace
