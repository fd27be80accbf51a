// Car models drawn by Mesa on the headless 1024 x 600 window from a fixed camera: a race model
// (painted, wheels tinted, its shadow, at the race's scale enlarged for the picture) and a menu
// model with its flipped floor reflection and a vinyl. Probe pixels are the projections of the
// models' own nodes; the picture is written to the build folder for a look.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/track/CarModelFixture.h"

namespace {

using C = CarModel;

constexpr int ONE = 65536;
constexpr int RACE_CAR = 4;  // a shop car with a body kit and vinyl decals

class CarModelPicture : public CarModelFixtureOn<m3gtest::WorldPicture> {
protected:
    void SetUp() override {
        CarModelFixtureOn<m3gtest::WorldPicture>::SetUp();
        if (HasFatalFailure()) return;
        world = held(new m3g::World());
        camera = new m3g::Camera();
        camera->setPerspective(40.0f, 1024.0f / 600.0f, 0.5f, 100.0f);
        AppEngine::helperCreateLookAtTransform(&cameraToWorld, 0, 5 * ONE, 16 * ONE, 0, ONE / 2, 0);
        camera->setTransform(&cameraToWorld);
        world->addChild(camera);
        world->setActiveCamera(camera);
        auto* background = new m3g::Background();
        background->setColor(static_cast<int>(0xFF203040u));
        world->setBackground(background);
    }

    // The pixel (x from the left, y from the top) where a point of a node's space shows.
    std::pair<int, int> project(m3g::Node* node, float x, float y, float z) {
        m3g::Transform t;
        camera->getProjection(&t);
        m3g::Transform view(cameraToWorld);
        view.invert();
        t.postMultiply(&view);
        m3g::Transform toWorld;
        EXPECT_TRUE(node->getTransformTo(world, &toWorld));
        t.postMultiply(&toWorld);
        float v[4] = {x, y, z, 1.0f};
        t.transform(v, 4);
        return {static_cast<int>((v[0] / v[3] + 1.0f) * 512.0f),
                static_cast<int>((1.0f - v[1] / v[3]) * 300.0f)};
    }
    using Frame = std::vector<unsigned char>;
    // Columns x0 .. x1 - 1 and rows y0 .. y1 - 1, rows counted from the top.
    struct Box {
        int x0, x1, y0, y1;
    };
    // The whole window, RGBA, bottom row first.
    static Frame frame() {
        Frame pixels(1024 * 600 * 4);
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The pixels of the box for which test(pixel of a, pixel of b) holds.
    template <class Test>
    static int count(const Frame& a, const Frame& b, Box box, Test test) {
        int n = 0;
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, 600); ++y) {
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, 1024); ++x) {
                const size_t i = (static_cast<size_t>(599 - y) * 1024 + x) * 4;
                if (test(&a[i], &b[i])) ++n;
            }
        }
        return n;
    }
    // The pixels of the box that differ clearly between two frames: a part drawn in one of them
    // and not in the other.
    static int changedPixels(const Frame& a, const Frame& b, Box box) {
        return count(a, b, box, [](const unsigned char* p, const unsigned char* q) {
            return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        });
    }
    void capture(const std::string& name) {
        platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
    }

    m3g::World* world = nullptr;
    m3g::Camera* camera = nullptr;
    m3g::Transform cameraToWorld;
};

TEST_F(CarModelPicture, RaceModelAndMenuModelWithItsReflection) {
    CarModel race, menu, mirror;
    race.loadInGameCar(RACE_CAR);
    menu.loadMenuCar(RACE_CAR, false, false);
    mirror.loadMenuCar(RACE_CAR, true, false);
    ASSERT_TRUE(race.isLoaded() && menu.isLoaded() && mirror.isLoaded());
    // The race model at six times its size on the left, the menu model and its reflection on the
    // right, both turned to show a side.
    race.getRenderGroup()->setScalex(6 * ONE, 6 * ONE, 6 * ONE);
    race.getRenderGroup()->setTranslationx(-4 * ONE, 0, 2 * ONE);
    race.setCarYawx(60 * ONE);
    world->addChild(race.getRenderGroup());
    for (CarModel* m : {&menu, &mirror}) {
        m->getRenderGroup()->setTranslationx(4 * ONE, 0, -ONE);
        m->setCarYawx(-60 * ONE);
        world->addChild(m->getRenderGroup());
    }
    const auto [wheelX, wheelY] = project(race.getNode(C::SLOT_WHEEL_RL), 0, 0, 0);
    const Box left = {0, 510, 0, 600}, right = {510, 1024, 0, 600};
    const Box wheel = {wheelX - 12, wheelX + 13, wheelY - 12, wheelY + 13};
    auto reddish = [](const unsigned char* p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40; };
    auto bluish = [](const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 20; };
    auto greenish = [](const unsigned char* p) { return p[1] > p[0] + 12 && p[1] > p[2] + 12; };

    for (CarModel* m : {&race, &menu, &mirror}) m->setCarColor(-1);
    draw(world);
    const Frame white = frame();
    race.setCarColor(static_cast<int>(0xFFE02020u));
    for (CarModel* m : {&menu, &mirror}) m->setCarColor(static_cast<int>(0xFF2040E0u));
    draw(world);
    const Frame painted = frame();
    race.setModulationColor(static_cast<int>(0xFFB0FFB0u));  // the wheels take the tint itself
    for (CarModel* m : {&menu, &mirror}) m->setVinyls(4);
    draw(world);
    capture("car_models.png");
    const Frame dressed = frame();

    // The paint shows where white was (modulated by the body texture); the tint turns the rims
    // green.
    EXPECT_GT(count(white, painted, left, [&](auto, auto p) { return reddish(p); }), 5000);
    EXPECT_GT(count(white, painted, right, [&](auto, auto p) { return bluish(p); }), 5000);
    EXPECT_EQ(count(white, painted, wheel, [&](auto, auto p) { return greenish(p); }), 0);
    EXPECT_GT(count(white, dressed, wheel, [&](auto, auto p) { return greenish(p); }), 30);
    // The vinyl shows on the menu model and its reflection, nowhere else.
    EXPECT_GT(changedPixels(painted, dressed, right), 1000);
    for (CarModel* m : {&menu, &mirror}) m->setVinyls(0);
    draw(world);
    const Frame plain = frame();
    EXPECT_EQ(changedPixels(dressed, plain, right), changedPixels(painted, dressed, right));
    // The shadow darkens the ground under the race car; the reflection has none.
    race.setVisibilityShadow(false);
    draw(world);
    const Frame unshaded = frame();
    EXPECT_GT(count(plain, unshaded, left, [](auto a, auto b) { return b[2] > a[2] + 10; }), 1000);
    EXPECT_EQ(changedPixels(plain, unshaded, right), 0);
    EXPECT_EQ(mirror.getNode(C::SLOT_SHADOW), nullptr);

    // Detail level 3: the low body alone, still painted; the wheels are gone.
    race.setVisibilityShadow(true);
    race.setLOD(3);
    draw(world);
    capture("car_models_lod3.png");
    const Frame low = frame();
    EXPECT_GT(count(white, low, left, [&](auto, auto p) { return reddish(p); }), 5000);
    EXPECT_EQ(count(white, low, wheel, [&](auto, auto p) { return greenish(p); }), 0);
    EXPECT_EQ(changedPixels(plain, low, right), 0);
    race.setLOD(4);
    draw(world);
    EXPECT_EQ(count(white, frame(), left, [&](auto, auto p) { return reddish(p); }), 0);
}

}  // namespace
