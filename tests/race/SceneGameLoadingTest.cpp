/*
 * Drives the loading of a race call by call and checks what each stage leaves behind: the progress
 * value, the objects of the 3D world, the sound calls and the loading control. A test either runs
 * the whole load through loadHere or calls preLoadSetup and then updateLoadingState a fixed number
 * of times to stop at a certain step. Those counts depend on the order of the steps, so adding or
 * splitting a step means adjusting them. The sound recorder is shared through the fixture and has
 * to be emptied before the calls of interest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Fog.h"
#include "m3g/Node.h"
#include "m3g/World.h"
#include "race/SceneGameThread.h"
#include "tests/race/LoadingFixture.h"

namespace {

using SceneGameLoadingTest = LoadingFixture;

// Returns copies in their original order and leaves the given calls untouched. The search is tied
// to position 0, so a prefix found later in a call does not count.
std::vector<std::string> withPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

TEST_F(SceneGameLoadingTest, StepsRaiseTheProgressInOrderAndBuildTheRace) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    // One entry per loading call. The ninth is 85 and the thirteenth 99, the values that the nitro
    // meter and video tests rely on when they make nine and thirteen calls.
    const std::vector<int> progress = loadHere(scene);
    // Step 4 ends in one call without images of the race's own; the last step ends the load.
    EXPECT_EQ(progress, (std::vector<int>{0, 3, 10, 35, 40, 50, 60, 65, 85, 90, 95, 98, 99, 100}));
    EXPECT_EQ(scene.getLoadingStep(), SceneGame::LOADING_STEP_LAST);

    m3g::World* world = SceneGameTestAccess::Loading::world(scene);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getActiveCamera(), SceneGameTestAccess::Loading::camera(scene));
    ASSERT_NE(world->getBackground(), nullptr);
    EXPECT_FALSE(world->getBackground()->isColorClearEnabled());
    // Depth has to be cleared even though colour is not, or depths left from the last frame would
    // hide parts of the new one.
    EXPECT_TRUE(world->getBackground()->isDepthClearEnabled());
    ASSERT_NE(SceneGameTestAccess::Loading::countdownNode(scene), nullptr);
    EXPECT_FALSE(SceneGameTestAccess::Loading::countdownNode(scene)->renderingEnabled);
    m3g::Node* sky = SceneGameTestAccess::Loading::sky(scene);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getParent(), world);
    m3g::Fog* fog = SceneGameTestAccess::Loading::fog(scene);
    ASSERT_NE(fog, nullptr);
    // Linear fog grows evenly between the two distances: none up to 10, half at 32.5, full from 55
    // on.
    EXPECT_EQ(fog->getMode(), m3g::Fog::LINEAR);
    EXPECT_FLOAT_EQ(fog->getNearDistance(), 10.0f);
    EXPECT_FLOAT_EQ(fog->getFarDistance(), 55.0f);
    EXPECT_EQ(fog->getColor(), engine().getTrackFogColor());
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(SceneGameTestAccess::Loading::sparkNode(scene, i), nullptr) << i;
        // Compares each spark node with the ones before it, so a lookup that finds the same node
        // for two indices fails.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(SceneGameTestAccess::Loading::sparkNode(scene, i),
                      SceneGameTestAccess::Loading::sparkNode(scene, j));
    }
    for (int i = 0; i < 3; ++i) EXPECT_NE(SceneGameTestAccess::Loading::smokeNode(scene, i), nullptr) << i;
    EXPECT_NE(scene.getPlayerCarModel(), nullptr);
    EXPECT_NE(scene.getMiniMap(), nullptr);
}

// Step 10: the race's sounds in their order (the police pair only with the police ambience), then
// the tyre loops started silent and looping.
TEST_F(SceneGameLoadingTest, SoundsFollowThePoliceAmbience) {
    for (int type : {Event::TYPE_CIRCUIT, Event::TYPE_COP_TAKEOUT}) {
        SCOPED_TRACE(type);
        SceneGame& scene = makeScene(type);
        // Empties the record, so that sounds asked for while the scene was made are not taken for
        // those of loadSounds.
        sounds.take();
        scene.loadSounds();
        const std::vector<std::string> calls = sounds.take();
        // The space that ends "load 1 " matters: without it "load 11 149", a race sound of group
        // 11, would be left out too.
        std::vector<std::string> loads;
        for (const std::string& c : withPrefix(calls, "load "))
            if (c.rfind("load 1 ", 0) != 0) loads.push_back(c);  // the engine's interface sounds
        std::vector<std::string> expected;
        for (const char* s :
             {"2 33", "2 17", "2 18", "3 38", "3 36", "3 37", "2 34", "2 35", "5 39", "5 40", "2 140",
              "2 137", "2 141", "11 149", "10 142", "10 143", "10 144", "5 41", "5 42"})
            expected.push_back(std::string("load ") + s);
        // The pair comes after "5 42" and before the group 4 sounds. The vectors are compared in
        // order, so its place counts as well.
        if (type == Event::TYPE_COP_TAKEOUT) expected.insert(expected.end(), {"load 2 120", "load 2 121"});
        for (int id = 110; id <= 119; ++id) expected.push_back("load 4 " + std::to_string(id));
        for (int id = 129; id <= 136; ++id) expected.push_back("load 4 " + std::to_string(id));
        for (int id : {145, 146, 147, 148, 139, 138}) expected.push_back("load 2 " + std::to_string(id));
        EXPECT_EQ(loads, expected);
        EXPECT_EQ(withPrefix(calls, "play "),
                  (std::vector<std::string>{"play 5 39 0", "play 5 40 0", "play 5 41 0", "play 5 42 0"}));
        EXPECT_EQ(withPrefix(calls, "loop "),
                  (std::vector<std::string>{"loop 5 39 -1", "loop 5 40 -1", "loop 5 41 -1", "loop 5 42 -1"}));

        scene.unloadSounds();
        std::vector<std::string> frees;
        // Turns "free 2 33" into "load 2 33" by cutting the first four letters, so that the frees
        // can be compared with the expected loads.
        for (const std::string& c : withPrefix(sounds.take(), "free "))
            if (c.rfind("free 1 ", 0) != 0) frees.push_back("load" + c.substr(4));
        // The order of freeing is no rule, so both lists are sorted. Duplicates stay in, and a
        // sound freed twice or not at all still fails.
        std::sort(frees.begin(), frees.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(frees, expected) << "every race sound loaded is freed";
    }
}

TEST_F(SceneGameLoadingTest, SoundSwitchMutesOnlyTheRaceGroups) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    sounds.take();
    scene.setGameSoundEnabled(false);
    scene.setGameSoundEnabled(true);
    // The first eight entries come from switching off, the last eight from switching on, in the
    // same order of groups. Group 3 returns to 100 percent and the others to 50. Groups 1, 10 and
    // 11 get no call.
    EXPECT_EQ(sounds.take(), (std::vector<std::string>{
                                 "group 3 0", "group 2 0", "group 5 0", "group 4 0", "group 6 0", "group 7 0",
                                 "group 8 0", "group 9 0", "group 3 100", "group 2 50", "group 5 50",
                                 "group 4 50", "group 6 50", "group 7 50", "group 8 50", "group 9 50"}));
}

// Step 4 with image sets of the race's own: one image per call, a pause of 64 ms between them,
// the progress climbing from 40 to 50.
TEST_F(SceneGameLoadingTest, TwoDimensionalAssetsLoadOneImagePerCall) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    // The mask is set before any loading call, so that step 4 finds images to load.
    SceneGameTestAccess::Loading::set2DImageMask(
        scene, AppEngine::IMAGE_SET_PADLOCK | AppEngine::IMAGE_SET_PORTRAITS);
    scene.preLoadSetup();
    // Four calls run the steps before the 2D assets, which are then driven directly.
    for (int i = 0; i < 4; ++i) scene.updateLoadingState(100);
    std::vector<int> progress;
    // Four calls of 10 ms make 40 ms, less than the pause of 64 ms, so no further image loads and
    // the progress stands still.
    for (int dt : {10, 10, 10, 10}) {
        EXPECT_FALSE(scene.updateLoading2DAssets(dt));
        progress.push_back(scene.getLoadingProgress());
    }
    // Rows 0 (loading) and 1 (padlock) looked at, the padlock loaded; then 54 ms of the pause
    // left after three calls, and the next call waits them out.
    EXPECT_EQ(progress, (std::vector<int>{42, 42, 42, 42}));
    // Calls of 100 ms outlast the pause, so waiting does not add to the count. The call that
    // returns true is not counted, and the bound of 100 keeps a stuck load from looping forever.
    int calls = 0;
    while (!scene.updateLoading2DAssets(100) && calls < 100) ++calls;
    EXPECT_EQ(scene.getLoadingProgress(), 50);
    EXPECT_GT(calls, 8) << "one portrait per call";
}

// Step 7: the nitro meter's level; a hot-car event and the tutorial without nitro show level 1.
TEST_F(SceneGameLoadingTest, NitroMeterLevelByEvent) {
    const struct {
        int type;
        int level;
    } cases[] = {{Event::TYPE_CIRCUIT, 0}, {Event::TYPE_TUTORIAL, 1}, {Event::TYPE_HOT_CAR, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SceneGame& scene = makeScene(c.type);
        scene.preLoadSetup();
        // Nine calls bring the progress to 85. The assertion on it fails first if the steps have
        // moved, before a wrong level can mislead.
        for (int i = 0; i < 9; ++i) scene.updateLoadingState(100);
        ASSERT_EQ(scene.getLoadingProgress(), 85);
        EXPECT_EQ(SceneGameTestAccess::Loading::nitroMeterLevel(scene), c.level);
    }
}

// A video at the last step holds the load at 99; once it has ended the next try ends the load.
TEST_F(SceneGameLoadingTest, VideoHoldsTheLastStepUntilItEnds) {
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    scene.preLoadSetup();
    // Thirteen calls stop one short of the end: the last step is next and the progress is 99.
    for (int i = 0; i < 13; ++i) scene.updateLoadingState(100);
    ASSERT_EQ(scene.getLoadingStep(), SceneGame::LOADING_STEP_LAST);
    EngineTestAccess::setVideoPlaying(engine(), true);
    // Tried several times, because the control must stay at running for the load to be tried again
    // after the video.
    for (int i = 0; i < 3; ++i) {
        scene.updateLoadingState(100);
        EXPECT_EQ(scene.getLoadingProgress(), 99);
        EXPECT_EQ(scene.getLoadingControl(), SceneGame::LOADING_RUN);
    }
    EngineTestAccess::setVideoPlaying(engine(), false);
    scene.updateLoadingState(100);
    EXPECT_EQ(scene.getLoadingProgress(), 100);
    EXPECT_EQ(scene.getLoadingControl(), SceneGame::LOADING_FINISHED);
}

// Pause and resume move the loading control between running and paused only: a finished load
// stays finished.
TEST_F(SceneGameLoadingTest, PauseAndResumeNeverUndoAFinishedLoad) {
    const struct {
        int before;
        bool pause;
        int after;
    } cases[] = {
        {SceneGame::LOADING_RUN, true, SceneGame::LOADING_PAUSED},
        {SceneGame::LOADING_PAUSED, false, SceneGame::LOADING_RUN},
        {SceneGame::LOADING_RUN, false, SceneGame::LOADING_RUN},
        {SceneGame::LOADING_FINISHED, true, SceneGame::LOADING_FINISHED},
        {SceneGame::LOADING_FINISHED, false, SceneGame::LOADING_FINISHED},
    };
    SceneGame& scene = makeScene(Event::TYPE_CIRCUIT);
    for (const auto& c : cases) {
        // The control is set directly, without a load in progress. Each case overwrites it, so one
        // scene serves them all.
        SceneGameTestAccess::Loading::setLoadingControl(scene, c.before);
        c.pause ? scene.pauseLoading() : scene.resumeLoading();
        EXPECT_EQ(scene.getLoadingControl(), c.after) << c.before << (c.pause ? " paused" : " resumed");
    }
}

}  // namespace
