// The garage menu as the front end draws it, by Mesa on a headless 1024 x 600 picture: the
// career's car parked in the 3D garage, seen through the car window's camera, with its floor
// reflection and the icon menu over it. The picture is written to the build folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/Capture.h"
#include "tests/TestPaths.h"
#include "tests/frontend/MenuPicture.h"
#include "track/CarModel.h"

namespace {

constexpr int SHOWN_CAR = 0;  // a shop car in red
const GLContextFixture::Rgba CLEAR = {255, 0, 255, 255};

class GaragePicture : public MenuPictureOn<MenuFixtureOn<GLContextFixture>> {
protected:
    using Frame = std::vector<Rgba>;
    // The front end over the clear colour, read back whole.
    Frame draw() {
        drawOver(CLEAR);
        Frame f(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) f[static_cast<size_t>(y) * kWidth + x] = pixel(x, y);
        return f;
    }
    // Pixels of the rows y0 .. y1 - 1 and columns x0 .. x1 - 1 that differ clearly.
    static int changed(const Frame& a, const Frame& b, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += difference(a[static_cast<size_t>(y) * kWidth + x],
                                b[static_cast<size_t>(y) * kWidth + x]) > 24;
        return n;
    }
};

TEST_F(GaragePicture, CarParkedInTheGarageWithItsFloorReflection) {
    AppEngine& e = engine();
    e.purchaseCareerCar(SHOWN_CAR);
    e.rmsSetActiveCarIndex(SHOWN_CAR);
    e.rmsSetGameExists(true);
    startMenu(SceneMenu::STATE_CAREER_GARAGE);
    ASSERT_TRUE(loadHere());
    ASSERT_EQ(menu().getState(), SceneMenu::STATE_CAREER_GARAGE);
    const SceneMenuGarage& garage = menu().getGarage();
    ASSERT_TRUE(framesUntil(
        [&] {
            return e.m_iconMenuState == AppEngine::ICON_MENU_IDLE && !menu().isCameraInterpolating() &&
                   garage.getTransState() == SceneMenuGarage::TRANS_PARKED;
        },
        300));
    ASSERT_EQ(garage.getLoadedCar(), SHOWN_CAR);
    CarModel* car = garage.getCarModel();
    CarModel* mirror = garage.getReflectionCarModel();
    ASSERT_TRUE(car != nullptr && mirror != nullptr);

    const Frame shown = draw();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/garage_menu.png");

    // The garage covers the window: no clear colour in the corners, above the car or at the sides.
    for (auto [x, y] :
         {std::pair{4, 4}, {kWidth - 5, 4}, {4, kHeight / 2}, {kWidth - 5, kHeight / 2}, {512, 60}})
        EXPECT_GT(difference(pixel(x, y), CLEAR), 90) << x << "," << y;

    // The car stands in the middle of the window in its own paint: hiding it changes the middle,
    // and there the car's colour shows.
    car->setVisibilityCar(false);
    const Frame noCar = draw();
    car->setVisibilityCar(true);
    const int cx0 = kWidth / 2 - 160, cx1 = kWidth / 2 + 160, cy0 = kHeight / 2 - 110, cy1 = kHeight / 2 + 60;
    EXPECT_GT(changed(shown, noCar, cx0, cx1, cy0, cy1), 8000) << "the car in the middle";
    const int paint = e.rmsGetCarColor(SHOWN_CAR);
    const int channels[3] = {(paint >> 16) & 0xFF, (paint >> 8) & 0xFF, paint & 0xFF};
    int strongest = 0;
    for (int c = 1; c < 3; ++c) strongest = channels[c] > channels[strongest] ? c : strongest;
    ASSERT_GT(2 * channels[strongest], channels[(strongest + 1) % 3] + channels[(strongest + 2) % 3] + 160)
        << "a clearly coloured paint";
    int painted = 0;
    for (int y = cy0; y < cy1; ++y) {
        for (int x = cx0; x < cx1; ++x) {
            // Lit or shaded, the body keeps its paint's strongest channel well above the others.
            const Rgba p = shown[static_cast<size_t>(y) * kWidth + x];
            painted +=
                p[strongest] > p[(strongest + 1) % 3] + 40 && p[strongest] > p[(strongest + 2) % 3] + 40;
        }
    }
    EXPECT_GT(painted, 2000) << "pixels in the body's paint";

    // The floor mirrors the car below it, and only below it.
    mirror->setVisibilityCar(false);
    const Frame noReflection = draw();
    mirror->setVisibilityCar(true);
    EXPECT_GT(changed(shown, noReflection, 0, kWidth, kHeight / 2, kHeight), 1000) << "the reflection";
    EXPECT_EQ(changed(shown, noReflection, 0, kWidth, 0, kHeight / 2 - 120), 0) << "nothing above the car";
}

// The purchase page over the alley: the statistics panel and, under the carousel, the purse with
// the career's cash and the car's price.
TEST_F(GaragePicture, BuyPageShowsTheStatisticsAndThePurse) {
    AppEngine& e = engine();
    e.purchaseCareerCar(SHOWN_CAR);
    e.rmsSetActiveCarIndex(SHOWN_CAR);
    e.rmsSetGameExists(true);
    e.awardCareerPrizeMoney(23456);
    startMenu(SceneMenu::STATE_GARAGE_BUY_CAR);
    ASSERT_TRUE(loadHere());
    ASSERT_TRUE(framesUntil([&] { return menu().getPhase() == SceneMenu::PHASE_ACTIVE; }, 100));
    frames(30);  // the carousel and the panel have slid in
    QuadEffectManager& quads = e.m_quads;
    ASSERT_TRUE(quads.getGroupVisible(SceneMenu::CAR_STAT_PANEL_GROUPS[0]));
    ASSERT_TRUE(quads.getGroupVisible(53));
    const Frame shown = draw();
    platform::screen::captureCurrentFrame(std::string(VOSKET_PICTURE_DIR) + "/garage_buy_page.png");

    quads.setGroupVisible(53, false);
    const Frame noPurse = draw();
    quads.setGroupVisible(53, true);
    for (int mesh : {372, 374}) {
        const int x = quads.getMeshX(mesh), y = quads.getMeshY(mesh);
        EXPECT_GT(changed(shown, noPurse, x - 80, x + 80, y - 20, y + 20), 100)
            << "the text on mesh " << mesh;
    }
}

}  // namespace
