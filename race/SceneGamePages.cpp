// The post-race pages: each page's phases (open, wait for the player, close), their drawing and
// touches, the results window of the won, lost and busted states and the retry prompt's drawing.
// The set of pages and their order are the core's (setUpPages, updatePages in
// SceneGameStates.cpp); a page here moves its phase on and sets PAGE_PHASE_DONE when finished.
#include "engine/loop/AppEngine.h"
#include "framework/QuadEffectManager.h"
#include "media/MediaManager.h"
#include "race/SceneGame.h"
#include "runtime/lcdui/Graphics.h"
#include "sdk/SDKTextUtils.h"

namespace {

// Capacity of each value's text buffer. composePageValues creates a buffer the first time a row
// needs it and reuses it for later pages.
constexpr int PAGE_VALUE_CAPACITY = 32;

// The window title strip's slide: keyframe 0 off screen, 1 in place, 2 gone.
constexpr int SLIDE_FLAGS = QuadEffectManager::QUAD_PLAY_RESTART;
constexpr int STATS_TITLE = 14;  // the style-point page's window has a title strip
constexpr int NO_TITLE = -1;
constexpr int ROW_FONT = 1;
constexpr int HEADER_FONT = 15;
constexpr int TITLE_FONT = 14;
constexpr int TEXT_RESULTS_HEADER = 220;
constexpr int TEXT_UNLOCKED_HEADER = 433;
constexpr int TEXT_ONE_CAR_UNLOCKED = 434;
constexpr int TEXT_CARS_UNLOCKED = 435;
constexpr int TEXT_SECTOR_UNLOCKED = 475;
constexpr int TEXT_RECORD_HEADER = 501;
// The event's cutscene slot whose video follows a won race.
constexpr int AFTER_RACE_VIDEO_SLOT = Event::CUTSCENE_POST_RACE_WIN;
constexpr int ANCHOR_LABEL = SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_LEFT;
constexpr int ANCHOR_VALUE = SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_RIGHT;
constexpr int ANCHOR_HEADING = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_HCENTER;
constexpr int ANCHOR_CENTRED_TOP = SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_HCENTER;

}  // namespace

// ---- the frame

void SceneGame::updatePostRace(int dt) {
    // In the won, lost and busted states the results window that showResult opened slides in;
    // the pages start in the post-race state.
    if (m_state != STATE_POST_RACE) {
        m_engine->updateWindow(dt);
        return;
    }
    switch (m_currentPage) {
        case PAGE_RESULTS:
        case PAGE_NEW_RECORD:
        case PAGE_STYLE_POINTS:
        case PAGE_SECTOR:
        case PAGE_CARS_UNLOCKED:
            updateWindowPage(dt);
            break;
        case PAGE_STORY:
            updateStoryPage(dt);
            break;
        case PAGE_AFTER_STORY:
            updateVideoPage();
            break;
        default:
            break;
    }
}

// A page runs through START, OPENING, OPEN, CLOSING, CLOSED and DONE, with FADING after START for
// the two unlock pages. A call moves on by at most one phase. Nothing here leaves OPEN:
// processPointerPostRace does that when the player accepts.
void SceneGame::updateWindowPage(int dt) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& q = quads();
    switch (m_pagePhase) {
        case PAGE_PHASE_START:
            if (m_currentPage == PAGE_SECTOR || m_currentPage == PAGE_CARS_UNLOCKED) {
                setSoftKeys(0, 0);
                // The screen goes black unless it is already (a page before faded it out); one
                // that no fade has left faded in fades out too, or the page would wait for ever.
                if (!engine.isFadedOut()) engine.startFadeOut();
                m_pagePhase = PAGE_PHASE_FADING;
                break;
            }
            // The other window pages open at once, without a fade. The soft keys stay empty until
            // the window has come to rest.
            openStatsWindow();
            setSoftKeys(0, 0);
            m_pagePhase = PAGE_PHASE_OPENING;
            break;
        case PAGE_PHASE_FADING:
            // The race view is dropped only once the fade has finished, so it does not vanish
            // while still visible.
            if (!isFadedOut()) break;
            m_postRaceView = false;
            engine.stopFade();
            engine.initWindowCarsUnlocked(unlockText());
            showTitleStrip();
            m_pagePhase = PAGE_PHASE_OPENING;
            break;
        case PAGE_PHASE_OPENING:
            engine.updateWindow(dt);
            // The slide is advanced on the results page too, although openStatsWindow starts none
            // there: showResult has already started it, and a slide still running holds the page
            // in OPENING.
            q.updateAnim(QUAD_ANIM_WON, dt);
            // The continue key appears only when both the window and the strip are at rest. Until
            // the phase is OPEN, touches on the page are ignored as well.
            if (windowBusy() || titleStripSliding()) break;
            setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
            m_pagePhase = PAGE_PHASE_OPEN;
            break;
        case PAGE_PHASE_OPEN:
            if (m_currentPage == PAGE_STYLE_POINTS) updatePostRaceStylepoints(dt);
            break;
        case PAGE_PHASE_CLOSING:
            engine.updateWindow(dt);
            q.updateAnim(QUAD_ANIM_WON, dt);
            // Compares with WINDOW_CLOSED because windowBusy is also false for a window resting
            // open. The strip may take longer than the window, so both must have finished.
            if (engine.getWindowState() == WINDOW_CLOSED && !titleStripSliding())
                m_pagePhase = PAGE_PHASE_CLOSED;
            break;
        case PAGE_PHASE_CLOSED:
            // Hides the strip so that it is not left visible for the next page; showTitleStrip
            // turns the mesh on again where it is needed.
            q.setMeshVisible(RESULTS_MESH, false);
            m_pagePhase = PAGE_PHASE_DONE;
            break;
        default:
            break;
    }
}

// The cutscene runs inside OPEN: updateStoryWindow returns true once it is over, and the message
// keys are released one update later, as the page reports itself done.
void SceneGame::updateStoryPage(int dt) {
    switch (m_pagePhase) {
        case PAGE_PHASE_START:
            initCutscene(getOutroCutscene());
            m_pagePhase = PAGE_PHASE_OPEN;
            break;
        case PAGE_PHASE_OPEN:
            if (updateStoryWindow(dt)) m_pagePhase = PAGE_PHASE_CLOSED;
            break;
        case PAGE_PHASE_CLOSED:
            m_pagePhase = PAGE_PHASE_DONE;
            m_engine->unsetSMSKeys();
            break;
        default:
            break;
    }
}

// Also copes with an event for which no video starts: START moves to OPEN, OPEN finds nothing
// playing, and the page is done on the third call.
void SceneGame::updateVideoPage() {
    AppEngine& engine = *m_engine;
    switch (m_pagePhase) {
        case PAGE_PHASE_START:
            setSoftKeys(0, 0);
            engine.checkPlayCutsceneVideo(AFTER_RACE_VIDEO_SLOT, true);
            m_pagePhase = PAGE_PHASE_OPEN;
            // Tested after the request, since asking for the video does not mean that one is
            // playing; without one there is no fade.
            if (engine.isVideoPlaying()) engine.startFadeOut();
            break;
        case PAGE_PHASE_OPEN:
            if (engine.isVideoPlaying()) break;
            // The pages after a video are drawn over the plain screen.
            m_postRaceView = false;
            engine.stopFade();
            m_pagePhase = PAGE_PHASE_CLOSED;
            break;
        case PAGE_PHASE_CLOSED:
            m_pagePhase = PAGE_PHASE_DONE;
            break;
        default:
            break;
    }
}

// Sizes the window by its number of text lines and formats the values before anything is drawn. It
// runs once per page, from START, so the row tables must be complete by then.
void SceneGame::openStatsWindow() {
    AppEngine& engine = *m_engine;
    switch (m_currentPage) {
        case PAGE_RESULTS:
            engine.initWindowStatsTitled(m_resultsTable.length, ROW_FONT, NO_TITLE);
            composePageValues(m_resultsTable, false);
            break;
        case PAGE_NEW_RECORD: {
            // The record title's lines stand above the record rows; drawn from the same wrap.
            engine.wrapString(m_recordTitle, ROW_FONT, engine.getWidth() / 2);
            // A title wrapped to 2 lines with both the event record and the style record beaten (4
            // rows) gives a window of 6 lines.
            engine.initWindowStatsTitled(engine.getNumWrappedLines() + m_newRecordRows.length, ROW_FONT,
                                         NO_TITLE);
            composePageValues(m_newRecordRows, true);
            showTitleStrip();
            break;
        }
        case PAGE_STYLE_POINTS: {
            // Fixed lines come first, 4 for a won race and 2 otherwise, then one for each counted
            // entry: a win with 3 counted entries opens 7 rows.
            int rows = m_raceResult == RESULT_WON ? 4 : 2;
            const midp::array<StatEntry>& entries = m_stylePointStats.m_entries;
            for (int i = 0; i < entries.length; ++i) rows += entries[i].m_counted ? 1 : 0;
            engine.initWindowStatsTitled(rows, ROW_FONT, STATS_TITLE);
            showTitleStrip();
            break;
        }
        default:
            break;
    }
}

// Formats each value once, into the buffer with the same index as its row. The results and record
// pages share these buffers, so opening one overwrites the other's texts. Rows from PAGE_ROWS_MAX
// on are skipped here and in renderPageRows, which keeps the index inside m_pageValues.
void SceneGame::composePageValues(const midp::array<StatEntry>& rows, bool records) {
    for (int i = 0; i < rows.length && i < PAGE_ROWS_MAX; ++i) {
        SDKStringIM& text = m_pageValues[i];
        if (!text.m_stringData) text = SDKStringIM(PAGE_VALUE_CAPACITY, 0);
        const StatEntry& row = rows[i];
        // eventOver stores records as plain numbers, but their meaning depends on the event type
        // (a time, a bounty, a drift score), so these two rows are formatted by type. The style
        // records are ordinary numbers and take the other branch.
        if (records && (row.m_stringId == TEXT_OLD_RECORD || row.m_stringId == TEXT_RECORD)) {
            m_engine->setRecordToString(text, m_eventType, row.m_value);
        } else {
            row.setValueToStringBuffer(text);
        }
    }
}

void SceneGame::showTitleStrip() {
    quads().setMeshVisible(RESULTS_MESH, true);
    quads().playAnimAcross(QUAD_ANIM_WON, SLIDE_FLAGS, 0, 1);
}

// False both for a window resting open and for one that is closed; only the two moving states
// count as busy.
bool SceneGame::windowBusy() const {
    const int state = m_engine->getWindowState();
    return state == AppEngine::WINDOW_OPENING || state == AppEngine::WINDOW_CLOSING;
}

bool SceneGame::titleStripSliding() {
    // A layer without the slide has nothing to wait for.
    return quads().isAnimPlaying(QUAD_ANIM_WON);
}

int SceneGame::unlockText() const {
    if (m_currentPage == PAGE_SECTOR) return TEXT_SECTOR_UNLOCKED;
    // The singular text is for exactly one car; any other count takes the plural.
    return m_newlyUnlockedCars == 1 ? TEXT_ONE_CAR_UNLOCKED : TEXT_CARS_UNLOCKED;
}

// ---- touches

void SceneGame::processPointerPostRace(int kind, int x, int y) {
    if (kind != AppEngine::POINTER_RELEASED) return;
    AppEngine& engine = *m_engine;
    if (m_currentPage == PAGE_STORY) {
        // The story page has its own touch handling and does not wait for the phase check below;
        // only the cutscene's opening blocks it.
        if (!m_cutsceneOpening) processPointerCutscene(engine.getSoftKeyCommandIDAt(x, y));
        return;
    }
    // The other pages take touches only while their window waits for the player; the video page
    // takes none.
    if (m_pagePhase != PAGE_PHASE_OPEN || m_currentPage == PAGE_AFTER_STORY) return;
    const int command = engine.getSoftKeyCommandIDAt(x, y);
    // A first tap on the tally counts the rest at once; the continue key leaves.
    if (m_currentPage == PAGE_STYLE_POINTS) completeTally();
    // A tap beside the continue key ends here, so on the tally it only completes the count. A tap
    // on the key completes the count and closes the page together.
    if ((command & AppEngine::COMMAND_ACCEPT) == 0) return;
    quads().playAnimAcross(QUAD_ANIM_WON, SLIDE_FLAGS, 1, 2);
    if (m_currentPage == PAGE_SECTOR || m_currentPage == PAGE_CARS_UNLOCKED) setSoftKeys(0, 0);
    engine.clearWindow(false);
    // Leaving OPEN makes further taps return early, so the slide and the closing are not started
    // twice.
    m_pagePhase = PAGE_PHASE_CLOSING;
}

// Moves what is left in the counted rows into the total. Total plus rows stays the same, the sum
// eventOver uses for the style award: a total of 300 with rows of 200 and 50 left becomes 550 with
// both rows at 0. Calling it again adds nothing, because the rows are already zero.
void SceneGame::completeTally() {
    StylePointStats& stats = m_stylePointStats;
    midp::array<StatEntry>& rows = stats.m_entries;
    // Starts at the row the count has reached; a negative index starts at row 0.
    for (int i = stats.m_tallyIndex < 0 ? 0 : stats.m_tallyIndex; i < rows.length; ++i) {
        if (!rows[i].m_counted) continue;
        stats.m_total += rows[i].m_value;
        rows[i].m_value = 0;
    }
    stats.m_tallyIndex = StylePointStats::TALLY_DONE;
    // The sound accompanies the running count, which has just been cut short.
    if (MediaManager* sounds = media()) sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_TALLY_COUNTING);
    setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
}

// ---- drawing

void SceneGame::renderPostRace(midp::Graphics* g) {
    if (m_pagePhase == PAGE_PHASE_START || m_pagePhase == PAGE_PHASE_CLOSED || m_pagePhase == PAGE_PHASE_DONE)
        return;
    switch (m_currentPage) {
        case PAGE_RESULTS:
            renderRaceStats(g);
            break;
        case PAGE_NEW_RECORD:
            renderNewRecord(g);
            break;
        case PAGE_STYLE_POINTS:
            renderStylePointsTally(g);
            break;
        case PAGE_STORY:
            m_engine->renderWindow(g);
            break;
        case PAGE_SECTOR:
        case PAGE_CARS_UNLOCKED:
            renderUnlockedPrompt(g);
            break;
        default:  // the video page draws nothing over it
            break;
    }
}

void SceneGame::renderRaceStats(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& q = quads();
    engine.renderWindow(g);
    q.render(g, 1);
    // Without a graphics object the window and quads are still rendered and only the text is left
    // out. Outside the post-race state the window slides in without headings or rows.
    if (!g || m_state != STATE_POST_RACE) return;

    const int H = engine.getHeight();
    // Headings are placed from the meshes, not from fixed screen positions. Offsets scale with a
    // 320-high layout, multiplying before the integer division: at height 480, 24 becomes 36.
    const int headerY = q.getMeshTop(RESULTS_MESH) + H / 320;
    engine.drawString(g, TEXT_RESULTS_HEADER, HEADER_FONT, q.getMeshX(QUAD_MESH_MESSAGE_HEADER), headerY,
                      ANCHOR_HEADING);
    engine.drawString(g, m_resultTitle, TITLE_FONT, q.getMeshX(RESULTS_MESH), headerY + H * 24 / 320,
                      ANCHOR_HEADING);
    // The headings also show while the window moves, but the rows wait until it is open and
    // disappear as soon as it starts to close.
    if (m_pagePhase != PAGE_PHASE_OPEN) return;

    const int left = engine.getWindowTextX();
    const int right = left + engine.getWindowTextW();
    renderPageRows(g, m_resultsTable, left, right, q.getMeshBottom(RESULTS_MESH) + H * 5 / 320);
}

void SceneGame::renderNewRecord(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& q = quads();
    engine.renderWindow(g);
    q.render(g, 1);
    if (!g) return;

    const int W = engine.getWidth();
    const int H = engine.getHeight();
    engine.drawString(g, TEXT_RECORD_HEADER, TITLE_FONT, q.getMeshX(RESULTS_MESH),
                      q.getMeshTop(RESULTS_MESH) + H / 320 + H * 24 / 320 + 1, ANCHOR_HEADING);
    if (m_pagePhase != PAGE_PHASE_OPEN) return;

    // The rows are narrowed on both sides in proportion to a 480-wide layout: 40 at width 480, 80
    // at 960.
    const int inset = W * 40 / 480;
    const int a = engine.getWindowTextX() + inset;
    const int b = engine.getWindowTextX() + engine.getWindowTextW() - inset;
    const int line = engine.getLineHeight(ROW_FONT);
    int y = q.getMeshBottom(RESULTS_MESH) + H * 5 / 320;
    // No text is passed: this draws the wrap that openStatsWindow left in the engine. Another
    // wrapString while the page is open would change both the title and the line count used below.
    engine.drawWrappedString(g, ROW_FONT, (a + b) / 2, y, ANCHOR_CENTRED_TOP);
    y += engine.getNumWrappedLines() * line;
    renderPageRows(g, m_newRecordRows, a, b, y);
}

// Expects the table that composePageValues last formatted, since labels come from the rows but
// values from the shared buffers.
void SceneGame::renderPageRows(midp::Graphics* g, const midp::array<StatEntry>& rows, int left, int right,
                               int y) {
    const int line = m_engine->getLineHeight(ROW_FONT);
    for (int i = 0; i < rows.length && i < PAGE_ROWS_MAX; ++i, y += line) {
        m_engine->drawString(g, rows[i].m_stringId, ROW_FONT, left, y, ANCHOR_LABEL);
        m_engine->drawString(g, m_pageValues[i], ROW_FONT, right, y, ANCHOR_VALUE);
    }
}

void SceneGame::renderUnlockedPrompt(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& q = quads();
    engine.renderWindow(g);
    q.render(g, 1);
    if (!g) return;
    // Only the heading is drawn here; the message itself was handed to the window when it was
    // opened.
    engine.drawString(g, TEXT_UNLOCKED_HEADER, TITLE_FONT, q.getMeshX(RESULTS_MESH),
                      q.getMeshTop(RESULTS_MESH) + 45, ANCHOR_HEADING);
}

// The order makes the layers: the race at the back, the dimming over it, and the window last so
// that it stays bright.
void SceneGame::renderRetry(midp::Graphics* g) {
    renderViewport(g);
    if (g) m_engine->renderBackgroundDim(g, true);
    m_engine->renderWindow(g);
}

// The pre-race statistics (state 2) and the online screens (states 14 to 16) are never entered.
void SceneGame::renderPrerace(midp::Graphics*) {}
void SceneGame::renderUpload(midp::Graphics*) {}
void SceneGame::renderLogin(midp::Graphics*) {}
void SceneGame::renderLoginError(midp::Graphics*) {}
