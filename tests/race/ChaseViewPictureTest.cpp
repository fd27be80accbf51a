// The chase view of a sample race, drawn by the race's own 3D pass (render3D) with Mesa on the
// headless 1024 x 600 window: the player's car seen from behind in the lower middle of the
// screen, the road ahead of it and the sky above. The picture is written to the build folder for a
// look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "m3g/Group.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/race/CameraProbe.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneFixture.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

using Probe = SceneGameTestAccess::Camera;
using Access = SceneGameTestAccess;
constexpr int ONE = 1 << 16;
constexpr int BOTTOM_ROWS = 30;  // the lowest rows of the picture

class ChaseViewPicture : public RacePicture {
protected:
    static bool asphalt(const unsigned char* p) {
        return std::abs(p[0] - p[2]) < 30 && std::abs(p[0] - p[1]) < 30 && p[0] > 30 && p[0] < 170;
    }
    // A one-car circuit race on the first lap track, loaded and started: the intro shot runs.
    void startRace(SceneGame& scene) {
        Event& event = engine().getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_opponentCars = midp::array<int>(0);
        loadCircuitTrack();
        loadAndStart(scene);
    }
    // Pixels that differ between two frames.
    static int changed(const Frame& a, const Frame& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        return n;
    }
};

TEST_F(ChaseViewPicture, ThePlayersCarFromBehindWithTheRoadAhead) {
    SceneGame scene(&engine(), engine().getAnimationManager3D());
    startRace(scene);
    if (HasFatalFailure()) return;
    TrackObject* player = scene.getPlayerCar();
    ASSERT_NE(player, nullptr);

    // Past the intro and the countdown the player drives off for two seconds; the camera follows.
    SceneGameTestAccess::state(scene) = SceneGame::STATE_MAIN;
    Probe::playing(scene) = false;
    player->setAccelerating(true);
    const int start = player->getSplineDistance();
    for (int f = 0; f < 120; ++f) scene.updateMain(16);
    ASSERT_EQ(scene.getState(), SceneGame::STATE_MAIN);
    EXPECT_GT(scene.getTrackSpline()->normaliseDistance(player->getSplineDistance() - start), ONE)
        << "the player has driven off";
    scene.render3D(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_chase.png");
    const Frame full = frame();

    // Without the player's car: what it covered is the road it stands on.
    player->setVisible(false);
    scene.render3D(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_chase_road.png");
    const Frame road = frame();
    player->setVisible(true);

    long sumX = 0;
    int covered = 0, coveredAsphalt = 0, coveredTop = 600, coveredLeft = 1024, coveredRight = -1;
    int bodyAtBottom = 0;  // pixels of the car itself (not its soft shadow) in the lowest rows
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const unsigned char* p = at(full, x, y);
            const unsigned char* q = at(road, x, y);
            const int difference = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (difference <= 24) continue;
            ++covered;
            sumX += x;
            coveredTop = std::min(coveredTop, y);
            coveredLeft = std::min(coveredLeft, x);
            coveredRight = std::max(coveredRight, x);
            coveredAsphalt += asphalt(q) ? 1 : 0;
            if (y >= 600 - BOTTOM_ROWS && difference > 60) ++bodyAtBottom;
        }
    }
    ASSERT_GT(covered, 20000) << "the car fills a good part of the view";
    EXPECT_NEAR(static_cast<double>(sumX) / covered, 512.0, 100.0) << "the car is in the middle";
    EXPECT_GT(coveredAsphalt, covered * 2 / 3) << "the car stands on the road";
    // The chase camera frames the whole car low in the picture, the road ahead over its roof: the
    // car keeps below the upper 43% of the picture, stands clear of its lower edge (only its
    // shadow reaches it) and takes less than half its width.
    EXPECT_GE(coveredTop, 600 * 43 / 100) << "the road ahead shows over the car";
    EXPECT_LT(bodyAtBottom, 1024 * BOTTOM_ROWS / 10) << "the car's body stands clear of the lower edge";
    EXPECT_LT(coveredRight - coveredLeft, 1024 / 2) << "the car takes less than half the width";

    // Behind the car the road runs on ahead, and the sky is above it.
    EXPECT_GT(count(road, 412, 612, coveredTop + 20, coveredTop + 170, asphalt), 200 * 150 / 2)
        << "road ahead";
    const unsigned char* sky = at(full, 512, 8);
    EXPECT_GT(sky[2], sky[0]) << "blue sky overhead";
}

// A pursuer that starts its chase ahead draws the camera's focus: the view turns to it and narrows
// to 12 degrees from the chase camera's eye, which looks at it over the player's roof; the
// player's car may show at the bottom of the picture but does not fill it.
TEST_F(ChaseViewPicture, TheFocusOnACarAheadLooksOverThePlayersRoof) {
    SceneGame scene(&engine(), engine().getAnimationManager3D());
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_CIRCUIT;
    event.m_opponentCars = midp::array<int>(1);
    loadCircuitTrack();
    loadAndStart(scene);
    if (HasFatalFailure()) return;
    TrackObject* player = scene.getPlayerCar();
    TrackObject* other = nullptr;
    for (int i = 0; i < scene.getAllObjects().length && !other; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        if (o != player && o->isInitialised() && o->getCarModel()) other = o;
    }
    ASSERT_NE(other, nullptr);

    SceneGameTestAccess::state(scene) = SceneGame::STATE_MAIN;
    Probe::playing(scene) = false;
    player->setAccelerating(true);
    for (int f = 0; f < 120; ++f) scene.updateMain(16);
    // The pursuer 12.0 ahead in the next lane, where a chase starts.
    other->setSplineDistance(
        scene.getTrackSpline()->normaliseDistance(player->getSplineDistance() + 12 * ONE));
    other->setLateralPosF(player->getLateralPosF() - 39321);  // one lane (0.6) to the left
    other->updateWorldPos();
    other->updateNodes();
    scene.startFocus(other, 0);
    Access::focusActive(scene) = true;
    // Into the hold: 200 ms waiting, 500 ms turning to the pursuer, then 300 ms of the 800 ms hold.
    for (int f = 0; f < 1000 / 16; ++f) scene.updateCamera(16);
    ASSERT_EQ(Probe::focusPhase(scene), 2);
    scene.render3D(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_focus.png");
    const Frame focus = frame();

    player->setVisible(false);
    scene.render3D(target);
    const Frame withoutPlayer = frame();
    player->setVisible(true);
    other->setVisible(false);
    scene.render3D(target);
    const Frame withoutPursuer = frame();
    other->setVisible(true);
    EXPECT_LT(changed(focus, withoutPlayer), 1024 * 600 / 5) << "the player's car does not fill the view";
    EXPECT_GT(changed(focus, withoutPursuer), 2000) << "the pursuer is in view";
}

// Half-way through the intro shot the camera, anchored on the track and turned with it, still
// has the player's car in view; the shot then ends and the race moves on.
TEST_F(ChaseViewPicture, TheIntroShotKeepsThePlayersCarInView) {
    SceneGame scene(&engine(), engine().getAnimationManager3D());
    startRace(scene);
    if (HasFatalFailure()) return;
    TrackObject* player = scene.getPlayerCar();
    for (int f = 0; f < 125; ++f) scene.update(16);
    ASSERT_EQ(scene.getState(), SceneGame::STATE_INTRO);
    scene.render3D(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_intro.png");
    const Frame shot = frame();
    player->setVisible(false);
    scene.render3D(target);
    player->setVisible(true);
    EXPECT_GT(changed(shot, frame()), 2000) << "the player's car is in the shot";

    for (int f = 0; f < 1000 && scene.getState() == SceneGame::STATE_INTRO; ++f) scene.update(16);
    EXPECT_NE(scene.getState(), SceneGame::STATE_INTRO) << "the intro ends with its shot";
}

}  // namespace
