// The leaderboard over the engine and the sample folder: its page count by the career's events
// and cleared count, the events each page lists, the page turn on a tap on the panel, and the
// return to the career map.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/QuadEffectManager.h"
#include "tests/frontend/MainMenuFixture.h"
#include "tests/frontend/SceneMenuMenusProbe.h"
#include "tests/frontend/SceneMenuTestAccess.h"

struct SceneMenuTestAccess::Leaderboard {
    static int page(const SceneMenu& m) { return m.m_leaderboardPage; }
    static int pageCount(const SceneMenu& m) { return m.m_leaderboardPageCount; }
    static std::vector<std::pair<int, int>> rows(const SceneMenu& m, int page) {
        int sectors[SceneMenu::LEADERBOARD_ROWS], events[SceneMenu::LEADERBOARD_ROWS];
        const int n = m.leaderboardPageRows(page, sectors, events);
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < n; ++r) out.push_back({sectors[r], events[r]});
        return out;
    }
};

namespace {

using Probe = SceneMenuTestAccess::Leaderboard;
constexpr int PANEL_MESH = 438;

class Leaderboard : public MainMenuFixture {
protected:
    // The career's three sectors with the given event counts (the drift sector keeps its five).
    // The front end's threads stop first: the saver reads the career.
    void setCareerSizes(const std::vector<int>& counts) {
        m->stopThreads();
        for (int s = 0; s < 3; ++s) {
            midp::array<Event> events(counts[s]);
            for (int e = 0; e < counts[s]; ++e) {
                events[e].m_titleId = static_cast<short>(384 + e);
                events[e].m_sectorIndex = s;
                events[e].m_eventIndex = e;
            }
            engine().getSector(s).m_events = events;
        }
        engine().resetRMSGameData();
    }
    // Clears the first n events in career order.
    void clearEvents(int n) {
        for (int s = 0; s < engine().getNumSectorsInCareer() && n > 0; ++s)
            for (int e = 0; e < engine().getEventCount(s) && n > 0; ++e, --n)
                engine().setEventCleared(s, e, 0);
    }
    // The leaderboard opened over the career map.
    void openFromMap() {
        SceneMenuTestAccess::Menus::enter(*m, SceneMenu::STATE_LEADERBOARD, SceneMenu::PHASE_ENTERING,
                                          SceneMenu::STATE_SECTOR_SELECT);
        m->initLeaderboard();
    }
    void tapPanel() {
        const QuadEffectManager& quads = engine().m_quads;
        m->pointerReleased(quads.getMeshX(PANEL_MESH), quads.getMeshY(PANEL_MESH), 0);
    }
};

// One page per eight career events, rounded up; the drift events join from the 24th cleared
// event on; a career without events still has its one page, and a tap on it keeps it.
TEST_F(Leaderboard, PageCountsAndTurns) {
    struct Case {
        const char* name;
        std::vector<int> sizes;  // empty: the sample career (3 x 8 and 5 drift events)
        int cleared;
        int pages;
    } cases[] = {
        {"sample, new career", {}, 0, 3},
        {"sample, 23 cleared", {}, 23, 3},
        {"sample, 24 cleared: drift page", {}, 24, 4},
        {"no events", {0, 0, 0}, 0, 1},
        {"one event", {1, 0, 0}, 0, 1},
        {"sixteen events", {8, 8, 0}, 0, 2},
        {"seventeen events", {8, 8, 1}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sizes.empty()) {
            engine().resetRMSGameData();
        } else {
            setCareerSizes(c.sizes);
        }
        clearEvents(c.cleared);
        openFromMap();
        ASSERT_EQ(Probe::pageCount(*m), c.pages);
        ASSERT_EQ(Probe::page(*m), 0);
        SceneMenuTestAccess::Menus::enter(*m, SceneMenu::STATE_LEADERBOARD, SceneMenu::PHASE_ACTIVE,
                                          SceneMenu::STATE_SECTOR_SELECT);
        std::vector<int> seen;
        for (int t = 0; t <= c.pages; ++t) {
            seen.push_back(Probe::page(*m));
            tapPanel();
        }
        std::vector<int> expected;
        for (int t = 0; t <= c.pages; ++t) expected.push_back(t % c.pages);
        EXPECT_EQ(seen, expected);  // the last page wraps to the first
    }
}

// Each page lists up to eight events in career order, found across the sectors; the drift page
// lists the drift sector's five events.
TEST_F(Leaderboard, PagesListTheCareerEventsInOrder) {
    setCareerSizes({5, 6, 2});  // pages: 0 -> 5 + 3, 1 -> 3 + 2
    openFromMap();
    using Rows = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Probe::rows(*m, 0), (Rows{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(Probe::rows(*m, 1), (Rows{{1, 3}, {1, 4}, {1, 5}, {2, 0}, {2, 1}}));
    EXPECT_TRUE(Probe::rows(*m, 2).empty());

    engine().resetRMSGameData();
    setCareerSizes({8, 8, 8});
    clearEvents(24);
    openFromMap();
    EXPECT_EQ(Probe::pageCount(*m), 4);
    EXPECT_EQ(Probe::rows(*m, 3), (Rows{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}));
}

// Opened from the career map, the panel opens, the back key closes it, and the map is set up
// again before the map's state is entered.
TEST_F(Leaderboard, BackReturnsToTheMap) {
    ASSERT_TRUE(framesUntil([&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE; }, 300));
    SceneMenuTestAccess::Menus::enter(*m, SceneMenu::STATE_SECTOR_SELECT, SceneMenu::PHASE_ACTIVE);
    m->stateTransitionOut(SceneMenu::STATE_LEADERBOARD);
    m->stateTransitionIn();
    ASSERT_EQ(m->getState(), SceneMenu::STATE_LEADERBOARD);
    ASSERT_TRUE(framesUntil(
        [&] { return m->getPhase() == SceneMenu::PHASE_ACTIVE && !engine().isSoftKeysAnimating(); }, 300));
    const QuadEffectManager& quads = engine().m_quads;
    EXPECT_TRUE(quads.getMeshVisible(PANEL_MESH));
    EXPECT_EQ(engine().getLeftCommandID(), SceneMenu::COMMAND_BACK);
    EXPECT_EQ(engine().getRightCommandID(), 0);

    const int key = AppEngine::getCommandMeshId(SceneMenu::COMMAND_BACK);
    tap(quads.getMeshX(key), quads.getMeshY(key));
    ASSERT_TRUE(framesUntil([&] { return m->getState() == SceneMenu::STATE_SECTOR_SELECT; }, 300));
    EXPECT_FALSE(quads.getMeshVisible(PANEL_MESH));
}

}  // namespace
