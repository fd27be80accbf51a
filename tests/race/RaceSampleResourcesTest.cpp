// What the race plays of the sample resource folder, read through the engine's own loaders: the
// camera rig's shots (animrig_camera.m3g on the 3D animation table), the race's sounds (the
// sound table's files, read as wave files) and the pause menu's help text in its window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/ResourceManager.h"
#include "m3g/Node.h"
#include "media/SoundFiles.h"
#include "media/WaveFile.h"
#include "tests/engine/EngineFixture.h"

namespace {

constexpr int ONE = 1 << 16;
constexpr int CAMERA_RIG = 4;  // animrig_camera.m3g
constexpr int RIG_TARGET = 10, RIG_EYE = 11;
constexpr double RIG_UNIT = 838.0 / 65536;  // world units per rig unit
constexpr int FLAG_FADE_IN = 1, FLAG_FADE_OUT = 2, FLAG_ANCHORED = 4;

struct Point {
    double x, y, z;
};

double distance(Point a, Point b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class RaceSampleResources : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (HasFatalFailure()) return;
        engine().loadAnimManager3D();
    }
};

// One shot sampled every frame: the rig's eye and target relative to its root (the race's
// offsets from the player's car, in world units) and the window flags the camera reads.
struct Sample {
    Point eye, target;
    int flags;
};

TEST_F(RaceSampleResources, EveryShotTheRaceStartsMovesItsEyeAroundTheCar) {
    m3g::Node* rig = engine().getResourceManager().loadM3GNode(CAMERA_RIG);
    ASSERT_NE(rig, nullptr);
    auto* target = dynamic_cast<m3g::Node*>(rig->find(RIG_TARGET));
    auto* eye = dynamic_cast<m3g::Node*>(rig->find(RIG_EYE));
    ASSERT_NE(target, nullptr);
    ASSERT_NE(eye, nullptr);
    auto* player = new AnimPlayer3D(engine().getAnimationManager3D());
    player->_incRef();
    player->setNode(rig);
    const auto at = [&](m3g::Node* node) {
        midp::array<int> v(4);
        v[3] = ONE;
        AppEngine::getTransformedPointx(node, rig, v);
        return Point{v[0] * RIG_UNIT / ONE, v[1] * RIG_UNIT / ONE, v[2] * RIG_UNIT / ONE};
    };
    const Point chaseEye{0.0, 0.32, -0.72};

    // The shots the race starts; the intros blend back into the chase camera after 250 ms. The
    // intros and the crashes move on along the track; the end shots (won, lost, busted) follow the
    // car to its stop.
    const struct {
        int anim;
        bool intro;
        bool fadesOut;
        bool anchored;
    } shots[] = {{14, true, false, true},  {17, false, false, true}, {19, false, false, true},
                 {23, false, true, false}, {25, false, true, false}, {26, true, false, true},
                 {27, true, false, true},  {31, false, true, false}, {33, false, true, false},
                 {36, true, false, true},  {48, true, false, true}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.anim);
        player->startAnim(shot.anim, true, false);
        std::vector<Sample> samples;
        for (int frame = 0; frame < 1000 && (player->m_flags & AnimPlayer3D::ANIM3D_PLAYING); ++frame) {
            samples.push_back({at(eye), at(target), player->getWindowFlags()});
            player->updateAnim(40);
        }
        ASSERT_GT(samples.size(), 25u) << "a shot lasts a second or more";
        double travel = 0;
        int seen = 0;
        for (const Sample& s : samples) {
            EXPECT_LT(distance(s.eye, {0, 0, 0}), 12.0) << "the eye stays near the car";
            EXPECT_GT(s.eye.y, 0.05) << "the eye stays above the road";
            EXPECT_GT(distance(s.eye, s.target), 0.3) << "the eye looks somewhere";
            travel = std::max(travel, distance(s.eye, samples.front().eye));
            seen |= s.flags;
        }
        EXPECT_GT(travel, 0.5) << "the eye moves";
        if (shot.intro) {
            EXPECT_TRUE(samples.front().flags & FLAG_FADE_IN) << "an intro fades in from white";
            EXPECT_LT(distance(samples.back().eye, chaseEye), 0.15) << "and ends at the chase camera";
        }
        if (shot.fadesOut) {
            EXPECT_TRUE(samples.back().flags & FLAG_FADE_OUT) << "a result fades to black";
        }
        EXPECT_EQ((seen & FLAG_ANCHORED) != 0, shot.anchored) << "moves on along the track";
    }
    player->setNode(nullptr);
    midp::releaseRef(player);
    midp::DECREF(rig);
}

// The race's sounds: each id's file of the sound table is a 16-bit mono wave file of the sample
// folder, short; the loops last long enough to loop, and the slipstream's rush as long as the
// wake it swells over (3.5 s).
TEST_F(RaceSampleResources, EverySoundTheRacePlaysIsAShortWaveFile) {
    const struct {
        int first, last;
        int minMs, maxMs;
    } ranges[] = {
        {33, 35, 100, 1500},     // countdown, slow motion begin and end
        {36, 37, 80, 1000},      // nitro on and off
        {38, 38, 250, 1000},     // nitro loop
        {39, 42, 250, 1000},     // tyre loops
        {110, 119, 100, 1200},   // collisions
        {120, 121, 250, 1000},   // rotor loops
        {129, 136, 100, 1200},   // props
        {137, 137, 300, 1200},   // pass-by
        {140, 140, 3500, 4000},  // slipstream
        {141, 141, 300, 1200},   // pass-by
        {142, 149, 100, 1200},   // horns, style points, money, counting loop, whoosh
    };
    for (const auto& range : ranges) {
        for (int id = range.first; id <= range.last; ++id) {
            SCOPED_TRACE(id);
            const char* name = media::soundFileName(id);
            ASSERT_NE(name, nullptr);
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(resourcePath(name).c_str(), "rb"),
                                                                 &std::fclose);
            ASSERT_NE(file, nullptr) << name;
            ASSERT_EQ(midp::riff::checkHeader(file.get()), 0) << name;
            midp::WaveFormat format;
            ASSERT_TRUE(midp::riff::readFormat(file.get(), &format)) << name;
            EXPECT_EQ(format.formatTag, 1);
            EXPECT_EQ(format.channels, 1);
            EXPECT_EQ(format.bitsPerSample, 16);
            int32_t bytes = 0;
            ASSERT_TRUE(midp::riff::findData(file.get(), &bytes)) << name;
            const int ms = static_cast<int>(bytes / 2 * 1000LL / format.sampleRate);
            EXPECT_GE(ms, range.minMs) << name;
            EXPECT_LE(ms, range.maxMs) << name;
        }
    }
}

// The help the pause menu shows fills more than one page of the help window on the 1024 x 600
// screen in every language, so its next-page arrow has a page to turn to.
TEST_F(RaceSampleResources, TheHelpTextTakesTwoPagesOfTheHelpWindowInEveryLanguage) {
    constexpr int TEXT_HELP = 422, TEXT_HELP_TITLE = 27, NO_TEXT = 2;
    AppEngine& e = engine();
    loadTexts();
    e.m_quads.loadQuadData(e.getResourceManager().loadBinaryFile(63));  // quads.bin
    ASSERT_EQ(framework::engineCanvasWidth(), 1024);
    ASSERT_EQ(framework::engineCanvasHeight(), 600);
    ASSERT_EQ(e.getNumLanguages(), 3);
    for (int language = 0; language < e.getNumLanguages(); ++language) {
        SCOPED_TRACE(language);
        e.loadLanguageChunks(language);
        e.initWindowMultiPageText(TEXT_HELP_TITLE, NO_TEXT, TEXT_HELP);
        EXPECT_GE(e.getWindowPageCount(), 2);
        EXPECT_LE(e.getWindowPageCount(), 3);
        e.clearWindow(true);
    }
}

}  // namespace
