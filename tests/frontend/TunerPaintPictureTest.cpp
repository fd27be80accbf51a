// The tuner shop's paint page drawn by Mesa on a headless 1024 x 600 picture: the hue, saturation
// and brightness bars laid along their knobs' tracks, their colours probed along each bar. The
// picture is written to the build folder for a look.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/tables/UpgradeTree.h"
#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "tests/frontend/SceneMenuTunerProbe.h"
#include "tests/runtime/GLContextFixture.h"
#include "track/CarModel.h"

namespace {

using Probe = SceneMenuTestAccess::Tuner;

constexpr int CAR = 0;
constexpr int KNOBS[3] = {377, 379, 381};
constexpr int TOLERANCE = 40;  // summed over the three channels: the gradients are interpolated

class TunerPaintPicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    static int difference(Rgba a, int r, int g, int b) {
        return std::abs(a[0] - r) + std::abs(a[1] - g) + std::abs(a[2] - b);
    }
};

// A red car, its hue knob then dragged to green: the brightness knob sits at the top of its track,
// the saturation knob at the bottom. Down each bar: the hues from red round to red, white to the
// pure hue, white to black.
TEST_F(TunerPaintPicture, ThreeBarsShowTheirGradientsAlongTheTracks) {
    startMenu(SceneMenu::STATE_MAIN_MENU);
    ASSERT_TRUE(loadHere());
    engine().purchaseCareerCar(CAR);
    engine().rmsSetActiveCarIndex(CAR);
    engine().rmsSetCarColor(CAR, static_cast<int>(0xFFFF0000u));
    SceneMenu& m = menu();
    // The garage shows the player's red car.
    m.getGarage().loadCar(CAR + 1);
    Probe::open(m, SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_MAIN_MENU);
    Probe::selectGroup(m, engine(), UpgradeType::VISUAL, 1);
    Probe::open(m, SceneMenu::STATE_PAINT_JOB, SceneMenu::STATE_TUNER_SHOP_SUBMENU);
    ASSERT_TRUE(framesUntil([&] { return m.getPhase() == SceneMenu::PHASE_ACTIVE; }, 200));
    // The hue knob dragged a third down: the car turns green.
    const QuadEffectManager& quads = engine().m_quads;
    const auto track = Probe::paintTrack(m);
    ASSERT_GT(track.range, 100);
    m.pointerPressed(quads.getMeshX(KNOBS[0]), quads.getMeshY(KNOBS[0]), 0, 0);
    m.pointerDragged(quads.getMeshX(KNOBS[0]), track.top + track.range / 3, 0);
    m.pointerReleased(quads.getMeshX(KNOBS[0]), track.top + track.range / 3, 0);
    frames(10);
    const int hue = track.range / 3 * 360 / track.range;
    int green[3];
    SceneMenu::convertHSVtoRGB(green, hue, 100, 100);
    drawOver({0, 0, 0, 255});
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/tuner_paint.png");

    EXPECT_TRUE(quads.getGroupVisible(28));
    EXPECT_TRUE(quads.getGroupVisible(52));  // the item's name and price
    EXPECT_EQ(
        m.getGarage().getCarModel()->getCarColor(),
        static_cast<int>(0xFF000000u | static_cast<unsigned>(green[0] << 16 | green[1] << 8 | green[2])));
    // Fractions of the track (in 1/20) away from the knobs, and the colour each bar shows there.
    struct Sample {
        int bar;
        int twentieths;
    } samples[] = {{0, 3}, {0, 10}, {0, 16}, {1, 2}, {1, 10}, {2, 10}, {2, 18}};
    for (const Sample& p : samples) {
        SCOPED_TRACE(std::to_string(p.bar) + " at " + std::to_string(p.twentieths) + "/20");
        const int offset = track.range * p.twentieths / 20;
        int rgb[3] = {255, 255, 255};
        if (p.bar == 0) SceneMenu::convertHSVtoRGB(rgb, offset * 360 / track.range, 100, 100);
        if (p.bar == 1) SceneMenu::convertHSVtoRGB(rgb, hue, offset * 100 / track.range, 100);
        if (p.bar == 2) SceneMenu::convertHSVtoRGB(rgb, 0, 0, 100 - offset * 100 / track.range);
        const Rgba seen = pixel(quads.getMeshX(KNOBS[p.bar]), track.top + offset);
        EXPECT_LE(difference(seen, rgb[0], rgb[1], rgb[2]), TOLERANCE)
            << int(seen[0]) << " " << int(seen[1]) << " " << int(seen[2]);
    }
    // Beside a bar the picture is not the bar's colour: the bars are no wider than their tracks.
    const Rgba beside = pixel(quads.getMeshX(KNOBS[0]) + 40, track.top + track.range / 2);
    EXPECT_GT(difference(beside, 0, 255, 255), TOLERANCE);
}

}  // namespace
