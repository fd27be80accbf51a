// Car models drawn by Mesa on the headless 1024 x 600 window from a fixed camera: a race model
// (painted, wheels tinted, its shadow, at the race's scale enlarged for the picture) and a menu
// model with its flipped floor reflection and a vinyl. Probe pixels are the projections of the
// models' own nodes; the picture is written to the build folder for a look.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "tests/m3g/WorldPicture.h"
#include "tests/track/CarModelFixture.h"

namespace {

using C = CarModel;
using m3gtest::Rgba;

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
    Rgba pixelOf(m3g::Node* node, float x = 0, float y = 0, float z = 0) {
        auto [px, py] = project(node, x, y, z);
        return pixel(px, py);
    }
    // The whole window, bottom row first.
    static std::vector<unsigned char> frame() {
        std::vector<unsigned char> pixels(1024 * 600 * 4);
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The pixels of columns first .. last - 1 that differ clearly between two frames; a shadow or
    // a decal that is drawn in one and not the other shows as such pixels.
    static int changedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                             int first, int last) {
        int changed = 0;
        for (size_t i = 0; i < a.size(); i += 4) {
            const int x = static_cast<int>(i / 4 % 1024);
            if (x < first || x >= last) continue;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(a[i + c] - b[i + c]);
            if (d > 24) ++changed;
        }
        return changed;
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
    race.setCarColor(static_cast<int>(0xFFE02020u));
    for (CarModel* m : {&menu, &mirror}) m->setCarColor(static_cast<int>(0xFF2040E0u));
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
    const auto racePaint = project(race.getNode(C::SLOT_BODY_HIGH), 0, 10, 10);  // chassis units
    const auto menuPaint = project(menu.getNode(C::SLOT_BODY_HIGH), -14, 4, 0);  // its near side
    const auto wheel = project(race.getNode(C::SLOT_WHEEL_RL), 0, 0, 0);
    const Rgba background = {32, 48, 64, 255};

    draw(world);
    const Rgba untintedWheel = pixel(wheel.first, wheel.second);
    race.setModulationColor(static_cast<int>(0xFFB0FFB0u));  // the wheels take the tint itself
    menu.setVinyls(4);
    mirror.setVinyls(4);
    draw(world);
    capture("car_models.png");
    const std::vector<unsigned char> withVinyl = frame();

    // The paint, modulated by the body texture.
    const Rgba red = pixel(racePaint.first, racePaint.second);
    EXPECT_GT(red[0], 100);
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[2], 60);
    const Rgba blue = pixel(menuPaint.first, menuPaint.second);
    EXPECT_GT(blue[2], 100);
    EXPECT_LT(blue[0], 60);
    // The light green tint takes red and blue off the wheel, not green.
    const Rgba tinted = pixel(wheel.first, wheel.second);
    EXPECT_LT(tinted[0], untintedWheel[0] * 3 / 4);
    EXPECT_LT(tinted[2], untintedWheel[2] * 3 / 4);
    EXPECT_NEAR(tinted[1], untintedWheel[1], 3);
    // The vinyl shows on the menu model and its reflection.
    menu.setVinyls(0);
    mirror.setVinyls(0);
    draw(world);
    const std::vector<unsigned char> withoutVinyl = frame();
    EXPECT_GT(changedPixels(withVinyl, withoutVinyl, 510, 1024), 1000);
    EXPECT_EQ(changedPixels(withVinyl, withoutVinyl, 0, 510), 0);
    // The shadow darkens the ground under the race car (the reflection has none).
    race.setVisibilityShadow(false);
    draw(world);
    const std::vector<unsigned char> withoutShadow = frame();
    EXPECT_GT(changedPixels(withoutVinyl, withoutShadow, 0, 510), 1000);
    EXPECT_EQ(changedPixels(withoutVinyl, withoutShadow, 510, 1024), 0);
    EXPECT_EQ(mirror.getNode(C::SLOT_SHADOW), nullptr);

    // Detail level 3: the low body alone, painted; no wheels.
    race.setVisibilityShadow(true);
    race.setLOD(3);
    draw(world);
    capture("car_models_lod3.png");
    const Rgba low = pixel(racePaint.first, racePaint.second);
    EXPECT_GT(low[0], 100);
    EXPECT_LT(low[1], 60);
    EXPECT_FALSE(near(pixel(wheel.first, wheel.second), tinted, 10));  // the wheel is gone
    race.setLOD(4);
    draw(world);
    EXPECT_TRUE(near(pixel(racePaint.first, racePaint.second), background, 3));
}

}  // namespace
