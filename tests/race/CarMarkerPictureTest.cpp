// The rivals' place markers of a loaded sample race, drawn by Mesa on the headless 1024 x 600
// window: over a rival's roof by the race's own 3D pass (render3D) from the chase camera behind the
// player, and at the screen's bottom edge by the quad layer for a rival further behind. Each marker
// is found as what changes when it is hidden. A marker reads as its picture in the sample's
// health-bar texture does, never mirrored; and one over a rival between the camera and the player
// shows no larger than one over a rival level with the player. The pictures are written to the
// build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Image2D.h"
#include "m3g/Node.h"
#include "platform/screen/Capture.h"
#include "race/SceneGame.h"
#include "tests/TestPaths.h"
#include "tests/race/CameraProbe.h"
#include "tests/race/RacePicture.h"
#include "tests/race/SceneGameTestAccess.h"
#include "track/CarModel.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

// The race indicator nodes (the screen's markers in the quad layer), by race position.
struct SceneGameTestAccess::Markers {
    static m3g::Node* indicator(SceneGame& s, int place) {
        return place < s.m_raceIndicatorNodes.length ? s.m_raceIndicatorNodes[place] : nullptr;
    }
};

namespace {

using Probe = SceneGameTestAccess::Camera;
constexpr int ONE = 1 << 16;
// The rival's place, whose marker shows a 3: a digit whose strokes lie on its right.
constexpr int THIRD = 2;
// The sample's health-bar texture (resource 124) holds marker k (1-8) in the 32-pixel cell of
// column (k - 1) % 4 and row (k - 1) / 4 below the bar's two 16-pixel rows.
constexpr int HEALTH_BAR_TEXTURE = 124;
constexpr int MARKER_CELL = 32, MARKER_CELLS_TOP = 32;
// The furthest a rival behind shows its marker over its car (0.3), and the chase camera.
constexpr int BEHIND_OVER_THE_CAR_F = 19659;
constexpr double CHASE_BEHIND = 0.72, CHASE_ABOVE = 0.32;

// Where a marker shows and how its digit leans: the marker's box, and the mean of the digit's
// white pixels from the middle of the digit's own box, as a share of the digit's width. A 3 leans
// right (its strokes meet on the right); mirrored, left. The digit lies in the upper part of the
// arrow, inside the arrow's white outline.
struct Found {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    double lean = 0.0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    bool any() const { return x1 >= x0; }
};

// The lean of the white pixels (`white(x, y)`) inside the digit's part of the marker's box.
template <class White>
double digitLean(const Found& box, White white) {
    const int w = box.width(), h = box.height();
    int x0 = box.x1, x1 = box.x0 - 1, n = 0;
    double sum = 0;
    for (int y = box.y0 + h / 12; y <= box.y0 + h * 6 / 10; ++y) {
        for (int x = box.x0 + w * 3 / 20; x <= box.x1 - w * 3 / 20; ++x) {
            if (!white(x, y)) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            sum += x;
            ++n;
        }
    }
    return n > 0 ? (sum / n - (x0 + x1) / 2.0) / (x1 - x0 + 1) : 0.0;
}

class CarMarkerPicture : public RacePicture {
protected:
    void SetUp() override {
        RacePicture::SetUp();
        if (HasFatalFailure()) return;
        engine().setCarMarkersEnabled(true);
        // A circuit race with one rival, loaded and started, then racing.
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
        loadAndStart(*m_scene);
        if (HasFatalFailure()) return;
        SceneGameTestAccess::state(*m_scene) = SceneGame::STATE_MAIN;
        for (int i = 1; i < m_scene->getAllObjects().length && !m_rival; ++i) {
            TrackObject* o = m_scene->getAllObjects()[i];
            if (o->isInitialised() && o->isRacer()) m_rival = o;
        }
        ASSERT_NE(m_rival, nullptr);
        ASSERT_NE(m_rival->getCarModel(), nullptr);
        ASSERT_GT(m_rival->getCarModel()->getMarkerCount(), THIRD);
        m_straight = straightStretch();
        ASSERT_GE(m_straight, 0) << "the sample circuit has a straight";
    }
    void TearDown() override {
        m_scene.reset();
        RacePicture::TearDown();
    }

    // A spline distance with straight road from 1.0 behind it to 4.0 ahead: the rival stands
    // straight ahead or behind there.
    int straightStretch() const {
        const NonUniformSpline* spline = m_scene->getTrackSpline();
        const int length = spline->getMaxDistance();
        const auto straight = [&](int d) {
            return spline->getNodeCornerRating(spline->getNodeAtDistance(spline->normaliseDistance(d))) == 0;
        };
        for (int d = 0; d < length; d += ONE / 4) {
            bool all = true;
            for (int e = -ONE; e <= 4 * ONE && all; e += ONE / 8) all = straight(d + e);
            if (all) return d;
        }
        return -1;
    }

    // The player on the straight, the rival `aheadF` ahead of it (behind when negative) and
    // `besideF` to its side in the third place; the race shows the markers it wants and the chase
    // camera stands 0.72 behind the player and 0.32 above, looking at the road 1.0 ahead. The
    // player's car is hidden: only the rival's shows.
    void arrange(int aheadF, int besideF) {
        SceneGame& scene = *m_scene;
        TrackObject* player = scene.getPlayerCar();
        const NonUniformSpline* spline = scene.getTrackSpline();
        player->setSplineDistance(m_straight);
        player->setLateralPosF(0);
        m_rival->setSplineDistance(spline->normaliseDistance(m_straight + aheadF));
        m_rival->setLateralPosF(besideF);
        m_rival->setRacePos(THIRD);
        scene.updateTrackObjects(0);
        scene.updateAllNodes();
        player->setVisible(false);

        const int x = player->getWorldXF(), y = player->getWorldYF(), z = player->getWorldZF();
        const double tx = player->getOrientationXF(), tz = player->getOrientationZF();
        const double length = std::sqrt(tx * tx + tz * tz);
        ASSERT_GT(length, 0.0);
        const double dx = tx / length, dz = tz / length;
        const auto f = [](double v) { return static_cast<int>(v * ONE); };
        AppEngine::helperCreateLookAtTransform(&Probe::camera(scene), x - f(CHASE_BEHIND * dx),
                                               y + f(CHASE_ABOVE), z - f(CHASE_BEHIND * dz), x + f(dx), y,
                                               z + f(dz));
        scene.updateCameraFOV(0);
    }

    // The race's 3D pass with the rival's marker and without it: where the marker shows.
    Found overTheCar(const char* name) {
        CarModel* model = m_rival->getCarModel();
        EXPECT_TRUE(model->getStateFlags() & CarModel::STATE_MARKER) << "the race shows the marker";
        m_scene->render3D(target);  // the first pass uploads the textures
        m_scene->render3D(target);
        platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        const Frame with = frame();
        model->setVisibilityCarMarker(false);
        m_scene->render3D(target);
        const Frame without = frame();
        model->setVisibilityCarMarker(true);
        return find(with, without);
    }

    // The quad layer's pass over black with the race indicator of the rival's place and without.
    Found atTheEdge(const char* name) {
        m3g::Node* node = SceneGameTestAccess::Markers::indicator(*m_scene, THIRD);
        EXPECT_NE(node, nullptr);
        if (!node) return {};
        EXPECT_TRUE(node->renderingEnabled) << "the race shows the indicator";
        const auto pass = [&] {
            g3d->bindTarget(target);
            glClearColor(0, 0, 0, 1);
            glClearDepthf(1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            g3d->releaseTarget();
            engine().m_quads.render(target, 1);
        };
        pass();
        pass();
        platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/" + name);
        const Frame with = frame();
        node->setRenderingEnable(false);
        pass();
        const Frame without = frame();
        node->setRenderingEnable(true);
        return find(with, without);
    }

    static Found find(const Frame& with, const Frame& without) {
        const auto marker = [&](int x, int y) {
            const unsigned char *p = at(with, x, y), *q = at(without, x, y);
            return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
        };
        Found m{1024, -1, 600, -1};
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 1024; ++x) {
                if (!marker(x, y)) continue;
                m.x0 = std::min(m.x0, x);
                m.x1 = std::max(m.x1, x);
                m.y0 = std::min(m.y0, y);
                m.y1 = std::max(m.y1, y);
            }
        }
        if (!m.any()) return m;
        m.lean = digitLean(m, [&](int x, int y) {
            const unsigned char* p = at(with, x, y);
            return marker(x, y) && p[0] > 190 && p[1] > 190 && p[2] > 190;
        });
        return m;
    }

    // How the digit of the place's marker leans in the texture itself (the marker's opaque box).
    double atlasLean(int place) {
        m3g::Image2D* image = engine().getResourceManager().loadM3GImage2D(HEALTH_BAR_TEXTURE);
        EXPECT_NE(image, nullptr);
        if (!image) return 0.0;
        const int w = image->getWidth(), h = image->getHeight();
        const int bytes = image->getMipMapDataSize(0) / (w * h);
        EXPECT_EQ(bytes, 4) << "the markers' picture has its clear surround";
        const unsigned char* data = image->getMipMapData(0);
        const auto pixel = [&](int x, int y) {  // counted from the picture's top; stored bottom row first
            return data + (static_cast<size_t>(h - 1 - y) * w + x) * bytes;
        };
        const int left = (place % 4) * MARKER_CELL;
        const int top = MARKER_CELLS_TOP + (place / 4) * MARKER_CELL;
        Found box{w, -1, h, -1};
        for (int y = top; y < top + MARKER_CELL && bytes == 4; ++y) {
            for (int x = left; x < left + MARKER_CELL; ++x) {
                if (pixel(x, y)[3] < 128) continue;
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
        }
        const double lean = box.any()
                                ? digitLean(box,
                                            [&](int x, int y) {
                                                const unsigned char* p = pixel(x, y);
                                                return p[3] >= 128 && p[0] > 200 && p[1] > 200 && p[2] > 200;
                                            })
                                : 0.0;
        midp::DECREF(image);
        return lean;
    }

    std::unique_ptr<SceneGame> m_scene;
    TrackObject* m_rival = nullptr;
    int m_straight = -1;
};

// A rival's place reads as its picture does: over the roof of a rival ahead, over one close
// behind, and at the bottom edge for one further behind.
TEST_F(CarMarkerPicture, APlaceReadsAsItsPictureOverTheCarAndAtTheEdge) {
    const double picture = atlasLean(THIRD);
    ASSERT_GT(picture, 0.03) << "the 3 leans right in the texture";

    const struct {
        const char* name;
        int aheadF, besideF;
        bool edge;
    } cases[] = {{"race_marker_ahead.png", 2 * ONE, ONE / 5, false},
                 {"race_marker_close_behind.png", -BEHIND_OVER_THE_CAR_F, ONE / 5, false},
                 {"race_marker_edge.png", -2 * ONE, ONE / 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.aheadF, c.besideF);
        if (HasFatalFailure()) return;
        const Found m = c.edge ? atTheEdge(c.name) : overTheCar(c.name);
        ASSERT_TRUE(m.any()) << "the marker shows";
        EXPECT_GT(m.height(), 12) << "large enough to read";
        EXPECT_GT(m.lean, picture / 3) << "not mirrored: the 3's strokes on its right";
        if (c.edge) {
            EXPECT_GT(m.y1, 600 - 40) << "at the bottom edge";
        }
    }
}

// A marker's size on the screen is bounded: one over a rival between the camera and the player
// (up to 0.3 behind the player) is no larger than one over a rival level with the player, whatever
// the scale its distance gives; one ahead is smaller.
TEST_F(CarMarkerPicture, AMarkerCloseBehindIsNoLargerThanOneLevelWithThePlayer) {
    arrange(0, ONE / 5);
    if (HasFatalFailure()) return;
    const Found level = overTheCar("race_marker_level.png");
    ASSERT_TRUE(level.any());
    for (int behindF : {BEHIND_OVER_THE_CAR_F / 2, BEHIND_OVER_THE_CAR_F}) {
        SCOPED_TRACE(behindF);
        arrange(-behindF, ONE / 5);
        if (HasFatalFailure()) return;
        const Found close = overTheCar("race_marker_behind.png");
        ASSERT_TRUE(close.any());
        EXPECT_LE(close.height(), level.height() * 11 / 10) << "level: " << level.height();
        EXPECT_LE(close.width(), level.width() * 11 / 10) << "level: " << level.width();
    }
    arrange(3 * ONE, ONE / 5);
    if (HasFatalFailure()) return;
    const Found ahead = overTheCar("race_marker_ahead_3.png");
    ASSERT_TRUE(ahead.any());
    EXPECT_LT(ahead.height(), level.height());
}

}  // namespace
