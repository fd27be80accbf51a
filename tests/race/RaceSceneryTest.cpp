// The sample folder's race scenery loaded through the engine's loaders the way the race loads it:
// the district scenes' piece library, the props of objects.m3g by the object table, the sky domes
// and maps by the track table, the camera rig's two points through its shots, the countdown's
// digits by its beeps, the helicopter's rotors, the rain and the lightning.

#include <gtest/gtest.h>

#include <set>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/AnimationManager3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/Mesh.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Loads the race's scenery resources and checks that their node trees, appearances and animated
// poses have the shape the race relies on. The fixture fills the engine's track, spline, car and
// object tables, the appearance library and the 3D animation data before each test. Tests that
// depend on a track make it current first, because the engine's resource id getters answer for the
// current track. The animation tests bind a player to a loaded rig, start a shot, jump to a time
// and read the resulting pose back from the nodes. Loaded nodes and images are released by the
// test that loaded them.
constexpr int ONE = 65536;
constexpr int RES_CAMERA_RIG = 4, RES_COUNTDOWN = 2, RES_CHOPPER = 38, RES_CHOPPER_LIGHTS = 39;
constexpr int RES_RAIN = 64, RES_LIGHTNING_FIRST = 47, RES_OBJECTS_TEXTURE = 114;
// About 0.0128 world units to one rig unit, so the chase eye's 0.72 behind the car is about 56 rig
// units.
constexpr float RIG_UNIT = 838.0f / 65536.0f;  // the race's scale of the rig's points

class RaceScenery : public EngineFixtureOn<::testing::Test> {
protected:
    void SetUp() override {
        EngineFixtureOn<::testing::Test>::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure in the base set-up
        // has to be checked here before the engine is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine().loadTrackData());
        ASSERT_TRUE(engine().loadSplineData());
        ASSERT_TRUE(engine().loadCarData());
        ASSERT_TRUE(engine().loadObjectData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
        ASSERT_TRUE(engine().getAnimationManager3D().loadAnimFile(resources()));
    }
    ResourceManager& resources() { return engine().getResourceManager(); }

    // One track of each environment, in environment order.
    std::vector<int> trackPerEnvironment() {
        // -1 marks an environment that no track has claimed; it stays in the result if none does.
        std::vector<int> tracks(engine().getNumEnvironments(), -1);
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            // Finding a track's environment makes that track current, so the last track is current
            // on return and callers must load the one they want again.
            engine().loadTrack(t);
            // The first track of an environment wins; later ones find the slot already taken.
            if (tracks[engine().getTrackEnvironment()] < 0) tracks[engine().getTrackEnvironment()] = t;
        }
        return tracks;
    }
    // The point of a node in the rig root's space, in world units as the race scales it.
    static std::array<float, 3> rigPoint(m3g::Node* node, m3g::Node* root) {
        m3g::Transform t;
        // An EXPECT, since the fatal ASSERT macros can't be used in a function that returns a
        // value.
        EXPECT_TRUE(node->getTransformTo(root, &t));
        // The node's own origin, with w = 1 so that the transform's translation counts.
        float v[4] = {0, 0, 0, 1};
        t.transform(v, 4);
        return {v[0] * RIG_UNIT, v[1] * RIG_UNIT, v[2] * RIG_UNIT};
    }
};

// Searches depth first in child order and tests the node itself before its children. Gives null
// when the tree holds no mesh.
m3g::Mesh* firstMesh(m3g::Node* node) {
    if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(node)) return mesh;
    if (auto* group = m3g::m3g_cast<m3g::Group>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i) {
            if (m3g::Mesh* mesh = firstMesh(group->getChild(i))) return mesh;
        }
    }
    return nullptr;
}

TEST_F(RaceScenery, EveryDistrictHoldsAPieceLibraryTheTrackFilesCanCopy) {
    std::set<int> scenes;
    for (int track : trackPerEnvironment()) {
        ASSERT_GE(track, 0);
        engine().loadTrack(track);
        // A set, so two environments that share one scene count once and the final check for five
        // fails.
        scenes.insert(engine().getTrackEnvironmentResID());
        midp::array<m3g::Object3D*> roots = resources().loadM3GFile(engine().getTrackEnvironmentResID());
        ASSERT_EQ(roots.length, 1) << ResourceManager::getFileName(engine().getTrackEnvironmentResID());
        auto* world = m3g::m3g_cast<m3g::World>(roots[0]);
        ASSERT_NE(world, nullptr);
        // Four parts a road piece and two more for each straight that can hold a crossing.
        EXPECT_GE(world->getChildCount(), 4 * engine().getNumSplinePieces());
        for (int i = 0; i < world->getChildCount(); ++i) {
            auto* child = m3g::m3g_cast<m3g::Group>(world->getChild(i));
            ASSERT_NE(child, nullptr) << i;
            ASSERT_GE(child->getChildCount(), 1) << i;
            // What the race does with a piece: a duplicate of the child's first child.
            auto* piece = m3g::m3g_cast<m3g::Mesh>(child->getChild(0)->duplicate());
            ASSERT_NE(piece, nullptr) << i;
            // Holds the duplicate for the length of the check; the DECREF at the end of the loop
            // gives this reference back.
            piece->_incRef();
            // One tenth in 16.16 fixed point: 65536 / 10 = 6553.
            AppEngine::setScalex(piece, ONE / 10);
            AppEngine::helperCommitMesh(piece);
            EXPECT_NE(piece->getAppearance(0), nullptr) << i;
            midp::DECREF(piece);
        }
        // Released last, because the world and the children read above hang from these roots.
        for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
    }
    EXPECT_EQ(scenes.size(), 5u);
}

TEST_F(RaceScenery, EveryObjectTypeWithAMeshGetsItsPreparedProp) {
    m3g::Image2D* master = resources().cachedLoadM3GImage2D(RES_OBJECTS_TEXTURE);
    ASSERT_NE(master, nullptr);
    int props = 0;
    for (int type = 0; type < engine().getNumObjectTypes(); ++type) {
        const int mesh = engine().getObjectMesh(type);
        // Object types without a mesh are skipped and don't count as props.
        if (mesh == -1) continue;
        m3g::Node* node = resources().cachedLoadMergedM3GNode(mesh);
        ASSERT_NE(node, nullptr) << "type " << type;
        AppEngine::helperApplyTexture(node, master);
        AppEngine::helperApplyObjectAppearance(node);
        AppEngine::helperCommitMesh(node);
        m3g::Mesh* first = firstMesh(node);
        ASSERT_NE(first, nullptr) << "type " << type;
        // Compares pointers: the mesh must carry the library's own opaque appearance, not an equal
        // copy.
        EXPECT_EQ(first->getAppearance(0),
                  AppEngine::getLibraryAppearance(AppEngine::OBJECT_APPEARANCE_OPAQUE))
            << "type " << type;
        midp::DECREF(node);
        ++props;
    }
    EXPECT_GE(props, 25);
    midp::DECREF(master);
}

TEST_F(RaceScenery, EveryEnvironmentHasItsSkyDomeSkyAndReflection) {
    for (int track : trackPerEnvironment()) {
        engine().loadTrack(track);
        m3g::Node* dome = resources().cachedLoadMergedM3GNode(engine().getTrackSkyDomeGeomResID());
        ASSERT_NE(m3g::m3g_cast<m3g::Group>(dome), nullptr)
            << "track " << track;  // the lightning hangs under it
        ASSERT_NE(firstMesh(dome), nullptr);
        for (int image : {engine().getTrackSkyDomeTextureResID(), engine().getTrackEnvironmentMapResID()}) {
            m3g::Image2D* picture = resources().loadM3GImage2D(image);
            EXPECT_NE(picture, nullptr) << ResourceManager::getFileName(image);
            midp::DECREF(picture);
        }
        midp::DECREF(dome);
    }
}

TEST_F(RaceScenery, CameraShotsStartAwayFromTheCarAndEndAtTheChaseCamera) {
    m3g::Node* rig = resources().loadM3GNode(RES_CAMERA_RIG);
    ASSERT_NE(rig, nullptr);
    auto* target = m3g::m3g_cast<m3g::Node>(rig->find(10));
    auto* eye = m3g::m3g_cast<m3g::Node>(rig->find(11));
    ASSERT_NE(target, nullptr);
    ASSERT_NE(eye, nullptr);
    AnimPlayer3D player(engine().getAnimationManager3D());
    player.setNode(rig);
    // The race's intro shots blend back into the chase camera: eye 0.72 behind and 0.32 above the
    // car, looking 1.0 ahead.
    for (int shot : {14, 26, 27, 36, 48}) {
        SCOPED_TRACE(shot);
        player.startAnim(shot, true, false);
        player.setAnimTime(0);
        const auto start = rigPoint(eye, rig);
        // Sums the offsets along the three axes from the chase eye (0, 0.32, -0.72). A start at
        // (0.5, 0.62, -0.42) gives 0.5 + 0.3 + 0.3 = 1.1 and passes, though it is only about 0.66
        // away in a straight line.
        EXPECT_GT(std::abs(start[0]) + std::abs(start[1] - 0.32f) + std::abs(start[2] + 0.72f), 1.0f);
        // The duration belongs to the shot just started, so it is read after startAnim.
        player.setAnimTime(player.getAnimDuration());
        const auto end = rigPoint(eye, rig);
        const auto look = rigPoint(target, rig);
        EXPECT_NEAR(end[0], 0.0f, 0.01f);
        EXPECT_NEAR(end[1], 0.32f, 0.01f);
        EXPECT_NEAR(end[2], -0.72f, 0.01f);
        EXPECT_NEAR(look[2], 1.0f, 0.01f);
    }
    // The shots that hold look at the car from outside it.
    for (int shot : {17, 19, 23, 25, 31, 33}) {
        player.startAnim(shot, true, false);
        // Samples the beginning, the middle and the end of the shot.
        for (int time : {0, player.getAnimDuration() / 2, player.getAnimDuration()}) {
            player.setAnimTime(time);
            const auto e = rigPoint(eye, rig), t = rigPoint(target, rig);
            const float d = std::hypot(e[0] - t[0], e[1] - t[1], e[2] - t[2]);
            EXPECT_GT(d, 1.0f) << "shot " << shot << " at " << time;
        }
    }
    // Unbinds the rig before its reference is dropped, as the player lives until the end of the
    // test.
    player.setNode(nullptr);
    midp::DECREF(rig);
}

TEST_F(RaceScenery, CountdownShowsOneDigitFromEachBeep) {
    m3g::Node* countdown = resources().loadM3GNode(RES_COUNTDOWN);
    ASSERT_NE(countdown, nullptr);
    auto* group = m3g::m3g_cast<m3g::Group>(countdown);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getChildCount(), 4);
    AnimPlayer3D player(engine().getAnimationManager3D());
    player.setNode(countdown);
    player.startAnim(47, true, false);
    // Lists the children whose first mesh is enabled for rendering; the flag is read from the
    // mesh, not from the child above it.
    auto shown = [&] {
        std::vector<int> digits;
        for (int i = 0; i < 4; ++i) {
            if (firstMesh(group->getChild(i))->renderingEnabled) digits.push_back(i);
        }
        return digits;
    };
    // The race beeps at 150, 1375, 2600 and 3825 ms: 3, 2, 1, GO.
    const int beeps[] = {150, 1375, 2600, 3825};
    for (int k = 0; k < 4; ++k) {
        // Samples 100 ms after each beep: 250, 1475, 2700 and 3925 ms.
        player.setAnimTime(beeps[k] + 100);
        // The braces make a list holding just k, so a previous digit that is still visible fails
        // the check too.
        EXPECT_EQ(shown(), std::vector<int>{k}) << "after beep " << k;
    }
    // 50 ms before the first beep, when no digit may show yet.
    player.setAnimTime(100);
    EXPECT_TRUE(shown().empty());
    player.setAnimTime(player.getAnimDuration() - 40);
    EXPECT_EQ(shown(), std::vector<int>{3}) << "GO holds to the end";
    player.setNode(nullptr);
    midp::DECREF(countdown);
}

TEST_F(RaceScenery, HelicopterRainAndLightningLoadWithTheNodesTheRaceDresses) {
    m3g::Node* chopper = resources().loadM3GNode(RES_CHOPPER);
    ASSERT_NE(m3g::m3g_cast<m3g::Group>(chopper), nullptr);
    for (int rotor : {200, 201}) EXPECT_NE(m3g::m3g_cast<m3g::Node>(chopper->find(rotor)), nullptr) << rotor;
    // The rotors turn with the helicopter's timeline.
    auto* main = m3g::m3g_cast<m3g::Node>(chopper->find(200));
    m3g::Transform a, b;
    chopper->animate(1000);
    main->getCompositeTransform(&a);
    chopper->animate(1040);
    main->getCompositeTransform(&b);
    float ma[16], mb[16];
    a.get(ma);
    b.get(mb);
    // Elements 0 and 2 are the x and z terms of the matrix's first row, which change when the
    // rotor turns about y. At unit scale, a turn from 0 to 10 degrees gives about 0.015 + 0.174 =
    // 0.19, above the limit.
    EXPECT_GT(std::abs(ma[0] - mb[0]) + std::abs(ma[2] - mb[2]), 0.1f);
    midp::DECREF(chopper);
    std::vector<int> others = {RES_CHOPPER_LIGHTS, RES_RAIN};
    // Eight lightning models with consecutive ids, 47 to 54.
    for (int i = 0; i < 8; ++i) others.push_back(RES_LIGHTNING_FIRST + i);
    for (int id : others) {
        m3g::Node* node = resources().loadM3GNode(id);
        EXPECT_NE(firstMesh(node), nullptr) << ResourceManager::getFileName(id);
        midp::DECREF(node);
    }
}

}  // namespace
