// Texts the screens write over the sample folder's panels, in every language: each screen's title
// inside its title panel, and the texts of a row apart from each other (the paint page's bar
// labels; the quick-race chooser's row labels, scroller items, value boxes and swipe hints).
// Titles are measured from the glyphs the title bar draws; rows from the places the screens give
// their texts and the quads' geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tables/UpgradeTree.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "framework/QuadRecords.h"
#include "m3g/Image2D.h"
#include "race/SceneGame.h"
#include "sdk/SDKUtils.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/QuickRaceTestAccess.h"
#include "tests/frontend/SceneMenuTestAccess.h"
#include "tests/race/SceneGameTestAccess.h"
#include "tests/sdk/RecordingGraphics.h"

// The menu scene's states as the placement tests enter them.
struct SceneMenuTestAccess::Texts {
    // The state entered through its entry step, coming from the main menu.
    static void enter(SceneMenu& m, int state) {
        m.m_previousState = -1;
        m.m_state = SceneMenu::STATE_MAIN_MENU;
        m.m_nextState = SceneMenu::STATE_MAIN_MENU;
        m.m_statePhase = SceneMenu::PHASE_ACTIVE;
        m.stateTransitionOut(static_cast<signed char>(state));
        m.stateTransitionIn();
    }
    static midp::array<short>& buyList(SceneMenu& m) { return m.m_buyCarMenu; }
};

namespace {

constexpr int NONE = 2;  // no text
constexpr int TITLE_GROUP = 59;
constexpr int TITLE_BAR_MESHES[] = {445, 446, 447, 448, 449};
constexpr int RIM = 4;  // pixels of a panel's edge that no text may cover

struct Box {
    int left, top, right, bottom;
    bool inside(const Box& o, int margin) const {
        return left >= o.left + margin && right <= o.right - margin && top >= o.top + margin &&
               bottom <= o.bottom - margin;
    }
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool empty() const { return left >= right || top >= bottom; }
    std::string str() const {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ") - (" + std::to_string(right) +
               ", " + std::to_string(bottom) + ")";
    }
};

using Glyph = sdktest::RecordingGraphics::Region;
using Glyphs = std::vector<Glyph>;

// The box round the glyphs; empty for none.
Box boxOf(const Glyphs& glyphs) {
    Box box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (const Glyph& r : glyphs) {
        box.left = std::min(box.left, r.x);
        box.top = std::min(box.top, r.y);
        box.right = std::max(box.right, r.x + r.width);
        box.bottom = std::max(box.bottom, r.y + r.height);
    }
    return box;
}
// A title the screens show: its text, the extra text after " - " (the quick race's track page) and
// the subtitle.
struct Title {
    int text, extra, subtitle;
};

class TextPlacement : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        recorder = new sdktest::RecordingGraphics();
        SDKUtils::setGraphics(recorder);  // the text layer holds it from here on
    }
    void TearDown() override {
        SDKUtils::setGraphics(nullptr);  // and lets it go
        engine().loadLanguageChunks(0);
        MenuFixture::TearDown();
    }

    QuadEffectManager& quads() { return engine().m_quads; }
    Box meshBox(int mesh) {
        return {quads().getMeshLeft(mesh), quads().getMeshTop(mesh), quads().getMeshRight(mesh),
                quads().getMeshBottom(mesh)};
    }
    // The title bar opened on the title and slid in; the box of every glyph it draws.
    Box drawnTitle(const Title& t) {
        engine().initTitle(t.text, t.extra, t.subtitle);
        for (int i = 0; i < 20; ++i) engine().updateTitle(33);
        return boxOf(drawn([&] { engine().renderTitle(nullptr); }));
    }
    // A text's box drawn centred on x, from its width in the font.
    int width(int text, int font) { return engine().getStringWidth(text, font); }

    // What draw() drew: the glyphs the text layer drew meanwhile.
    template <class Draw>
    Glyphs drawn(Draw draw) {
        recorder->regions.clear();
        draw();
        Glyphs glyphs = recorder->regions;
        recorder->regions.clear();
        return glyphs;
    }
    // The glyphs of one text drawn alone in a font (at the origin): how many a screen draws for it.
    int glyphCount(SDKStringIM& text, int font) {
        return static_cast<int>(drawn([&] { engine().drawString(nullptr, text, font, 0, 0, 0); }).size());
    }
    int glyphCount(int text, int font) {
        SDKStringIM s = engine().getString(text);
        return glyphCount(s, font);
    }

    // A quad's box on the screen as it stands now (the table's meshes and those the widgets make).
    static Box quadBox(const QuadMesh& m) {
        const long long x = static_cast<long long>(m.m_x) + m.m_offsetX,
                        y = static_cast<long long>(m.m_y) + m.m_offsetY;
        return {
            static_cast<int>((x - (m.m_width >> 1)) >> 16), static_cast<int>((y - (m.m_height >> 1)) >> 16),
            static_cast<int>((x + (m.m_width >> 1)) >> 16), static_cast<int>((y + (m.m_height >> 1)) >> 16)};
    }
    sdktest::RecordingGraphics* recorder = nullptr;
};

// Every title of the front end's and the race's screens, with and without subtitle, lies inside
// the title bar's panel shown with it, clear of the panel's edge.
TEST_F(TextPlacement, EveryTitleLiesInsideItsTitlePanel) {
    std::vector<Title> titles = {
        // Title only: garage, options, quick race, records, help.
        {30, NONE, NONE},
        {24, NONE, NONE},
        {20, NONE, NONE},
        {490, NONE, NONE},
        {27, NONE, NONE},
        // With a subtitle: buy car, my cars, sell car, tuner shop, the quick race's garage, its car
        // list and car choice, the career's car choice, about, sound.
        {132, NONE, 30},
        {129, NONE, 30},
        {436, NONE, 30},
        {125, NONE, 30},
        {519, NONE, 20},
        {525, NONE, 20},
        {30, NONE, 20},
        {31, NONE, 30},
        {26, NONE, 24},
        {87, NONE, 24},
        // The quick race's track page: the event type, " - " and "choose a track".
        {258, 517, 20},
        {259, 517, 20},
        {264, 517, 20},
    };
    // The tuner shop's group menus ("choose an upgrade") and its pages (a group over its type).
    midp::array<UpgradeType>& types = engine().getUpgradeTypes();
    ASSERT_GT(types.length, 1);
    for (int t = 0; t < types.length; ++t) {
        titles.push_back({types[t].m_nameId, NONE, 430});
        for (int g = 0; g < types[t].m_groups.length; ++g)
            titles.push_back({types[t].m_groups[g].m_nameId, NONE, types[t].m_nameId});
    }
    ASSERT_GT(engine().getNumLanguages(), 1);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (const Title& t : titles) {
            SCOPED_TRACE("language " + std::to_string(language) + ", title " + std::to_string(t.text) +
                         " over " + std::to_string(t.subtitle));
            const Box text = drawnTitle(t);
            ASSERT_LT(text.left, text.right) << "nothing drawn";
            ASSERT_TRUE(quads().getGroupVisible(TITLE_GROUP));
            // The panel: a shown mesh of the title bar holding the texts.
            bool inside = false;
            std::string panels;
            for (int mesh : TITLE_BAR_MESHES) {
                if (!quads().getMeshVisible(mesh) || !quads().getGroupVisible(quads().getMesh(mesh)->m_group))
                    continue;
                inside = inside || text.inside(meshBox(mesh), RIM);
                panels += " " + std::to_string(mesh) + " " + meshBox(mesh).str();
            }
            EXPECT_TRUE(inside) << "text " << text.str() << ", panels" << panels;
        }
        // The extra text is the quick race's alone: back to none.
        engine().initTitle(NONE, NONE, NONE);
    }
}

// The paint page writes each bar's name centred under its track: the three names stand apart.
TEST_F(TextPlacement, ThePaintBarsNamesStandApart) {
    constexpr int TRACKS[3] = {376, 378, 380};
    constexpr int NAMES[3] = {215, 216, 217};
    constexpr int FONT = 1;
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (int i = 0; i + 1 < 3; ++i) {
            SCOPED_TRACE("language " + std::to_string(language) + ", bar " + std::to_string(i));
            const int rightOfThis = quads().getMeshX(TRACKS[i]) + width(NAMES[i], FONT) / 2;
            const int leftOfNext = quads().getMeshX(TRACKS[i + 1]) - width(NAMES[i + 1], FONT) / 2;
            EXPECT_GE(leftOfNext - rightOfThis, 8);
        }
    }
}

// Each scroller row of the quick-race chooser at rest on each item: its label, the item to the
// left, the value box with the current item, the item to the right and the swipe hint, left to
// right without touching; the current item inside its value box.
TEST_F(TextPlacement, TheQuickRaceRowsKeepTheirTextsApart) {
    struct Row {
        int label, hit, hint, box, items[3];
    };
    constexpr Row ROWS[] = {{520, 46, 47, 48, {522, 523, 524}}, {128, 50, 51, 52, {258, 259, 264}}};
    constexpr int FONT_LABEL = 3, FONT_SIDE = 0, FONT_CURRENT = 1, GAP = 6;
    constexpr int INFO_PANEL = 44;
    const int w = framework::engineCanvasWidth();
    const int centre = w * 138 / 480;  // the scrollers' x
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (const Row& row : ROWS) {
            const int spacing = w / 30 + quads().getMeshWidth(row.hit) / 3;
            const int labelRight = w * 24 / 480 + width(row.label, FONT_LABEL);
            const Box box = meshBox(row.box);
            for (int current = 0; current < 3; ++current) {
                SCOPED_TRACE("language " + std::to_string(language) + ", label " + std::to_string(row.label) +
                             ", item " + std::to_string(current));
                const int left = row.items[(current + 2) % 3], right = row.items[(current + 1) % 3];
                const int leftItem = centre - spacing - width(left, FONT_SIDE) / 2;
                const int leftItemEnd = centre - spacing + width(left, FONT_SIDE) / 2;
                const int rightItem = centre + spacing - width(right, FONT_SIDE) / 2;
                const int rightItemEnd = centre + spacing + width(right, FONT_SIDE) / 2;
                const int half = width(row.items[current], FONT_CURRENT) / 2;
                EXPECT_GE(leftItem - labelRight, GAP) << "the left item runs into the label";
                EXPECT_GE(box.left - leftItemEnd, 0) << "the left item runs into the value box";
                EXPECT_GE(centre - half - box.left, GAP) << "the current item leaves its box";
                EXPECT_GE(box.right - (centre + half), GAP) << "the current item leaves its box";
                EXPECT_GE(rightItem - box.right, 0) << "the right item runs into the value box";
                EXPECT_GE(quads().getMeshLeft(row.hint) - rightItemEnd, GAP)
                    << "the right item runs under the hint";
                EXPECT_LT(quads().getMeshRight(row.hint), quads().getMeshLeft(INFO_PANEL));
            }
        }
    }
}

// ---- the front end's screens

class ScreenTexts : public MainMenuFixtureOn<TextPlacement> {
protected:
    using Access = SceneMenuTestAccess::Texts;
    using S = SceneMenu;

    // The state entered from the main menu, active, its widgets at rest.
    void enter(int state) {
        Access::enter(*m, state);
        ASSERT_TRUE(framesUntil(
            [&] {
                return m->getState() == state && m->getPhase() == S::PHASE_ACTIVE &&
                       engine().m_carMenuState == AppEngine::CAR_MENU_IDLE &&
                       engine().getWindowState() != AppEngine::WINDOW_OPENING;
            },
            300));
        frames(20);
    }
    // The title bar's texts as they stand now, and whether they lie inside a panel of the title
    // bar shown with them (the panels, for the message).
    bool titleInsideItsPanel(std::string& panels) {
        const Box text = boxOf(drawn([&] { engine().renderTitle(nullptr); }));
        panels = "text " + text.str() + ", panels";
        if (text.empty()) return false;
        bool inside = false;
        for (int mesh : TITLE_BAR_MESHES) {
            if (!quads().getMeshVisible(mesh) || !quads().getGroupVisible(quads().getMesh(mesh)->m_group))
                continue;
            inside = inside || text.inside(meshBox(mesh), RIM);
            panels += " " + std::to_string(mesh) + " " + meshBox(mesh).str();
        }
        return inside;
    }
};

// The quick-race chooser's title in every language, back on the event page from its track page
// (by the back key, or by a track tapped): the title alone, inside its panel.
TEST_F(ScreenTexts, TheQuickRaceTitleStaysInItsPanelAfterTheTrackPage) {
    constexpr int TRACK_SLOT = 56, TRACK_TAP_WAIT_FRAMES = 30;
    ASSERT_TRUE(openQuickRace(*m));
    QuickRace& q = m->getQuickRace();
    const QuadMesh* trackButton = QuickRaceTestAccess::trackButton(q).getBackingMesh();
    ASSERT_NE(trackButton, nullptr);
    const Box button = quadBox(*trackButton);
    auto tapCentre = [&](const Box& b) { tap((b.left + b.right) / 2, (b.top + b.bottom) / 2); };
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (bool byBackKey : {true, false}) {
            SCOPED_TRACE("language " + std::to_string(language) + (byBackKey ? ", back key" : ", a track"));
            tapCentre(button);
            frames(20);
            ASSERT_FALSE(QuickRaceTestAccess::onEventPage(q));
            if (byBackKey) {
                settleKeys();
                tapCentre(meshBox(AppEngine::getCommandMeshId(AppEngine::COMMAND_BACK)));
            } else {
                tapCentre(meshBox(TRACK_SLOT));
            }
            frames(TRACK_TAP_WAIT_FRAMES);
            ASSERT_TRUE(QuickRaceTestAccess::onEventPage(q));
            std::string panels;
            EXPECT_TRUE(titleInsideItsPanel(panels)) << panels;
        }
    }
}

}  // namespace
