// The menu model: stepping with wrap-around and the visible window, toggles and locks, selection
// by id, and the array's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/loop/AppEngine.h"
#include "tests/engine/EngineFixture.h"

namespace {

using Menu = midp::array<short>;

// The capacity equals the number of ids, so the menu comes back full and a further append finds no
// room. With rows left at 0 the visible window has no height.
Menu menuOf(const std::vector<int>& ids, int rows = 0) {
    Menu menu = AppEngine::menuMake(static_cast<int>(ids.size()));
    for (int id : ids) AppEngine::menuAppendItem(menu, id);
    AppEngine::menuSetHeight(menu, rows);
    return menu;
}

// Copies the header's shorts into a vector, so a snapshot taken before a call can be compared with
// the header after it.
std::vector<short> header(const Menu& menu) {
    return std::vector<short>(menu.elements(), menu.elements() + AppEngine::MENU_HEADER);
}

}  // namespace

TEST(MenuModel, MakeAndAppendFillTheArrayAfterTheHeader) {
    Menu menu = AppEngine::menuMake(3);
    // 8 header entries plus room for 3 items make 11; the items start at entry 8.
    ASSERT_EQ(menu.length, 11);
    EXPECT_EQ(header(menu), std::vector<short>(8, 0));
    for (int id : {40, -7, 12}) AppEngine::menuAppendItem(menu, id);
    EXPECT_EQ(AppEngine::menuGetLength(menu), 3);
    EXPECT_EQ(std::vector<short>(menu.elements() + 8, menu.elements() + 11),
              (std::vector<short>{40, -7, 12}));

    // A stored id of -7 reads as itself, and selected as its absolute value.
    AppEngine::menuSetSelection(menu, 1);
    EXPECT_EQ(AppEngine::menuGetItem(menu, 1), -7);
    EXPECT_EQ(AppEngine::menuGetSelectedItem(menu), 7);

    // The parallel values land at the item's index.
    midp::array<int> values(2);
    Menu icons = AppEngine::menuMake(2);
    // The append writes both arrays: id 5 goes into the menu and 50 into values[0], the index the
    // item gets.
    AppEngine::menuAppendItem(icons, 5, values, 50);
    AppEngine::menuAppendItem(icons, 6, values, 60);
    EXPECT_EQ(AppEngine::menuGetItem(icons, 1), 6);
    EXPECT_EQ(values[0], 50);
    EXPECT_EQ(values[1], 60);
}

TEST(MenuModel, StepSequences) {
    // Each step is 'n' (next) or 'p' (previous); after it, "selection/first row/scroll direction".
    struct Case {
        const char* name;
        int items;
        int rows;
        int selection;
        int first;
        const char* steps;
        std::vector<std::string> after;
    };
    // With 5 items and 3 rows, stepping from 2 to 3 moves the first row to 1, so rows 1 to 3 show.
    // Wrapping back to the last item puts the first row at items minus rows, 5 - 3 = 2, but not
    // below 0, as the one-item case shows. With 0 rows the same sum gives 3, one past the last
    // item.
    const Case cases[] = {
        {"window of 3 rows follows and wraps both ways",
         5,
         3,
         2,
         0,
         "nnnpp",
         {"3/1/-1", "4/2/-1", "0/0/-1", "4/2/1", "3/2/1"}},
        {"window of 3 rows stepping back from the top", 5, 3, 1, 0, "ppn", {"0/0/1", "4/2/1", "0/0/-1"}},
        {"window of 0 rows", 3, 0, 0, 0, "nnnp", {"1/1/-1", "2/2/-1", "0/0/-1", "2/3/1"}},
        {"one item", 1, 3, 0, 0, "np", {"0/0/-1", "0/0/1"}},
        {"selection set past the window moves it at the next step", 6, 2, 4, 0, "n", {"5/4/-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parentheses ask for c.items copies of id 9; braces would make a list of two ids. The ids
        // can all be equal because steps are judged by position only.
        Menu menu = menuOf(std::vector<int>(c.items, 9), c.rows);
        AppEngine::menuSetSelection(menu, static_cast<short>(c.selection));
        // Setting the selection or the first row does not bring the two into line. The last case
        // starts at selection 4 with rows 0 and 1 showing, and only the step moves the window to
        // 4.
        AppEngine::menuSetOffset(menu, static_cast<short>(c.first));
        std::vector<std::string> seen;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'n') {
                AppEngine::menuSelectNext(menu);
            } else {
                AppEngine::menuSelectPrev(menu);
            }
            seen.push_back(std::to_string(AppEngine::menuGetSelection(menu)) + "/" +
                           std::to_string(AppEngine::menuGetOffset(menu)) + "/" +
                           std::to_string(AppEngine::menuGetScrollDirection(menu)));
        }
        EXPECT_EQ(seen, c.after);
    }
}

TEST(MenuModel, SteppingAMenuWithoutItemsChangesNothing) {
    // Room for 4 items but a length of 0: stepping has to go by the length, not the capacity. The
    // nonzero selection and first row below would expose a reset or a wrap.
    Menu menu = AppEngine::menuMake(4);
    AppEngine::menuSetHeight(menu, 3);
    AppEngine::menuSetOffset(menu, 2);
    AppEngine::menuSetSelection(menu, 1);
    const std::vector<short> before = header(menu);
    AppEngine::menuSelectNext(menu);
    AppEngine::menuSelectPrev(menu);
    EXPECT_EQ(header(menu), before);
}

TEST(MenuModel, TogglesAndLocksExistForItemsZeroToFifteen) {
    struct Case {
        int index;
        int bit;  // what the item reads back
    };
    // The masks are shorts with one bit per item, so 15 is the last index with a bit, and 16 and
    // 40 are ordinary items whose flags are dropped.
    for (const Case c : {Case{0, 1}, Case{15, 1}, Case{16, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.index);
        Menu menu = AppEngine::menuMake(c.index + 1);
        // Plain items fill the places before c.index, so the flagged item lands exactly there and
        // the menu is then full.
        for (int i = 0; i < c.index; ++i) AppEngine::menuAppendItem(menu, i);
        AppEngine::menuAppendItem(menu, 77, true, true, true);
        EXPECT_EQ(AppEngine::menuGetLength(menu), c.index + 1);
        EXPECT_EQ(AppEngine::menuGetItem(menu, c.index), 77);
        EXPECT_EQ(AppEngine::menuItemHasToggle(menu, c.index), c.bit);
        EXPECT_EQ(AppEngine::menuItemIsToggled(menu, c.index), c.bit);
        EXPECT_EQ(AppEngine::menuItemHasLock(menu, c.index), c.bit);
        // Items 0 to 15 carry only the bits of the item appended with them.
        const short only = c.bit ? static_cast<short>(1 << c.index) : 0;
        // For index 15 the expected mask is the short's sign bit, -32768. The shift is made only
        // for indexes that have a bit, since shifting an int by 40 is undefined.
        EXPECT_EQ(menu[AppEngine::MENU_TOGGLES], only);
        EXPECT_EQ(menu[AppEngine::MENU_TOGGLED], only);
        EXPECT_EQ(menu[AppEngine::MENU_LOCKS], only);

        // For indexes 16 and 40 both calls must leave the mask at 0 instead of touching another
        // item's bit.
        AppEngine::menuSetItemToggled(menu, c.index, false);
        EXPECT_EQ(menu[AppEngine::MENU_TOGGLED], 0);
        AppEngine::menuSetItemToggled(menu, c.index, true);
        EXPECT_EQ(menu[AppEngine::MENU_TOGGLED], only);
    }
}

TEST(MenuModel, AppendsRewriteOnlyTheirOwnBits) {
    Menu menu = AppEngine::menuMake(4);
    AppEngine::menuAppendItem(menu, 1, true, true, true);
    AppEngine::menuAppendItem(menu, 2, true, false);  // toggle off, lock of item 1 untouched
    AppEngine::menuAppendItem(menu, 3, true, true);
    // Bit 0 belongs to the first item: all three have a toggle (111), the second one's is off
    // (101), and only the first is locked (001).
    EXPECT_EQ(menu[AppEngine::MENU_TOGGLES], 0b111);
    EXPECT_EQ(menu[AppEngine::MENU_TOGGLED], 0b101);
    EXPECT_EQ(menu[AppEngine::MENU_LOCKS], 0b001);

    // Clearing keeps the toggled mask: a plain item appended at index 2 still reads as toggled,
    // and an item with a toggle rewrites its own bit.
    AppEngine::menuClear(menu);
    EXPECT_EQ(header(menu), (std::vector<short>{0, 0, 0b101, 0, 0, 0, 0, 0}));
    // This append clears bit 0 of the kept mask, 101 to 100; the two plain appends after it leave
    // bit 2 set.
    AppEngine::menuAppendItem(menu, 1, true, false);
    AppEngine::menuAppendItem(menu, 2);
    AppEngine::menuAppendItem(menu, 3);
    EXPECT_EQ(AppEngine::menuItemIsToggled(menu, 0), 0);
    EXPECT_EQ(AppEngine::menuItemIsToggled(menu, 2), 1);
    EXPECT_EQ(AppEngine::menuItemHasToggle(menu, 2), 0);
}

TEST(MenuModel, SelectFromStringPicksTheLastEqualIdOrTheFirstItem) {
    struct Case {
        std::vector<int> ids;
        short id;
        int selected;
    };
    // Ids are compared with their sign: 7 does not match a stored -7 and falls back to index 0,
    // while -7 finds index 1.
    const Case cases[] = {
        {{4, 9, 4}, 4, 2}, {{4, 9, 4}, 9, 1}, {{4, 9, 4}, 5, 0},
        {{3, -7}, 7, 0},   {{3, -7}, -7, 1},  {{}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids) + " id " + std::to_string(c.id));
        Menu menu = menuOf(c.ids, 2);
        AppEngine::menuSetSelection(menu, 1);
        AppEngine::menuSelectNext(menu);  // a scroll direction the selection must clear
        AppEngine::menuSelectFromString(menu, c.id);
        // The step before leaves index 2 in the three-item menus, so an unknown id must move the
        // selection back to 0. In the empty menu the step does nothing, and the 1 set earlier must
        // become 0.
        EXPECT_EQ(AppEngine::menuGetSelection(menu), c.selected);
        EXPECT_EQ(AppEngine::menuGetScrollDirection(menu), 0);
    }
}

TEST(MenuModel, ItemsAreReadAndWrittenOnlyInsideTheArray) {
    Menu menu = menuOf({5, 6});
    AppEngine::menuAppendItem(menu, 7, true, true, true);  // no room left: dropped whole
    midp::array<int> values(1);
    AppEngine::menuAppendItem(menu, 8, values, 80);
    EXPECT_EQ(AppEngine::menuGetLength(menu), 2);
    // Only the length is nonzero: the dropped item left no toggle, toggled or lock bit behind.
    EXPECT_EQ(header(menu), (std::vector<short>{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(values[0], 0);

    // The selection is not checked when set; an index outside the items reads 0.
    for (short selection : {2, 40, -1}) {
        // With two items the array has 10 entries. Index 2 is the first past its end, and -1 would
        // fall on the last header entry if it were not refused.
        AppEngine::menuSetSelection(menu, selection);
        EXPECT_EQ(AppEngine::menuGetSelectedItem(menu), 0) << selection;
    }
    // A negative capacity counts as 0, leaving the bare header.
    EXPECT_EQ(AppEngine::menuMake(-5).length, AppEngine::MENU_HEADER);
}

using MenuWidth = EngineFixture;

TEST_F(MenuWidth, IsTheWidestItemTextPlusTheToggleWhenAnyItemHasOne) {
    engine().loadTextSDKStrings();
    constexpr int font = 0;
    const int pages = engine().getStringWidth(110, font),
              on = engine().getStringWidth(AppEngine::TEXT_ON, font);
    // Equal widths could not show that the wider text decides.
    ASSERT_NE(pages, on);
    Menu menu = menuOf({AppEngine::TEXT_ON, 110});
    EXPECT_EQ(AppEngine::menuGetWidth(font, menu), std::max(pages, on));
    Menu toggled = AppEngine::menuMake(2);
    AppEngine::menuAppendItem(toggled, AppEngine::TEXT_ON);
    // The toggle is off and still takes up width: having one is what counts, not its state.
    AppEngine::menuAppendItem(toggled, 110, true, false);
    EXPECT_EQ(AppEngine::menuGetWidth(font, toggled), std::max(pages, on) + AppEngine::getToggleWidth(font));
    // The width follows the appended items, so unused room adds nothing.
    EXPECT_EQ(AppEngine::menuGetWidth(font, AppEngine::menuMake(2)), 0);
}
