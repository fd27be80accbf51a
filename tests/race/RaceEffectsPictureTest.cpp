// The race's effect nodes from the sample fx.m3g as the race loads them, drawn by Mesa on the
// headless 1024 x 600 window from the chase camera behind the player of a loaded sample race:
// nitro flames and speed lines while boosting, the wake and the slipstream boost, and a spray of
// sparks; last, a boost as the race's own boost update, chase camera and 3D pass show it. Each
// picture is compared with the same view without the effect; the pictures are written to the
// build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/MathExt.h"
#include "m3g/Camera.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "tests/TestPaths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/race/CameraProbe.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneFixture.h"
#include "track/CarModel.h"
#include "track/TrackObject.h"

// Reaches the scene's world and effect nodes for the pictures.
struct SceneGameTestAccess::EffectsPicture {
    static m3g::World* world(const SceneGame& s) { return s.m_world; }
    static m3g::Camera* camera(const SceneGame& s) { return s.m_camera; }
    static m3g::Node* sky(const SceneGame& s) { return s.m_sky; }
    static m3g::Node* boostNode(const SceneGame& s, int i) { return s.m_boostNodes[i]; }
    static m3g::Node* slipstreamNode(const SceneGame& s, int i) { return s.m_slipstreamNodes[i]; }
    static AnimPlayer3D* slipstreamPlayer(const SceneGame& s, int i) { return s.m_slipstreamPlayers[i]; }
    static m3g::Node* sparkNode(const SceneGame& s, int i) { return s.m_sparkNodes[i]; }
    static AnimPlayer3D* sparkPlayer(const SceneGame& s, int i) { return s.m_sparkPlayers[i]; }
};

namespace {

using Probe = SceneGameTestAccess::EffectsPicture;
constexpr int ONE = 1 << 16;
// Animations of the 3D animation table the race plays on these nodes.
constexpr int SPEED_LINES = 9, WAKE = 10, SLIPSTREAM_BOOST = 12, SPARKS = 13;

class RaceEffectsPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        // The top nitro upgrade, so that the player's car carries flames.
        engine().getUpgradeTypes()[UpgradeType::PERFORMANCE].m_groups[AppEngine::NITRO_GROUP].m_carLevels[0] =
            4;
        loadRace();
    }
    void TearDown() override {
        if (m_player) m_player->setNode(nullptr);
        midp::releaseRef(m_player);
        m_scene.reset();
        RacePicture::TearDown();
    }

    // A circuit race with one rival, loaded and started; every car but the player's hidden.
    void loadRace() {
        Event& event = engine().getQuickRaceEvent();
        event.m_type = Event::TYPE_CIRCUIT;
        event.m_opponentCars = midp::array<int>(1);
        event.m_opponentColors = midp::array<int>(1);
        event.m_opponentSpoilers = midp::array<int>(1);
        event.m_opponentCars[0] = 1;
        event.m_opponentColors[0] = -1;
        event.m_opponentSpoilers[0] = -1;
        loadCircuitTrack();
        m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        SceneGame& scene = *m_scene;
        loadAndStart(scene);
        if (HasFatalFailure()) return;
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (!o->isInitialised()) continue;
            o->updateWorldPos();
            o->updateNodes();
            CarModel* model = o->getCarModel();
            if (o != scene.getPlayerCar() && model && model->getRenderGroup())
                model->getRenderGroup()->setRenderingEnable(false);
        }
        ASSERT_NE(scene.getPlayerCar(), nullptr);
        ASSERT_NE(scene.getPlayerCarModel(), nullptr);
        m_player = new AnimPlayer3D(engine().getAnimationManager3D());
        m_player->_incRef();
    }

    // The chase camera: 0.72 behind the player and 0.32 above the road, looking at the road 1.0
    // ahead, with the field of view of a boost at speed.
    void chase(int fovDegrees) {
        TrackObject* player = m_scene->getPlayerCar();
        const int x = player->getWorldXF(), y = player->getWorldYF(), z = player->getWorldZF();
        const double tx = player->getOrientationXF(), tz = player->getOrientationZF();
        const double length = std::sqrt(tx * tx + tz * tz);
        ASSERT_GT(length, 0.0);
        const int dx = static_cast<int>(tx / length * ONE), dz = static_cast<int>(tz / length * ONE);
        const int eyeX = x - static_cast<int>(0.72 * dx), eyeZ = z - static_cast<int>(0.72 * dz);
        const int eyeY = y + ONE * 32 / 100;
        m3g::Transform view;
        AppEngine::helperCreateLookAtTransform(&view, eyeX, eyeY, eyeZ, x + dx, y, z + dz);
        m3g::Camera* camera = Probe::camera(*m_scene);
        ASSERT_NE(camera, nullptr);
        camera->setTransform(&view);
        AppEngine::setPerspectivex(camera, fovDegrees * ONE, static_cast<int>(1024.0 * ONE / 600), ONE / 20,
                                   75 * ONE);
        if (m3g::Node* sky = Probe::sky(*m_scene)) AppEngine::setTranslationx(sky, eyeX, eyeY, eyeZ);
    }

    Frame picture(const char* name = nullptr) {
        if (!m_drawn) draw(Probe::world(*m_scene));  // the first pass uploads the textures
        m_drawn = true;
        draw(Probe::world(*m_scene));
        if (name) platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        return frame();
    }

    // Pixels of the box (x0..x1, y0..y1 from the top left) that the effect brightened by more than
    // `by` in sum over the three colours and that pass the colour test.
    template <class Test>
    static int brightened(const Frame& with, const Frame& without, int x0, int x1, int y0, int y1, int by,
                          Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = at(with, x, y);
                const unsigned char* q = at(without, x, y);
                const int gain = (p[0] - q[0]) + (p[1] - q[1]) + (p[2] - q[2]);
                n += gain > by && test(p, q) ? 1 : 0;
            }
        }
        return n;
    }
    static int brightened(const Frame& with, const Frame& without, int x0, int x1, int y0, int y1, int by) {
        return brightened(with, without, x0, x1, y0, y1, by,
                          [](const unsigned char*, const unsigned char*) { return true; });
    }

    std::unique_ptr<SceneGame> m_scene;
    AnimPlayer3D* m_player = nullptr;  // plays the speed lines (the race's speed effect player)
    bool m_drawn = false;
};

TEST_F(RaceEffectsPicture, BoostingShowsFlamesBehindTheCarAndSpeedLinesAtTheEdges) {
    chase(77);
    const Frame plain = picture();

    CarModel* model = m_scene->getPlayerCarModel();
    model->setVisibilityNitro(true);
    model->animateNitro(m_scene->getBoostAnimTime());
    const Frame flames = picture("race_flames.png");

    m3g::Node* lines = Probe::boostNode(*m_scene, 0);
    m3g::Node* dense = Probe::boostNode(*m_scene, 1);
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(dense, nullptr);
    lines->setRenderingEnable(true);
    dense->setRenderingEnable(true);
    m_player->setNode(lines);
    m_player->startAnim(SPEED_LINES, true, true);
    m_player->updateAnim(300);
    dense->animate(m_player->m_animTime);
    const Frame boost = picture("race_boost.png");

    // Flames: a bluish glow at the exhausts, low behind the car.
    const auto bluish = [](const unsigned char* p, const unsigned char* q) {
        return p[2] - q[2] > 40 && p[2] - q[2] >= p[0] - q[0];
    };
    EXPECT_GT(brightened(flames, plain, 200, 824, 400, 600, 60, bluish), 300) << "nitro flames";
    EXPECT_EQ(brightened(flames, plain, 0, 1024, 0, 300, 30), 0) << "nothing of them up in the picture";

    // Speed lines: streaks in both outer quarters of the picture, where no car is.
    const int left = brightened(boost, flames, 0, 256, 0, 600, 45);
    const int right = brightened(boost, flames, 768, 1024, 0, 600, 45);
    EXPECT_GT(left, 1500) << "speed lines on the left";
    EXPECT_GT(right, 1500) << "speed lines on the right";
    // They rush on: half a loop later the streaks stand elsewhere.
    m_player->updateAnim(480);
    dense->animate(m_player->m_animTime);
    const Frame later = picture();
    int moved = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 256; ++x) {
            const unsigned char* p = at(boost, x, y);
            const unsigned char* q = at(later, x, y);
            moved += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 45 ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 500);
}

TEST_F(RaceEffectsPicture, TheWakeStreamsPastTheCarAndTheSlipstreamBoostBurstsAroundIt) {
    chase(60);
    const Frame plain = picture();

    m3g::Node* wake = Probe::slipstreamNode(*m_scene, 0);
    ASSERT_NE(wake, nullptr);
    wake->setRenderingEnable(true);
    Probe::slipstreamPlayer(*m_scene, 0)->startAnim(WAKE, true, true);
    Probe::slipstreamPlayer(*m_scene, 0)->updateAnim(300);
    const Frame wind = picture("race_wake.png");
    EXPECT_GT(brightened(wind, plain, 0, 1024, 0, 600, 40), 1500) << "wind lines about the car";

    m3g::Node* burst = Probe::slipstreamNode(*m_scene, 1);
    ASSERT_NE(burst, nullptr);
    wake->setRenderingEnable(false);
    burst->setRenderingEnable(true);
    AnimPlayer3D* player = Probe::slipstreamPlayer(*m_scene, 1);
    player->startAnim(SLIPSTREAM_BOOST, true, false);
    player->updateAnim(1000);
    const Frame boost = picture("race_slipstream_boost.png");
    // Warm streaks: more red than blue.
    const auto warm = [](const unsigned char* p, const unsigned char* q) {
        return p[0] - q[0] > p[2] - q[2];
    };
    EXPECT_GT(brightened(boost, plain, 0, 1024, 0, 600, 60, warm), 2000) << "the boost's streaks";
    // The burst plays once over the boost's three seconds and is gone at its end.
    player->updateAnim(2500);
    EXPECT_FALSE(player->m_flags & AnimPlayer3D::ANIM3D_PLAYING);
    const Frame after = picture();
    EXPECT_LT(brightened(after, plain, 0, 1024, 0, 600, 60), 50);
}

TEST_F(RaceEffectsPicture, SparksGlowWhileTheirAnimationPlaysAndAreGoneAfter) {
    chase(52);
    const Frame plain = picture();

    // A spark node where the race hangs it: under a group at the point of contact, here beside
    // the player's car on its left, 0.4 ahead of the camera's focus.
    TrackObject* car = m_scene->getPlayerCar();
    const double tx = car->getOrientationXF(), tz = car->getOrientationZF();
    const double length = std::sqrt(tx * tx + tz * tz);
    const int dx = static_cast<int>(tx / length * ONE), dz = static_cast<int>(tz / length * ONE);
    auto* contact = new m3g::Group();
    AppEngine::setTranslationx(contact, car->getWorldXF() + dz * 4 / 10, car->getWorldYF() + ONE / 10,
                               car->getWorldZF() - dx * 4 / 10);
    Probe::world(*m_scene)->addChild(contact);
    m3g::Node* spark = Probe::sparkNode(*m_scene, 0);
    ASSERT_NE(spark, nullptr);
    EXPECT_FALSE(spark->renderingEnabled) << "loaded hidden";
    contact->addChild(spark);
    AnimPlayer3D* player = Probe::sparkPlayer(*m_scene, 0);
    player->startAnim(SPARKS, true, false);
    player->updateAnim(200);
    const Frame sparks = picture("race_sparks.png");
    const auto hot = [](const unsigned char* p, const unsigned char*) {
        return p[0] > 200 && p[0] > p[2] + 40;
    };
    EXPECT_GT(brightened(sparks, plain, 0, 1024, 0, 600, 90, hot), 150) << "hot sparks";

    player->updateAnim(1000);
    EXPECT_FALSE(player->m_flags & AnimPlayer3D::ANIM3D_PLAYING);
    const Frame after = picture();
    EXPECT_EQ(brightened(after, plain, 0, 1024, 0, 600, 30), 0) << "hidden once played";
    contact->removeChild(spark);
}

TEST_F(RaceEffectsPicture, TheRaceFrameOnNitroShowsFlamesAndSpeedLines) {
    SceneGame& scene = *m_scene;
    TrackObject* player = scene.getPlayerCar();
    // Racing a few car lengths on at top speed, on nitro, with the chase camera behind.
    player->setSplineDistance(player->getSplineDistance() + 3 * ONE);
    SceneGameTestAccess::state(scene) = SceneGame::STATE_MAIN;
    SceneGameTestAccess::Camera::playing(scene) = false;
    player->setSpeedF(player->getTopGearMaxSpeed());
    player->setBoosting(true);
    for (int frame = 0; frame < 120; ++frame) {
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (!o->isInitialised()) continue;
            o->updateWorldPos();
            o->updateNodes();
        }
        SceneGameTestAccess::Camera::trackYaw(scene) =
            MathExt::getVectorYawRad(player->getOrientationXF(), 0, player->getOrientationZF());
        scene.updateBoost(16);
        scene.updateCamera(16);
    }
    ASSERT_TRUE(player->isBoosting());
    ASSERT_TRUE(Probe::boostNode(scene, 0)->renderingEnabled);
    ASSERT_TRUE(Probe::boostNode(scene, 1)->renderingEnabled);
    scene.render3D(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_nitro.png");
    const Frame boost = frame();

    // The same frame without the flames and speed lines.
    scene.getPlayerCarModel()->setVisibilityNitro(false);
    Probe::boostNode(scene, 0)->setRenderingEnable(false);
    Probe::boostNode(scene, 1)->setRenderingEnable(false);
    scene.render3D(target);
    const Frame plain = frame();

    EXPECT_GT(brightened(boost, plain, 0, 256, 0, 600, 45), 1500) << "speed lines on the left";
    EXPECT_GT(brightened(boost, plain, 768, 1024, 0, 600, 45), 1500) << "speed lines on the right";
    const auto bluish = [](const unsigned char* p, const unsigned char* q) {
        return p[2] - q[2] > 40 && p[2] - q[2] >= p[0] - q[0];
    };
    EXPECT_GT(brightened(boost, plain, 256, 768, 400, 600, 60, bluish), 300) << "nitro flames behind the car";
}

}  // namespace
