// The districts' scenery drawn by Mesa on the headless 1024 x 600 window as the race builds it:
// two sections (a long straight, then a right-hand bend) dressed with copies of the district
// scene's pieces, fogged, under the district's sky dome, seen from the chase camera's height on
// the right-hand lane. Probes check asphalt under the camera, blocks along both sides, additive
// light and sky above; the pictures are written to the build folder for a look.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/m3g/WorldPicture.h"

namespace {

constexpr int ONE = 65536;
// The sample district scenes dress each road piece of the spline table with four children in
// piece order: asphalt, kerbs, buildings, lights.
constexpr int PARTS = 4;
constexpr int ASPHALT = 0, BUILDINGS = 2, LIGHTS = 3;
constexpr int LONG_STRAIGHT = 3, RIGHT_BEND = 12;  // 80 units; rating 1 turning 90 degrees

class RaceSceneryPicture : public EngineFixtureOn<m3gtest::WorldPicture> {
protected:
    void SetUp() override {
        EngineFixtureOn<m3gtest::WorldPicture>::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine().loadTrackData());
        ASSERT_TRUE(engine().loadSplineData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
    }

    // The race's world for the current track: camera, sky dome at the eye, two fogged sections.
    void build() {
        world = held(new m3g::World());
        auto* camera = new m3g::Camera();
        AppEngine::setPerspectivex(camera, 52 * ONE, static_cast<int>(1024.0 * ONE / 600), ONE / 20,
                                   75 * ONE);
        m3g::Transform view;
        const int eyeX = -ONE * 3 / 10, eyeY = ONE * 35 / 100;
        AppEngine::helperCreateLookAtTransform(&view, eyeX, eyeY, 0, eyeX, ONE / 5, 5 * ONE);
        camera->setTransform(&view);
        world->addChild(camera);
        world->setActiveCamera(camera);
        auto* background = new m3g::Background();
        background->setColor(static_cast<int>(0xFFFF00FFu));  // magenta shows through any hole
        world->setBackground(background);

        ResourceManager& resources = engine().getResourceManager();
        m3g::Node* sky = resources.cachedLoadMergedM3GNode(engine().getTrackSkyDomeGeomResID());
        ASSERT_NE(sky, nullptr);
        m3g::Image2D* skyline = resources.loadM3GImage2D(engine().getTrackSkyDomeTextureResID());
        AppEngine::helperApplyTexture(sky, skyline);
        AppEngine::helperApplyAppearance(sky, 0);
        AppEngine::helperCommitMesh(sky);
        AppEngine::setScalex(sky, ONE / 4);
        AppEngine::setTranslationx(sky, eyeX, eyeY, 0);
        world->addChild(sky);
        midp::DECREF(sky);
        midp::DECREF(skyline);

        midp::array<m3g::Object3D*> roots = resources.loadM3GFile(engine().getTrackEnvironmentResID());
        ASSERT_EQ(roots.length, 1);
        auto* library = m3g::m3g_cast<m3g::World>(roots[0]);
        ASSERT_NE(library, nullptr);
        auto* track = new m3g::Group();
        world->addChild(track);
        sections.clear();
        for (auto [piece, z] : {std::pair{LONG_STRAIGHT, 0}, std::pair{RIGHT_BEND, 80 * ONE}}) {
            auto* section = new m3g::Group();
            m3g::Transform t;
            t.postTranslate(0.0f, 0.0f, static_cast<float>(z) / ONE);
            t.postScale(1.001f, 1.0f, 1.001f);
            section->setTransform(&t);
            for (int part = 0; part < PARTS; ++part) {
                auto* child = m3g::m3g_cast<m3g::Group>(library->getChild(piece * PARTS + part));
                ASSERT_NE(child, nullptr);
                auto* copy = m3g::m3g_cast<m3g::Node>(child->getChild(0)->duplicate());
                AppEngine::setScalex(copy, ONE / 10);
                AppEngine::helperCommitMesh(copy);
                section->addChild(copy);
            }
            track->addChild(section);
            sections.push_back(section);
        }
        for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
        auto* fog = new m3g::Fog();
        fog->_incRef();
        fog->setMode(m3g::Fog::LINEAR);
        fog->setLinear(10.0f, 55.0f);
        fog->setColor(engine().getTrackFogColor());
        AppEngine::helperApplyFog(track, fog);
        midp::DECREF(fog);
    }
    // Shows or hides one part of every section.
    void showPart(int part, bool shown) {
        for (m3g::Group* section : sections) section->getChild(part)->setRenderingEnable(shown);
    }
    // Pixels of the box (rows from the top) for which test(pixel of a, pixel of b) holds.
    template <class Test>
    static int count(const Frame& a, const Frame& b, int x0, int x1, int y0, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += test(at(a, x, y), at(b, x, y)) ? 1 : 0;
        }
        return n;
    }
    static int changed(const Frame& a, const Frame& b, int x0, int x1, int y0, int y1) {
        return count(a, b, x0, x1, y0, y1, [](const unsigned char* p, const unsigned char* q) {
            return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        });
    }

    m3g::World* world = nullptr;
    std::vector<m3g::Group*> sections;
};

TEST_F(RaceSceneryPicture, EachDistrictShowsRoadBlocksLightsAndSky) {
    std::vector<bool> seen(engine().getNumEnvironments(), false);
    for (int t = 0; t < engine().getNumTracks(); ++t) {
        engine().loadTrack(t);
        const int env = engine().getTrackEnvironment();
        if (seen[env]) continue;
        seen[env] = true;
        SCOPED_TRACE(ResourceManager::getFileName(engine().getTrackEnvironmentResID()));
        build();
        if (HasFatalFailure()) return;
        draw(world);
        platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/scenery_" +
                                              std::to_string(env) + ".png");
        const Frame full = frame();
        auto magenta = [](const unsigned char* p, const unsigned char*) {
            return p[0] > 200 && p[1] < 60 && p[2] > 200;
        };
        EXPECT_EQ(count(full, full, 0, 1024, 0, 600, magenta), 0) << "the sky and the road cover everything";
        // Asphalt under the camera: a dark, nearly neutral grey.
        const unsigned char* road = at(full, 512, 580);
        EXPECT_LT(std::abs(road[0] - road[2]), 30);
        EXPECT_GT(road[0], 40);
        EXPECT_LT(road[0], 150);
        // The sky overhead is the dome's, bluer than it is red.
        const unsigned char* sky = at(full, 512, 10);
        EXPECT_GT(sky[2], sky[0]);

        showPart(BUILDINGS, false);
        draw(world);
        const Frame open = frame();
        for (int x0 : {0, 904})
            EXPECT_GT(changed(full, open, x0, x0 + 120, 200, 400), 9000) << "blocks at " << x0;
        showPart(BUILDINGS, true);
        showPart(LIGHTS, false);
        draw(world);
        const Frame dark = frame();
        EXPECT_GT(count(full, dark, 0, 1024, 0, 600,
                        [](const unsigned char* p, const unsigned char* q) {
                            return p[0] + p[1] + p[2] > q[0] + q[1] + q[2] + 30;
                        }),
                  500)
            << "the lamps add light";
        showPart(LIGHTS, true);
        showPart(ASPHALT, false);
        draw(world);
        EXPECT_GT(changed(full, frame(), 300, 724, 450, 600), 40000) << "the road fills the view's foot";
    }
}

// The countdown, the police helicopter and the rain hang on the car's origin (0.128) at 0.1, as
// the race dresses them; the chase camera sees the digit over the road, the helicopter ahead and
// the rain around it.
TEST_F(RaceSceneryPicture, CountdownHelicopterAndRainShowFromTheChaseCamera) {
    ASSERT_TRUE(engine().getAnimationManager3D().loadAnimFile(engine().getResourceManager()));
    engine().loadTrack(0);
    build();
    if (HasFatalFailure()) return;
    draw(world);
    const Frame empty = frame();

    ResourceManager& resources = engine().getResourceManager();
    auto* origin = new m3g::Group();
    AppEngine::setTranslationx(origin, -ONE * 3 / 10, 0, ONE * 72 / 100);  // the car, 0.72 ahead of the eye
    AppEngine::setScalex(origin, 8388);
    world->addChild(origin);
    auto dress = [&](m3g::Node* node, int image, int appearance) {
        m3g::Image2D* picture = resources.loadM3GImage2D(image);
        AppEngine::helperApplyTexture(node, picture);
        AppEngine::helperApplyAppearance(node, appearance);
        midp::DECREF(picture);
    };
    m3g::Node* countdown = resources.loadM3GNode(2);
    ASSERT_NE(countdown, nullptr);
    dress(countdown, 69, 12);
    AppEngine::helperCommitMesh(countdown);
    AppEngine::setScalex(countdown, ONE / 10);
    origin->addChild(countdown);
    AnimPlayer3D countdownPlayer(engine().getAnimationManager3D());
    countdownPlayer.setNode(countdown);
    countdownPlayer.startAnim(47, true, false);
    countdownPlayer.setAnimTime(400);  // "3"
    draw(world);
    const Frame three = frame();
    EXPECT_GT(changed(empty, three, 412, 612, 100, 330), 3000) << "the digit over the road";

    m3g::Node* chopper = resources.loadM3GNode(38);
    m3g::Node* lights = resources.loadM3GNode(39);
    ASSERT_NE(m3g::m3g_cast<m3g::Group>(chopper), nullptr);
    m3g::m3g_cast<m3g::Group>(chopper)->addChild(lights);
    midp::DECREF(lights);
    dress(chopper, 113, 9);
    AppEngine::helperApplyAppearance(lights, 11);
    for (int rotor : {200, 201})
        AppEngine::helperApplyAppearance(m3g::m3g_cast<m3g::Node>(chopper->find(rotor)), 10);
    AppEngine::helperCommitMesh(chopper);
    AppEngine::setScalex(chopper, ONE / 10);
    origin->addChild(chopper);
    AnimPlayer3D chopperPlayer(engine().getAnimationManager3D());
    chopperPlayer.setNode(chopper);
    chopperPlayer.startAnim(51, true, false);  // hovering ahead
    chopperPlayer.setAnimTime(0);
    countdownPlayer.setAnimTime(3900);  // "GO"
    draw(world);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_effects.png");
    const Frame flying = frame();
    EXPECT_GT(changed(three, flying, 0, 1024, 0, 300), 2000) << "the helicopter above the road";

    // The tutorial's rain falls around the chase camera.
    m3g::Node* rain = resources.loadM3GNode(64);
    ASSERT_NE(rain, nullptr);
    dress(rain, 362, 4);
    AppEngine::helperCommitMesh(rain);
    AppEngine::setScalex(rain, ONE / 10);
    origin->addChild(rain);
    AnimPlayer3D rainPlayer(engine().getAnimationManager3D());
    rainPlayer.setNode(rain);
    rainPlayer.startAnim(50, true, false);
    rainPlayer.setAnimTime(0);
    draw(world);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/race_rain.png");
    const Frame wet = frame();
    EXPECT_GT(changed(flying, wet, 0, 1024, 0, 600), 3000) << "streaks over the view";
    rainPlayer.setAnimTime(200);  // half a fall later the streaks have moved down
    draw(world);
    EXPECT_GT(changed(wet, frame(), 0, 1024, 0, 600), 1000);
    for (AnimPlayer3D* player : {&countdownPlayer, &chopperPlayer, &rainPlayer}) player->setNode(nullptr);
    for (m3g::Node* node : {countdown, chopper, rain}) midp::DECREF(node);
}

}  // namespace
