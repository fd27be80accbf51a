// The leaderboard: the player's record book over the career map, eight events a page, one page
// per sector, each event with its type, the best record and the most style points on its track.
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "framework/QuadEngine.h"
#include "frontend/MenuIds.h"
#include "frontend/SceneMenu.h"

namespace {

// Tied to the size of the row arrays, so that the page count and leaderboardPageRows divide the
// book alike.
constexpr int EVENTS_PER_PAGE = SceneMenu::LEADERBOARD_ROWS;
// Counted from 0, so this is the fourth page. renderLeaderboard leaves out the type and style
// columns there.
constexpr int BONUS_PAGE = 3;  // the drift sector's page
// From this many cleared events on, the drift events join the book.
constexpr int DRIFT_EVENTS_FROM_CLEARED = 24;

constexpr int SECTOR_QUAD_EVENT_SELECT_GROUP = 1;
// The map's meshes the panel covers: the map, the next-race marker, the locked sectors, the
// flickering lights and the sector parts.
constexpr int MESHES_HIDDEN_UNDER_PANEL[] = {237, 240, 238, 239, 355, 356, 346, 347, 348, 349};
// Shorter than the hidden list: 240, 238 and 239 are not shown again by the closing panel.
constexpr int MESHES_SHOWN_AFTER_PANEL[] = {237, 355, 356, 346, 347, 348, 349};

constexpr int ANIM_PANEL_OPEN = 128;
constexpr int ANIM_PANEL_CLOSE = 129;
constexpr int ANIM_SOFT_KEYS_OUT = 103;

constexpr int TEXT_TITLE = 490;
constexpr int TEXT_EVENT = 491;
constexpr int TEXT_TYPE = 492;
constexpr int TEXT_RECORD = 493;
constexpr int TEXT_STYLE = 500;
constexpr int TEXT_PAGE = 110;

constexpr int FONT_ROW = 1;
constexpr int FONT_HEADING = 13;
constexpr int ANCHOR_TOP_RIGHT = QuadEffectManager::ANCHOR_TOP | QuadEffectManager::ANCHOR_RIGHT;
constexpr int ANCHOR_TOP_LEFT = QuadEffectManager::ANCHOR_TOP | QuadEffectManager::ANCHOR_LEFT;
constexpr int ANCHOR_TOP_HCENTER = QuadEffectManager::ANCHOR_TOP | QuadEffectManager::ANCHOR_HCENTER;
constexpr int ANCHOR_CENTRE = QuadEffectManager::ANCHOR_VCENTER | QuadEffectManager::ANCHOR_HCENTER;

// The events the book lists: the career's, and the drift events once enough are cleared.
int bookEventCount(const AppEngine& engine) {
    // At 23 cleared events the total is the career's alone; at 24 the drift events are added. The
    // page count and the rows both start from this total.
    return engine.getEventClearedCount() >= DRIFT_EVENTS_FROM_CLEARED ? engine.getTotalEventsAndDrift()
                                                                      : engine.getTotalEvents();
}

}  // namespace

// Divides rounding up, so a part-filled page counts: 24 events give 31 / 8 = 3 pages, 25 give 32 /
// 8 = 4.
int SceneMenu::leaderboardPageCount(int events) {
    // At least one page: an empty book still opens and turns.
    return std::max(1, (events + EVENTS_PER_PAGE - 1) / EVENTS_PER_PAGE);
}

void SceneMenu::initLeaderboard() {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.setGroupVisible(GROUP_MAP, true);
    // The groups behind the panel depend on the screen the player came from, which
    // updateLeaderboard checks again on leaving.
    if (m_previousState == STATE_SECTOR_SELECT) {
        quads.setGroupVisible(GROUP_SECTOR_SELECT, true);
    } else {
        quads.setGroupVisible(GROUP_SECTOR_VIEW, true);
        // The bonus sector is looked up only when the engine has that many sectors.
        if (engine.getNumSectors() > BONUS_SECTOR)
            quads.setGroupVisible(engine.getSector(BONUS_SECTOR).m_quadIds[SECTOR_QUAD_EVENT_SELECT_GROUP],
                                  true);
    }
    for (int mesh : MESHES_HIDDEN_UNDER_PANEL) quads.setMeshVisible(mesh, false);
    quads.setMeshVisible(MESH_LEADERBOARD_PANEL, true);
    quads.playAnim(ANIM_PANEL_OPEN, QuadEffectManager::QUAD_PLAY_RESTART);
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    // Widened to 64 bits before the shift, since a 16.16 value overflows an int from 32768 pixels
    // on. Halving after the shift keeps the half pixel: a spare width of 81 gives 40.5.
    const long long x =
        (static_cast<long long>(width - quads.getMeshWidth(MESH_LEADERBOARD_PANEL)) << 16) / 2;
    // The extra 65, halved with the rest, sets the panel 32.5 pixels below the centre.
    const long long y =
        (static_cast<long long>(height - quads.getMeshHeight(MESH_LEADERBOARD_PANEL) + 65) << 16) / 2;
    quads.setMeshPosition(MESH_LEADERBOARD_PANEL, static_cast<int>(x), static_cast<int>(y), ANCHOR_TOP_LEFT);
    m_leaderboardPage = 0;
    // Fixed until the next opening, while the rows are worked out anew at each render.
    m_leaderboardPageCount = leaderboardPageCount(bookEventCount(engine));
    engine.initTitle(TEXT_TITLE, TEXT_NONE);
    // Built on the first opening only; later openings reuse the string.
    if (!m_leaderboardText.m_stringData) m_leaderboardText = SDKStringIM(64, 0);
}

// Entering waits for the panel to open before it offers the back key and becomes active. Leaving
// waits for the panel and the soft keys, then restores the map and starts the transition.
void SceneMenu::updateLeaderboard(int dt) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.updateAnim(ANIM_RIPPLE, dt);
    if (m_statePhase == PHASE_ENTERING) {
        quads.updateAnim(ANIM_PANEL_OPEN, dt);
        if (!quads.isAnimPlaying(ANIM_PANEL_OPEN)) {
            engine.setSoftKeys(COMMAND_BACK, 0);
            stateActive();
        }
    } else if (m_statePhase == PHASE_LEAVING) {
        quads.updateAnim(ANIM_PANEL_CLOSE, dt);
        if (!quads.isAnimPlaying(ANIM_SOFT_KEYS) && !engine.isSoftKeysAnimating()) engine.setSoftKeys(0, 0);
        // Returns frame after frame until these animations have ended, so the panel is not hidden
        // halfway through closing.
        if (engine.isSoftKeysAnimating() || quads.isAnimPlaying(ANIM_SOFT_KEYS_OUT) ||
            quads.isAnimPlaying(ANIM_PANEL_CLOSE))
            return;
        quads.setMeshVisible(MESH_LEADERBOARD_PANEL, false);
        for (int mesh : MESHES_SHOWN_AFTER_PANEL) quads.setMeshVisible(mesh, true);
        // The map screen is set up again only on the way back to sector select, and before the
        // transition starts.
        if (m_previousState == STATE_SECTOR_SELECT) initMapScreen();
        stateTransitionIn();
    }
}

void SceneMenu::nextLeaderboardPage(int x, int y) {
    QuadEffectManager& quads = m_engine->m_quads;
    playSoundNavigate();
    // Wraps to the first page: with 3 pages, page 2 leads to (2 + 1) % 3 = 0. The lower bound of 1
    // keeps a zero count from dividing by zero.
    m_leaderboardPage = (m_leaderboardPage + 1) % std::max(1, m_leaderboardPageCount);
    quads.setGroupVisible(GROUP_RIPPLE, true);
    // The pixel position becomes 16.16, and the centre anchor puts the middle of the ripple on
    // that point. updateLeaderboard advances its animation in every phase.
    quads.setGroupPosition(GROUP_RIPPLE, x << 16, y << 16, ANCHOR_CENTRE);
    quads.playAnim(ANIM_RIPPLE, QuadEffectManager::QUAD_PLAY_RESTART);
}

// Returns how many rows were filled; entries from there on are left unset, so callers must stop at
// that count.
int SceneMenu::leaderboardPageRows(int page, int (&sectors)[LEADERBOARD_ROWS],
                                   int (&events)[LEADERBOARD_ROWS]) const {
    const AppEngine& engine = *m_engine;
    const int total = bookEventCount(engine);
    int rows = 0;
    // Each event is found by walking the sectors from 0 and taking off their event counts.
    for (int n = page * LEADERBOARD_ROWS; n < total && rows < LEADERBOARD_ROWS; ++n) {
        int index = n, s = 0;
        // With sectors of 6 and 10 events, n = 7 becomes 7 - 6 = 1: sector 1, event 1. A page may
        // therefore span sectors, and a sector without events is passed over.
        while (s < engine.getNumSectors() && index >= engine.getEventCount(s))
            index -= engine.getEventCount(s++);
        // Ends the page if the total is larger than the sectors' counts added up.
        if (s >= engine.getNumSectors()) break;
        sectors[rows] = s;
        events[rows] = index;
        ++rows;
    }
    return rows;
}

void SceneMenu::renderLeaderboard(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& quads = engine.m_quads;
    quads.render(g, 1);
    quads.render(g, 0x40);
    engine.renderTitle(g);
    // The panel is drawn in every phase, but its text waits until the opening has finished and
    // goes as soon as the closing starts.
    if (m_statePhase != PHASE_ACTIVE) return;
    const int width = framework::engineCanvasWidth();
    const int height = framework::engineCanvasHeight();
    const bool bonus = m_leaderboardPage == BONUS_PAGE;
    // Multiplied before dividing, as 3 / 320 alone would be 0 in integers: a height of 320 gives 3
    // pixels, 480 gives 4.
    const int top = quads.getMeshTop(MESH_LEADERBOARD_PANEL) + height * 3 / 320;
    const int row = engine.getLineHeight(FONT_ROW) - 2;
    const int headerY = engine.getLineHeightAllCaps(FONT_HEADING) + height * 3 / 320 + top;
    // The right edge of the event titles; the other columns are left edges. At a width of 480 they
    // lie 160, 170, 290 and 350 pixels from the panel's left.
    int x0 = quads.getMeshLeft(MESH_LEADERBOARD_PANEL) + width * 160 / 480;
    const int x1 = x0 + width * 10 / 480;
    const int x2 = x1 + width * 120 / 480;
    const int x3 = x2 + width * 60 / 480;
    // Moved only after x1 to x3 were derived from it, so the titles gain the space of the missing
    // type column while the record column stays put.
    if (bonus) x0 += width * 40 / 480;

    // The page number serves as the sector number here, so a page beyond the last sector gets no
    // heading.
    if (m_leaderboardPage < engine.getNumSectors())
        engine.drawString(g, engine.getSector(m_leaderboardPage).m_nameId, FONT_HEADING, width / 2, top,
                          ANCHOR_TOP_HCENTER);
    engine.drawString(g, TEXT_EVENT, FONT_ROW, x0, headerY, ANCHOR_TOP_RIGHT);
    if (!bonus) {
        engine.drawString(g, TEXT_TYPE, FONT_ROW, x1, headerY, ANCHOR_TOP_LEFT);
        engine.drawString(g, TEXT_STYLE, FONT_ROW, x3, headerY, ANCHOR_TOP_LEFT);
    }
    engine.drawString(g, TEXT_RECORD, FONT_ROW, x2, headerY, ANCHOR_TOP_LEFT);

    int sectors[LEADERBOARD_ROWS], events[LEADERBOARD_ROWS];
    const int rows = leaderboardPageRows(m_leaderboardPage, sectors, events);
    int y = headerY + row + row / 2;
    for (int r = 0; r < rows; ++r, y += row) {
        const int sector = sectors[r], event = events[r];
        const Event& e = engine.getEvent(sector, event);
        engine.drawString(g, e.m_titleId, FONT_ROW, x0, y, ANCHOR_TOP_RIGHT);
        // One string serves every cell, so each value must be drawn before the next overwrites it.
        engine.setRecordForEventToString(m_leaderboardText, sector, event);
        engine.drawString(g, m_leaderboardText, FONT_ROW, x2, y, ANCHOR_TOP_LEFT);
        if (bonus) continue;
        engine.drawString(g, AppEngine::getEventName(e.m_type), FONT_ROW, x1, y, ANCHOR_TOP_LEFT);
        // An event whose track number is out of range shows 0 style points instead of being looked
        // up.
        const int style = e.m_track >= 0 && e.m_track < engine.getNumTracks()
                              ? engine.rmsGetTrackBiggestStylepoints(e.m_track)
                              : 0;
        engine.intToSDKString(style, true, m_leaderboardText);
        engine.drawString(g, m_leaderboardText, FONT_ROW, x3, y, ANCHOR_TOP_LEFT);
    }

    // The copy replaces the last cell's text, and the appends then build the footer. Pages are
    // shown from 1, so page 0 of 4 reads as 1 and 4.
    engine.copyString(m_leaderboardText, TEXT_PAGE);
    engine.appendString(m_leaderboardText, " ");
    engine.appendInt(m_leaderboardText, m_leaderboardPage + 1);
    engine.appendString(m_leaderboardText, TEXT_OF);
    engine.appendInt(m_leaderboardText, m_leaderboardPageCount);
    // With a row of 20 the eight rows start 30 to 170 below the header and end at 190; the footer
    // at 200 leaves half a row free.
    engine.drawString(g, m_leaderboardText, FONT_ROW, width / 2, headerY + 2 * (row / 2) + 9 * row,
                      ANCHOR_TOP_HCENTER);
}
