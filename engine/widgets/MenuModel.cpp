// The menu model: static operations on a menu array (an 8-short header, then the item ids).
//
// Item ids are read and written only inside the array, so an append past the room given to
// menuMake is dropped and an item index outside it reads 0. The masks hold items 0 to 15; a bit
// for any other index is never shifted into place.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"

namespace {

// Each mask is one short field of the header, so it has 16 bits. Items from 16 on can still be
// stored, but they read as having no toggle, not toggled and not locked.
constexpr int MASK_ITEMS = 16;

int itemRoom(const midp::array<short>& menu) {
    return menu.length - AppEngine::MENU_HEADER;
}

bool hasMaskBit(int index) {
    return index >= 0 && index < MASK_ITEMS;
}

// Bit 15 makes the stored short negative, and the final & 1 drops the copies of the sign bit that
// the shift brings in: -32768 >> 15 is -1, and -1 & 1 gives 1.
int maskBit(const midp::array<short>& menu, int field, int index) {
    return hasMaskBit(index) ? (menu[field] >> index) & 1 : 0;
}

void setMaskBit(midp::array<short>& menu, int field, int index, bool on) {
    if (!hasMaskBit(index)) return;
    const int bit = 1 << index;
    menu[field] = static_cast<short>(on ? menu[field] | bit : menu[field] & ~bit);
}

// Stores id as the next item; false when the array has no room left for it.
bool storeNext(midp::array<short>& menu, int id) {
    // The count is left as it is here. Callers read it first as the new item's index and raise it
    // themselves once everything belonging to the item is written.
    const int count = menu[AppEngine::MENU_COUNT];
    if (count < 0 || count >= itemRoom(menu)) return false;
    menu[AppEngine::MENU_HEADER + count] = static_cast<short>(id);
    return true;
}

}  // namespace

midp::array<short> AppEngine::menuMake(int n) {
    // A negative n gives a menu with a header and no items. The sum is made in long long so that a
    // very large n cannot overflow int before the header is added.
    return midp::array<short>(static_cast<long long>(std::max(n, 0)) + MENU_HEADER);
}

// The ids stay in the array; with the count at 0 the next append overwrites them from the first
// slot. The height goes to 0 too, so menuSetHeight has to be called again before the selection
// functions can keep a useful row offset.
void AppEngine::menuClear(midp::array<short>& menu) {
    for (int field :
         {MENU_COUNT, MENU_TOGGLES, MENU_LOCKS, MENU_SELECTION, MENU_OFFSET, MENU_HEIGHT, MENU_SCROLL}) {
        menu[field] = 0;
    }
}

void AppEngine::menuAppendItem(midp::array<short>& menu, int id) {
    menuAppendItem(menu, id, false, false);
}

void AppEngine::menuAppendItem(midp::array<short>& menu, int id, bool hasToggle, bool toggled) {
    const int index = menu[MENU_COUNT];
    // Storing comes first, so a dropped item changes neither the masks nor the count.
    if (!storeNext(menu, id)) return;
    setMaskBit(menu, MENU_TOGGLES, index, hasToggle);
    // Written for true and for false alike, so a bit left from an earlier use of this slot is
    // replaced.
    if (hasToggle) setMaskBit(menu, MENU_TOGGLED, index, toggled);
    menu[MENU_COUNT] = static_cast<short>(index + 1);
}

void AppEngine::menuAppendItem(midp::array<short>& menu, int id, bool hasToggle, bool toggled, bool locked) {
    const int index = menu[MENU_COUNT];
    // The room is checked here as well because the lock bit is written before the item is stored;
    // otherwise a dropped item would still change the lock mask.
    if (index < 0 || index >= itemRoom(menu)) return;
    // This has to come before the append below, which raises the count; index is the new item's
    // place in both.
    setMaskBit(menu, MENU_LOCKS, index, locked);
    menuAppendItem(menu, id, hasToggle, toggled);
}

void AppEngine::menuAppendItem(midp::array<short>& menu, int id, midp::array<int>& values, int value) {
    const int index = menu[MENU_COUNT];
    // The item is dropped when either array is full. A negative count passes the first test but is
    // refused by storeNext, so index is valid for values below.
    if (index >= values.length || !storeNext(menu, id)) return;
    values[index] = value;
    menu[MENU_COUNT] = static_cast<short>(index + 1);
}

int AppEngine::menuGetLength(const midp::array<short>& menu) {
    return menu[MENU_COUNT];
}

int AppEngine::menuGetItem(const midp::array<short>& menu, int index) {
    // The limit is the array's room, not the item count, so an index past the last item returns
    // whatever that slot holds.
    return index >= 0 && index < itemRoom(menu) ? menu[MENU_HEADER + index] : 0;
}

int AppEngine::menuGetSelection(const midp::array<short>& menu) {
    return menu[MENU_SELECTION];
}

short AppEngine::menuGetSelectedItem(const midp::array<short>& menu) {
    // Ids can be stored with a minus sign; it is removed here, while menuGetItem returns it.
    return static_cast<short>(std::abs(menuGetItem(menu, menu[MENU_SELECTION])));
}

void AppEngine::menuSetSelection(midp::array<short>& menu, short index) {
    // The row offset is not adjusted, unlike in menuSelectNext and menuSelectPrev, so a caller
    // that jumps far has to set it with menuSetOffset.
    menu[MENU_SELECTION] = index;
    menu[MENU_SCROLL] = 0;
}

void AppEngine::menuSelectFromString(midp::array<short>& menu, short id) {
    // The search runs from the end, so the last of several equal ids wins. An unknown id or an
    // empty menu selects item 0. The sign counts: a stored -5 is not found by 5.
    int found = menu[MENU_COUNT] - 1;
    while (found >= 0 && menuGetItem(menu, found) != id) --found;
    menuSetSelection(menu, static_cast<short>(found < 0 ? 0 : found));
}

void AppEngine::menuSelectNext(midp::array<short>& menu) {
    const int count = menu[MENU_COUNT];
    if (count <= 0) return;
    menu[MENU_SCROLL] = -1;
    // Wraps from the last item to the first: with 5 items, selection 4 gives 5 % 5 = 0.
    const int selection = (menu[MENU_SELECTION] + 1) % count;
    menu[MENU_SELECTION] = static_cast<short>(selection);
    // Scrolls just far enough to make the selection the last visible row: with height 4 and offset
    // 0, selection 4 gives offset 4 + 1 - 4 = 1. After a wrap to 0, the check below brings the
    // offset back to 0.
    if (menu[MENU_OFFSET] + menu[MENU_HEIGHT] <= selection) {
        menu[MENU_OFFSET] = static_cast<short>(selection + 1 - menu[MENU_HEIGHT]);
    }
    if (menu[MENU_OFFSET] > selection) menu[MENU_OFFSET] = static_cast<short>(selection);
}

void AppEngine::menuSelectPrev(midp::array<short>& menu) {
    const int count = menu[MENU_COUNT];
    if (count <= 0) return;
    menu[MENU_SCROLL] = 1;
    // Adding count - 1 steps back by one without going negative: with 5 items, selection 0 gives 4
    // % 5 = 4.
    const int selection = (count - 1 + menu[MENU_SELECTION]) % count;
    menu[MENU_SELECTION] = static_cast<short>(selection);
    if (menu[MENU_OFFSET] > selection) menu[MENU_OFFSET] = static_cast<short>(selection);
    if (menu[MENU_OFFSET] + menu[MENU_HEIGHT] <= selection) {
        menu[MENU_OFFSET] = static_cast<short>(selection + 1 - menu[MENU_HEIGHT]);
    }
}

int AppEngine::menuItemIsToggled(const midp::array<short>& menu, int index) {
    return maskBit(menu, MENU_TOGGLED, index);
}

void AppEngine::menuSetItemToggled(midp::array<short>& menu, int index, bool on) {
    setMaskBit(menu, MENU_TOGGLED, index, on);
}

int AppEngine::menuItemHasToggle(const midp::array<short>& menu, int index) {
    return maskBit(menu, MENU_TOGGLES, index);
}

int AppEngine::menuItemHasLock(const midp::array<short>& menu, int index) {
    return maskBit(menu, MENU_LOCKS, index);
}

int AppEngine::menuGetHeight(const midp::array<short>& menu) {
    return menu[MENU_HEIGHT];
}

void AppEngine::menuSetHeight(midp::array<short>& menu, int rows) {
    // The number of rows visible at once, which menuSelectNext and menuSelectPrev use to decide
    // when the offset must move.
    menu[MENU_HEIGHT] = static_cast<short>(rows);
}

int AppEngine::menuGetOffset(const midp::array<short>& menu) {
    return menu[MENU_OFFSET];
}

void AppEngine::menuSetOffset(midp::array<short>& menu, short row) {
    menu[MENU_OFFSET] = row;
}

int AppEngine::menuGetScrollDirection(const midp::array<short>& menu) {
    return menu[MENU_SCROLL];
}

int AppEngine::menuGetWidth(int font, const midp::array<short>& menu) {
    AppEngine* engine = getCanvas();
    int widest = 0;
    // Capped at the array's room so that a count larger than the array does not add the 0 that
    // menuGetItem returns outside it.
    const int count = std::min<int>(menu[MENU_COUNT], itemRoom(menu));
    for (int i = 0; engine && i < count; ++i) {
        widest = std::max(widest, engine->getStringWidth(menuGetItem(menu, i), font));
    }
    // Room for a toggle is added once, as soon as one item has a toggle, even if the widest item
    // has none.
    return menu[MENU_TOGGLES] != 0 ? widest + getToggleWidth(font) : widest;
}
