// The front end's 3D sets from the sample folder as the garage builds and shows them, drawn by
// Mesa on the headless 1024 x 600 picture: a menu car with its mirrored copy in the middle of the
// garage and of the alley, seen from the car choice's fixed pose and from the standard orbit. Probe pixels
// are projections of known points of the sets; the pictures are written for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frontend/SceneMenuGarage.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/Graphics3D.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "track/CarModel.h"

namespace {

constexpr int ONE = 65536;

constexpr int SHOWN_CAR = 4;  // a shop car

class GarageScenePicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    void SetUp() override {
        MenuPictureOn<MenuFixtureOn<GLContextFixture>>::SetUp();
        if (HasFatalFailure()) return;
        camera = new m3g::Camera();
        camera->_incRef();
        background = new m3g::Background();
        background->_incRef();
        background->setColor(static_cast<int>(0xFF000000u));
        AppEngine::setPerspectivex(camera, 35 * ONE, 1024 * ONE / 600, ONE * 3 / 10, 100 * ONE);
    }
    void TearDown() override {
        garage.reset();
        midp::DECREF(camera);
        midp::DECREF(background);
        MenuPictureOn<MenuFixtureOn<GLContextFixture>>::TearDown();
    }

    // The garage's environments built, the environment shown and the car on show loaded at once.
    void show(int environment) {
        garage = std::make_unique<SceneMenuGarage>();
        garage->load();
        ASSERT_TRUE(garage->isLoaded());
        garage->setEnvironment(environment);
        garage->loadCar(SHOWN_CAR);
        car = garage->getCarModel();
        mirror = garage->getReflectionCarModel();
        ASSERT_TRUE(car && mirror && car->isLoaded() && mirror->isLoaded());
    }
    m3g::Group* group() { return car->getRenderGroup(); }

    // The camera at a pose of camera units (eye, look-at), eight render-group units each.
    void look(std::array<float, 6> pose) {
        int v[6];
        for (int i = 0; i < 6; ++i) v[i] = static_cast<int>(std::lround(pose[i] * 8 * ONE));
        AppEngine::helperCreateLookAtTransform(&view, v[0], v[1], v[2], v[3], v[4], v[5]);
        car->updateHemisphereMap(&view);
    }
    // The standard orbit (radius 1.14, eye at 0.25, looking at 0.07) at an azimuth.
    void orbit(float azimuth) {
        look({1.14f * std::cos(azimuth), 0.25f, 1.14f * std::sin(azimuth), 0.0f, 0.07f, 0.0f});
    }
    void draw(const std::string& name = "") {
        m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
        g3d->bindTarget(graphics);
        g3d->setViewport(0, 0, kWidth, kHeight);
        g3d->clear(background);
        g3d->setCamera(camera, &view);
        g3d->render(group(), nullptr);
        g3d->releaseTarget();
        if (!name.empty())
            platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
    }

    // The pixel (x from the left, y from the top) where a point of the render group shows.
    std::pair<int, int> project(float x, float y, float z) {
        m3g::Transform t;
        camera->getProjection(&t);
        m3g::Transform inverse(view);
        inverse.invert();
        t.postMultiply(&inverse);
        float p[4] = {x, y, z, 1.0f};
        t.transform(p, 4);
        return {static_cast<int>((p[0] / p[3] + 1.0f) * kWidth / 2),
                static_cast<int>((1.0f - p[1] / p[3]) * kHeight / 2)};
    }
    Rgba at(float x, float y, float z) {
        auto [px, py] = project(x, y, z);
        return pixel(px, py);
    }
    using Frame = std::vector<unsigned char>;
    static Frame frame() {
        Frame f(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.data());
        return f;
    }
    // Pixels of the rows y0 .. y1 - 1 (from the top) that differ clearly between two frames.
    static int changed(const Frame& a, const Frame& b, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4;
                n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >
                     24;
            }
        }
        return n;
    }
    // Pixels of a box (columns x0 .. x1 - 1, rows y0 .. y1 - 1 from the top) for which test holds.
    struct Box {
        int x0, x1, y0, y1;
    };
    template <class Test>
    static int count(const Frame& f, Box box, Test test) {
        int n = 0;
        for (int y = std::max(box.y0, 0); y < std::min(box.y1, kHeight); ++y) {
            for (int x = std::max(box.x0, 0); x < std::min(box.x1, kWidth); ++x)
                n += test(&f[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4]);
        }
        return n;
    }
    static int brightness(Rgba p) { return p[0] + p[1] + p[2]; }

    m3g::Camera* camera = nullptr;
    m3g::Background* background = nullptr;
    m3g::Transform view;
    std::unique_ptr<SceneMenuGarage> garage;
    CarModel* car = nullptr;
    CarModel* mirror = nullptr;
};

// The car choice's fixed pose: from the car's side, a little above it.
constexpr std::array<float, 6> POSE_CAR_CHOICE = {-1.05f, 0.2f, 0.0f, 0.0f, 0.1f, 0.0f};

TEST_F(GarageScenePicture, GarageAroundTheCarWithItsFloorReflection) {
    show(SceneMenuGarage::ENVIRONMENT_GARAGE);
    ASSERT_FALSE(HasFatalFailure());

    look(POSE_CAR_CHOICE);
    draw("garage_car_choice.png");
    const Frame withMirror = frame();
    // The set fills the picture: no background shows in the corners or above the car.
    for (auto [x, y] :
         {std::pair{4, 4}, {kWidth - 5, 4}, {4, kHeight - 5}, {kWidth - 5, kHeight - 5}, {512, 40}})
        EXPECT_GT(brightness(pixel(x, y)), 60) << x << "," << y;
    // The neon sign on the wall behind the car glows pink over the car's roof; the painted bay's
    // yellow line runs along the floor in front of the car.
    const auto [signLeft, signTop] = project(11.9f, 6.0f, -3.2f);
    const auto [signRight, signBottom] = project(11.9f, 4.4f, 3.2f);
    EXPECT_GT(count(withMirror, {signLeft, signRight, signTop, signBottom},
                    [](const unsigned char* p) { return p[0] > p[1] + 60 && p[2] > p[1] + 20; }),
              300)
        << "neon";
    const Rgba line = at(-3.45f, 0.0f, 0.0f);
    EXPECT_GT(line[0], line[2] + 60) << "bay line";
    EXPECT_GT(line[1], line[2] + 40) << "bay line";

    // The mirrored car shows through the glossy floor under the car, and only there.
    mirror->setVisibilityCar(false);
    draw();
    const Frame withoutMirror = frame();
    const int floorY = project(0.0f, 0.0f, 0.0f).second;  // the floor under the car's middle
    EXPECT_GT(changed(withMirror, withoutMirror, floorY, kHeight), 2000) << "the floor reflects the car";
    EXPECT_EQ(changed(withMirror, withoutMirror, 0, floorY - 160), 0) << "nothing above the car changes";
    mirror->setVisibilityCar(true);

    // The set pieces move: half a second later the picture has changed, with the camera held.
    garage->update(500);
    draw();
    EXPECT_GT(changed(withMirror, frame(), 0, kHeight), 200);

    orbit(2.4f);
    draw("garage_orbit.png");
    orbit(-0.6f);
    draw("garage_orbit_door.png");
}

TEST_F(GarageScenePicture, AlleyAtNightAroundTheCar) {
    show(SceneMenuGarage::ENVIRONMENT_ALLEY);
    ASSERT_FALSE(HasFatalFailure());

    orbit(3.14159f);
    draw("alley_orbit.png");
    // Dark brick up the walls, a dark wet ground, and somewhere a lit window.
    const Frame f = frame();
    const Box all = {0, kWidth, 0, kHeight};
    EXPECT_GT(count(f, all, [](const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 150; }),
              100)
        << "lit windows";
    EXPECT_GT(count(f, all, [](const unsigned char* p) { return p[0] + p[1] + p[2] < 150; }),
              kWidth * kHeight / 4)
        << "night";
    for (auto [x, y] : {std::pair{4, 4}, {kWidth - 5, 4}, {4, kHeight - 5}, {kWidth - 5, kHeight - 5}})
        EXPECT_GT(brightness(pixel(x, y)), 20) << x << "," << y;
    look(POSE_CAR_CHOICE);
    draw("alley_car_choice.png");
}

}  // namespace
