// A sample race loaded as the game loads it and set up for its start, drawn by Mesa on the
// headless 1024 x 600 window from a test camera behind the grid: the player and three rivals in
// red paint stand on asphalt under the sky. The picture is written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "tests/TestPaths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/race/RacePicture.h"
#include "track/CarModel.h"
#include "track/TrackObject.h"

// Reaches the scene's 3D world for the picture.
struct SceneGameTestAccess::SetupPicture {
    static m3g::World* world(const SceneGame& s) { return s.m_world; }
    static m3g::Camera* camera(const SceneGame& s) { return s.m_camera; }
    static m3g::Node* sky(const SceneGame& s) { return s.m_sky; }
};

namespace {

using Probe = SceneGameTestAccess::SetupPicture;
constexpr int ONE = 1 << 16;
constexpr int RED = static_cast<int>(0xFFE01010u);

using RaceSetupPicture = RacePicture;

TEST_F(RaceSetupPicture, TheGridStandsOnAsphaltUnderTheSky) {
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_CIRCUIT;
    event.m_opponentCars = midp::array<int>(3);
    event.m_opponentColors = midp::array<int>(3);
    event.m_opponentSpoilers = midp::array<int>(3);
    for (int i = 0; i < 3; ++i) {
        event.m_opponentCars[i] = i + 1;
        event.m_opponentColors[i] = RED;
        event.m_opponentSpoilers[i] = -1;
    }
    loadCircuitTrack();
    SceneGame scene(&engine(), engine().getAnimationManager3D());
    loadAndStart(scene);
    if (HasFatalFailure()) return;

    // The objects at their places (the cameras' frame step does this in the race).
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        if (!o->isInitialised()) continue;
        o->updateWorldPos();
        o->updateNodes();
    }
    // The test camera: 3.0 behind the player and 1.2 above the road, looking 4.0 ahead.
    TrackObject* player = scene.getPlayerCar();
    ASSERT_NE(player, nullptr);
    const int x = player->getWorldXF(), y = player->getWorldYF(), z = player->getWorldZF();
    // The track's direction at the player (the tangent is not of unit length).
    const double tx = player->getOrientationXF(), tz = player->getOrientationZF();
    const double length = std::sqrt(tx * tx + tz * tz);
    ASSERT_GT(length, 0.0);
    const int dx = static_cast<int>(tx / length * ONE), dz = static_cast<int>(tz / length * ONE);
    const int eyeX = x - 3 * dx - dx / 5, eyeZ = z - 3 * dz - dz / 5;  // behind the lateral lanes' row
    m3g::Transform view;
    AppEngine::helperCreateLookAtTransform(&view, eyeX, y + ONE * 6 / 5, eyeZ, x + 4 * dx, y, z + 4 * dz);
    m3g::Camera* camera = Probe::camera(scene);
    ASSERT_NE(camera, nullptr);
    camera->setTransform(&view);
    if (m3g::Node* sky = Probe::sky(scene)) AppEngine::setTranslationx(sky, eyeX, y, eyeZ);

    draw(Probe::world(scene));
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_grid.png");
    const Frame full = frame();

    // Paint: the rivals' red bodies in the lower half.
    const auto red = [](const unsigned char* p) { return p[0] > 120 && p[1] < p[0] / 2 && p[2] < p[0] / 2; };
    EXPECT_GT(count(full, 0, 1024, 300, 600, red), 2000) << "red paint on the grid";
    // Sky overhead: bluer than red.
    const unsigned char* sky = at(full, 512, 8);
    EXPECT_GT(sky[2], sky[0]);

    // Asphalt under the cars: with the cars hidden the ground they stood on is a dark neutral grey.
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        CarModel* model = scene.getAllObjects()[i]->getCarModel();
        if (model && model->getRenderGroup()) model->getRenderGroup()->setRenderingEnable(false);
    }
    draw(Probe::world(scene));
    const Frame road = frame();
    int changedPixels = 0, asphalt = 0;
    for (int py = 300; py < 600; ++py) {
        for (int px = 0; px < 1024; ++px) {
            const unsigned char* p = at(full, px, py);
            const unsigned char* q = at(road, px, py);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 24) continue;
            ++changedPixels;
            asphalt += std::abs(q[0] - q[2]) < 30 && q[0] > 30 && q[0] < 160 ? 1 : 0;
        }
    }
    EXPECT_GT(changedPixels, 4000) << "the cars cover the road";
    EXPECT_GT(asphalt, changedPixels * 3 / 4) << "most of what the cars cover is asphalt";
}

}  // namespace
