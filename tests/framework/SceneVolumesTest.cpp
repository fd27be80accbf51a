// The volume screen: its bands, the holding touch, the release sound, the saves, opening and
// closing.
#include "WidgetFixture.h"
#include "framework/AnimPlayerQuad.h"

namespace {

// Drives the volume screen of Scene with pointer events and timed updates, then reads the volumes,
// saves, sounds and quads the fixture holds. A touch inside a band takes the slider and keeps it
// by its pointer id until that same touch is released. The tests call updateVolumes after the
// events and before they read a volume, a save count or an animation's end. initVolumesState opens
// the screen and lets go of any held slider, and clearVolumesState starts its closing.
AppEngine* const ENGINE = reinterpret_cast<AppEngine*>(0x1000);
constexpr int DOWN = 0, MOVE = 1, UP = 2;

// On 1024 x 600: sliders from x 433 to 731; music band y 420-490, effects band 491-562.
class SceneVolumesTest : public frameworktest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Group 58 is what the screen shows and hides; group 59 is the title bar that the closing
        // rule looks at.
        quads.loadQuads(58);
        quads.loadQuads(59);
    }
    frameworktest::PlainScene scene{ENGINE};
};

TEST_F(SceneVolumesTest, ADownTakesTheSliderOfItsBandInsideTheEdges) {
    struct Case {
        int x, y;
        int slider;  // -1 none, 0 music, 1 effects
    };
    // Each edge is tested from both sides: x 433 and 731 are inside, 432 and 732 outside. Row 490
    // is still music, 491 already effects, and 419 and 563 miss both.
    const Case cases[] = {
        {433, 420, 0}, {731, 420, 0}, {432, 420, -1}, {732, 420, -1}, {500, 419, -1},
        {500, 490, 0}, {500, 491, 1}, {433, 562, 1},  {731, 562, 1},  {500, 563, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Opening again drops the touch 7 held from the case before; without it the cases that
        // expect -1 would still see 7.
        scene.initVolumesState();
        scene.processPointerVolumes(DOWN, c.x, c.y, 7);
        EXPECT_EQ(scene.getVolumePointerId(), c.slider == -1 ? -1 : 7);
        if (c.slider != -1) {
            EXPECT_EQ(scene.isVolumeEffects(), c.slider == 1);
        }
    }
}

TEST_F(SceneVolumesTest, OnlyTheHoldingTouchMovesAndReleasesItsSlider) {
    engine().musicVolume = 0.5f;
    engine().soundVolume = 0.5f;
    scene.initVolumesState();
    scene.processPointerVolumes(MOVE, 433, 450, 1);  // a move inside takes the slider as a down would
    scene.processPointerVolumes(DOWN, 731, 520, 2);  // a second finger on the effects band
    // At x 731 this touch would set the effects volume to 1 if it were obeyed. It stays at 0.5
    // because touch 1 holds the slider.
    scene.processPointerVolumes(MOVE, 731, 520, 2);
    scene.processPointerVolumes(UP, 731, 520, 2);
    scene.updateVolumes(10);
    EXPECT_EQ(scene.getVolumePointerId(), 1);
    // The left end of the slider: (433 - 433) / 298 = 0.
    EXPECT_FLOAT_EQ(engine().musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(engine().soundVolume, 0.5f);
    EXPECT_TRUE(sounds.calls.empty());

    // Held, the finger sets whichever band it is over, and beyond the ends the volume stops at 1.
    scene.processPointerVolumes(MOVE, 900, 555, 1);
    scene.updateVolumes(10);
    // (900 - 433) / 298 is about 1.57 and is cut to 1. The music volume keeps the 0 it was given
    // before the finger changed bands.
    EXPECT_FLOAT_EQ(engine().soundVolume, 1.0f);
    EXPECT_FLOAT_EQ(engine().musicVolume, 0.0f);
    // The release counts although y 50 lies outside both bands. The effects slider was the last
    // one set, so its sample sound plays.
    scene.processPointerVolumes(UP, 900, 50, 1);
    EXPECT_EQ(scene.getVolumePointerId(), -1);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop 1 23", "play 1 23 100"}));
}

TEST_F(SceneVolumesTest, ReleasingTheMusicSliderPlaysNothing) {
    scene.initVolumesState();
    scene.processPointerVolumes(DOWN, 600, 430, 3);
    scene.processPointerVolumes(MOVE, 650, 400, 3);  // above the bands, still the music slider
    scene.processPointerVolumes(UP, 650, 400, 3);
    EXPECT_EQ(scene.getVolumePointerId(), -1);
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(SceneVolumesTest, SettingsAreSavedOnlyWhenAVolumeChanges) {
    engine().musicVolume = 0.5f;
    scene.initVolumesState();
    scene.processPointerVolumes(DOWN, 582, 450, 1);  // (582 - 433) / 298: exactly one half
    for (int i = 0; i < 5; ++i) scene.updateVolumes(33);
    EXPECT_EQ(engine().saves, 0) << "resting on the volume it already has";
    scene.processPointerVolumes(MOVE, 731, 450, 1);
    for (int i = 0; i < 5; ++i) scene.updateVolumes(33);
    EXPECT_FLOAT_EQ(engine().musicVolume, 1.0f);
    // The first of the five updates changes the volume and saves; the other four find it
    // unchanged.
    EXPECT_EQ(engine().saves, 1);
    scene.processPointerVolumes(MOVE, 433, 450, 1);
    scene.updateVolumes(33);
    scene.processPointerVolumes(UP, 433, 450, 1);
    scene.updateVolumes(33);
    EXPECT_FLOAT_EQ(engine().musicVolume, 0.0f);
    // The move to 0 adds one save. The release and the update after it change nothing and add
    // none.
    EXPECT_EQ(engine().saves, 2);
}

TEST_F(SceneVolumesTest, OpensWithItsTitleAndHidesOnlyOnceClosedWithoutTheTitleBar) {
    AnimPlayerQuad* anim = quads.getAnim(130);
    ASSERT_NE(anim, nullptr);
    for (bool titleShown : {false, true}) {
        SCOPED_TRACE(titleShown ? "title bar still shown" : "title bar gone");
        engine().log.clear();
        // Hidden beforehand, so that the visible group checked below is the work of
        // initVolumesState.
        quads.setGroupVisible(58, false);
        scene.initVolumesState();
        EXPECT_TRUE(quads.getGroupVisible(58));
        EXPECT_TRUE(anim->m_playing);
        EXPECT_EQ(engine().logOf("title"), std::vector<std::string>{"title 87 24"});
        // 20 updates of 50 ms make one second, enough for the opening animation to end.
        for (int i = 0; i < 20; ++i) scene.updateVolumes(50);
        EXPECT_FALSE(anim->m_playing);
        EXPECT_TRUE(quads.getGroupVisible(58)) << "open";

        quads.setGroupVisible(59, titleShown);
        scene.clearVolumesState();
        EXPECT_TRUE(anim->m_playing);
        EXPECT_EQ(engine().log.back(), "title clear");
        // A single 50 ms step leaves the closing animation unfinished, so the group has to be
        // visible still.
        scene.updateVolumes(50);
        EXPECT_TRUE(quads.getGroupVisible(58)) << "closing";
        for (int i = 0; i < 20; ++i) scene.updateVolumes(50);
        // Once closed, the group stays visible if the title bar is shown and is hidden if it is
        // gone.
        EXPECT_EQ(quads.getGroupVisible(58), titleShown);
        // 20 updates while opening, 1 at the start of closing and 20 to finish it: each one also
        // updates the title.
        EXPECT_EQ(engine().logOf("title update").size(), 41u);
    }
}

}  // namespace
