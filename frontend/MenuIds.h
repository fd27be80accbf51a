#pragma once

// The numbers the front end's screen files share: the menus' items (each a text id, the item's
// label), and the quads, texts and volume that more than one screen uses. Each is defined here
// only; the garage camera's constants are SceneMenu's (SceneMenu.h).

// ---- menu items
// The main menu.
constexpr int ITEM_QUICK_RACE = 20;
constexpr int ITEM_CAREER = 33;
constexpr int ITEM_BONUS_EVENTS = 477;
constexpr int ITEM_GARAGE = 30;
constexpr int ITEM_OPTIONS = 24;
constexpr int ITEM_HELP = 27;
// The options.
constexpr int ITEM_CAR_MARKERS = 89;
constexpr int ITEM_UNITS = 465;
constexpr int ITEM_SOUND = 87;
constexpr int ITEM_TUTORIAL = 90;
constexpr int ITEM_NEW_CAREER = 233;
constexpr int ITEM_ABOUT = 26;
// The garage menu; the quick race's car choice shows its own first two.
constexpr int ITEM_QUICK_RACE_CARS = 30;
constexpr int ITEM_QUICK_RACE_LIST = 525;
constexpr int ITEM_MY_CARS = 31;
constexpr int ITEM_BUY_CAR = 132;
constexpr int ITEM_SELL_CAR = 436;
constexpr int ITEM_TUNER_SHOP = 32;
// The tuner shop's first page (the two kinds of upgrade, named by the catalogue) and its visual
// groups; the body kit's item changes once one is installed.
constexpr int ITEM_PERFORMANCE = 136;
constexpr int ITEM_VISUAL = 137;
constexpr int ITEM_SHOP_EXIT = 499;
constexpr int ITEM_BODY_KIT = 158;
constexpr int ITEM_BODY_KIT_INSTALLED = 476;
constexpr int ITEM_PAINT_JOB = 160;
constexpr int ITEM_SPOILER = 162;
constexpr int ITEM_SUS_HEIGHT = 180;
constexpr int ITEM_VINYLS = 182;
constexpr int ITEM_WHEELS = 197;

// ---- quads shown by several screens
constexpr int GROUP_MAP = 25;            // the career map
constexpr int GROUP_SECTOR_SELECT = 37;  // the map's own quads, shown while no sector is open
constexpr int GROUP_SECTOR_VIEW = 38;    // the open sector's view
constexpr int GROUP_TITLE = 59;          // the title bar
constexpr int GROUP_RIPPLE = 60;         // the ripple where a page was tapped
constexpr int ANIM_RIPPLE = 132;
constexpr int ANIM_MAP_SLIDE = 88;   // forwards slides the career map in, backwards out
constexpr int ANIM_PADLOCK = 45;     // the padlock over a locked car: keyframe 1 locked, 0 open
constexpr int ANIM_CAR_PANEL = 100;  // the car and tuner panels
constexpr int ANIM_SOFT_KEYS = 105;  // the soft keys of the map and story screens
constexpr int MESH_CASH_BACKING = 365;
constexpr int MESH_LEADERBOARD_PANEL = 438;  // a tap on it turns the page
constexpr int MESH_WINDOW_FRAME = 426;       // the message window's frame; also the help pages' page

// ---- texts
constexpr int TEXT_NONE = 2;  // a title or value that shows nothing
constexpr int TEXT_SEPARATOR = 107;
constexpr int TEXT_DECIMAL = 108;
constexpr int TEXT_OF = 111;  // "page n of m"
constexpr int TEXT_CASH = 124;
constexpr int TEXT_MILES = 467;
constexpr int TEXT_KILOMETRES = 468;

// The career has its bonus events in sector 3.
constexpr int BONUS_SECTOR = 3;
// The volume of the interface sounds.
constexpr int UI_VOLUME = 100;
