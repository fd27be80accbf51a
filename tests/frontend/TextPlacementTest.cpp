// Texts the screens write over the sample folder's panels, in every language: each screen's title
// inside its title panel, and the texts of a row apart from each other (the paint page's bar
// labels; the quick-race chooser's row labels, scroller items, value boxes and swipe hints).
// Titles are measured from the glyphs the title bar draws; rows from the places the screens give
// their texts and the quads' geometry.
//
// The screens' texts are also measured against the edge drawn round their panels: a panel's
// inside is its quad less, on each side, the border its picture draws (from the picture's edge to
// the first pixel like the picture's middle), scaled to the quad. The race's window pages, the
// help and about pages, the buy-car page and its confirmation, the quick-race chooser, the event
// select, the bounty panel and the title bars are measured that way.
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

// The race scene's pages and panels as the placement tests open them.
struct SceneGameTestAccess::TextPlacement {
    // A window page of the post-race state, from its start.
    static void openPage(SceneGame& s, int page) {
        s.m_state = SceneGame::STATE_POST_RACE;
        s.m_raceResult = SceneGame::RESULT_WON;
        s.m_currentPage = page;
        s.m_pagePhase = SceneGame::PAGE_PHASE_START;
    }
    static int& recordTitle(SceneGame& s) { return s.m_recordTitle; }
    static midp::array<StatEntry>& recordRows(SceneGame& s) { return s.m_newRecordRows; }
    static int& newlyUnlockedCars(SceneGame& s) { return s.m_newlyUnlockedCars; }
    static int& bountyScore(SceneGame& s) { return s.m_bountyScore; }
    static void renderBounty(SceneGame& s, midp::Graphics* g) { s.renderHUDBounty(g); }
};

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

constexpr int CLEARANCE = 7;  // pixels between a text and the edge drawn round its panel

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

Box glyphBox(const Glyph& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}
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
// The glyphs of all that are not among some, each glyph of some taken once.
Glyphs without(const Glyphs& all, const Glyphs& some) {
    auto key = [](const Glyph& r) { return std::vector<int>{r.srcX, r.srcY, r.width, r.height, r.x, r.y}; };
    std::map<std::vector<int>, int> taken;
    for (const Glyph& r : some) ++taken[key(r)];
    Glyphs rest;
    for (const Glyph& r : all) {
        int& n = taken[key(r)];
        if (n > 0) {
            --n;
        } else {
            rest.push_back(r);
        }
    }
    return rest;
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
    // The panel inside the edge its picture draws: the quad less, on each side, the run of pixels
    // from the picture's border along its middle row or column to the first one like the picture's
    // middle, scaled to the quad.
    Box panelInside(const QuadMesh& m) { return panelInside(quadBox(m), m.m_textureIndex); }
    Box panelInside(int mesh) { return panelInside(*quads().getMesh(mesh)); }
    // The same for a quad of the box showing the texture region.
    Box panelInside(const Box& box, int texture) {
        const QuadTexture& region = quads().m_textures[texture];
        const QuadImage& image = quads().images()[region.m_imageIndex];
        m3g::Image2D* picture = framework::engineLoadImage2D(image.m_resourceId);
        EXPECT_NE(picture, nullptr) << "the picture of resource " << image.m_resourceId;
        if (picture == nullptr) return box;
        const int w = picture->getWidth(), h = picture->getHeight();
        const int channels = picture->getFormat() == m3g::Image2D::RGBA ? 4 : 3;
        const int stride = picture->getMipMapDataSize(0) / h;
        const unsigned char* data = picture->getMipMapData(0);
        const int rx = region.m_width != 0 ? region.m_x : 0, ry = region.m_height != 0 ? region.m_y : 0;
        const int rw = region.m_width != 0 ? std::abs(region.m_width) : w;
        const int rh = region.m_height != 0 ? std::abs(region.m_height) : h;
        // Stored rows run from the picture's bottom.
        auto pixel = [&](int x, int y) { return data + (h - 1 - (ry + y)) * stride + (rx + x) * channels; };
        const unsigned char* middle = pixel(rw / 2, rh / 2);
        auto like = [&](int x, int y) {
            const unsigned char* p = pixel(x, y);
            for (int c = 0; c < channels; ++c)
                if (std::abs(p[c] - middle[c]) > 24) return false;
            return true;
        };
        int left = 0, right = 0, top = 0, bottom = 0;
        while (left < rw / 2 && !like(left, rh / 2)) ++left;
        while (right < rw / 2 && !like(rw - 1 - right, rh / 2)) ++right;
        while (top < rh / 2 && !like(rw / 2, top)) ++top;
        while (bottom < rh / 2 && !like(rw / 2, rh - 1 - bottom)) ++bottom;
        midp::DECREF(picture);
        const int qw = box.right - box.left, qh = box.bottom - box.top;
        auto scaled = [](int edge, int quad, int picture) { return (edge * quad + picture - 1) / picture; };
        return {box.left + scaled(left, qw, rw), box.top + scaled(top, qh, rh),
                box.right - scaled(right, qw, rw), box.bottom - scaled(bottom, qh, rh)};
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

// ---- the race's window pages

// Each window page after a race, in every language: the results of the event types (a won
// circuit with its five rows, a cop takeout busted with one, a won bounty, a won drift event),
// the new record, the style tally and the two unlock pages. Every text the page writes (the
// heading, the title and the rows) lies inside the window's frame, clear of the edge it draws.
class RaceWindowTexts : public TextPlacement {
protected:
    using Access = SceneGameTestAccess::TextPlacement;
    using S = SceneGame;

    void SetUp() override {
        TextPlacement::SetUp();
        if (HasFatalFailure()) return;
        // The window, its buttons and notice, the title strip and its slide.
        for (int group : {18, 71, 72, 73, 74, 5}) quads().loadQuads(group);
        engine().setRaceParameters(AppEngine::RACE_MODE_CAREER);
        engine().setCurrentRaceSectorIndex(0);
        engine().setCurrentRaceEventIndex(0);
    }
    // A race scene of the event type.
    std::unique_ptr<SceneGame> race(int type) {
        engine().getCurrentEvent().m_type = static_cast<signed char>(type);
        return std::make_unique<SceneGame>(&engine(), engine().getAnimationManager3D());
    }
    // The page opened and waiting for the player; the glyphs it draws. The results page opens
    // where the race's end left the title strip.
    Glyphs page(SceneGame& scene, int page) {
        if (page == S::PAGE_RESULTS) {
            scene.showResult();
            for (int i = 0; i < 100 && quads().isAnimPlaying(S::QUAD_ANIM_WON); ++i)
                quads().updateAnim(S::QUAD_ANIM_WON, 33);
        }
        Access::openPage(scene, page);
        for (int i = 0; i < 300 && scene.getPagePhase() != S::PAGE_PHASE_OPEN; ++i) {
            engine().updateFade(33);
            scene.updatePostRace(33);
        }
        EXPECT_EQ(scene.getPagePhase(), S::PAGE_PHASE_OPEN) << "page " << page;
        Glyphs glyphs = drawn([&] { scene.renderPostRace(recorder); });
        engine().clearWindow(true);
        engine().stopFade();
        return glyphs;
    }
    void expectInsideTheWindow(const Glyphs& glyphs, const std::string& what) {
        ASSERT_FALSE(glyphs.empty()) << what << ": nothing drawn";
        const Box text = boxOf(glyphs), frame = panelInside(AppEngine::WINDOW_MESH_FRAME);
        EXPECT_TRUE(text.inside(frame, CLEARANCE))
            << what << ": texts " << text.str() << ", inside the frame's edge " << frame.str();
    }
};

TEST_F(RaceWindowTexts, EveryPageWritesInsideTheWindowsFrame) {
    struct Results {
        const char* what;
        int type, title;
        bool won;
    };
    const Results results[] = {{"a circuit won", Event::TYPE_CIRCUIT, S::TEXT_RACE_WON, true},
                               {"a cop takeout busted", Event::TYPE_COP_TAKEOUT, S::TEXT_BUSTED, false},
                               {"a bounty won", Event::TYPE_BOUNTY, S::TEXT_RACE_WON, true},
                               {"a drift event won", Event::TYPE_DRIFT_MODE, S::TEXT_RACE_WON, true}};
    ASSERT_GT(engine().getNumLanguages(), 1);
    for (const Results& r : results) {
        std::unique_ptr<SceneGame> scene = race(r.type);
        for (int language = 0; language < engine().getNumLanguages(); ++language) {
            engine().loadLanguageChunks(language);
            scene->getResultStats(r.title, r.won);
            expectInsideTheWindow(
                page(*scene, S::PAGE_RESULTS),
                std::string("results of ") + r.what + ", language " + std::to_string(language));
        }
    }
    std::unique_ptr<SceneGame> scene = race(Event::TYPE_CIRCUIT);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        const std::string in = ", language " + std::to_string(language);
        // A record and the best style beaten: the longest record page.
        Access::recordTitle(*scene) = 504;
        midp::array<StatEntry> rows(4);
        for (int i = 0; i < 4; ++i) rows[i] = StatEntry(505 + i, 61000 + 1000 * i, StatEntry::VALUE_NUMBER);
        Access::recordRows(*scene) = rows;
        expectInsideTheWindow(page(*scene, S::PAGE_NEW_RECORD), "the new record" + in);
        // The tally of a won circuit, every style row counted.
        StylePointStats& stats = SceneGameTestAccess::stylePoints(*scene);
        stats.init(Event::TYPE_CIRCUIT);
        for (int i = 0; i < stats.m_entries.length; ++i) {
            stats.m_entries[i].m_counted = true;
            stats.m_entries[i].m_value = 1000 * (i + 1);
        }
        expectInsideTheWindow(page(*scene, S::PAGE_STYLE_POINTS), "the style tally" + in);
        expectInsideTheWindow(page(*scene, S::PAGE_SECTOR), "a new sector" + in);
        for (int cars : {1, 3}) {
            Access::newlyUnlockedCars(*scene) = cars;
            expectInsideTheWindow(page(*scene, S::PAGE_CARS_UNLOCKED),
                                  std::to_string(cars) + " cars unlocked" + in);
        }
    }
}

// The bounty panel in every language and at every stage of the bounty: the money won so far
// inside the panel it is written on (mesh 114), the target inside its banner (mesh 113).
TEST_F(RaceWindowTexts, TheBountyPanelKeepsItsMoneyInsideIt) {
    constexpr int BOUNTY_PANEL = 7, SCORE_MESH = 114, TARGET_MESH = 113, FONT_MONEY = 1;
    constexpr int HARBOUR = 0, BOUNTY_EVENT = 4;
    ASSERT_EQ(engine().getEvent(HARBOUR, BOUNTY_EVENT).m_type, Event::TYPE_BOUNTY);
    engine().setCurrentRaceEventIndex(BOUNTY_EVENT);
    const int target = engine().getCurrentEvent().m_targetScore;
    ASSERT_GT(target, 0);
    quads().loadQuads(BOUNTY_PANEL);
    quads().setGroupVisible(BOUNTY_PANEL, true);
    std::unique_ptr<SceneGame> scene = race(Event::TYPE_BOUNTY);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (int score : {0, 150, target / 2, target, 4 * target}) {
            SCOPED_TRACE("language " + std::to_string(language) + ", score " + std::to_string(score));
            Access::bountyScore(*scene) = score;
            const Glyphs glyphs = drawn([&] { Access::renderBounty(*scene, recorder); });
            SDKStringIM money = AppEngine::getStringBuffer();
            engine().moneyToSDKString(score, money);
            const int n = glyphCount(money, FONT_MONEY);
            AppEngine::releaseStringBuffer(money);
            ASSERT_GT(static_cast<int>(glyphs.size()), n);
            const Box scoreBox = boxOf(Glyphs(glyphs.begin(), glyphs.begin() + n));
            const Box targetBox = boxOf(Glyphs(glyphs.begin() + n, glyphs.end()));
            EXPECT_TRUE(scoreBox.inside(panelInside(SCORE_MESH), CLEARANCE))
                << "the money " << scoreBox.str() << ", the panel inside its edge "
                << panelInside(SCORE_MESH).str();
            EXPECT_TRUE(targetBox.inside(panelInside(TARGET_MESH), CLEARANCE))
                << "the target " << targetBox.str() << ", the banner inside its edge "
                << panelInside(TARGET_MESH).str();
        }
    }
}

// ---- the help and about pages

// The help and about pages in every language: each page's lines and its page counter inside the
// window's frame, clear of the edge it draws; and no paragraph (lines between blank ones) running
// from one page onto the next, such as a heading left alone at the foot of a page.
TEST_F(TextPlacement, TheHelpAndAboutPagesWriteInsideTheFrameAndKeepEachParagraphOnOnePage) {
    struct Pages {
        const char* what;
        int title, text;
    };
    constexpr Pages PAGES[] = {{"help", 27, 422}, {"about", 26, 34}};
    constexpr int WINDOW_FONT = 1;
    ASSERT_GT(engine().getNumLanguages(), 1);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (const Pages& p : PAGES) {
            SCOPED_TRACE(std::string(p.what) + ", language " + std::to_string(language));
            engine().initWindowMultiPageText(p.title, NONE, p.text);
            for (int i = 0; i < 100 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
                engine().updateWindow(33);
            ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
            const int lines = engine().getWindowLinesPerPage(), pages = engine().getWindowPageCount();
            const int top = engine().getWindowTextY(), lineHeight = engine().getLineHeight(WINDOW_FONT);
            ASSERT_GT(lines, 0);
            const Box frame = panelInside(AppEngine::WINDOW_MESH_FRAME);
            std::vector<bool> written;  // per line of the text: whether it writes anything
            for (int page = 0; page < pages; ++page) {
                const Glyphs glyphs = drawn([&] { engine().renderWindow(recorder); });
                ASSERT_FALSE(glyphs.empty());
                EXPECT_TRUE(boxOf(glyphs).inside(frame, CLEARANCE))
                    << "page " << page << ": texts " << boxOf(glyphs).str() << ", inside the frame's edge "
                    << frame.str();
                std::vector<bool> slots(lines, false);
                for (const Glyph& r : glyphs) {
                    const int slot = (r.y - top) / lineHeight;
                    if (r.y >= top && slot < lines) slots[slot] = true;  // below them: the counter
                }
                written.insert(written.end(), slots.begin(), slots.end());
                engine().nextPage();
            }
            for (int page = 1; page < pages; ++page) {
                EXPECT_FALSE(written[page * lines - 1] && written[page * lines])
                    << "a paragraph runs from page " << page << " onto page " << page + 1;
            }
            engine().clearWindow(true);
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

// The about menu's buttons in every language: each label written on its button stands clear of
// the button's icon.
TEST_F(ScreenTexts, TheAboutMenusIconsStandClearOfTheButtonLabels) {
    struct Button {
        int hit, icon, label;
    };
    constexpr Button BUTTONS[] = {{25, 26, 26}, {30, 31, 509}, {35, 36, 510}, {40, 41, 511}};
    constexpr int GAP = 6;
    enter(S::STATE_ABOUT_MENU);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (const Button& b : BUTTONS) {
            SCOPED_TRACE("language " + std::to_string(language) + ", button " + std::to_string(b.hit));
            const Box label = boxOf(drawn([&] { m->renderAboutMenuButtonLabel(recorder, b.hit, b.label); }));
            ASSERT_FALSE(label.empty());
            const Box around{label.left - GAP, label.top - GAP, label.right + GAP, label.bottom + GAP};
            EXPECT_FALSE(around.overlaps(meshBox(b.icon)))
                << "label " << label.str() << ", icon " << meshBox(b.icon).str();
            EXPECT_TRUE(label.inside(meshBox(b.hit), 0))
                << "label " << label.str() << ", button " << meshBox(b.hit).str();
        }
    }
}

// The buy-car page in every language, for every car for sale: the names the carousel writes lie
// on its strip, clear of the edge the strip draws; a locked car's unlock line lies on the strip
// too, clear of the names.
TEST_F(ScreenTexts, TheBuyCarPageWritesTheNamesAndTheUnlockLineOnTheCarouselStrip) {
    constexpr int STRIP = 153, TITLE_BOTTOM = 150;
    enter(S::STATE_GARAGE_BUY_CAR);
    midp::array<short>& list = Access::buyList(*m);
    const int cars = AppEngine::menuGetLength(list);
    ASSERT_GT(cars, 2);
    bool someLocked = false;
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (int row = 0; row < cars; ++row) {
            AppEngine::menuSetSelection(list, row);
            const int car = AppEngine::menuGetItem(list, row);
            SCOPED_TRACE("language " + std::to_string(language) + ", car " + std::to_string(car));
            const Glyphs carousel = drawn([&] { engine().renderCarMenu(recorder); });
            Glyphs names;  // below the title bar, which the carousel draws too
            for (const Glyph& r : carousel)
                if (r.y > TITLE_BOTTOM) names.push_back(r);
            ASSERT_FALSE(names.empty());
            const Box strip = panelInside(STRIP), namesBox = boxOf(names);
            EXPECT_GE(namesBox.top, strip.top + CLEARANCE)
                << "names " << namesBox.str() << ", strip " << strip.str();
            EXPECT_LE(namesBox.bottom, strip.bottom - CLEARANCE)
                << "names " << namesBox.str() << ", strip " << strip.str();
            if (engine().isCarUnlocked(car)) continue;
            someLocked = true;
            Glyphs unlock = drawn([&] { m->renderCarSelect(recorder); });
            unlock = without(unlock, carousel);
            unlock = without(unlock, drawn([&] { m->renderCarStats(recorder); }));
            unlock = without(unlock, drawn([&] { m->renderCarPurseCostTextOnBacking(recorder); }));
            ASSERT_FALSE(unlock.empty());
            const Box line = boxOf(unlock);
            EXPECT_TRUE(line.inside(Box{0, strip.top, 1 << 20, strip.bottom}, CLEARANCE))
                << "unlock line " << line.str() << ", strip " << strip.str();
            const auto over = std::find_if(names.begin(), names.end(),
                                           [&](const Glyph& r) { return glyphBox(r).overlaps(line); });
            EXPECT_EQ(over, names.end()) << "unlock line " << line.str() << " over a name's glyph "
                                         << (over == names.end() ? Box{} : glyphBox(*over)).str();
        }
    }
    EXPECT_TRUE(someLocked);
}

// The buy confirmation in every language: its answer buttons leave the cash and the price the
// page writes in sight.
TEST_F(ScreenTexts, TheBuyConfirmationLeavesTheCashAndThePriceInSight) {
    constexpr int BUTTON_MESHES[] = {428, 430, 435, 437};  // each answer's hit area and frame
    enter(S::STATE_GARAGE_BUY_CAR);
    setMoney(10000000);
    midp::array<short>& list = Access::buyList(*m);
    int row = 0;
    while (row < AppEngine::menuGetLength(list) && !engine().isCarUnlocked(AppEngine::menuGetItem(list, row)))
        ++row;
    ASSERT_LT(row, AppEngine::menuGetLength(list));
    AppEngine::menuSetSelection(list, row);
    m->confirm(S::CONFIRM_BUY_CAR);
    for (int i = 0; i < 100 && engine().getWindowState() != AppEngine::WINDOW_OPEN; ++i)
        engine().updateWindow(33);
    ASSERT_EQ(engine().getWindowState(), AppEngine::WINDOW_OPEN);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        const Glyphs purse = drawn([&] { m->renderCarPurseCostTextOnBacking(recorder); });
        ASSERT_FALSE(purse.empty());
        for (int mesh : BUTTON_MESHES) {
            ASSERT_TRUE(quads().getMeshVisible(mesh) &&
                        quads().getGroupVisible(quads().getMesh(mesh)->m_group));
            const auto under = std::find_if(purse.begin(), purse.end(), [&](const Glyph& r) {
                return glyphBox(r).overlaps(meshBox(mesh));
            });
            EXPECT_EQ(under, purse.end())
                << "language " << language << ": the button " << mesh << " " << meshBox(mesh).str()
                << " over the purse's glyph " << (under == purse.end() ? Box{} : glyphBox(*under)).str();
        }
    }
}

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

// The quick-race chooser's car button in every language, for every car: its two lines (the car's
// make over its description) stand on the car row's strip, clear of the edge the strip draws, and
// clear of every edge the button's own plate draws round them.
TEST_F(ScreenTexts, TheQuickRaceCarButtonHoldsBothLinesOfEveryCar) {
    constexpr int CAR_ROW = 53, CAR_BUTTON_BACKING = 51;  // the row's mesh, the button's texture region
    ASSERT_TRUE(openQuickRace(*m));
    UIButton& button = QuickRaceTestAccess::carButton(m->getQuickRace());
    ASSERT_NE(button.getBackingMesh(), nullptr);
    const Box plate = quadBox(*button.getBackingMesh()), plateInside = panelInside(plate, CAR_BUTTON_BACKING);
    const Box row = panelInside(CAR_ROW);
    for (int language = 0; language < engine().getNumLanguages(); ++language) {
        engine().loadLanguageChunks(language);
        for (int car = 0; car < engine().getNumCarsBuyable(); ++car) {
            SCOPED_TRACE("language " + std::to_string(language) + ", car " + std::to_string(car));
            button.setText(engine().getCarDescriptionStringID(car),
                           engine().getCarMakeStringID(static_cast<short>(car)));
            const Box text = boxOf(drawn([&] { button.render(recorder); }));
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(text.inside(row, CLEARANCE))
                << "lines " << text.str() << ", the row inside its edge " << row.str();
            // A side of the plate that draws an edge keeps the lines clear of it.
            const std::string where = "lines " + text.str() + ", the plate " + plate.str() +
                                      " inside its edge " + plateInside.str();
            if (plateInside.left > plate.left) {
                EXPECT_GE(text.left, plateInside.left + CLEARANCE) << where;
            }
            if (plateInside.right < plate.right) {
                EXPECT_LE(text.right, plateInside.right - CLEARANCE) << where;
            }
            if (plateInside.top > plate.top) {
                EXPECT_GE(text.top, plateInside.top + CLEARANCE) << where;
            }
            if (plateInside.bottom < plate.bottom) {
                EXPECT_LE(text.bottom, plateInside.bottom - CLEARANCE) << where;
            }
        }
    }
}

// The event select of every sector in every language, for each of its events: the event's title
// inside the window's title strip, clear of the strip's edge, and the rows below it clear of the
// strip.
TEST_F(ScreenTexts, TheEventSelectWritesEachTitleInTheWindowsTitleStrip) {
    constexpr int FONT_SECTOR_NAME = 13, FONT_EVENT_TITLE = 12;
    for (int sector = 0; sector < engine().getNumSectorsInCareerIncludingBonuses(); ++sector) {
        engine().setCurrentRaceSectorIndex(sector);
        engine().setCurrentRaceEventIndex(0);
        enter(S::STATE_EVENT_SELECT);
        const int strip = 265 + 4 * sector + 2;
        for (int language = 0; language < engine().getNumLanguages(); ++language) {
            engine().loadLanguageChunks(language);
            for (int event = 0; event < engine().getEventCount(sector); ++event) {
                SCOPED_TRACE("sector " + std::to_string(sector) + ", event " + std::to_string(event) +
                             ", language " + std::to_string(language));
                engine().setCurrentRaceEventIndex(event);
                m->setEventSelectWindowValues();
                const Glyphs glyphs = drawn([&] { m->renderEventSelect(recorder); });
                const int name = glyphCount(engine().getSector(sector).m_nameId, FONT_SECTOR_NAME);
                const int title = glyphCount(engine().getEvent(sector, event).m_titleId, FONT_EVENT_TITLE);
                ASSERT_GT(static_cast<int>(glyphs.size()), name + title);
                const Box titleBox = boxOf(Glyphs(glyphs.begin() + name, glyphs.begin() + name + title));
                const Box inside = panelInside(strip);
                EXPECT_TRUE(titleBox.inside(inside, CLEARANCE))
                    << "title " << titleBox.str() << ", strip inside its edge " << inside.str();
                const auto on =
                    std::find_if(glyphs.begin() + name + title, glyphs.end(),
                                 [&](const Glyph& r) { return glyphBox(r).overlaps(meshBox(strip)); });
                EXPECT_EQ(on, glyphs.end())
                    << "a row's glyph " << (on == glyphs.end() ? Box{} : glyphBox(*on)).str()
                    << " on the strip " << meshBox(strip).str();
            }
        }
        engine().setCurrentRaceEventIndex(0);
        Access::enter(*m, S::STATE_MAIN_MENU);
        frames(30);
    }
}

// A screen without a title (the main menu, the race's pause menu) shows no empty header band:
// the title bar without texts is a trim along the top edge. The unlock window's header, over a
// window that writes nothing in it, is an emblem rather than a band.
TEST_F(TextPlacement, NoHeaderBandShowsWithoutATitleInIt) {
    constexpr int TRIM = 12;  // pixels: the most a trim along the top edge may stand
    engine().initTitle(NONE, NONE);
    for (int i = 0; i < 20; ++i) engine().updateTitle(33);
    ASSERT_TRUE(quads().getGroupVisible(TITLE_GROUP));
    for (int mesh : TITLE_BAR_MESHES) {
        if (!quads().getMeshVisible(mesh) || !quads().getGroupVisible(quads().getMesh(mesh)->m_group))
            continue;
        EXPECT_LE(quads().getMeshHeight(mesh), TRIM) << "mesh " << mesh << " " << meshBox(mesh).str();
        EXPECT_LE(quads().getMeshTop(mesh), 0) << "mesh " << mesh << " " << meshBox(mesh).str();
    }
    engine().initWindowCarsUnlocked(434);
    const int header = AppEngine::WINDOW_MESH_HEADER;
    ASSERT_TRUE(quads().getMeshVisible(header));
    EXPECT_LE(quads().getMeshWidth(header), 2 * quads().getMeshHeight(header)) << meshBox(header).str();
    engine().clearWindow(true);
}

}  // namespace
