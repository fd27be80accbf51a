// A generated car drawn from the side and from above: respack's supercar chassis scene and wheel
// scene loaded by the scene loader, dressed as the game dresses them (the car texture modulated
// by a red paint colour on the body, the wheel texture on four wheels at the wheel locators) and
// drawn by Graphics3D on Mesa's OpenGL ES 1.1 into the headless window; probes show paint on the
// doors, glass in the windows and on the windscreen, tyres at the ground and the sky around.
// The window's surface has no depth buffer, and the renderer orders meshes of one layer by the
// addresses of their textures: no probe lies where the wheels and the body overlap.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "RenderFixtures.h"
#include "WorldPicture.h"
#include "m3g/Transform.h"
#include "tests/TestPaths.h"

namespace {

using namespace m3g;
using m3gtest::Rgba;

const std::string kFixtures = VOSKET_LOADER_FIXTURES;
constexpr int kSky = static_cast<int>(0xFF5078A0u);
constexpr int kPaint = static_cast<int>(0xFFC81E1Eu);
constexpr float kUnit = 0.02f;  // chassis units to view units: 6 pixels a unit

// The supercar of respack's car shapes, drawn (+z forward) 78 long, axles at z -24.2 and 25.7,
// sills at 3, belt line at 9, roof at 18 from z -6.2 to 4.7, windscreen down to 13.3, wheels of
// radius 6.4, and written into its chassis scene at 0.7 of that; the model lifts the body by
// 1.1 x the ride height locator (0.5 chassis units).
constexpr float kCarScale = 0.7f;
constexpr float drawn(float v) {
    return v * kCarScale;
}
constexpr float kSideCentre = drawn(10.0f);  // the height at the window's centre in the side view
constexpr float kFrontAxle = drawn(25.74f);
constexpr float kLift = 0.55f;

std::unique_ptr<loadertest::Loaded> loadFixture(const std::string& name) {
    return std::make_unique<loadertest::Loaded>(
        loadertest::loadRoots(loadertest::readFile(kFixtures + "/" + name + ".m3g")));
}

// Every mesh under the node gets the texture on unit 0 of its first appearance.
void dress(Node* node, Texture2D* texture) {
    if (auto* mesh = m3g_cast<Mesh>(node)) {
        mesh->getAppearance(0)->setTexture(0, texture);
        return;
    }
    if (auto* group = m3g_cast<Group>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i) dress(group->getChild(i), texture);
    }
}

// Every mesh under the node gets the paint colour as its default vertex colour.
void paint(Node* node) {
    if (auto* mesh = m3g_cast<Mesh>(node)) {
        mesh->getVertexBuffer()->setDefaultColor(kPaint);
        return;
    }
    if (auto* group = m3g_cast<Group>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i) paint(group->getChild(i));
    }
}

class CarPicture : public m3gtest::WorldPicture {
protected:
    void SetUp() override {
        WorldPicture::SetUp();
        chassis = loadFixture("car_gt2");
        wheelScene = loadFixture("wheels");
        carImage = loadFixture("texture_car_gt2");
        wheelImage = loadFixture("texture_wheels_02");
        ASSERT_EQ(chassis->size(), 1);
        ASSERT_EQ(wheelScene->size(), 1);
        ASSERT_NE(carImage->as<Image2D>(0), nullptr);
        ASSERT_NE(wheelImage->as<Image2D>(0), nullptr);
        carTexture = (*mine)(new Texture2D(carImage->as<Image2D>(0)));
        wheelTexture = (*mine)(new Texture2D(wheelImage->as<Image2D>(0)));
    }

    // The car's objects go first, then one more bind hands GL the names of the textures they
    // leave behind, so that no later test sees their deletion.
    void TearDown() override {
        mine.reset();
        chassis.reset();
        wheelScene.reset();
        carImage.reset();
        wheelImage.reset();
        g3d->bindTarget(target);
        g3d->releaseTarget();
        WorldPicture::TearDown();
    }

    Node* chassisNode(int id) { return m3g_cast<Node>((*chassis)[0]->find(id)); }

    // The car in a world: the detailed body painted, the mirrors, the lip spoiler and four wheels
    // of wheel 50 at locators 32 and 34. view maps car coordinates (x, y, z) to the view's, whose
    // vertical coordinate centre comes to the window's centre.
    World* carWorld(const float view[9], float centre) {
        World* world = (*mine)(m3gtest::worldWithCamera(kSky));
        auto* car = new Group();
        world->addChild(car);
        float m[16] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[4 * r + c] = view[3 * r + c] * kUnit;
        }
        m[7] = -centre * kUnit;
        m[11] = -50.0f;
        m[15] = 1.0f;
        Transform transform;
        transform.set(m);
        car->setTransform(&transform);

        Node* wheel = m3g_cast<Node>((*wheelScene)[0]->find(50));
        EXPECT_NE(wheel, nullptr);
        for (int locator : {32, 34}) {
            float t[3] = {};
            chassisNode(locator)->getTranslation(t);
            for (float side : {1.0f, -1.0f}) {
                auto* copy = m3g_cast<Node>(wheel->duplicate());
                dress(copy, wheelTexture);
                // The model's carriers: 0.52 above the locator after its 0.1, 0.0192 back; the
                // left wheels turned round so that their rims face outwards.
                copy->setTranslation(side * t[0], t[1] + 5.2f, t[2] - 0.192f);
                if (side < 0) copy->setOrientation(180.0f, 0.0f, 1.0f, 0.0f);
                car->addChild(copy);
            }
        }
        for (int id : {22, 24, 200}) {
            Node* part = chassisNode(id);
            EXPECT_NE(part, nullptr) << id;
            if (!part) continue;
            auto* copy = m3g_cast<Node>(part->duplicate());
            dress(copy, carTexture);
            copy->setTranslation(0.0f, kLift, 0.0f);
            car->addChild(copy);
        }
        paint(car->getChild(4));  // the body
        paint(car->getChild(6));  // the lip spoiler

        return world;
    }

    // The window pixel of view coordinates (u, v) in chassis units, v measured from the centre.
    static int px(float u) { return m3gtest::screenX(u * kUnit); }
    static int py(float v) { return m3gtest::screenY(v * kUnit); }

    static bool isPaint(Rgba c) { return c[0] > 120 && c[0] > 3 * c[1] && c[0] > 3 * c[2]; }
    static bool isDark(Rgba c) { return c[0] < 60 && c[1] < 60 && c[2] < 70; }
    static bool isSky(Rgba c) { return near(c, {0x50, 0x78, 0xA0, 255}); }

    std::unique_ptr<m3gtest::Held> mine = std::make_unique<m3gtest::Held>();
    std::unique_ptr<loadertest::Loaded> chassis, wheelScene, carImage, wheelImage;
    Texture2D* carTexture = nullptr;
    Texture2D* wheelTexture = nullptr;
};

TEST_F(CarPicture, FromTheSide) {
    // Seen from its left: z to the right (the nose on the right), y up, x towards the viewer.
    const float side[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    draw(carWorld(side, kSideCentre));
    struct Probe {
        float z, y;
        const char* what;
        bool (*test)(Rgba);
    };
    const Probe probes[] = {
        {drawn(0.8f), drawn(6.0f) + kLift, "door", isPaint},
        {drawn(-12.0f), drawn(6.0f) + kLift, "rear door", isPaint},
        {drawn(-3.0f), drawn(14.0f) + kLift, "side window", isDark},
        {kFrontAxle, drawn(0.6f), "front tyre at the ground", isDark},
        {kFrontAxle + drawn(5.9f), drawn(6.4f), "front tyre's edge", isDark},
        {0.0f, drawn(1.5f), "under the sills", isSky},
        {0.0f, drawn(22.0f), "above the roof", isSky},
        {drawn(45.0f), drawn(8.0f), "beyond the nose", isSky},
    };
    for (const Probe& p : probes) {
        Rgba c = pixel(px(p.z), py(p.y - kSideCentre));
        EXPECT_TRUE(p.test(c)) << p.what << ": (" << c[0] << ", " << c[1] << ", " << c[2] << ")";
    }
}

TEST_F(CarPicture, FromAbove) {
    // Seen from above: z to the right, x up the window, y towards the viewer.
    const float top[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    draw(carWorld(top, 0.0f));
    struct Probe {
        float z, x;
        const char* what;
        bool (*test)(Rgba);
    };
    const Probe probes[] = {
        {drawn(-1.0f), 0.0f, "roof", isPaint},          {drawn(25.0f), 0.0f, "bonnet", isPaint},
        {drawn(-30.0f), 0.0f, "engine cover", isPaint}, {drawn(9.0f), 0.0f, "windscreen", isDark},
        {0.0f, drawn(21.0f), "beside the car", isSky},  {drawn(45.0f), 0.0f, "ahead of the car", isSky},
    };
    for (const Probe& p : probes) {
        Rgba c = pixel(px(p.z), py(p.x));
        EXPECT_TRUE(p.test(c)) << p.what << ": (" << c[0] << ", " << c[1] << ", " << c[2] << ")";
    }
}

}  // namespace
