// The mini map: ribbon, line quads and markers built from generated tracks, the marker node's
// operations, and the map drawn by Mesa on the headless window.
#include "track/MiniMap.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "m3g/IndexBuffer.h"
#include "m3g/Mesh.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"
#include "platform/screen/Capture.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/m3g/RecordingFixture.h"
#include "tests/track/FakeRaceScene.h"
#include "track/MiniMapNode.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

constexpr int ONE = 0x10000;
constexpr double PI = 3.14159265358979323846;

int fixed(double value) {
    return static_cast<int>(std::lround(value * ONE));
}

// A ring of nodes of the radius (world units) about the origin, counter-clockwise from (r, 0).
std::unique_ptr<NonUniformSpline> ring(int nodes, double radius, bool closed) {
    auto spline = std::make_unique<NonUniformSpline>();
    for (int i = 0; i < nodes; ++i) {
        const double angle = 2 * PI * i / nodes;
        spline->addNode(fixed(radius * std::cos(angle)), 0, fixed(radius * std::sin(angle)), 0, 0, 0, 0);
    }
    spline->buildSpline(closed);
    return spline;
}

// The race's road-object slots, each with its marker node.
struct Slots {
    explicit Slots(int count) : objects(count) {
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<TrackObject>(&scene));
            objects[i] = owned.back().get();
        }
    }
    MiniMapNode& node(int i) { return *owned[static_cast<size_t>(i)]->getMiniMapNode(); }

    FakeRaceScene scene;
    std::vector<std::unique_ptr<TrackObject>> owned;
    midp::array<TrackObject*> objects;
};

std::vector<short> positionsOf(const m3g::Mesh* mesh) {
    float scaleBias[4];
    m3g::VertexArray* positions = mesh->getVertexBuffer()->getPositions(scaleBias);
    std::vector<short> result(3 * static_cast<size_t>(positions->vertexCount));
    positions->get(0, positions->vertexCount, result.data());
    return result;
}

// Segment s of the strip runs across the road from node `ahead` to node `behind`.
std::vector<int> segment(int ahead, int behind) {
    std::vector<int> result;
    for (int j = 0; j < 6; ++j) {
        result.push_back(6 * ahead + j);
        result.push_back(6 * behind + j);
    }
    return result;
}

struct RibbonCase {
    int nodes;
    bool open;
};

class MiniMapRibbon : public ::testing::TestWithParam<RibbonCase> {};

TEST_P(MiniMapRibbon, OneStripThroughEveryNodeJoinedByRepeatedIndices) {
    const RibbonCase c = GetParam();
    auto spline = ring(c.nodes, 30.0, !c.open);
    Slots slots(3);
    MiniMap map;
    map.create(spline.get(), c.open, true, 0, spline->getMaxDistance() / 2, slots.objects);

    const int segments = c.open ? c.nodes - 1 : c.nodes;
    ASSERT_NE(map.getRibbon(), nullptr);
    EXPECT_EQ(map.getRibbon()->getVertexBuffer()->vertexCount, 6 * c.nodes);
    // Drawn as one piece: ten triangles a segment, the joins only degenerate ones.
    EXPECT_EQ(map.getRibbon()->getIndexBuffer(0)->indices.length, 3 * 10 * segments);

    const midp::array<int> strip = MiniMap::ribbonStrip(c.nodes, c.open);
    const std::vector<int> indices(strip.elements(), strip.elements() + strip.length);
    ASSERT_EQ(static_cast<int>(indices.size()), 16 * segments - 4);

    // Segment 0, then each later one after the previous last index and its own first index twice
    // and second once; the last segment closes the ring back to node 0 only on a closed track.
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 12), segment(1, 0));
    for (int s = 1; s < segments; ++s) {
        const auto at = indices.begin() + 16 * s - 4;
        const int ahead = (s + 1) % c.nodes;
        EXPECT_EQ(std::vector<int>(at, at + 4), (std::vector<int>{*(at - 1), 6 * ahead, 6 * ahead, 6 * s}))
            << s;
        EXPECT_EQ(std::vector<int>(at + 4, at + 16), segment(ahead, s)) << s;
    }
    EXPECT_EQ(std::vector<int>(indices.end() - 12, indices.end()),
              c.open ? segment(c.nodes - 1, c.nodes - 2) : segment(0, c.nodes - 1));

    // The finish quad only on an open track; one marker per slot, each with its own colour.
    EXPECT_NE(map.getStartLine(), nullptr);
    EXPECT_EQ(map.getFinishLine() != nullptr, c.open);
    EXPECT_EQ(map.getWorld()->getChildCount(), 1 + 1 + 1 + (c.open ? 1 : 0) + 3);
    for (int i = 0; i < 3; ++i) slots.node(i).setColor(static_cast<int>(0xFF000000u | i));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(slots.node(i).getMesh(), nullptr);
        EXPECT_EQ(slots.node(i).getMesh()->getVertexBuffer()->getDefaultColor(),
                  static_cast<int>(0xFF000000u | i));
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedTracks, MiniMapRibbon,
                         ::testing::Values(RibbonCase{12, false}, RibbonCase{12, true}, RibbonCase{2, false},
                                           RibbonCase{3, true}));

// The profile across a straight road along +x: offsets to the right land at smaller z, the dark
// band is in the middle and the outer edges are transparent; the start quad is half a unit long
// and three either side, at the start point.
TEST(MiniMap, ProfileAndStartQuadOnAStraightRoad) {
    NonUniformSpline spline;
    for (int i = 0; i < 3; ++i) spline.addNode((5 + 10 * i) * ONE, 0, 7 * ONE, 0, 0, 0, 0);
    spline.buildSpline(false);
    Slots none(0);
    MiniMap map;
    map.create(&spline, true, true, 0, spline.getMaxDistance(), none.objects);

    const std::vector<short> ribbon = positionsOf(map.getRibbon());
    const double laterals[6] = {-2.5, -1.1, -0.7, 0.7, 1.1, 2.5};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(ribbon[3 * j], 5 * 64) << j;
        EXPECT_NEAR(ribbon[3 * j + 1], (7 - laterals[j]) * 64, 1) << j;
        EXPECT_EQ(ribbon[3 * j + 2], 0) << j;
    }
    signed char colours[24];
    m3g::VertexArray* colourArray = map.getRibbon()->getVertexBuffer()->colors;
    colourArray->get(0, 6, colours);
    const int alphas[6] = {0, 255, 255, 255, 255, 0};
    const int greys[6] = {0x9F, 0x9F, 0x7F, 0x7F, 0x9F, 0x9F};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(static_cast<unsigned char>(colours[4 * j]), greys[j]) << j;
        EXPECT_EQ(static_cast<unsigned char>(colours[4 * j + 3]), alphas[j]) << j;
    }

    const std::vector<short> quad = positionsOf(map.getStartLine());
    EXPECT_EQ(quad, (std::vector<short>{32, -192, 128, -32, -192, 128, 32, 192, 128, -32, 192, 128}));
    int translation[3];
    map.getStartLine()->getTranslationx(translation);
    EXPECT_EQ(translation[0], (5 * ONE) << 6);
    EXPECT_EQ(translation[2], 0);
    EXPECT_EQ(translation[1], (7 * ONE) << 6);
    ASSERT_NE(map.getFinishLine(), nullptr);
    map.getFinishLine()->getTranslationx(translation);
    EXPECT_NEAR(translation[0] / 65536.0, 25 * 64, 0.1);
}

// A refused track leaves fewer than two nodes: no ribbon (a closed chain of fewer than two nodes
// would size its strip negative), but every slot still gets its marker.
TEST(MiniMap, TooFewNodesMakeNoRibbonButMarkers) {
    for (int nodes : {0, 1}) {
        for (bool open : {false, true}) {
            auto spline = ring(nodes, 10.0, !open);
            Slots slots(2);
            MiniMap map;
            map.create(spline.get(), open, true, 0, 0, slots.objects);
            EXPECT_EQ(map.getRibbon(), nullptr) << nodes << open;
            EXPECT_NE(slots.node(0).getMesh(), nullptr) << nodes << open;
            EXPECT_NE(slots.node(1).getMesh(), nullptr) << nodes << open;
        }
    }
}

// Places, turns, colours and shows the marker; ignores everything before it has a mesh.
TEST(MiniMapNode, DrivesItsMarkerAndIgnoresCallsWithoutOne) {
    MiniMapNode empty;
    empty.setTranslationx(ONE, ONE);
    empty.setOrientationx(90 * ONE);
    empty.setColor(0);
    empty.setRenderingEnable(false);
    EXPECT_EQ(empty.getMesh(), nullptr);

    NonUniformSpline spline;
    Slots slots(1);
    MiniMap map;
    map.create(&spline, false, false, 0, 0, slots.objects);
    MiniMapNode& node = slots.node(0);
    m3g::Mesh* mesh = node.getMesh();
    node.setTranslationx(3 * ONE, -2 * ONE);
    int translation[3];
    mesh->getTranslationx(translation);
    EXPECT_EQ(translation[0], (3 * ONE) << 6);
    EXPECT_EQ(translation[1], (-2 * ONE) << 6);
    EXPECT_EQ(translation[2], 0);
    // -90 degrees about +z: the quaternion (0, 0, -sin 45, cos 45).
    node.setOrientationx(90 * ONE);
    float quaternion[4];
    mesh->getOrientationQuat(quaternion);
    EXPECT_NEAR(quaternion[2], -std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(quaternion[3], std::sqrt(0.5), 1e-3);
    node.setRenderingEnable(false);
    EXPECT_FALSE(mesh->renderingEnabled);
}

// ---- the map drawn by Mesa

using Rgba = std::array<int, 4>;

constexpr int kViewX = 412;
constexpr int kViewY = 150;
constexpr int kViewSize = 300;
constexpr Rgba kBackground{0, 0, 160, 255};
constexpr Rgba kDark{0x7F, 0x7F, 0x7F, 255};
constexpr Rgba kLight{0x9F, 0x9F, 0x9F, 255};
constexpr Rgba kPlayer{255, 0, 0, 255};

class MiniMapPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m3gtest::headlessView()->isInitialized());
        g3d = held(new m3g::Graphics3DIPhone());
        target = held(new midp::GraphicsIPhoneGLES(nullptr));
        frameworktest::resetQuadEngine().graphics3D = g3d;
    }
    void TearDown() override {
        g3d->releaseTarget();
        frameworktest::resetQuadEngine();
    }

    void clear() {
        g3d->bindTarget(target);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g3d->releaseTarget();
    }

    // The window pixel (top-left origin) where the map shows the world point (x, z) (world
    // units) when centred on (cx, cz), turned by yaw degrees, at the zoom: the inverse of the
    // map's camera, mirrored in x, 960 map units (of 1/64 world unit) high at zoom 1.
    static std::array<int, 2> onScreen(double x, double z, double cx, double cz, double yaw, double zoom) {
        const double dx = (x - cx) * 64;
        const double dz = (z - cz) * 64;
        const double a = yaw * PI / 180;
        const double rx = dx * std::cos(a) - dz * std::sin(a);
        const double ry = dx * std::sin(a) + dz * std::cos(a);
        const double k = 960 * zoom;
        return {static_cast<int>(kViewX + (0.5 - rx / k) * kViewSize),
                static_cast<int>(kViewY + (0.5 - ry / k) * kViewSize)};
    }

    static Rgba pixel(std::array<int, 2> at) {
        unsigned char rgba[4] = {};
        glReadPixels(at[0], 599 - at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    static ::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(actual[i] - expected[i]) > tolerance) {
                return ::testing::AssertionFailure()
                       << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not ("
                       << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Pixels of the viewport in the colour.
    static int countOf(Rgba colour) {
        std::vector<unsigned char> rgba(4 * kViewSize * kViewSize);
        glReadPixels(kViewX, 600 - kViewY - kViewSize, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (near({rgba[i], rgba[i + 1], rgba[i + 2], 255}, colour, 8)) ++count;
        }
        return count;
    }

    m3gtest::Held held;
    m3g::Graphics3DIPhone* g3d = nullptr;
    midp::GraphicsIPhoneGLES* target = nullptr;
};

// A generated loop with three markers, centred on the player's car: the dark centre band between
// lighter bands fading out at the edge, the player's marker at the centre, markers the same size
// on screen at zoom 1.0 and 2.0, and the engine's viewport given back.
TEST_F(MiniMapPicture, LoopWithThreeMarkers) {
    auto spline = ring(48, 20.0, true);
    Slots slots(3);
    MiniMap map;
    map.create(spline.get(), false, true, 0, 0, slots.objects);

    // The player at node 0 (20, 0), heading +z; a rival four units behind, a third car across
    // the ring.
    midp::array<int> position(3);
    midp::array<int> none;
    const int behind = spline->getMaxDistance() - 4 * ONE;
    spline->getPositionAndTangent(behind, position, none, none);
    const Rgba colours[3] = {kPlayer, {0, 255, 0, 255}, {255, 255, 0, 255}};
    const int places[3][2] = {{20 * ONE, 0}, {position[0], position[2]}, {-20 * ONE, 0}};
    for (int i = 0; i < 3; ++i) {
        slots.node(i).setTranslationx(places[i][0], places[i][1]);
        slots.node(i).setColor(
            static_cast<int>(0xFF000000u | colours[i][0] << 16 | colours[i][1] << 8 | colours[i][2]));
    }

    int playerPixels[2] = {};
    const double zooms[2] = {1.0, 2.0};
    for (int z = 0; z < 2; ++z) {
        clear();
        g3d->setViewport(0, 0, 1024, 600);
        map.render(target, fixed(zooms[z]), 20 * ONE, 0, 0, kViewX, kViewY, kViewSize, kViewSize);
        EXPECT_EQ(g3d->getViewportX(), 0);
        EXPECT_EQ(g3d->getViewportWidth(), 1024);
        EXPECT_EQ(g3d->getViewportHeight(), 600);
        if (const char* dir = std::getenv("VOSKET_PICTURE_DIR"))
            platform::screen::captureCurrentFrame(std::string(dir) + "/minimap-zoom" + std::to_string(z + 1) +
                                                  ".png");

        EXPECT_TRUE(near(pixel({kViewX + kViewSize / 2, kViewY + kViewSize / 2}), kPlayer, 2)) << zooms[z];
        // Three units ahead of the car on the ring: the road's centre, its lighter band and its
        // faded edge, offset along the ring's radius.
        const double angle = 3.0 / 20.0;
        const auto across = [&](double lateral) {
            return pixel(onScreen((20.0 + lateral) * std::cos(angle), (20.0 + lateral) * std::sin(angle),
                                  20.0, 0.0, 0.0, zooms[z]));
        };
        EXPECT_TRUE(near(across(0.0), kDark, 3)) << zooms[z];
        EXPECT_TRUE(near(across(1.1), kLight, 8)) << zooms[z];
        EXPECT_TRUE(near(across(-1.1), kLight, 8)) << zooms[z];
        EXPECT_TRUE(near(across(2.45), kBackground, 12)) << zooms[z];
        EXPECT_TRUE(near(across(-2.45), kBackground, 12)) << zooms[z];
        // Outside the viewport nothing is drawn.
        EXPECT_TRUE(near(pixel({kViewX - 5, kViewY + kViewSize / 2}), kBackground, 0));
        playerPixels[z] = countOf(kPlayer);
    }
    EXPECT_GT(playerPixels[0], 200);
    EXPECT_NEAR(playerPixels[1], playerPixels[0], playerPixels[0] / 20);
}

}  // namespace
