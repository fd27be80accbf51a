// The tuner shop over the engine and the sample folder: the paint colour model, the purchases
// with the career the saver writes read back from "gamedata", the preview cycling, the paint
// knobs and the ride-height drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/tables/UpgradeTree.h"
#include "m3g/Mesh.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "tests/engine/SavedCareer.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuTunerProbe.h"
#include "track/CarModel.h"

namespace {

using Probe = SceneMenuTestAccess::Tuner;

constexpr int FRAME = 33;
constexpr int CAR = 0;
constexpr int HUE_KNOB = 377;
constexpr int SATURATION_KNOB = 379;
constexpr int TRACK = 376;
constexpr int SUS_BAND_TOP_MESH = 383;
constexpr int SUS_BAND_BOTTOM_MESH = 387;
constexpr int VISUAL = UpgradeType::VISUAL;
constexpr int PERFORMANCE = UpgradeType::PERFORMANCE;
constexpr int WHEELS = 5;

std::string play(int sound) {
    return "play 1 " + std::to_string(sound) + " 100";
}

bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// ---- the colour model

struct Hsv {
    int h, s, v;
};
struct Rgb {
    int r, g, b;
};

Rgb toRgb(Hsv c) {
    int rgb[3];
    SceneMenu::convertHSVtoRGB(rgb, c.h, c.s, c.v);
    return {rgb[0], rgb[1], rgb[2]};
}

Hsv toHsv(Rgb c) {
    int hsv[3];
    SceneMenu::convertRGBtoHSV(hsv, c.r, c.g, c.b);
    return {hsv[0], hsv[1], hsv[2]};
}

// Both directions on colours whose values are known; integer percent and degree steps lose a
// little (grey 128 comes back as 127).
TEST(TunerColour, ConversionsOfKnownColours) {
    struct Case {
        const char* name;
        Rgb rgb;
        Hsv hsv;
        Rgb back;
    } cases[] = {
        {"black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"white", {255, 255, 255}, {0, 0, 100}, {255, 255, 255}},
        {"grey", {128, 128, 128}, {0, 0, 50}, {127, 127, 127}},
        {"red", {255, 0, 0}, {0, 100, 100}, {255, 0, 0}},
        {"green", {0, 255, 0}, {120, 100, 100}, {0, 255, 0}},
        {"blue", {0, 0, 255}, {240, 100, 100}, {0, 0, 255}},
        {"yellow", {255, 255, 0}, {60, 100, 100}, {255, 255, 0}},
        {"magenta", {255, 0, 255}, {300, 100, 100}, {255, 0, 255}},
        {"359 degrees", {255, 0, 4}, {359, 100, 100}, {255, 0, 4}},
        {"dark orange", {200, 100, 0}, {30, 100, 78}, {198, 99, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Hsv hsv = toHsv(c.rgb);
        EXPECT_EQ(hsv.h, c.hsv.h);
        EXPECT_EQ(hsv.s, c.hsv.s);
        EXPECT_EQ(hsv.v, c.hsv.v);
        const Rgb back = toRgb(hsv);
        EXPECT_EQ(back.r, c.back.r);
        EXPECT_EQ(back.g, c.back.g);
        EXPECT_EQ(back.b, c.back.b);
    }
    // A hue of 360 (a knob at the bottom of its track) is red again.
    const Rgb wrapped = toRgb({360, 100, 100});
    EXPECT_EQ(wrapped.r, 255);
    EXPECT_EQ(wrapped.g + wrapped.b, 0);
}

// Every colour survives the round trip within the steps of whole percents and degrees, and every
// hue, saturation and value gives channels within 0-255.
TEST(TunerColour, RoundTripsStayWithinTheirRounding) {
    int worst = 0;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                const Hsv hsv = toHsv({r, g, b});
                ASSERT_TRUE(hsv.h >= 0 && hsv.h < 360 && hsv.s >= 0 && hsv.s <= 100 && hsv.v >= 0 &&
                            hsv.v <= 100)
                    << r << " " << g << " " << b;
                const Rgb back = toRgb(hsv);
                worst = std::max({worst, std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
            }
        }
    }
    EXPECT_LE(worst, 6);
    for (int h = 0; h < 360; ++h) {
        for (int s : {1, 50, 100}) {
            for (int v : {1, 50, 100}) {
                const Rgb c = toRgb({h, s, v});
                ASSERT_TRUE(std::min({c.r, c.g, c.b}) >= 0 && std::max({c.r, c.g, c.b}) <= 255)
                    << h << s << v;
            }
        }
    }
}

// ---- the shop over the engine

class Tuner : public MainMenuFixture {
protected:
    void SetUp() override {
        MainMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        own(CAR);
    }

    void own(int car) {
        engine().purchaseCareerCar(static_cast<signed char>(car));
        engine().rmsSetActiveCarIndex(static_cast<signed char>(car));
    }
    int level(int type, int group) { return engine().getCarAccessoryLevel(CAR, type, group); }
    // Installs a level as a purchase does, under the career's lock (the front end's saver captures
    // the career on its own thread), and gives back what it cost.
    void install(int type, int group, int level) {
        const int money = engine().rmsGetCareerMoney();
        engine().purchaseCareerTunerAccessory(CAR, type, group, static_cast<signed char>(level));
        engine().awardCareerPrizeMoney(money - engine().rmsGetCareerMoney());
    }
    // Opens a group's page from the group menu and lets it arrive.
    void openPage(int type, int group, int state) {
        Probe::selectGroup(*m, engine(), type, group);
        Probe::open(*m, state, SceneMenu::STATE_TUNER_SHOP_SUBMENU);
        ASSERT_TRUE(framesUntil([&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE; }, 200, FRAME));
        sounds.take();
    }
    // Answers the window on show with its accept (or decline) button, as the player does.
    bool answer(bool yes = true) {
        if (!framesUntil([&] { return engine().getWindowState() == AppEngine::WINDOW_OPEN; }, 200, FRAME))
            return false;
        const int button = yes ? AppEngine::WINDOW_MESH_ACCEPT : AppEngine::WINDOW_MESH_DECLINE;
        release(quads().getMeshX(button), quads().getMeshY(button));
        return framesUntil([&] { return !m->waitingForConfirm(); }, 200, FRAME);
    }
    int knobOffset(int knob) { return quads().getMeshY(knob) - Probe::paintTrack(*m).top; }
};

// Each page's purchase: the select raises its window, the yes answer charges the price (or
// credits half the kit's on a sale), installs the level, and the saver stores both; the
// performance page stays open for the next level, the visual pages return to the group menu.
TEST_F(Tuner, PurchasesChargeInstallAndAreStored) {
    struct Case {
        const char* name;
        int state;
        int type;
        int group;
        int installed;  // before
        int offer;      // m_tunerValue set on the page; -1 keeps the page's own
        int paidItem;   // the item whose price is paid (or half credited)
        int confirm;
        int levelAfter;
        int next;
    } cases[] = {
        {"top speed 0 to 1", 31, PERFORMANCE, 0, 0, -1, 0, 2, 1, 31},
        {"nitro 2 to 3", 31, PERFORMANCE, 3, 2, -1, 2, 2, 3, 31},
        {"body kit", 32, VISUAL, 0, 0, -1, 0, 3, 1, 30},
        {"body kit sale", 32, VISUAL, 0, 1, -1, 0, 15, 0, 30},
        {"paint", 33, VISUAL, 1, 0, -1, 0, 4, 0, 30},
        {"ride height", 35, VISUAL, 3, 0, -1, 0, 5, 0, 30},
        {"spoiler 2", 34, VISUAL, 2, 0, 2, 2, 6, 2, 30},
        {"vinyl 3", 36, VISUAL, 4, 1, 3, 3, 6, 3, 30},
        {"wheels 4", 37, VISUAL, 5, 0, 4, 4, 6, 4, 30},
    };
    const int minHeight = engine().getCarChassisYMinF(CAR, false);
    const int maxHeight = engine().getCarChassisYMaxF(CAR, false);
    ASSERT_LT(minHeight, maxHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(engine().getUpgradeTypes()[c.type].m_groups[c.group].m_items.length, c.paidItem);
        install(c.type, c.group, c.installed);
        engine().rmsSetCurrentCarSusHeight(maxHeight + 1000);  // outside every range
        setMoney(90000);
        openPage(c.type, c.group, c.state);
        if (c.offer >= 0) Probe::tunerValue(*m) = c.offer;
        const int offer = Probe::tunerValue(*m);
        const int colorBefore = engine().rmsGetCarColor(CAR);
        const int price = engine().getCarAccessoryCost(CAR, c.type, c.group, c.paidItem);
        ASSERT_GT(price, 0);
        const int money = c.confirm == SceneMenu::CONFIRM_SELL_BODY_KIT ? 90000 + price / 2 : 90000 - price;

        m->processMenuSelect();
        ASSERT_EQ(m->getConfirmType(), c.confirm);
        ASSERT_TRUE(answer());
        EXPECT_EQ(engine().rmsGetCareerMoney(), money);
        EXPECT_EQ(level(c.type, c.group), c.levelAfter);
        EXPECT_EQ(m->getNextState(), c.next);
        // A purchase chimes at once and plays its group's sound half a second later; a sale is quiet.
        const bool sale = c.confirm == SceneMenu::CONFIRM_SELL_BODY_KIT;
        EXPECT_EQ(contains(sounds.take(), play(22)), !sale);
        frames(20, FRAME);
        const int groupSound = engine().getUpgradeTypes()[c.type].m_groups[c.group].m_purchaseSound;
        EXPECT_EQ(contains(sounds.take(), play(groupSound)), !sale);
        int height = maxHeight + 1000;
        if (c.state == SceneMenu::STATE_BODY_KIT) height = engine().getCarChassisYMaxF(CAR, c.levelAfter > 0);
        if (c.state == SceneMenu::STATE_SUS_HEIGHT) height = offer;
        EXPECT_EQ(engine().rmsGetCurrentCarSusHeight(), height);
        const int color = c.state == SceneMenu::STATE_PAINT_JOB ? offer : colorBefore;
        EXPECT_EQ(engine().rmsGetCarColor(CAR), color);
        EXPECT_TRUE(savedcareer::storedBecomes(engine(), [&](const CareerRecord& r) {
            return r.money == money && r.levels[c.type][c.group][CAR] == c.levelAfter &&
                   r.cars[CAR].color == color && r.cars[CAR].susHeight == height;
        }));
        install(c.type, c.group, 0);
    }
}

// Purchases that cannot happen change nothing: too little cash raises the decline window, and
// a performance group at its top level offers no buy key and ignores a select.
TEST_F(Tuner, PurchasesThatCannotHappenChangeNothing) {
    setMoney(10);
    openPage(PERFORMANCE, 1, SceneMenu::STATE_PERFORMANCE_UPGRADE);
    EXPECT_EQ(engine().getPopupSoftKeyRight(), SceneMenu::COMMAND_BUY);
    m->processMenuSelect();
    EXPECT_EQ(m->getConfirmType(), SceneMenu::CONFIRM_NOT_ENOUGH_MONEY);
    ASSERT_TRUE(answer(false));
    EXPECT_EQ(engine().rmsGetCareerMoney(), 10);
    EXPECT_EQ(level(PERFORMANCE, 1), 0);

    const int top = engine().getUpgradeTypes()[PERFORMANCE].m_groups[1].m_items.length;
    install(PERFORMANCE, 1, top);
    setMoney(900000);
    openPage(PERFORMANCE, 1, SceneMenu::STATE_PERFORMANCE_UPGRADE);
    EXPECT_FALSE(m->selectedUpgradesLeft());
    EXPECT_EQ(engine().getPopupSoftKeyRight(), 0);
    m->processMenuSelect();
    EXPECT_FALSE(m->waitingForConfirm());
    EXPECT_EQ(engine().rmsGetCareerMoney(), 900000);
    EXPECT_EQ(level(PERFORMANCE, 1), top);
    EXPECT_EQ(m->getState(), SceneMenu::STATE_PERFORMANCE_UPGRADE);
}

// The wheels page previews set 1 over an installed set 0 and set 0 over any other; a tap in the
// car window steps on, never onto the installed set; with two sets the other one stays, and with
// one set or none the preview stays on what is there (no endless search).
TEST_F(Tuner, PreviewCyclingSkipsTheInstalledItem) {
    struct Case {
        int sets;
        int installed;
        int first;
        std::vector<int> taps;  // the preview after each tap
    } cases[] = {
        {6, 0, 1, {2, 3, 4, 5, 1}}, {6, 3, 0, {1, 2, 4, 5, 0}},
        {2, 0, 1, {1, 1}},          {2, 1, 0, {0}},
        {1, 0, 0, {0, 0}},          {0, 0, 0, {0}},
    };
    midp::array<UpgradeItem>& items = engine().getUpgradeTypes()[VISUAL].m_groups[WHEELS].m_items;
    const midp::array<UpgradeItem> all = items;
    ASSERT_GE(all.length, 6);
    const int x = framework::engineCanvasWidth() / 2;
    const int y = framework::engineCanvasHeight() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sets) + " sets, installed " + std::to_string(c.installed));
        items = midp::array<UpgradeItem>(c.sets);
        for (int i = 0; i < c.sets; ++i) items[i] = all[i];
        install(VISUAL, WHEELS, c.installed);
        openPage(VISUAL, WHEELS, SceneMenu::STATE_WHEELS);
        EXPECT_EQ(Probe::tunerValue(*m), c.first);
        for (int expected : c.taps) {
            m->pointerReleased(x, y, 0);
            EXPECT_EQ(Probe::tunerValue(*m), expected);
        }
        EXPECT_TRUE(contains(sounds.take(), play(28)));
        EXPECT_TRUE(quads().getGroupVisible(60));  // the touch ripple
    }
    items = all;
    // A look around in free look keeps the preview.
    install(VISUAL, WHEELS, 0);
    openPage(VISUAL, WHEELS, SceneMenu::STATE_WHEELS);
    m->pointerReleased(x, y, 0);
    ASSERT_EQ(Probe::tunerValue(*m), 2);
    Probe::open(*m, SceneMenu::STATE_WHEELS, SceneMenu::STATE_FREE_LOOK);
    EXPECT_EQ(Probe::tunerValue(*m), 2);
}

// Dragging the hue knob reads the colour at its place along the track, clamped to the track's
// ends, with a sound for each direction; the saturation bar takes the pure hue; the release lets
// the knob go without leaving the page.
TEST_F(Tuner, PaintKnobsReadTheirColourAlongTheTrack) {
    engine().rmsSetCarColor(CAR, static_cast<int>(0xFFFF0000u));
    openPage(VISUAL, 1, SceneMenu::STATE_PAINT_JOB);
    const auto track = Probe::paintTrack(*m);
    ASSERT_GT(track.range, 30);
    // Red: hue and value at the top, saturation at the bottom; the page offers that colour.
    EXPECT_EQ(knobOffset(HUE_KNOB), 0);
    EXPECT_EQ(knobOffset(SATURATION_KNOB), track.range);
    EXPECT_EQ(Probe::tunerValue(*m), static_cast<int>(0xFFFF0000u));
    ASSERT_EQ(Probe::paintBars(*m).length, 3);

    const int x = quads().getMeshX(HUE_KNOB);
    m->pointerPressed(x, quads().getMeshY(HUE_KNOB), 0, 0);
    ASSERT_EQ(Probe::paintSlider(*m), 0);
    struct Step {
        int y;
        int offset;
        int sound;
    } steps[] = {
        {track.top + track.range / 3, track.range / 3, 29},
        {track.top + track.range + 500, track.range, 29},
        {track.top - 500, 0, 30},
        {track.top + 2 * track.range / 3, 2 * track.range / 3, 29},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        m->pointerDragged(x, s.y, 0);
        EXPECT_EQ(knobOffset(HUE_KNOB), s.offset);
        EXPECT_EQ(quads().getMeshX(HUE_KNOB), x);
        EXPECT_TRUE(contains(sounds.take(), play(s.sound)));
        int rgb[3];
        SceneMenu::convertHSVtoRGB(rgb, s.offset * 360 / track.range, 100, 100);
        const int expected =
            static_cast<int>(0xFF000000u | static_cast<unsigned>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
        EXPECT_EQ(Probe::tunerValue(*m), expected);
        // Vertices 1 and 3 of the saturation bar carry the pure hue.
        signed char colours[16];
        Probe::paintBars(*m)[1]->getVertexBuffer()->colors->get(0, 4, colours);
        EXPECT_EQ(colours[4] & 0xFF, rgb[0]);
        EXPECT_EQ(colours[5] & 0xFF, rgb[1]);
        EXPECT_EQ(colours[14] & 0xFF, rgb[2]);
        EXPECT_EQ(colours[0] & 0xFF, 255);
    }
    // A third of the track down is green.
    m->pointerDragged(x, track.top + track.range / 3, 0);
    EXPECT_EQ((Probe::tunerValue(*m) >> 8) & 0xFF, 255);
    m->pointerReleased(x, track.top, 0);
    EXPECT_EQ(Probe::paintSlider(*m), -1);
    EXPECT_FALSE(m->waitingForConfirm());
    EXPECT_EQ(m->getState(), SceneMenu::STATE_PAINT_JOB);
    EXPECT_EQ(m->getPhase(), SceneMenu::PHASE_ACTIVE);
}

// A knob as tall as its track has no travel: a drag neither moves it nor reads a colour.
TEST_F(Tuner, PaintKnobWithoutTravelReadsNoColour) {
    openPage(VISUAL, 1, SceneMenu::STATE_PAINT_JOB);
    const int offer = Probe::tunerValue(*m);
    const QuadMesh* knob = quads().getMesh(HUE_KNOB);
    quads().setMeshBounds(HUE_KNOB, knob->m_x, knob->m_y, knob->m_width, quads().getMesh(TRACK)->m_height,
                          QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER);
    ASSERT_LE(Probe::paintTrack(*m).range, 0);
    const int y = quads().getMeshY(HUE_KNOB);
    m->pointerPressed(quads().getMeshX(HUE_KNOB), y, 0, 0);
    ASSERT_EQ(Probe::paintSlider(*m), 0);
    m->pointerDragged(quads().getMeshX(HUE_KNOB), y + 40, 0);
    EXPECT_EQ(quads().getMeshY(HUE_KNOB), y);
    EXPECT_EQ(Probe::tunerValue(*m), offer);
    m->applyCarColorToLastTunershopValue();
    EXPECT_EQ(Probe::tunerValue(*m), offer);
}

// A drag in the ride-height band moves the height 1/1024 of a unit per pixel, up raising it,
// clamped to the car's range for its body kit, with a sound each way; the release ends the drag.
TEST_F(Tuner, RideHeightDragFollowsTheFingerWithinTheCarsRange) {
    for (bool kit : {false, true}) {
        SCOPED_TRACE(kit);
        install(VISUAL, 0, kit ? 1 : 0);
        const int low = engine().getCarChassisYMinF(CAR, kit);
        const int high = engine().getCarChassisYMaxF(CAR, kit);
        ASSERT_LT(low, high);
        const int start = (low + high) / 2;
        engine().rmsSetCurrentCarSusHeight(start);
        openPage(VISUAL, 3, SceneMenu::STATE_SUS_HEIGHT);
        ASSERT_EQ(Probe::tunerValue(*m), start);
        const int top = quads().getMeshBottom(SUS_BAND_TOP_MESH);
        const int bottom = quads().getMeshTop(SUS_BAND_BOTTOM_MESH);
        ASSERT_GT(bottom - top, 20);
        const int x = framework::engineCanvasWidth() / 2;
        const int y = (top + bottom) / 2;
        m->pointerPressed(x, y, 0, 0);
        ASSERT_EQ(Probe::susDragStartY(*m), y);
        m->pointerDragged(x, y - 10, 0);
        EXPECT_EQ(Probe::tunerValue(*m), std::min(start + 640, high));
        EXPECT_TRUE(contains(sounds.take(), play(31)));
        m->pointerDragged(x, y + 5, 0);
        EXPECT_EQ(Probe::tunerValue(*m), std::max(start - 320, low));
        EXPECT_TRUE(contains(sounds.take(), play(32)));
        m->pointerDragged(x, y - 1024 * 64, 0);
        EXPECT_EQ(Probe::tunerValue(*m), high);
        m->pointerDragged(x, y + 1024 * 64, 0);
        EXPECT_EQ(Probe::tunerValue(*m), low);
        m->pointerReleased(x, y, 0);
        EXPECT_EQ(Probe::susDragStartY(*m), -1);
        EXPECT_EQ(m->getState(), SceneMenu::STATE_SUS_HEIGHT);
        // The height is not stored until it is bought.
        EXPECT_EQ(engine().rmsGetCurrentCarSusHeight(), start);
    }
}

// What a car model shows of the tuner's parts.
struct Look {
    bool bodykit;
    int color, spoiler, height, vinyl, wheels;
    bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
    *os << "kit " << l.bodykit << " colour " << std::hex << l.color << std::dec << " spoiler " << l.spoiler
        << " height " << l.height << " vinyl " << l.vinyl << " wheels " << l.wheels;
}

Look lookOf(const CarModel& model) {
    const m3g::Node* spoiler = model.getNode(CarModel::SLOT_SPOILER);
    return {model.hasBodykit(),   model.getCarColor(),   spoiler != nullptr ? spoiler->userID : -1,
            model.getChassisYF(), model.getVinylIndex(), model.getWheelIndex()};
}

// Each visual page previews its offer on the garage car and its reflection; back puts what is
// installed back on both.
TEST_F(Tuner, BackPutsTheInstalledLookBackOnBothModels) {
    install(VISUAL, 2, 0);  // spoiler
    install(VISUAL, 4, 1);  // vinyl
    install(VISUAL, WHEELS, 2);
    engine().rmsSetCarColor(CAR, static_cast<int>(0xFF3060C0u));
    engine().rmsSetCurrentCarSusHeight(
        (engine().getCarChassisYMinF(CAR, false) + engine().getCarChassisYMaxF(CAR, false)) / 2);
    // The garage menu shows the active car dressed with the installed parts (loaded again).
    SceneMenuGarage& garage = m->getGarage();
    garage.loadCar(CAR + 1);
    Probe::open(*m, SceneMenu::STATE_CAREER_GARAGE, SceneMenu::STATE_MAIN_MENU);
    ASSERT_EQ(garage.getLoadedCar(), CAR);
    ASSERT_NE(garage.getCarModel(), nullptr);
    ASSERT_NE(garage.getReflectionCarModel(), nullptr);
    const Look installed = lookOf(*garage.getCarModel());
    EXPECT_EQ(lookOf(*garage.getReflectionCarModel()), installed);

    const int x = framework::engineCanvasWidth() / 2;
    const int y = framework::engineCanvasHeight() / 2;
    struct Case {
        int state;
        int group;
        bool tap;  // a tap in the car window shows the next option
    } cases[] = {{32, 0, false}, {33, 1, false}, {34, 2, true},
                 {35, 3, false}, {36, 4, false}, {37, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        openPage(VISUAL, c.group, c.state);
        if (c.tap) m->pointerReleased(x, y, 0);
        if (c.state == SceneMenu::STATE_PAINT_JOB) {
            m->pointerPressed(quads().getMeshX(HUE_KNOB), quads().getMeshY(HUE_KNOB), 0, 0);
            m->pointerDragged(quads().getMeshX(HUE_KNOB), quads().getMeshY(HUE_KNOB) + 60, 0);
        }
        if (c.state == SceneMenu::STATE_SUS_HEIGHT) {
            const int band =
                (quads().getMeshBottom(SUS_BAND_TOP_MESH) + quads().getMeshTop(SUS_BAND_BOTTOM_MESH)) / 2;
            m->pointerPressed(x, band, 0, 0);
            m->pointerDragged(x, band - 40, 0);
        }
        const Look preview = lookOf(*garage.getCarModel());
        EXPECT_NE(preview, installed);
        EXPECT_EQ(lookOf(*garage.getReflectionCarModel()), preview);
        m->processMenuBack();
        EXPECT_EQ(m->getNextState(), SceneMenu::STATE_TUNER_SHOP_SUBMENU);
        EXPECT_EQ(lookOf(*garage.getCarModel()), installed);
        EXPECT_EQ(lookOf(*garage.getReflectionCarModel()), installed);
    }
}

}  // namespace
