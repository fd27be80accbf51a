// The HUD's bars drawn by Mesa on the headless 1024 x 600 window with the sample quads and their
// pictures: the busted meter, the nitro gauge's two halves and the hot car's damage bar. Each
// bar is found where the quad layout puts it (its meshes' positions read at run time), and each
// picture is compared with the same HUD drawn with the bar empty or without the bar's meshes, so
// that only the fill counts. The pictures are written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/QuadEffectManager.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/TestPaths.h"
#include "tests/race/HudProbe.h"
#include "tests/race/RacePicture.h"
#include "track/TrackObject.h"

namespace {

using Probe = SceneGameTestAccess::Hud;
constexpr int ONE = 1 << 16;
constexpr int W = 1024, H = 600;
constexpr int BUSTED_BAR = 139, DAMAGE_BAR = 119;
constexpr int DRIFT_PANEL = 136, DRIFT_DIAL = 140, DRIFT_NEEDLE = 141;
constexpr int SCOPE_NITRO_LOW = 8, SCOPE_NITRO_HIGH = 16;

struct Box {
    int x0, x1, y0, y1;  // x0 <= x < x1, y0 <= y < y1
};

class HudPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        // The HUD's words in the engine's fonts, drawn into this fixture's target.
        engine().loadTextSDKStrings();
        engine().initTempStringBuffers();
        SDKUtils::setGraphics(target);
        // The pictures of every region the race's quads show, the cop panels' own ones too.
        QuadEffectManager& q = engine().m_quads;
        const auto raceGroup = [&](int group) {
            for (; group >= 0; group = q.groups()[group].m_parent) {
                if (group >= SceneGame::QUAD_GROUP_HUD_BASE && group <= 13) return true;
            }
            return false;
        };
        for (int group = 0; group < q.groups().length; ++group) {
            if (!raceGroup(group)) continue;
            const QuadGroup& g = q.groups()[group];
            for (int m = g.m_firstMesh; m < g.m_firstMesh + g.m_meshCount; ++m)
                loadSampleRegionPicture(q.meshes()[m].m_textureIndex);
        }
        for (int texture : {73, 74, 75, 76}) loadSampleRegionPicture(texture);
    }
    void TearDown() override {
        m_scene.reset();
        SDKUtils::setGraphics(nullptr);
        RacePicture::TearDown();
    }

    // A scene of the event type with its HUD quads, racing, the player in slot 0.
    SceneGame& race(int eventType) {
        engine().getQuickRaceEvent().m_type = static_cast<signed char>(eventType);
        m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
        TrackObject* player = m_scene->getAllObjects()[0];
        player->init(TrackObject::TYPE_PLAYER);
        Probe::playerCar(*m_scene) = player;
        Probe::state(*m_scene) = SceneGame::STATE_MAIN;
        return *m_scene;
    }
    QuadEffectManager& quads() { return engine().m_quads; }

    // The HUD over black, with the meshes listed hidden; written to the picture folder when named.
    Frame hud(const std::vector<int>& hidden = {}, const char* name = nullptr) {
        for (int m : hidden) quads().setMeshVisible(m, false);
        target->setClip(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_scene->renderHUD(target);
        for (int m : hidden) quads().setMeshVisible(m, true);
        if (name) platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        return frame();
    }

    // Whether the bar covers the box (much of it changed by the bar) or leaves it alone (next to
    // none of it changed); the art may have patches that match what lies under it.
    static ::testing::AssertionResult covers(const Frame& with, const Frame& without, Box box, bool covered) {
        const double share = changed(with, without, box);
        if (covered ? share > 0.4 : share < 0.05) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << share << " of the box changed";
    }
    // The share (0..1) of the box's pixels that differ between the two pictures.
    static double changed(const Frame& a, const Frame& b, Box box) {
        int n = 0, all = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                const unsigned char *p = at(a, x, y), *q = at(b, x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24 ? 1 : 0;
                ++all;
            }
        }
        return all ? static_cast<double>(n) / all : 0.0;
    }
    // The mesh's inside, a few pixels in from its edges, as part of it from fraction f0 to f1 of
    // its width.
    Box inside(int mesh, double f0 = 0.0, double f1 = 1.0) {
        const int l = quads().getMeshLeft(mesh), w = quads().getMeshWidth(mesh);
        return {l + static_cast<int>(w * f0) + 3, l + static_cast<int>(w * f1) - 3,
                quads().getMeshTop(mesh) + 3, quads().getMeshBottom(mesh) - 3};
    }
    // The visible loaded meshes of a quad scope.
    std::vector<int> scopeMeshes(int scope) {
        std::vector<int> out;
        for (int m = 0; m < quads().meshes().length; ++m) {
            const QuadMesh& mesh = quads().meshes()[m];
            if ((mesh.m_scope & scope) && mesh.m_node && mesh.m_visible) out.push_back(m);
        }
        return out;
    }

    // Pixels of a picture's box that pass the test, by their angle around a point (degrees
    // anticlockwise from 3 o'clock, as the screen shows them) and their distance from it.
    struct Polar {
        double degrees, radius;
    };
    template <class Pick>
    static std::vector<Polar> pixelsAround(const Frame& f, Box box, int cx, int cy, Pick pick) {
        std::vector<Polar> out;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                if (!pick(at(f, x, y))) continue;
                out.push_back(
                    {std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi, std::hypot(x - cx, y - cy)});
            }
        }
        return out;
    }

    std::unique_ptr<SceneGame> m_scene;
};

TEST_F(HudPicture, TheBustedMeterFillsFromTheLeftOverNineSeconds) {
    SceneGame& scene = race(Event::TYPE_COP_TAKEOUT);
    quads().updateAnim(SceneGame::QUAD_ANIM_POLICE_METER, 60000);  // the meter shown
    ASSERT_GT(quads().getMeshWidth(BUSTED_BAR), 40);
    const Box left = inside(BUSTED_BAR, 0.0, 0.4), right = inside(BUSTED_BAR, 0.6, 1.0);
    Probe::bustedMeter(scene) = 0;
    const Frame empty = hud({}, "hud_busted_0.png");
    Probe::bustedMeter(scene) = 4500;
    const Frame half = hud({}, "hud_busted_4500.png");
    Probe::bustedMeter(scene) = 9000;
    const Frame full = hud({}, "hud_busted_9000.png");
    EXPECT_TRUE(covers(half, empty, left, true)) << "half way: the left";
    EXPECT_TRUE(covers(half, empty, right, false)) << "half way: not the right";
    EXPECT_TRUE(covers(full, empty, left, true)) << "caught: the left";
    EXPECT_TRUE(covers(full, empty, right, true)) << "caught: the right";
    // Nothing of the bar is drawn at 0: without the bar's pass the picture is the same.
    const Frame none = hud({BUSTED_BAR, BUSTED_BAR - 1});
    EXPECT_TRUE(covers(empty, none, inside(BUSTED_BAR), false));
}

TEST_F(HudPicture, TheNitroGaugeFillsItsFirstHalfThenItsSecondFromTheBottom) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    const std::vector<int> high = scopeMeshes(SCOPE_NITRO_HIGH);
    Probe::nitroGauge(scene) = 30 * ONE;  // the usable fill shows
    const std::vector<int> low = scopeMeshes(SCOPE_NITRO_LOW);
    ASSERT_FALSE(low.empty()) << "the gauge's first half";
    ASSERT_FALSE(high.empty()) << "the gauge's second half";
    // The gauge stands 52/300 of the height tall on its base 66/300 down; 50 units fill it.
    const int base = H * 66 / 300, bar = H * 52 / 300;
    int x0 = 0, x1 = W;
    for (int m : {low.back(), high[0]}) {
        x0 = std::max(x0, quads().getMeshLeft(m) + 2);
        x1 = std::min(x1, quads().getMeshRight(m) - 2);
    }
    ASSERT_LT(x0, x1) << "the two halves overlap across";
    const int fill30 = bar * 30 / 50;                       // pixels of 30 units
    const Box bottom{x0, x1, base - fill30 + 3, base - 3};  // filled from 30 units on
    const Box top{x0, x1, base - bar + 3, base - fill30 - 3};

    // An empty gauge draws no fill.
    Probe::nitroGauge(scene) = 0;
    const Frame empty = hud({}, "hud_nitro_0.png");
    Probe::nitroGauge(scene) = 30 * ONE;
    const Frame low30 = hud({}, "hud_nitro_30.png");
    EXPECT_TRUE(covers(low30, empty, bottom, true)) << "30 units: the first half's lower part";
    EXPECT_TRUE(covers(low30, empty, top, false)) << "and nothing above it";

    Probe::nitroGauge(scene) = 80 * ONE;
    const Frame full80 = hud({}, "hud_nitro_80.png");
    EXPECT_TRUE(covers(full80, empty, bottom, true));
    EXPECT_TRUE(covers(full80, empty, top, true)) << "80 units fill the whole bar";
    // The bottom 30 units are the second half's, the rest the first half's.
    const Frame lowOnly = hud(high);
    EXPECT_TRUE(covers(lowOnly, empty, bottom, false));
    EXPECT_TRUE(covers(lowOnly, empty, top, true));
}

TEST_F(HudPicture, TheHotCarDamageBarIsFullUndamagedAndEmptyAtTheThreshold) {
    engine().getQuickRaceEvent().m_hotCarHealthLimit = 40 * ONE;
    SceneGame& scene = race(Event::TYPE_HOT_CAR);
    ASSERT_GT(quads().getMeshWidth(DAMAGE_BAR), 40);
    TrackObject* player = scene.getPlayerCar();
    const Box left = inside(DAMAGE_BAR, 0.0, 0.4), right = inside(DAMAGE_BAR, 0.6, 1.0);
    const struct {
        int health;
        const char* name;
        bool left, right;
    } cases[] = {{100 * ONE, "hud_damage_none.png", true, true},
                 {70 * ONE, "hud_damage_half.png", false, true},
                 {40 * ONE, "hud_damage_threshold.png", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << (c.health >> 16));
        player->setHealthPercentageF(c.health);
        const Frame with = hud({}, c.name);
        const Frame without = hud({DAMAGE_BAR});
        EXPECT_TRUE(covers(with, without, left, c.left)) << "left";
        EXPECT_TRUE(covers(with, without, right, c.right)) << "right";
    }
}

// While a drift runs, its gauge shows the needle where the drift's needle stands: straight up at
// 0, turned to the left for the car's nose to the left (+1.0), and always between the red marks
// the dial shows at both limits. Without a drift no gauge shows.
TEST_F(HudPicture, TheDriftGaugeShowsTheNeedleBetweenItsMarksWhileADriftRuns) {
    SceneGame& scene = race(Event::TYPE_SPRINT);
    const Box gauge{quads().getMeshLeft(DRIFT_DIAL), quads().getMeshRight(DRIFT_DIAL),
                    quads().getMeshTop(DRIFT_DIAL), quads().getMeshBottom(DRIFT_DIAL)};
    ASSERT_GT(gauge.x1 - gauge.x0, 100) << "the sample's drift gauge";
    const int cx = quads().getMeshX(DRIFT_NEEDLE), cy = quads().getMeshY(DRIFT_NEEDLE);
    const auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] < 130; };
    const auto red = [](const unsigned char* p) { return p[0] > 200 && p[1] < 100 && p[2] < 100; };

    Probe::driftState(scene) = SceneGame::DRIFT_NONE;
    const Frame none = hud();
    EXPECT_TRUE(pixelsAround(none, gauge, cx, cy, yellow).empty()) << "no needle without a drift";
    EXPECT_TRUE(pixelsAround(none, gauge, cx, cy, red).empty()) << "nor marks";

    const struct {
        int state, needleF;
        double degrees;  // where the needle points
        const char* name;
    } cases[] = {{SceneGame::DRIFT_RUNNING, 0, 90, "hud_drift_needle_0.png"},
                 {SceneGame::DRIFT_RUNNING, ONE / 2, 120, "hud_drift_needle_left.png"},
                 {SceneGame::DRIFT_DISPLAY_SHOWN, -ONE / 2, 60, "hud_drift_needle_right.png"},
                 {SceneGame::DRIFT_WAITING_FOR_MESSAGE, ONE, 150, "hud_drift_needle_left_limit.png"},
                 {SceneGame::DRIFT_DISPLAY_SLIDING_IN, -ONE, 30, "hud_drift_needle_right_limit.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe::driftState(scene) = c.state;
        Probe::driftNeedle(scene) = c.needleF;
        const Frame f = hud({}, c.name);
        // The marks: red at both ends of the needle's sweep, none between.
        const std::vector<Polar> marks = pixelsAround(f, gauge, cx, cy, red);
        ASSERT_FALSE(marks.empty()) << "the marks";
        double lo = 360, hi = -360;
        for (const Polar& p : marks) {
            lo = std::min(lo, p.degrees);
            hi = std::max(hi, p.degrees);
        }
        EXPECT_NEAR(lo, 30, 6);
        EXPECT_NEAR(hi, 150, 6);
        for (const Polar& p : marks) EXPECT_TRUE(p.degrees < 45 || p.degrees > 135) << p.degrees;
        // The needle: its tip, the yellow pixel furthest from the pivot, reaches the dial's band.
        const std::vector<Polar> needle = pixelsAround(f, gauge, cx, cy, yellow);
        ASSERT_FALSE(needle.empty()) << "the needle";
        const Polar tip = *std::max_element(
            needle.begin(), needle.end(), [](const Polar& a, const Polar& b) { return a.radius < b.radius; });
        EXPECT_GT(tip.radius, 60);
        EXPECT_NEAR(tip.degrees, c.degrees, 4);
        EXPECT_TRUE(lo - 2 <= tip.degrees && tip.degrees <= hi + 2) << "between the marks";
    }
    // Once the drift has ended its display closes and the gauge is gone.
    Probe::driftState(scene) = SceneGame::DRIFT_DISPLAY_CLOSING;
    EXPECT_TRUE(pixelsAround(hud(), gauge, cx, cy, yellow).empty());
}

// The drift event's panel counts what the race counts: a running drift's points once it has run
// long enough to pay (the race's end pays them), as paid points show; not before, and not once a
// bump has lost them. A drift ended as the race ends leaves the panel's score where it was, which
// the results then show.
TEST_F(HudPicture, TheDriftPanelsScoreIsWhatTheRaceCountsAndStaysSoAtTheEnd) {
    SceneGame& scene = race(Event::TYPE_DRIFT_MODE);
    const int h = H;
    const int left = quads().getMeshLeft(DRIFT_PANEL), right = quads().getMeshRight(DRIFT_PANEL);
    const int scoreBaseline = quads().getMeshTop(DRIFT_PANEL) + h * 21 / 320 + h / 20;
    const Box score{left + 2, right - 2, scoreBaseline - 18, scoreBaseline + 5};
    // The panel's score line alone differs between these.
    const auto panel = [&](int paid, int state, int time, int pointsF) {
        Probe::driftPaid(scene) = paid;
        Probe::driftState(scene) = state;
        Probe::driftTime(scene) = time;
        Probe::driftPoints(scene) = pointsF;
        return hud();
    };
    const Frame paid316 = panel(316, SceneGame::DRIFT_NONE, 0, 0);
    const Frame nothing = panel(0, SceneGame::DRIFT_NONE, 0, 0);
    ASSERT_GT(changed(paid316, nothing, score), 0.01) << "the figures differ";

    // 316 points of a drift that has run 2 s, its score display shown: counted like 316 paid.
    EXPECT_EQ(changed(panel(0, SceneGame::DRIFT_DISPLAY_SHOWN, 2000, 316 * ONE + ONE / 3), paid316, score),
              0.0);
    EXPECT_EQ(changed(panel(0, SceneGame::DRIFT_WAITING_FOR_MESSAGE, 2000, 316 * ONE), paid316, score), 0.0);
    // Added to the drifts paid before it.
    EXPECT_EQ(changed(panel(100, SceneGame::DRIFT_DISPLAY_SHOWN, 2000, 216 * ONE), paid316, score), 0.0);
    // A drift of 1500 ms or less would pay nothing yet.
    EXPECT_EQ(changed(panel(0, SceneGame::DRIFT_RUNNING, 1500, 316 * ONE), nothing, score), 0.0);
    // A bump loses the drift: the score falls back to what was paid.
    panel(0, SceneGame::DRIFT_DISPLAY_SHOWN, 2000, 316 * ONE);
    scene.cancelDriftMiniGame();
    EXPECT_EQ(changed(hud(), nothing, score), 0.0);

    // The race ends with a drift of 316 running: it pays what the panel showed.
    const Frame last = panel(0, SceneGame::DRIFT_DISPLAY_SHOWN, 2000, 316 * ONE);
    EXPECT_EQ(changed(last, paid316, score), 0.0);
    scene.endDriftMiniGame();
    EXPECT_EQ(scene.driftScore(), 316) << "the results' drift score";
    EXPECT_EQ(changed(hud({}, "hud_drift_panel_end.png"), last, score), 0.0);
}

TEST_F(HudPicture, TheMiniMapDrawsTheTrackInItsCornerWhileRacing) {
    // A loaded circuit race with one rival.
    Event& event = engine().getQuickRaceEvent();
    event.m_type = Event::TYPE_CIRCUIT;
    event.m_opponentCars = midp::array<int>(1);
    event.m_opponentCars[0] = 1;
    loadCircuitTrack();
    m_scene = std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    SceneGame& scene = *m_scene;
    loadAndStart(scene);
    if (HasFatalFailure()) return;
    ASSERT_NE(scene.getMiniMap(), nullptr);
    Probe::state(scene) = SceneGame::STATE_MAIN;
    for (int i = 0; i < scene.getAllObjects().length; ++i) {
        TrackObject* o = scene.getAllObjects()[i];
        if (!o->isInitialised()) continue;
        o->updateWorldPos();
        o->updateNodes();
    }
    // The map's box: 9/480 W, 9/320 H, 90/480 W by 90/320 H.
    const Box map{W * 9 / 480 + 2, W * 99 / 480 - 2, H * 9 / 320 + 2, H * 99 / 320 - 2};
    const Box beside{W * 99 / 480 + 4, W * 99 / 480 + 120, H * 9 / 320 + 2, H * 99 / 320 - 2};
    scene.updateHUD(0);  // racing: the map is asked for
    const Frame with = hud({}, "hud_map.png");
    const Frame without = hud();  // the mask of the frame before is spent
    EXPECT_GT(changed(with, without, map), 0.05) << "the track's ribbon in the box";
    EXPECT_TRUE(covers(with, without, beside, false)) << "and nothing of it beside the box";

    // The whole frame for a look: the race with its HUD.
    scene.render3D(target);
    scene.updateHUD(0);
    scene.renderHUD(target);
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/hud_race.png");
}

}  // namespace
