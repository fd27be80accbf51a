// The track layout loader and the visibility window: generated layout files
// over the sample spline and object tables, damaged files, and every sample
// track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/Mesh.h"
#include "m3g/World.h"
#include "race/SceneGame.h"
#include "race/TrackLayout.h"
#include "tests/engine/EngineFixture.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

namespace {

constexpr int ONE = 65536;
constexpr double SEAM = 1.001;
// Sample pieces of splines.bin: straights of 20 and 80, a right bend of rating
// 1 through 90 degrees and one of rating 3 through 90 degrees.
constexpr int STRAIGHT_20 = 1;
constexpr int STRAIGHT_80 = 3;
constexpr int BEND_1_90 = 12;
constexpr int BEND_3_90 = 16;

// The file identifier of a game identifier: its first entry in the track
// lookups.
int fileId(int value) {
    for (int i = 0; i < TrackLayout::KIND_COUNT; ++i) {
        if (ResourceManager::TRACK_SECTION_LOOKUPS[i] == value) return i;
    }
    return -1;
}

// A layout file as stored: kinds are file identifiers.
struct RawSection {
    float x = 0, z = 0;
    int rotation = 0, flags = 0, kind = 0;
    std::vector<std::pair<int, int>> pieces;  // (kind, child)
};
struct RawObject {
    int x = 0, z = 0, yaw = 0, kind = 0;
};
struct RawLayout {
    std::vector<RawSection> sections;
    std::vector<RawObject> objects;
    int sectionCount = -1;  // -1: the number of sections
    int objectCount = -1;   // -1: the number of objects

    std::vector<signed char> bytes() const {
        std::vector<signed char> out;
        auto put = [&out](unsigned value, int size) {
            for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<signed char>(value >> (8 * i)));
        };
        auto putFloat = [&put](float f) {
            unsigned u;
            std::memcpy(&u, &f, 4);
            put(u, 4);
        };
        put(sectionCount < 0 ? sections.size() : sectionCount, 1);
        for (const RawSection& s : sections) {
            putFloat(s.x);
            putFloat(s.z);
            put(s.rotation, 2);
            put(s.flags, 2);
            put(s.kind, 2);
            put(s.pieces.size(), 1);
            for (auto [kind, child] : s.pieces) put(kind, 2), put(child, 2);
        }
        put(objectCount < 0 ? objects.size() : objectCount, 2);
        for (const RawObject& o : objects) put(o.x, 4), put(o.z, 4), put(o.yaw, 2), put(o.kind, 2);
        return out;
    }
};

RawSection section(float x, float z, int rotation, int flags, int spline,
                   std::vector<std::pair<int, int>> pieces = {}) {
    RawSection s{x, z, rotation, flags, fileId(spline), {}};
    for (auto [code, child] : pieces) s.pieces.push_back({fileId(code), child});
    return s;
}

RawObject object(double x, double z, int yaw, int type) {
    return {static_cast<int>(std::lround(x * ONE)), static_cast<int>(std::lround(z * ONE)), yaw,
            fileId(type)};
}

midp::array<signed char> toArray(const std::vector<signed char>& bytes) {
    midp::array<signed char> out(static_cast<long long>(bytes.size()));
    if (!bytes.empty()) std::memcpy(&out[0], bytes.data(), bytes.size());
    return out;
}

// A piece library whose children hold one mesh each with the blending given
// (-1: a bare mesh that is not in a group).
m3g::World* pieceLibrary(std::initializer_list<int> blendings) {
    auto* world = new m3g::World();
    midp::INCREF(world);
    for (int blending : blendings) {
        auto* mesh = new m3g::Mesh();
        mesh->setSubmeshCount(1);
        auto* appearance = new m3g::Appearance();
        auto* mode = new m3g::CompositingMode();
        mode->setBlending(blending < 0 ? m3g::CompositingMode::REPLACE : blending);
        appearance->setCompositingMode(mode);
        mesh->setAppearance(0, appearance);
        if (blending < 0) {
            world->addChild(mesh);
        } else {
            auto* holder = new m3g::Group();
            holder->addChild(mesh);
            world->addChild(holder);
        }
    }
    return world;
}

class TrackTest : public EngineFixtureOn<::testing::Test> {
protected:
    void SetUp() override {
        EngineFixtureOn::SetUp();
        ASSERT_TRUE(engine().loadSplineData());
        ASSERT_TRUE(engine().loadTrackData());
        ASSERT_TRUE(engine().loadCarData());
        ASSERT_TRUE(engine().loadObjectData());
    }

    // A scene on a track of the sample table that is point to point (or a
    // circuit).
    SceneGame* makeScene(bool pointToPoint) {
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            const bool p2p = (engine().getTrackFlags(t) & AppEngine::TRACK_FLAG_POINT_TO_POINT) != 0;
            if (p2p == pointToPoint) {
                engine().loadTrack(t);
                break;
            }
        }
        m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        return m_scene.get();
    }
    void TearDown() override {
        m_scene.reset();
        EngineFixtureOn::TearDown();
    }

    std::unique_ptr<SceneGame> m_scene;
};

// The world point of a piece point in a section placed at (x0, z0), turned and
// maybe mirrored.
std::array<double, 3> placed(double x0, double z0, int rotation, bool mirrored, double x, double y,
                             double z) {
    const double a = -rotation * std::numbers::pi / 180.0;
    const double rx = x * std::cos(a) + z * std::sin(a);
    const double rz = -x * std::sin(a) + z * std::cos(a);
    return {x0 + (mirrored ? -SEAM : SEAM) * rx, y, z0 + SEAM * rz};
}

TEST_F(TrackTest, SectionsArePlacedTurnedAndMirroredWithTheirRatingsAndRectangles) {
    struct Case {
        int rotation;
        int flags;
    };
    for (Case c : {Case{0, 0}, Case{90, 0}, Case{-135, 2}, Case{0, 1}, Case{90, 1}, Case{270, 5}}) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flags " << c.flags);
        SceneGame* scene = makeScene(true);
        RawLayout raw;
        raw.sections = {section(12.5f, -40.0f, c.rotation, c.flags, BEND_1_90)};
        ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "placed.bin", nullptr));

        const bool mirrored = c.flags & 1;
        NonUniformSpline* spline = scene->getTrackSpline();
        const midp::array<midp::array<int>> nodes = engine().getSplineNodes(BEND_1_90);
        ASSERT_EQ(spline->getNodeCount(), nodes.length);
        midp::array<int> at(3);
        for (int n = 0; n < nodes.length; ++n) {
            auto want = placed(12.5, -40.0, c.rotation, mirrored, nodes[n][0] / 65536.0,
                               nodes[n][1] / 65536.0, nodes[n][2] / 65536.0);
            spline->getNodePosition(n, at);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i] / 65536.0, want[i], 2e-3) << "node " << n;
            EXPECT_EQ(spline->getNodeCornerRating(n), mirrored ? -1 : 1);
            EXPECT_EQ(spline->getNodeFlags(n), c.flags);
            EXPECT_EQ(spline->getSectionAtNode(n), 0);
        }
        // The rectangle holds the piece's box as placed.
        const midp::array<int> box = engine().getSplineBoundingBox(BEND_1_90);
        double minX = 1e9, minZ = 1e9, maxX = -1e9, maxZ = -1e9;
        for (int bx : {0, 2}) {
            for (int bz : {1, 3}) {
                auto p = placed(12.5, -40.0, c.rotation, mirrored, box[bx] / 65536.0, 0, box[bz] / 65536.0);
                minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
                minZ = std::min(minZ, p[2]), maxZ = std::max(maxZ, p[2]);
            }
        }
        const BoundingRectangle* rect = scene->getTrackSectionBoundingRect(0);
        ASSERT_NE(rect, nullptr);
        EXPECT_NEAR(rect->minX / 65536.0, minX, 2e-3);
        EXPECT_NEAR(rect->minZ / 65536.0, minZ, 2e-3);
        EXPECT_NEAR(rect->maxX / 65536.0, maxX, 2e-3);
        EXPECT_NEAR(rect->maxZ / 65536.0, maxZ, 2e-3);
        EXPECT_EQ(scene->getTrackSectionBoundingRect(1), nullptr);
        m_scene.reset();
    }
}

TEST_F(TrackTest, PiecesAreCopiedWithTheirLayersAndLightingIntoHiddenSectionGroups) {
    SceneGame* scene = makeScene(true);
    m3g::World* library = pieceLibrary(
        {m3g::CompositingMode::REPLACE, m3g::CompositingMode::ALPHA, m3g::CompositingMode::ALPHA_ADD, -1});
    RawLayout raw;
    // Codes 92 and 112 light the section (0x201 | 0x88); child 3 holds no group,
    // child 9 is past the library.
    raw.sections = {section(0, 0, 0, 0, STRAIGHT_20, {{92, 0}, {112, 1}, {1, 2}, {1, 3}, {1, 9}}),
                    section(0, 20.02f, 0, 0, STRAIGHT_20, {{1, 0}})};
    ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "pieces.bin", library));

    ASSERT_EQ(scene->getTrackSectionCount(), 2);
    ASSERT_NE(scene->getTrackGroup(), nullptr);
    EXPECT_EQ(scene->getTrackGroup()->getChildCount(), 2);
    m3g::Group* first = scene->getTrackSectionGroup(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->renderingEnabled);
    ASSERT_EQ(first->getChildCount(), 3);
    EXPECT_EQ(scene->getTrackSectionGroup(1)->getChildCount(), 1);
    for (int i = 0; i < 3; ++i) {
        float scale[3];
        static_cast<m3g::Mesh*>(first->getChild(i))->getScale(scale);
        EXPECT_NEAR(scale[0], 0.1f, 1e-4f);
    }
    struct Want {
        int layer;
        bool depthWrite;
    };
    const Want wants[] = {
        {0, true}, {SceneGame::PIECE_LAYER_ALPHA, true}, {SceneGame::PIECE_LAYER_ADDITIVE, false}};
    for (int i = 0; i < 3; ++i) {
        m3g::Appearance* appearance = static_cast<m3g::Mesh*>(first->getChild(i))->getAppearance(0);
        EXPECT_EQ(appearance->layer, wants[i].layer) << i;
        EXPECT_EQ(appearance->compositingMode->isDepthWriteEnabled(), wants[i].depthWrite) << i;
        EXPECT_TRUE(appearance->compositingMode->isDepthTestEnabled()) << i;
    }
    NonUniformSpline* spline = scene->getTrackSpline();
    EXPECT_EQ(spline->getNodeLightingFlags(0), 0x289);
    EXPECT_EQ(spline->getNodeLightingFlags(spline->getNodeCount() - 1), 0);
    midp::DECREF(library);

    // Without an environment world the sections stay bare but keep their lighting.
    SceneGame* bare = makeScene(true);
    ASSERT_TRUE(bare->loadTrackLayout(toArray(raw.bytes()), "pieces.bin", nullptr));
    EXPECT_EQ(bare->getTrackSectionGroup(0)->getChildCount(), 0);
    EXPECT_EQ(bare->getTrackSpline()->getNodeLightingFlags(0), 0x289);
}

// A point-to-point road of two straights of 80 heading along -x (turned 90
// degrees right): at distance d and lateral l a point lies at (-d, -l).
RawLayout westRoad() {
    RawLayout raw;
    raw.sections = {section(0, 0, 90, 0, STRAIGHT_80), section(-80.08f, 0, 90, 0, STRAIGHT_80)};
    return raw;
}

TEST_F(TrackTest, PlacedObjectsComeBackAtTheirLateralOffsetAndDistance) {
    SceneGame* scene = makeScene(true);
    RawLayout raw = westRoad();
    struct Placed {
        double distance, lateral;
        int type, section;
    };
    const Placed placedObjects[] = {
        {30.0, 1.0, 19, 0}, {100.0, -0.5, 28, 1}, {79.5, 1.75, 12, 0}, {150.0, 0.0, 40, 1}};
    for (const Placed& p : placedObjects) raw.objects.push_back(object(-p.distance, -p.lateral, 7, p.type));
    raw.objects.push_back(object(-40.0, 30.0, 0, 20));  // beside every rectangle
    raw.objects.push_back(object(-40.0, 0.0, 0, 100));  // outside the object table: dropped
    ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "objects.bin", nullptr));

    ASSERT_EQ(scene->getPlacedObjectCount(), 5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(scene->getPlacedObjectDistance(i) / 65536.0, placedObjects[i].distance, 0.01);
        EXPECT_NEAR(scene->getPlacedObjectLateral(i) / 65536.0, placedObjects[i].lateral, 0.01);
        EXPECT_EQ(scene->getPlacedObjectSection(i), placedObjects[i].section);
        EXPECT_EQ(scene->getPlacedObjectKind(i), placedObjects[i].type);
        EXPECT_EQ(scene->getPlacedObjectYaw(i), 7);
        EXPECT_FALSE(scene->isPlacedObjectSpawned(i));
    }
    EXPECT_EQ(scene->getPlacedObjectSection(4), -1);
    EXPECT_EQ(scene->getPlacedObjectKind(4), 20);
    // The wrecks a chasedown asks for: the cars placed on the track (here the police car).
    EXPECT_EQ(SceneGameTestAccess::chasedownWreckTarget(*scene), 1);
}

TEST_F(TrackTest, StartAndFinishLines) {
    struct Case {
        const char* what;
        bool pointToPoint;
        std::vector<RawObject> objects;
        double start, finish;  // -1: the spline's length
    };
    const Case cases[] = {
        {"point to point with both lines",
         true,
         {object(-5, 0, 0, 19), object(-20, 0, 0, 45), object(-140, 0, 0, 46)},
         20,
         140},
        {"point to point without lines", true, {object(-5, 0, 0, 19)}, 0, -1},
        {"point to point with a start only", true, {object(-20, 0, 0, 45)}, 20, -1},
        {"circuit", false, {object(-20, 0, 0, 45), object(-140, 0, 0, 46)}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneGame* scene = makeScene(c.pointToPoint);
        RawLayout raw = westRoad();
        raw.objects = c.objects;
        ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "lines.bin", nullptr));
        const int length = scene->getTrackSpline()->getMaxDistance();
        EXPECT_NEAR(scene->getStartDistance() / 65536.0, c.start, 0.01);
        if (c.finish < 0) {
            EXPECT_EQ(scene->getFinishDistance(), length);
        } else {
            EXPECT_NEAR(scene->getFinishDistance() / 65536.0, c.finish, 0.01);
        }
        m_scene.reset();
    }
}

TEST_F(TrackTest, APointBelongsToTheFirstSectionHoldingItUnlessTheHintHoldsIt) {
    SceneGame* scene = makeScene(true);
    RawLayout raw = westRoad();
    ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "sections.bin", nullptr));
    const BoundingRectangle* first = scene->getTrackSectionBoundingRect(0);
    const int seamX = first->minX;  // the sections' rectangles overlap about the seam
    EXPECT_EQ(scene->determineObjectTrackSection(seamX, 0), 0);
    EXPECT_EQ(scene->determineObjectTrackSection(seamX, 0, 1), 1);
    EXPECT_EQ(scene->determineObjectTrackSection(-10 * ONE, 0, 1), 0);
    EXPECT_EQ(scene->determineObjectTrackSection(-10 * ONE, first->maxZ + 1), -1);
}

TEST_F(TrackTest, ADamagedFileIsRefusedWithOneLineAndLeavesAnEmptyTrack) {
    RawLayout good = westRoad();
    good.sections[0].pieces = {{fileId(1), 0}};
    good.objects = {object(-30, 1, 0, 19), object(-100, 0, 0, 45)};

    auto manySections = [](int count, int spline) {
        RawLayout raw;
        for (int i = 0; i < count; ++i) raw.sections.push_back(section(0, 20.0f * i, 0, 0, spline));
        return raw;
    };
    struct Case {
        const char* what;
        std::function<RawLayout()> make;
    };
    const Case cases[] = {
        {"128 sections", [&] { return manySections(128, 0); }},
        {"501 nodes", [&] { return manySections(32, STRAIGHT_80); }},  // 16 nodes each
        {"no sections", [&] { return manySections(0, 0); }},
        {"a section kind past the lookups",
         [&] {
             RawLayout r = good;
             r.sections[1].kind = 695;
             return r;
         }},
        {"a piece kind past the lookups",
         [&] {
             RawLayout r = good;
             r.sections[0].pieces[0].first = 0xFFFF;
             return r;
         }},
        {"an object kind past the lookups",
         [&] {
             RawLayout r = good;
             r.objects[1].kind = 0x8000;
             return r;
         }},
        {"a spline past the spline table",
         [&] {
             RawLayout r = good;
             r.sections[0].kind = fileId(engine().getNumSplinePieces());
             return r;
         }},
        {"a negative object count",
         [&] {
             RawLayout r = good;
             r.objectCount = 0xFFFF;
             return r;
         }},
        {"more sections than written",
         [&] {
             RawLayout r = good;
             r.sectionCount = 3;
             return r;
         }},
        {"more objects than written",
         [&] {
             RawLayout r = good;
             r.objectCount = 3;
             return r;
         }},
    };
    // Every case refused; so is every cut of the good file short of its end.
    std::vector<std::pair<std::string, std::vector<signed char>>> files;
    for (const Case& c : cases) files.push_back({c.what, c.make().bytes()});
    const std::vector<signed char> whole = good.bytes();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        files.push_back(
            {"cut at " + std::to_string(cut), std::vector<signed char>(whole.begin(), whole.begin() + cut)});
    }
    SceneGame* scene = makeScene(true);
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(scene->loadTrackLayout(toArray(whole), "good.bin", nullptr));
        ASSERT_EQ(scene->getTrackSectionCount(), 2);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(scene->loadTrackLayout(toArray(bytes), "damaged.bin", nullptr));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.rfind("damaged.bin", 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_EQ(scene->getTrackSectionCount(), 0);
        EXPECT_EQ(scene->getTrackGroup()->getChildCount(), 0);
        EXPECT_EQ(scene->getPlacedObjectCount(), 0);
        EXPECT_EQ(scene->getStartDistance(), 0);
        scene->updateTrackVisibility(0, SceneGame::TRACK_LOOK_BEHIND_F);  // nothing to show
    }
}

TEST_F(TrackTest, TheWindowShowsTheSectionsAroundTheReferenceAndWrapsOnACircuit) {
    // A square circuit: per side three straights of 20 and a right bend of rating
    // 3 (sections 20.02, 20.02, 20.02 and 15.36 long), 16 sections, 301.7 in all.
    SceneGame* scene = makeScene(false);
    RawLayout raw;
    float x = 0, z = 0;
    const float side = 60.06f + 9.83f * 1.001f;
    for (int s = 0; s < 4; ++s) {
        const int heading = 90 * s;
        const float dx = -std::sin(heading * std::numbers::pi_v<float> / 180),
                    dz = std::cos(heading * std::numbers::pi_v<float> / 180);
        for (int k = 0; k < 3; ++k)
            raw.sections.push_back(
                section(x + dx * 20.02f * k, z + dz * 20.02f * k, heading, 0, STRAIGHT_20));
        raw.sections.push_back(section(x + dx * 60.06f, z + dz * 60.06f, heading, 0, BEND_3_90));
        // The bend ends a radius ahead and a radius to the right.
        x += dx * side - dz * 9.83f * 1.001f;
        z += dz * side + dx * 9.83f * 1.001f;
    }
    ASSERT_TRUE(scene->loadTrackLayout(toArray(raw.bytes()), "square.bin", nullptr));
    ASSERT_NEAR(scene->getTrackSpline()->getMaxDistance() / 65536.0, 301.7, 0.5);

    struct Case {
        double reference, behind;
        std::set<int> visible;
    };
    const Case cases[] = {
        {0.0, 5.0, {15, 0, 1, 2, 3}},    {160.0, 5.0, {8, 9, 10, 11}}, {160.0, 12.0, {7, 8, 9, 10, 11}},
        {280.0, 5.0, {14, 15, 0, 1, 2}}, {160.0, 5.0, {8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        scene->updateTrackVisibility(static_cast<int>(c.reference * ONE), static_cast<int>(c.behind * ONE));
        for (int s = 0; s < 16; ++s) {
            EXPECT_EQ(scene->getTrackSectionGroup(s)->renderingEnabled, c.visible.count(s) == 1)
                << "section " << s;
        }
    }
}

TEST_F(TrackTest, EverySampleTrackLoadsWithTheLengthOfTheTrackTable) {
    for (int t = 0; t < engine().getNumTracks(); ++t) {
        engine().loadTrack(t);
        const char* name = ResourceManager::getFileName(engine().getTrackDataResID());
        SCOPED_TRACE(name);
        auto scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        testing::internal::CaptureStderr();
        scene->loadTrack(engine().getTrackDataResID(), engine().getTrackEnvironmentResID());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_GT(scene->getTrackSectionCount(), 0);
        const int length = scene->getTrackSpline()->getMaxDistance();
        EXPECT_NEAR(length / 65536.0, engine().getTrackDistance(t) / 65536.0, 0.05);
        const bool pointToPoint = engine().getTrackFlags(t) & AppEngine::TRACK_FLAG_POINT_TO_POINT;
        if (pointToPoint) {
            EXPECT_GT(scene->getStartDistance(), 0);
            EXPECT_LT(scene->getStartDistance(), scene->getFinishDistance());
            EXPECT_LT(scene->getFinishDistance(), length);
        } else {
            EXPECT_EQ(scene->getStartDistance(), 0);
            EXPECT_EQ(scene->getFinishDistance(), length);
        }
        for (int i = 0; i < scene->getPlacedObjectCount(); ++i)
            EXPECT_GE(scene->getPlacedObjectSection(i), 0) << i;
    }
}

}  // namespace
