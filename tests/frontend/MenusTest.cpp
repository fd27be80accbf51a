// The front end's own menus over the engine and the sample folder: the main menu's items, the
// options' toggles with their icons and stored settings, the return from the career map, the
// about menu's label fonts and the soft keys of every state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/career/SavedRecords.h"
#include "engine/career/SettingsRecord.h"
#include "tests/frontend/MenuFixture.h"
#include "tests/frontend/SceneMenuMenusProbe.h"

namespace {

using Probe = SceneMenuTestAccess::Menus;

constexpr int ICON_MESHES[] = {414, 416, 418, 420, 422, 424};

class Menus : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        m = &startMenu(SceneMenu::STATE_MAIN_MENU);
    }

    std::vector<int> items(const midp::array<short>& menu) {
        std::vector<int> out;
        for (int i = 0; i < AppEngine::menuGetLength(menu); ++i)
            out.push_back(AppEngine::menuGetItem(menu, i));
        return out;
    }
    int iconTexture(int index) { return engine().m_quads.meshes()[ICON_MESHES[index]].m_textureIndex; }
    std::vector<int> iconTextures(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(iconTexture(i));
        return out;
    }
    // The settings record the saver has written, once it shows markers and miles as given (at
    // most 5 s); false when it never does.
    bool storedSettingsBecome(bool markers, bool miles) {
        for (int i = 0; i < 5000; ++i) {
            midp::array<signed char> bytes;
            SettingsRecord stored;
            if (SavedRecords::read("gamesett", bytes) && stored.decode(bytes) &&
                stored.carMarkers == markers && stored.unitsMiles == miles)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    SceneMenu* m = nullptr;
};

// The bonus events appear third, with their icon, only once more than 23 events are cleared;
// choosing them makes sector 3 current before the event select opens.
TEST_F(Menus, MainMenuOffersTheBonusEventsOnlyAfter23ClearedEvents) {
    struct Case {
        int cleared;
        std::vector<int> items;
        std::vector<int> icons;
    } cases[] = {
        {0, {20, 33, 30, 24, 27}, {208, 209, 210, 213, 214}},
        {23, {20, 33, 30, 24, 27}, {208, 209, 210, 213, 214}},
        {24, {20, 33, 477, 30, 24, 27}, {208, 209, 124, 210, 213, 214}},
    };
    for (const Case& c : cases) {
        engine().resetRMSGameData();
        for (int s = 0, left = c.cleared; s < engine().getNumSectorsInCareer() && left > 0; ++s)
            for (int e = 0; e < engine().getEventCount(s) && left > 0; ++e, --left)
                engine().setEventCleared(s, e, 0);
        ASSERT_EQ(engine().getEventClearedCount(), c.cleared);
        Probe::enter(*m, SceneMenu::STATE_MAIN_MENU, SceneMenu::PHASE_ENTERING);
        m->initStateMainMenu();
        EXPECT_EQ(items(Probe::mainMenu(*m)), c.items) << c.cleared;
        EXPECT_EQ(iconTextures(static_cast<int>(c.icons.size())), c.icons) << c.cleared;
        EXPECT_EQ(engine().m_iconMenuState, AppEngine::ICON_MENU_SLIDING_IN) << c.cleared;
    }

    engine().setCurrentRaceSectorIndex(0);
    Probe::enter(*m, SceneMenu::STATE_MAIN_MENU, SceneMenu::PHASE_ACTIVE);
    AppEngine::menuSetSelection(Probe::mainMenu(*m), 2);
    m->processMenuSelect();
    EXPECT_EQ(engine().getCurrentRaceSectorIndex(), 3);
    EXPECT_EQ(m->getNextState(), SceneMenu::STATE_EVENT_SELECT);
}

// Each toggle flips its setting and its icon; a second choice brings both back, and every choice
// has the saver write the settings store.
TEST_F(Menus, OptionsTogglesFlipSettingAndIconAndTwiceComeBack) {
    struct Case {
        int index;
        int on, off;  // icon textures
        bool (AppEngine::*setting)() const;
    } cases[] = {
        {0, 218, 217, &AppEngine::areCarMarkersEnabled},
        {1, 219, 220, &AppEngine::areUnitsMiles},
    };
    Probe::enter(*m, SceneMenu::STATE_OPTIONS, SceneMenu::PHASE_ENTERING);
    m->initStateOptions();
    EXPECT_EQ(items(Probe::options(*m)), (std::vector<int>{89, 465, 87, 90, 233, 26}));
    EXPECT_EQ(iconTextures(6), (std::vector<int>{engine().areCarMarkersEnabled() ? 218 : 217,
                                                 engine().areUnitsMiles() ? 219 : 220, 221, 222, 212, 223}));
    Probe::enter(*m, SceneMenu::STATE_OPTIONS, SceneMenu::PHASE_ACTIVE);
    for (const Case& c : cases) {
        const bool first = (engine().*c.setting)();
        for (bool expected : {!first, first}) {
            AppEngine::menuSetSelection(Probe::options(*m), static_cast<short>(c.index));
            m->processMenuSelect();
            EXPECT_EQ((engine().*c.setting)(), expected) << c.index;
            EXPECT_EQ(AppEngine::menuItemIsToggled(Probe::options(*m), c.index) != 0, expected) << c.index;
            EXPECT_EQ(iconTexture(c.index), expected ? c.on : c.off) << c.index;
            EXPECT_TRUE(storedSettingsBecome(engine().areCarMarkersEnabled(), engine().areUnitsMiles()))
                << c.index << " " << expected;
        }
    }
}

// The options are built once per scene: opening them again keeps the items and the toggles of
// the model, while the icons are set again from the settings.
TEST_F(Menus, OptionsKeepTheirModelAndRefreshTheIcons) {
    Probe::enter(*m, SceneMenu::STATE_OPTIONS, SceneMenu::PHASE_ACTIVE);
    m->initStateOptions();
    const bool markers = engine().areCarMarkersEnabled();
    AppEngine::menuSetItemToggled(Probe::options(*m), 0, !markers);
    engine().setCarMarkersEnabled(markers);
    m->initStateOptions();
    EXPECT_EQ(AppEngine::menuGetLength(Probe::options(*m)), 6);
    EXPECT_EQ(AppEngine::menuItemIsToggled(Probe::options(*m), 0) != 0, !markers);
    EXPECT_EQ(iconTexture(0), markers ? 218 : 217);
}

// Back from the career map the main menu greets with sound 10; back from the intro or the
// career-complete message it fades in.
TEST_F(Menus, MainMenuEntryByPreviousState) {
    struct Case {
        int previous;
        bool sound10;
        bool fadeIn;
    } cases[] = {
        {SceneMenu::STATE_SECTOR_SELECT, true, false},
        {SceneMenu::STATE_EVENT_SELECT, true, false},
        {SceneMenu::STATE_INTRO, false, true},
        {SceneMenu::STATE_SAFEHOUSE_CAREER_COMPLETE, false, true},
        {SceneMenu::STATE_OPTIONS, false, false},
        {SceneMenu::STATE_CAREER_GARAGE, false, false},
    };
    for (const Case& c : cases) {
        EngineTestAccess::setFadeDir(engine(), 0);
        sounds.take();
        Probe::enter(*m, SceneMenu::STATE_MAIN_MENU, SceneMenu::PHASE_ENTERING, c.previous);
        m->initStateMainMenu();
        int sound10 = 0;
        for (const std::string& call : sounds.take()) sound10 += call == "play 1 10 100";
        EXPECT_EQ(sound10, c.sound10 ? 1 : 0) << c.previous;
        EXPECT_EQ(engine().isFadedIn(), c.fadeIn) << c.previous;
    }
}

// A label keeps font 8 while its button is at least as wide as the text in it, else font 4.
TEST_F(Menus, AboutMenuLabelsTakeTheSmallFontWhenTheButtonIsNarrower) {
    QuadEffectManager& quads = engine().m_quads;
    const int anchor = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;
    for (auto [mesh, text] : {std::pair{25, 26}, {30, 509}, {35, 510}, {40, 511}}) {
        const int wide = engine().getStringWidth(text, 8);
        ASSERT_GT(engine().getStringWidth(text, 4), 0);
        for (auto [width, font] : {std::pair{wide + 40, 8}, {wide, 8}, {wide - 1, 4}}) {
            quads.setMeshBounds(mesh, 512 << 16, 300 << 16, width << 16, 40 << 16, anchor);
            ASSERT_EQ(quads.getMeshWidth(mesh), width);
            EXPECT_EQ(m->aboutMenuLabelFont(mesh, text), font) << mesh << " " << width;
        }
    }
}

// The soft keys by state and phase; a confirm window or a story message takes them away.
TEST_F(Menus, SoftKeysByStateAndPhase) {
    constexpr int E = SceneMenu::PHASE_ENTERING, A = SceneMenu::PHASE_ACTIVE, L = SceneMenu::PHASE_LEAVING;
    enum Cover { NONE, CONFIRM, SMS };
    struct Case {
        int state, phase;
        int left, right;
        int sector = 0;
        Cover cover = NONE;
    } cases[] = {
        {15, A, 0, 0},         {16, E, 1, 0},
        {16, A, 1, 0},         {16, L, 0, 0},
        {17, A, 1, 0},         {19, E, 1, 0},
        {20, A, 1, 0},         {21, A, 1, 0},
        {24, A, 1, 0},         {25, A, 1, 0},
        {26, A, 1, 0},         {27, A, 1, 0},
        {28, A, 1, 0},         {29, A, 1, 0},
        {30, A, 1, 0},         {31, A, 1, 0},
        {32, A, 1, 8},         {35, A, 1, 8},
        {37, E, 1, 8},         {38, E, 0, 0},
        {38, A, 4, 16},        {39, E, 0, 0},
        {39, A, 4, 16, 3},     {39, A, 1, 2},
        {44, A, 1, 0},         {45, A, 1, 2},
        {48, A, 0, 2},         {49, E, 1, 2},
        {0, A, 0, 0},          {1, A, 0, 0},
        {6, A, 0, 0},          {9, A, 0, 0},
        {12, A, 0, 0},         {43, A, 0, 0},
        {47, A, 0, 0},         {19, A, 0, 0, 0, CONFIRM},
        {49, A, 0, 0, 0, SMS}, {32, A, 0, 0, 0, CONFIRM},
    };
    for (const Case& c : cases) {
        engine().setCurrentRaceSectorIndex(c.sector);
        Probe::enter(*m, c.state, c.phase);
        Probe::setConfirm(*m, c.cover == CONFIRM ? SceneMenu::CONFIRM_QUIT : SceneMenu::CONFIRM_NONE);
        Probe::setSmsShowing(*m, c.cover == SMS);
        engine().setSoftKeys(AppEngine::COMMAND_LEADERBOARD, AppEngine::COMMAND_LEADERBOARD);
        m->setupSoftkeys();
        EXPECT_EQ(engine().getLeftCommandID(), c.left)
            << c.state << " phase " << c.phase << " cover " << c.cover;
        EXPECT_EQ(engine().getRightCommandID(), c.right)
            << c.state << " phase " << c.phase << " cover " << c.cover;
    }
    Probe::setConfirm(*m, SceneMenu::CONFIRM_NONE);
    Probe::setSmsShowing(*m, false);
}

}  // namespace

namespace {

// The front end loaded as after a race and entered at the main menu; the pages are walked with
// taps on the icon buttons and the back key, through the engine's frames.
class MenuPages : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        startMenu(SceneMenu::STATE_MAIN_MENU);
        ASSERT_TRUE(loadHere());
    }
    // Frames until the state is entered and at rest: active, its icon menu (if any) and soft keys
    // still.
    bool settlesIn(int state) {
        return framesUntil(
            [&] {
                return menu().getState() == state && menu().getPhase() == SceneMenu::PHASE_ACTIVE &&
                       engine().m_iconMenuState != AppEngine::ICON_MENU_SLIDING_IN &&
                       !engine().isSoftKeysAnimating();
            },
            300);
    }
    void tapIconButton(int index) {
        const int mesh = AppEngine::ICON_MENU_BUTTON_MESHES[index];
        tap(engine().m_quads.getMeshX(mesh), engine().m_quads.getMeshY(mesh));
    }
    void tapBack() {
        const int mesh = AppEngine::getCommandMeshId(AppEngine::COMMAND_BACK);
        tap(engine().m_quads.getMeshX(mesh), engine().m_quads.getMeshY(mesh));
    }
};

// Each choice and each back leads to its page, which is entered only once the page before has
// closed (the main menu and the options keep their bar between them).
TEST_F(MenuPages, ChoicesAndBackWalkThePages) {
    constexpr int BACK = -1;
    struct Step {
        int button;  // icon button index, or BACK
        int state;   // the state it leads to
    } steps[] = {
        {3, SceneMenu::STATE_OPTIONS},    {2, SceneMenu::STATE_OPTIONS_SOUND},
        {BACK, SceneMenu::STATE_OPTIONS}, {5, SceneMenu::STATE_ABOUT_MENU},
        {BACK, SceneMenu::STATE_OPTIONS}, {BACK, SceneMenu::STATE_MAIN_MENU},
        {4, SceneMenu::STATE_HELP},       {BACK, SceneMenu::STATE_MAIN_MENU},
    };
    ASSERT_TRUE(settlesIn(SceneMenu::STATE_MAIN_MENU));
    for (const Step& step : steps) {
        const int from = menu().getState();
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(step.state));
        step.button == BACK ? tapBack() : tapIconButton(step.button);
        frame();
        // Left only when what it shows has gone.
        while (menu().getState() == from && menu().getNextState() == step.state &&
               menu().getPhase() == SceneMenu::PHASE_LEAVING) {
            const bool closed = engine().m_iconMenuState == AppEngine::ICON_MENU_CLOSED &&
                                engine().getWindowState() == AppEngine::WINDOW_CLOSED;
            frame();
            if (menu().getState() == step.state) {
                EXPECT_TRUE(closed);
                break;
            }
        }
        ASSERT_TRUE(settlesIn(step.state));
        EXPECT_EQ(menu().getPreviousState(), from);
        const bool iconMenu =
            step.state == SceneMenu::STATE_MAIN_MENU || step.state == SceneMenu::STATE_OPTIONS;
        EXPECT_EQ(engine().m_iconMenuState == AppEngine::ICON_MENU_IDLE, iconMenu);
        EXPECT_EQ(engine().getLeftCommandID(),
                  step.state == SceneMenu::STATE_MAIN_MENU ? 0 : AppEngine::COMMAND_BACK);
    }
}

}  // namespace
