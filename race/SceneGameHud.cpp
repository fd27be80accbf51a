// The heads-up display: the per-frame HUD state and draw mask, the tachometer, the layout set-up,
// and the drawing of the HUD over the 3D view (mini map, nitro gauge, speed, Chronoslip gauge,
// laps and position panels and the panel of each event type).
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/AnimationManager.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "race/HudTexts.h"
#include "race/SceneGame.h"
#include "runtime/lcdui/Graphics.h"
#include "sdk/SDKTextUtils.h"
#include "track/MiniMap.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// Lap knock-out: the icons of places 0..4 while racing and once knocked out.
constexpr int LAP_KO_PLACES = 5;
// Both tables are indexed by place, counted from 0. Place 0 has icon 123 in both, so hiding one
// table's icons after showing the other's could hide the leader.
constexpr int LAP_KO_MIDDLE_CAR_ICONS[LAP_KO_PLACES] = {123, 124, 125, 126, 127};
constexpr int LAP_KO_LOSER_CAR_ICONS[LAP_KO_PLACES] = {123, 128, 129, 130, 131};

// 1.0 in 16.16 fixed point, the format of the values whose names end in F.
constexpr int ONE = 1 << 16;

// Text anchors.
constexpr int TEXT_LEFT = SDKTextUtils::ANCHOR_LEFT;
constexpr int TEXT_BASELINE_LEFT = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_LEFT;
constexpr int TEXT_BASELINE_CENTRE = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_HCENTER;
constexpr int QUAD_CENTRE = QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER;
constexpr int QUAD_LEFT = QuadEffectManager::ANCHOR_LEFT;

// Fonts.
constexpr int FONT_MONEY = 1;
constexpr int FONT_PLACE = 2;
constexpr int FONT_SPEED = 6;
constexpr int FONT_SMALL = 16;

// Texts.
constexpr int TEXT_BOUNTY_TARGET = 373;
constexpr int TEXT_MPH = 469;
constexpr int TEXT_KMH = 470;

// Quad meshes, scopes and animation players.
constexpr int MESH_NITRO_READY = 102;
constexpr int MESH_NITRO_LOW = 103;
constexpr int MESH_NITRO_USABLE = 104;
constexpr int MESH_PANEL_BACKING = 106;
constexpr int MESH_CHRONOSLIP = 107;
constexpr int MESH_CHRONOSLIP_FILL = 108;
constexpr int MESH_BOUNTY_TARGET = 113;
constexpr int MESH_BOUNTY_SCORE = 114;
constexpr int MESH_DAMAGE_BAR = 119;
constexpr int MESH_LAP_KO_PLAYER = 132;
constexpr int MESH_GOAL_REACHED = 133;
constexpr int MESH_GOAL_OPEN = 134;
constexpr int MESH_EVENT_TIMER = 135;
constexpr int MESH_DRIFT_PANEL = 136;
constexpr int MESH_BUSTED_BAR = 139;
constexpr int SCOPE_HUD = 1;
constexpr int SCOPE_NITRO_LOW = 8;    // the gauge's first 50 units
constexpr int SCOPE_NITRO_HIGH = 16;  // the gauge's second 50 units
constexpr int SCOPE_CLIPPED = 512;    // bars drawn under a clip
constexpr int ANIM_TACHOMETER = 30;
constexpr int ANIM_BOUNTY_PROGRESS = 32;
constexpr int ANIM_HOT_CAR_PROGRESS = 33;
constexpr int ANIM_HIGHWAY_PLAYER = 35;
constexpr int ANIM_HIGHWAY_RIVAL = 36;

// The tachometer: the jitter (0.2 % of the speed) and the rate limit (2.0 per second).
constexpr int TACHO_JITTER_F = 131;
constexpr int TACHO_RATE_F = 2 << 16;
// Above 7.5 the mini map shows four times the distance; below it 1.0 + 3.0 x speed / 7.5.
constexpr int MAP_TOP_SPEED_F = 0x77FFF;
// 1 / 7.5 in 16.16 (8738 / 65536 = 0.1333), so the zoom needs a multiplication instead of a
// division.
constexpr int MAP_TOP_SPEED_INV_F = 8738;
constexpr int MAP_ZOOM_RANGE_F = 3 << 16;
constexpr int MAP_ZOOM_MAX_F = 4 << 16;
// Speed: world units per second to miles (296) or kilometres (477) per second, 16.16.
constexpr int MILES_PER_UNIT_F = 296;
constexpr int KILOMETRES_PER_UNIT_F = 477;
// Nitro: usable from 20.0; each half of the bar shows 50 units.
constexpr int NITRO_USABLE_F = 20 << 16;
constexpr int NITRO_HALF_F = 50 << 16;
constexpr int NITRO_FLASH_PERIOD = 500;
// The event timer is shown steadily above this (ms), then blinks in 250 ms steps.
constexpr int TIMER_BLINK_FROM = 20000;
constexpr int TIMER_BLINK_STEP = 250;
// The highway battle's bars: a lead of 50.0 fills one; 65336 is the bars' own full time.
constexpr int HIGHWAY_BAR_LEAD_F = 50 << 16;
constexpr int HIGHWAY_BAR_TIME = 65336;
// The loading screen's layout value is twice the height of this 2D animation's first frame.
constexpr int LOADING_LAYOUT_ANIM = 22;
constexpr int FADE_STEP = 0x060606;

}  // namespace

// ---- layout and the per-frame state

void SceneGame::initDisplayDimensionsAndOffsets() {
    // Positions are fractions of a 480 x 300 layout. Multiplying before dividing keeps the integer
    // result exact to the pixel: a 960 x 600 window puts the label at 30, 308. renderHUDCounter
    // reads these stored values, so this must run before the first draw and again if the window
    // size changes.
    const int w = m_engine->getWidth();
    const int h = m_engine->getHeight();
    m_lapsLabelX = w * 15 / 480;
    m_lapsLabelY = h * 154 / 300;
    m_lapsNumberX = w * 56 / 480;
    m_lapsNumberY = h * 152 / 300;
    m_lapsSeparatorX = w * 63 / 480;
    m_lapsTotalX = w * 70 / 480;
    m_lapsTotalY = h * 156 / 300;
    m_loadingLayoutValue = 2 * AnimationManager::getAnimFrameHeight(LOADING_LAYOUT_ANIM, 0);
    m_engine->setFadeStep(FADE_STEP);
}

// Requests pile up in the mask by OR until renderHUD clears it after drawing, or updateHUD does in
// a state without a HUD. The value -1 asks for everything outside HUD_PANELS plus the panel held
// in m_lapsOrPosition, so it cannot bring up both panels unless that field holds both bits.
void SceneGame::hudRedraw(int bits) {
    if (bits == -1) bits = ~HUD_PANELS | m_lapsOrPosition;
    m_hudDrawMask |= bits;
}

void SceneGame::hudNoDraw(int bits) {
    m_hudDrawMask &= ~bits;
}

// True when at least one of the bits is set, so HUD_PANELS can be passed to ask whether either
// panel is wanted.
bool SceneGame::hudNeedsDraw(int bits) const {
    return (m_hudDrawMask & bits) != 0;
}

void SceneGame::updateHUD(int dt) {
    switch (m_state) {
        case STATE_WON:
        case STATE_EXIT:
        case STATE_LOADING:
        case STATE_PRERACE_STATS:
        case STATE_INTRO:
        case STATE_CUTSCENE:
        case STATE_RETRY:
        case STATE_UPLOAD:
        case STATE_LOGIN:
        case STATE_LOGIN_ERROR:
            // These states drop pending requests and return before the panel timer and the
            // tachometer, which therefore keep their last values until a racing state comes back.
            m_hudDrawMask = 0;
            return;
        default:
            break;
    }
    if (m_state == STATE_COUNTDOWN || m_state == STATE_MAIN) hudRedraw(HUD_MINI_MAP);
    // The circuit's panel cycle stands still while an overlay menu is open.
    if (m_menuState == MENU_NONE) {
        m_panelCycleTimer -= dt;
        // Adding a full cycle instead of restarting keeps the overshoot: a timer at 10 with a dt
        // of 16 goes on from HUD_PANEL_CYCLE - 6, so the rhythm does not drift with the frame
        // rate.
        if (m_panelCycleTimer < 0) m_panelCycleTimer += HUD_PANEL_CYCLE;
    }
    switch (m_eventType) {
        case Event::TYPE_CIRCUIT:
            // The timer counts down, so each cycle shows the position in its upper half and then
            // the laps in its lower half. The other panel's bit is cleared each time because
            // renderHUD prefers the laps when both are set.
            if (m_panelCycleTimer < HUD_PANEL_CYCLE / 2) {
                hudRedraw(HUD_LAPS_PANEL);
                hudNoDraw(HUD_POSITION_PANEL);
            } else {
                hudRedraw(HUD_POSITION_PANEL);
                hudNoDraw(HUD_LAPS_PANEL);
            }
            break;
        case Event::TYPE_SPRINT:
            // The field is set along with the mask because preRenderHUD and hudRedraw(-1) read it
            // later and would otherwise ask for another panel.
            m_lapsOrPosition = HUD_POSITION_PANEL;
            hudRedraw(HUD_POSITION_PANEL);
            hudNoDraw(HUD_LAPS_PANEL);
            break;
        case Event::TYPE_COP_TAKEOUT:
        case Event::TYPE_BOUNTY:
            // Zero means neither panel, so a later full redraw request adds none for these events.
            m_lapsOrPosition = 0;
            break;
        default:
            break;
    }
    // The tachometer: the revs within the current gear, rate limited, with a little jitter.
    if (m_playerCar) {
        const int speed = m_playerCar->getSpeedF();
        // The jitter grows with the speed and is taken off only when the needle is placed. It
        // never enters m_smoothedRevsF, so it cannot build up from frame to frame.
        const int jitter = m_engine->rand(0, MathExt::Fmul(TACHO_JITTER_F, speed));
        const int gear = m_playerCar->getCurrentGear();
        int revs = 0;
        // A gear outside either table, or a speed not above the gear's low end, leaves the revs at
        // 0. Otherwise the speed above the low end is scaled by the inverse of the gear's range,
        // which gives 1.0 at its top.
        if (gear >= 0 && gear < m_gearLowSpeeds.length && gear < m_gearInverseRanges.length &&
            speed > m_gearLowSpeeds[gear]) {
            revs = MathExt::Fmul(speed - m_gearLowSpeeds[gear], m_gearInverseRanges[gear]);
        }
        // Fdiv turns the milliseconds into 16.16 seconds: a 16 ms frame gives about 0.016, which
        // allows a step of about 0.032.
        const int step = MathExt::Fmul(MathExt::Fdiv(dt, 1000), TACHO_RATE_F);
        // The needle moves towards the revs by at most one step: from 0.5 with a target of 0.9 and
        // a step of 0.032 it reaches 0.532. A negative dt would put the lower bound above the
        // upper one, which std::clamp does not allow.
        m_smoothedRevsF = std::clamp(revs, m_smoothedRevsF - step, m_smoothedRevsF + step);
        snapQuadAnim(ANIM_TACHOMETER, m_smoothedRevsF - jitter);
    }
    if (m_state == STATE_MAIN) {
        updateMessageQueue(dt);
        updateBountyScoreDisplay(dt);
    }
}

// renderHUD calls this after the quads are drawn and before it tests the flash and panel bits, so
// requests made here still take effect in the same frame.
void SceneGame::preRenderHUD() {
    if (m_state != STATE_INTRO && m_state != STATE_CUTSCENE && m_menuState == MENU_NONE)
        hudRedraw(m_lapsOrPosition);
    if (m_flashTimer > 0) hudRedraw(HUD_FLASH);
}

int SceneGame::shownLap() const {
    if (!m_playerCar) return 1;
    // A count of -1 still shows lap 1. Otherwise the lap being driven is one more than those
    // completed, held at the total after the finish: in a race of 3, two completed laps show 3 and
    // three completed laps show 3 as well.
    const int completed = m_playerCar->getNumLapsCompleted();
    if (completed == -1) return 1;
    return completed + 1 <= m_lapCount ? completed + 1 : completed;
}

bool SceneGame::eventTimerShown(int timeMs) {
    // Of every three 250 ms steps, two show the time and one hides it. At 1000 ms the step is 4
    // and the time is shown; at 800 ms it is 3 and the time is hidden. The last 250 ms fall in
    // step 0, so a timer that has run out stays hidden.
    return timeMs > TIMER_BLINK_FROM || (timeMs / TIMER_BLINK_STEP) % 3 != 0;
}

void SceneGame::snapQuadAnim(int anim, int time) {
    // An animation that is not loaded is passed over, so callers need not check for it.
    if (AnimPlayerQuad* player = quads().getAnim(anim)) player->snapToTime(time);
}

int SceneGame::copWreckTarget() {
    return m_eventType == Event::TYPE_COP_TAKEOUT ? m_engine->getCurrentEvent().m_copTarget
                                                  : m_chasedownWreckTarget;
}

// ---- drawing

void SceneGame::renderHUD(midp::Graphics* g) {
    // Visibility and mesh positions must be settled before the shared quad pass of step 6. The
    // clipped bars and the texts that follow it read those positions back and are drawn over the
    // quads.
    QuadEffectManager& q = quads();
    const int h = m_engine->getHeight();
    // The 2D drawing after each 3D pass starts over from the whole window: the caller's clip is
    // given back at the end.
    const int clipX = g->getClipX(), clipY = g->getClipY();
    const int clipWidth = g->getClipWidth(), clipHeight = g->getClipHeight();
    // 1. The busted meter fills its bar over 9 s.
    if (m_eventType == Event::TYPE_COP_TAKEOUT || m_eventType == Event::TYPE_HOT_CAR) {
        // The product is taken in 64 bits so that width times meter cannot overflow. A meter at a
        // third of BUSTED_LIMIT clips a 90 pixel bar to 30. The clip spans the full window height
        // because only the width shows the progress.
        const int width = static_cast<int>(static_cast<long long>(q.getMeshWidth(MESH_BUSTED_BAR)) *
                                           m_bustedMeter / BUSTED_LIMIT);
        quads().renderClipped(g, SCOPE_CLIPPED, q.getMeshLeft(MESH_BUSTED_BAR), 0, width, h);
    }
    // 2.
    if (hudNeedsDraw(HUD_MINI_MAP)) renderHUDMap(g);
    // 3. The common HUD and the event's panels; the drift gauge while a drift runs.
    q.setGroupVisible(QUAD_GROUP_HUD, true);
    // The event type indexes the group table, so a value outside it must not get through. Negative
    // entries in a row stand for no group and are skipped.
    if (m_eventType >= 0 && m_eventType <= Event::TYPE_DRIFT_MODE) {
        for (int group : EVENT_HUD_GROUPS[m_eventType]) {
            if (group >= 0) q.setGroupVisible(group, true);
        }
    }
    renderDriftGauge();
    // 4.
    q.setMeshVisible(MESH_PANEL_BACKING, hudNeedsDraw(HUD_PANELS));
    q.setMeshVisible(MESH_CHRONOSLIP, m_chronoslip);
    // This has to come before the quad pass, and before renderChronoslipFill, which works out the
    // fill's rectangle from the position set here.
    if (m_chronoslip) placeChronoslipGauge();
    // 5.
    switch (m_eventType) {
        case Event::TYPE_LAP_KO:
            setupHUDLapKOQuads();
            break;
        case Event::TYPE_COP_TAKEOUT:
        case Event::TYPE_CHASEDOWN:
            setupHUDCopTakeoutOrChasedownQuads();
            break;
        case Event::TYPE_HOT_CAR:
            setupHUDHotCarQuads();
            break;
        default:
            break;
    }
    // 6.
    q.render(g, SCOPE_HUD);
    // 7.-9.
    if (m_chronoslip) renderChronoslipFill(g);
    renderHUDNitro(g);
    renderHUDSpeed(g);
    // 10.
    preRenderHUD();
    if (hudNeedsDraw(HUD_FLASH)) renderFlash(g);
    // 11.
    switch (m_eventType) {
        case Event::TYPE_LAP_KO:
            renderHUDLapKO(g);
            break;
        case Event::TYPE_COP_TAKEOUT:
        case Event::TYPE_CHASEDOWN:
            renderHUDCopTakeoutOrChasedown(g);
            break;
        case Event::TYPE_HOT_CAR:
            renderHUDHotCar(g);
            break;
        case Event::TYPE_BOUNTY:
            renderHUDBounty(g);
            break;
        case Event::TYPE_HWY_BATTLE:
            renderHUDHighwayBattle(g);
            break;
        case Event::TYPE_DRIFT_MODE:
            renderHUDDriftMode(g);
            break;
        default:
            break;
    }
    // 12.
    if (hudNeedsDraw(HUD_LAPS_PANEL)) {
        // The laps win when both bits are set; the two panels share the same text positions and
        // would overprint each other.
        renderHUDLaps(g);
    } else if (hudNeedsDraw(HUD_POSITION_PANEL)) {
        renderHUDPos(g);
    }
    // 13.
    if (m_state == STATE_MAIN) {
        renderMessageQueue(g);
        renderBountyScore(g);
        renderDriftScore(g);
    }
    // 14.
    m_hudDrawMask = 0;
    // The pass leaves the caller's clip as it found it, whatever the bars and the map set in
    // between.
    g->setClip(clipX, clipY, clipWidth, clipHeight);
}

void SceneGame::renderHUDMap(midp::Graphics* g) {
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    renderMiniMap(g, w * 9 / 480, h * 9 / 320, w * 90 / 480, h * 90 / 320);
}

void SceneGame::renderMiniMap(midp::Graphics* g, int x, int y, int w, int h) {
    if (!m_miniMap || !m_playerCar) return;
    // Outside the race proper the map stays at its closest scale, whatever the car's speed.
    int zoom = ONE;
    if (m_state == STATE_MAIN) {
        const int speed = m_playerCar->getSpeedF();
        // At a speed of 3.75 the first product gives 0.5 and the second 1.5, so the zoom is 2.5.
        // The fixed maximum above the top speed keeps the scale from growing further.
        zoom = speed > MAP_TOP_SPEED_F
                   ? MAP_ZOOM_MAX_F
                   : ONE + MathExt::Fmul(MathExt::Fmul(speed, MAP_TOP_SPEED_INV_F), MAP_ZOOM_RANGE_F);
    }
    m_miniMap->render(g, zoom, m_playerCar->getWorldXF(), m_playerCar->getWorldZF(),
                      MathExt::radiansToDegreesF(m_trackYawF), x, y, w, h);
}

void SceneGame::placeChronoslipGauge() {
    QuadEffectManager& q = quads();
    const int h = m_engine->getHeight();
    // In the tutorial the gauge sits above the message box instead of the window's lower edge. The
    // box's top is held in 16.16 and is shifted down to pixels.
    const int top = m_eventType == Event::TYPE_TUTORIAL ? m_tutorialMessageTopF >> 16 : h;
    // The result is the mesh's centre, hence the half height: in a window 320 high a mesh of 40 is
    // centred at 295, which leaves 5 pixels below it.
    const int y = top - h * 5 / 320 - q.getMeshHeight(MESH_CHRONOSLIP) / 2;
    // Frame and fill move together. The getters return whole pixels and setMeshPosition takes
    // 16.16, so x is shifted and written back unchanged while y is replaced.
    for (int mesh : {MESH_CHRONOSLIP, MESH_CHRONOSLIP_FILL})
        q.setMeshPosition(mesh, q.getMeshX(mesh) << 16, y << 16, QUAD_CENTRE);
}

void SceneGame::renderChronoslipFill(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    const int meshW = q.getMeshWidth(MESH_CHRONOSLIP), meshH = q.getMeshHeight(MESH_CHRONOSLIP);
    // The mesh position is its centre, so half the width is taken off to reach the left edge, and
    // 61/480 of the window then skips the part of the frame before the fill.
    const int x = w * 61 / 480 + q.getMeshX(MESH_CHRONOSLIP) - meshW / 2;
    const int y = q.getMeshY(MESH_CHRONOSLIP) - h / 320 - meshH / 2 - (-(h * 17 / 320)) / 2;
    // The fill area is the mesh less 105/480 of the window width, scaled by the gauge's share of
    // its maximum. In a window 480 wide a 200 pixel mesh leaves 95, and a half-full gauge shows 47
    // after the shift drops the fraction.
    const int fillW = MathExt::Fmul((meshW - w * 105 / 480) << 16,
                                    MathExt::Fdiv(m_chronoslipGaugeF, CHRONOSLIP_GAUGE_MAX_F)) >>
                      16;
    quads().renderClipped(g, SCOPE_CLIPPED, x, y, fillW, meshH - h * 17 / 320);
}

void SceneGame::renderHUDNitro(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    const int n = m_nitroGaugeF;
    // While the timer runs down, the mesh shows in the upper half of each 500 ms period: visible
    // at 400, hidden at 200.
    q.setMeshVisible(MESH_NITRO_READY, m_nitroReadyTimer > 0 &&
                                           m_nitroReadyTimer % NITRO_FLASH_PERIOD > NITRO_FLASH_PERIOD / 2);
    // Exactly one of these two meshes is visible; a gauge at exactly 20.0 still counts as low.
    q.setMeshVisible(MESH_NITRO_LOW, n <= NITRO_USABLE_F);
    q.setMeshVisible(MESH_NITRO_USABLE, n > NITRO_USABLE_F);
    const int bar = h * 52 / 300;
    const int base = h * 66 / 300;
    const int perUnit = (bar << 17) / 100;  // 16.16 pixels per unit: 50 units fill the bar
    // Both halves of the gauge share one bar, and the second 50 units cover the first from the
    // bottom up. In a window 300 high the bar is 52 pixels down to y 66. At 75 units e is 26, so
    // the low colour keeps y 14 to 40 and the high colour takes 40 to 66. The clips meet without
    // overlapping.
    if (n > NITRO_HALF_F) {
        const int e = MathExt::Fmul(n - NITRO_HALF_F, perUnit) >> 16;
        quads().renderClipped(g, SCOPE_NITRO_LOW, 0, base - bar, w, bar - e);
        quads().renderClipped(g, SCOPE_NITRO_HIGH, 0, base - e, w, e);
    } else {
        // Up to 50 units only the low colour is drawn, rising from the base: 25 units give 26
        // pixels of the 52.
        const int e = MathExt::Fmul(n, perUnit) >> 16;
        quads().renderClipped(g, SCOPE_NITRO_LOW, 0, base - e, w, e);
    }
}

void SceneGame::renderHUDSpeed(midp::Graphics* g) {
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    const bool miles = m_engine->areUnitsMiles();
    int speed = 0;
    if (m_state == STATE_MAIN && m_playerCar) {
        // The distance per second is a small 16.16 fraction, so it is multiplied by 3600 before
        // the shift, in 64 bits to avoid overflow. A speed of 10.0 gives 2960 in miles, and 2960 x
        // 3600 >> 16 shows 162; in kilometres it shows 262.
        const long long perSecond =
            MathExt::Fmul(m_playerCar->getSpeedF(), miles ? MILES_PER_UNIT_F : KILOMETRES_PER_UNIT_F);
        speed = static_cast<int>(perSecond * 3600 >> 16);
    }
    // The panels share m_hudText, and the next call appends to it, so what an earlier text left
    // there must go first.
    if (m_hudText.m_stringData) m_hudText.m_stringData->setLength(0);
    m_engine->appendInt000(m_hudText, speed);
    const int x = w - w * 72 / 480;
    m_engine->drawString(g, m_hudText, FONT_SPEED, x, h * 94 / 300, TEXT_BASELINE_CENTRE);
    m_engine->drawString(g, miles ? TEXT_MPH : TEXT_KMH, FONT_SMALL, x, h * 106 / 300, TEXT_BASELINE_CENTRE);
}

void SceneGame::renderHUDCounter(midp::Graphics* g, int labelId, int value, int total) {
    m_engine->drawString(g, labelId, FONT_SMALL, m_lapsLabelX, m_lapsLabelY, TEXT_BASELINE_LEFT);
    m_engine->intToSDKString(value, false, m_hudText);
    m_engine->drawString(g, m_hudText, FONT_SMALL, m_lapsNumberX, m_lapsNumberY, TEXT_BASELINE_CENTRE);
    m_engine->drawString(g, hudtext::OF, FONT_SMALL, m_lapsSeparatorX, m_lapsLabelY, TEXT_BASELINE_CENTRE);
    // The same buffer now takes the total, which is why the value had to be drawn before this
    // point.
    m_engine->intToSDKString(total, false, m_hudText);
    m_engine->drawString(g, m_hudText, FONT_SMALL, m_lapsTotalX, m_lapsTotalY, TEXT_BASELINE_CENTRE);
}

void SceneGame::renderHUDLaps(midp::Graphics* g) {
    renderHUDCounter(g, hudtext::LAP, shownLap(), m_lapCount);
}

void SceneGame::renderHUDPos(midp::Graphics* g) {
    if (!m_playerCar) return;
    // Race positions count from 0, so the leader is shown as 1.
    renderHUDCounter(g, hudtext::POSITION, m_playerCar->getRacePos() + 1, m_raceOrder.length);
}

// ---- event panels

void SceneGame::setupHUDLapKOQuads() {
    QuadEffectManager& q = quads();
    // All icons are hidden first because a place can move from one table to the other as cars drop
    // out, and its old icon would stay visible.
    for (int i = 0; i < LAP_KO_PLACES; ++i) {
        q.setMeshVisible(LAP_KO_MIDDLE_CAR_ICONS[i], false);
        q.setMeshVisible(LAP_KO_LOSER_CAR_ICONS[i], false);
    }
    // The icon tables hold five places; places past them are not drawn.
    const int places = std::min(m_raceOrder.length, LAP_KO_PLACES);
    // The first m_racerCount places are still racing and the rest are out. With five places and
    // three racers, icons 123, 124 and 125 show, followed by 130 and 131.
    for (int i = 0; i < places; ++i)
        q.setMeshVisible(i < m_racerCount ? LAP_KO_MIDDLE_CAR_ICONS[i] : LAP_KO_LOSER_CAR_ICONS[i], true);
    const int place = m_playerCar ? m_playerCar->getRacePos() : -1;
    // Without a player car, or with a place past the icons, the marker goes to y -1 instead of
    // reading outside the table.
    const int y = place >= 0 && place < places ? q.getMeshY(LAP_KO_MIDDLE_CAR_ICONS[place]) : -1;
    const int x = q.getMeshRight(LAP_KO_MIDDLE_CAR_ICONS[0]) - m_engine->getWidth() * 41 / 480;
    q.setMeshPosition(MESH_LAP_KO_PLAYER, x << 16, y << 16, QUAD_LEFT);
}

void SceneGame::renderHUDLapKO(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int dx = -m_engine->getWidth() * 30 / 480, dy = -m_engine->getHeight() * 8 / 320;
    const int places = std::min(m_raceOrder.length, LAP_KO_PLACES);
    for (int i = 0; i < places; ++i) {
        m_engine->intToSDKString(i + 1, false, m_hudText);
        // The number is placed by the racing icon even where the knocked-out one is shown, so only
        // that table's positions matter here, visible or not.
        const int icon = LAP_KO_MIDDLE_CAR_ICONS[i];
        m_engine->drawString(g, m_hudText, FONT_PLACE, q.getMeshX(icon) + dx, q.getMeshY(icon) + dy,
                             TEXT_LEFT);
    }
}

void SceneGame::setupHUDCopTakeoutOrChasedownQuads() {
    // A wreck past the target (two in one frame) has reached it too.
    const bool reached = m_wreckCount >= copWreckTarget();
    // Exactly one of the two goal meshes is visible. renderHUDCopTakeoutOrChasedown reads this
    // back to decide whether to write the count, so this setup must run earlier in the frame.
    quads().setMeshVisible(MESH_GOAL_REACHED, reached);
    quads().setMeshVisible(MESH_GOAL_OPEN, !reached);
}

void SceneGame::renderHUDCopTakeoutOrChasedown(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int dx = -m_engine->getWidth() * 32 / 480, dy = -m_engine->getHeight() * 11 / 320;
    if (q.getMeshVisible(MESH_GOAL_OPEN)) {
        m_engine->intToSDKString(m_wreckCount, false, m_hudText);
        m_engine->appendString(m_hudText, hudtext::OF);
        m_engine->appendInt(m_hudText, copWreckTarget());
        m_engine->drawString(g, m_hudText, FONT_SMALL, q.getMeshX(MESH_GOAL_OPEN) + dx,
                             q.getMeshY(MESH_GOAL_OPEN) + dy, TEXT_LEFT);
    }
    // The timer is drawn whether or not the goal is reached, and drops out for the hidden steps of
    // its blink.
    if (eventTimerShown(m_eventTimer)) {
        m_engine->timeToSDKString(m_eventTimer, 1, m_hudText);
        m_engine->drawString(g, m_hudText, FONT_SMALL, q.getMeshX(MESH_EVENT_TIMER) + dx,
                             q.getMeshY(MESH_EVENT_TIMER) + dy, TEXT_LEFT);
    }
}

void SceneGame::setupHUDHotCarQuads() {
    if (!m_playerCar) return;
    const int range = m_finishDistance - m_startDistance;
    // A track whose finish does not lie past its start shows no progress.
    int progress = 0;
    if (range > 0) {
        // A car behind the start counts as 0 and one past the finish is held at 1.0. With the
        // start at 100 and the finish at 500, a car at 200 gives 100 / 400, or 0.25.
        const int driven = std::max(0, m_playerCar->getSplineDistance() - m_startDistance);
        progress = std::min(MathExt::Fdiv(driven, range), ONE);
    }
    snapQuadAnim(ANIM_HOT_CAR_PROGRESS, progress);
}

void SceneGame::renderHUDHotCar(midp::Graphics* g) {
    if (!m_playerCar) return;
    const int threshold = m_engine->getCurrentEvent().m_hotCarHealthLimit;
    const int health = m_playerCar->getHealthPercentageF();
    // Past the threshold the bar is gone.
    if (100 * ONE - threshold < 100 * ONE - health) return;
    QuadEffectManager& q = quads();
    const int width = q.getMeshWidth(MESH_DAMAGE_BAR);
    const int f = hotCarWarningRatioF(health, threshold);
    // The bar is cut from its left end and keeps its right edge: a ratio of 0.25 on an 80 pixel
    // bar cuts 20 and leaves 60. A negative ratio cuts nothing.
    const int cut = std::max(0, static_cast<int>(static_cast<long long>(f) * width >> 16));
    quads().renderClipped(g, SCOPE_CLIPPED, q.getMeshLeft(MESH_DAMAGE_BAR) + cut,
                          q.getMeshTop(MESH_DAMAGE_BAR), width - cut, q.getMeshHeight(MESH_DAMAGE_BAR));
}

void SceneGame::renderHUDBounty(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    const int target = m_engine->getCurrentEvent().m_targetScore;
    // An event without a target shows a full bar, which also avoids a division by zero.
    snapQuadAnim(ANIM_BOUNTY_PROGRESS, target > 0 ? MathExt::Fdiv(m_bountyScore, target) : ONE);
    // The score text is formatted again only when the score differs from the one last written,
    // which spares the formatting in most frames. Code that changes the text must keep the shown
    // value in step.
    if (m_bountyScore != m_bountyScoreShown) {
        m_engine->moneyToSDKString(m_bountyScore, m_bountyScoreText);
        m_bountyScoreShown = m_bountyScore;
    }
    // The target text is cached in the same way. The amount is formatted in m_hudNumberText and
    // then appended, so the label already written is kept.
    if (target != m_bountyTargetShown) {
        m_engine->copyString(m_bountyTargetText, TEXT_BOUNTY_TARGET);
        m_engine->appendString(m_bountyTargetText, hudtext::COLON);
        m_engine->appendString(m_bountyTargetText, " ");
        m_engine->moneyToSDKString(target, m_hudNumberText);
        m_engine->appendString(m_bountyTargetText, m_hudNumberText);
        m_bountyTargetShown = target;
    }
    m_engine->drawString(g, m_bountyScoreText, FONT_MONEY, q.getMeshX(MESH_BOUNTY_SCORE),
                         q.getMeshY(MESH_BOUNTY_SCORE) + h / 40, TEXT_BASELINE_CENTRE);
    // The text starts half of 188/480 of the window left of the mesh's position, which is 94
    // pixels in a window 480 wide.
    const int x = q.getMeshX(MESH_BOUNTY_TARGET) - ((w * 248 / 480 - w * 30 / 480 - w * 30 / 480) >> 1);
    m_engine->drawString(g, m_bountyTargetText, FONT_MONEY, x, q.getMeshY(MESH_BOUNTY_TARGET) - h * 3 / 320,
                         TEXT_BASELINE_LEFT);
}

void SceneGame::renderHUDHighwayBattle(midp::Graphics*) {
    // Slot 1 is read next, so a race with fewer than two objects leaves both bars alone.
    if (m_allObjects.length < 2) return;
    // The rival is the first opponent's slot.
    const int a = MathExt::Fdiv(m_allObjects[1]->distanceToPlayer(), HIGHWAY_BAR_LEAD_F);
    // The two times add up to the bars' full time, so one bar grows as the other shrinks. At a
    // distance of 0 both stand at 32668, the middle; a positive distance lowers the player's bar
    // and raises the rival's.
    snapQuadAnim(ANIM_HIGHWAY_PLAYER, (HIGHWAY_BAR_TIME - a) >> 1);
    snapQuadAnim(ANIM_HIGHWAY_RIVAL, (a + HIGHWAY_BAR_TIME) >> 1);
}

void SceneGame::renderHUDDriftMode(midp::Graphics* g) {
    QuadEffectManager& q = quads();
    const int w = m_engine->getWidth(), h = m_engine->getHeight();
    const int x = q.getMeshLeft(MESH_DRIFT_PANEL) + w * 3 / 480;
    const int y = q.getMeshTop(MESH_DRIFT_PANEL) + h * 21 / 320;
    int progress = 0;
    const int length = m_trackSpline ? m_trackSpline->getMaxDistance() : 0;
    // Until the lap count leaves its negative start value the progress stays at 0, and a missing
    // or empty track spline does the same without dividing by zero. A car at 300 of 1200 gives
    // 0.25, shown as 25; fractions of a percent are dropped.
    if (m_playerCar && m_playerCar->getNumLapsCompleted() >= 0 && length > 0)
        progress = static_cast<int>(
            static_cast<long long>(MathExt::Fdiv(m_playerCar->getSplineDistance(), length)) * 100 >> 16);
    // Each row carries its own format: grouped separates the digits of large scores, percent adds
    // the sign. A new row also needs the array size and the loop bound raised.
    const struct {
        int label, value;
        bool grouped, percent;
    } lines[3] = {{hudtext::POSITION, progress, false, true},
                  {hudtext::SCORE, countedDriftScore(), true, false},
                  {hudtext::TARGET, m_engine->getCurrentEvent().m_targetScore, true, false}};
    for (int i = 0; i < 3; ++i) {
        m_engine->copyString(m_hudText, lines[i].label);
        m_engine->appendString(m_hudText, hudtext::COLON);
        m_engine->appendString(m_hudText, " ");
        if (lines[i].grouped) {
            // The grouped number is formatted alone, then added.
            m_engine->intToSDKString(lines[i].value, true, m_hudNumberText);
            m_engine->appendString(m_hudText, m_hudNumberText);
        } else {
            m_engine->appendInt(m_hudText, lines[i].value);
        }
        if (lines[i].percent) m_engine->appendString(m_hudText, "%");
        // Rows are h / 20 apart, 16 pixels in a window 320 high, and the text is drawn before the
        // next row overwrites the shared buffer.
        m_engine->drawString(g, m_hudText, FONT_SMALL, x, y + i * (h / 20), TEXT_BASELINE_LEFT);
    }
}
