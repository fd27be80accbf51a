// Style points: the awards, the lap-end awards, near misses with the traffic's horns, and the
// tally page that counts the rows into the total.
#include <algorithm>
#include <cstdlib>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "media/MediaManager.h"
#include "race/HudTexts.h"
#include "race/SceneGame.h"
#include "sdk/SDKTextUtils.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// A car closer than these (spline and lateral) becomes the near-miss target; it pays once it
// is more than the trigger distance away along the spline.
constexpr int STYLEPOINTS_NEAR_MISS_SPLINE_DIST = 0x8000;  // 0.5
constexpr int STYLEPOINTS_NEAR_MISS_LAT_DIST = 34078;      // 0.52
constexpr int STYLEPOINTS_NEAR_MISS_TRIGGER_SPLINE_DIST = 0x10000;
// A near miss within this time of a collision pays only as a contact near miss with that car.
constexpr int STYLEPOINTS_NEAR_MISS_COLLISION_TIME = 3000;  // ms
// Sounds of the tally page (race group) and the horns of the near misses (horn group).
constexpr int SOUND_TALLY_ROW_DONE = 147;
constexpr int SOUND_HORN_SHORT = 142;
constexpr int SOUND_HORN_DOUBLE = 143;
constexpr int SOUND_HORN_LONG = 144;
// The tally page's two money lines, made at the first drawing and composed again only when
// the total or the prize they show has changed.
constexpr int TALLY_MONEY_CAPACITY = 32;

// Text ids of the kinds, in kind order.
constexpr int STYLE_TEXTS[StylePointStats::KIND_COUNT] = {365, 359, 367, 366, 360, 361, 363, 362};

// Fixed awards.
constexpr int CLEAN_LAP_POINTS = 500;
constexpr int FAST_LAP_POINTS = 1000;
constexpr int LEADING_POINTS = 24000;
constexpr int NEAR_MISS_POINTS = 350;
constexpr int CONTACT_NEAR_MISS_POINTS = 200;
constexpr int SLIPSTREAM_POINTS = 300;
constexpr int NO_BRAKE_LAP_POINTS = 200;
// A fast lap averages more than 8.75 units per second.
constexpr int FAST_LAP_SPEED_F = 0x8C000;

// The horn of a passed traffic car: seven in ten honk, unless a horn already sounds.
constexpr int HORN_CHANCE = 70;
constexpr int HORN_VOLUME = 64;

// The tally page.
constexpr int TALLY_COUNTING_VOLUME = 100;
constexpr int TALLY_ROW_DONE_VOLUME = 80;
constexpr int ROW_FONT = 1;
constexpr int HEADER_FONT = 15;
constexpr int TITLE_FONT = 14;
constexpr int TOTAL_FONT = 14;
constexpr int MESH_MESSAGE_HEADER = 96;
constexpr int MESH_TITLE_STRIP = 97;
constexpr int TEXT_STYLE_MONEY = 35;
constexpr int TEXT_TOTAL = 369;
constexpr int ANCHOR_LABEL = SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_LEFT;
constexpr int ANCHOR_VALUE = SDKTextUtils::ANCHOR_TOP | SDKTextUtils::ANCHOR_RIGHT;
constexpr int ANCHOR_HEADING = SDKTextUtils::ANCHOR_BASELINE | SDKTextUtils::ANCHOR_HCENTER;

// The events whose lap ends pay style points.
bool lapAwardsEvent(int eventType) {
    return eventType == Event::TYPE_CIRCUIT || eventType == Event::TYPE_LAP_KO;
}

}  // namespace

// ---- the rows

void StylePointStats::init(int eventType) {
    const bool laps = lapAwardsEvent(eventType);
    const bool lapsOrSprint = laps || eventType == Event::TYPE_SPRINT;
    m_entries = midp::array<StatEntry>(KIND_COUNT);
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        StatEntry& row = m_entries[kind];
        row = StatEntry(SceneGame::getStylePointsTypeStringID(kind), 0, StatEntry::VALUE_STYLE_POINTS);
        switch (kind) {
            case SceneGame::STYLE_CLEAN_LAP:
            case SceneGame::STYLE_FAST_LAP:
                row.m_counted = lapsOrSprint;
                break;
            case SceneGame::STYLE_LEADING:
                row.m_counted = laps;
                break;
            default:
                row.m_counted = true;
                break;
        }
    }
    m_total = 0;
    m_tallyIndex = 0;
    m_tallyDelay = TALLY_START_DELAY;
}

int SceneGame::getStylePointsTypeStringID(int kind) {
    return kind >= 0 && kind < StylePointStats::KIND_COUNT ? STYLE_TEXTS[kind] : -1;
}

// ---- awards

int SceneGame::leadingStylePoints() const {
    const int length = m_trackSpline ? m_trackSpline->getMaxDistance() : 0;
    // Index 1 of the race order and the track length both have to be there: a missing car or a
    // zero length would make the share undefined.
    if (m_raceOrder.length < 2 || !m_raceOrder[1] || length <= 0) return 0;
    const float ahead =
        static_cast<float>(static_cast<long long>(length) - m_raceOrder[1]->getSplineDistance()) / length;
    return static_cast<int>(LEADING_POINTS * std::clamp(ahead, 0.0f, 1.0f));
}

int SceneGame::stylePointsFor(int kind) const {
    switch (kind) {
        case STYLE_CLEAN_LAP:
            return CLEAN_LAP_POINTS;
        case STYLE_DRIFT:
            return m_driftPointsF >> 16;
        case STYLE_FAST_LAP:
            return FAST_LAP_POINTS;
        case STYLE_LEADING:
            return leadingStylePoints();
        case STYLE_NEAR_MISS:
            return NEAR_MISS_POINTS;
        case STYLE_CONTACT_NEAR_MISS:
            return CONTACT_NEAR_MISS_POINTS;
        case STYLE_NO_BRAKE_LAP:
            return NO_BRAKE_LAP_POINTS;
        case STYLE_SLIPSTREAM_BOOST:
            return SLIPSTREAM_POINTS;
        default:
            return 0;
    }
}

void SceneGame::registerStylePoints(int kind) {
    if (m_eventType == Event::TYPE_TUTORIAL) return;
    if (m_eventType == Event::TYPE_BOUNTY && (kind == STYLE_NEAR_MISS || kind == STYLE_CONTACT_NEAR_MISS))
        return;
    if (kind < 0 || kind > STYLE_SLIPSTREAM_BOOST) return;
    const int row = kind == STYLE_SLIPSTREAM_BOOST ? STYLE_SLIPSTREAM : kind;
    const int points = stylePointsFor(kind);
    m_stylePointStats.m_entries[row].m_value += points;
    if (points == 0) return;
    m_raceStylePoints += points;
    addMessage(getStylePointsTypeStringID(row), StatEntry::VALUE_STYLE_POINTS, points);
}

void SceneGame::resolveStylePointsOnFinishedLap() {
    TrackObject* player = m_playerCar;
    if (player && lapAwardsEvent(m_eventType)) {
        if (!(m_lapStyleFlags & LAP_STYLE_COLLIDED)) registerStylePoints(STYLE_CLEAN_LAP);
        if (!(m_lapStyleFlags & LAP_STYLE_BRAKED)) registerStylePoints(STYLE_NO_BRAKE_LAP);
        if (player->getRacePos() == 0) registerStylePoints(STYLE_LEADING);
        const int length = m_trackSpline ? m_trackSpline->getMaxDistance() : 0;
        // The lap's average speed in units per second (Fdiv gives 0 for a lap of no time).
        const int speedF = MathExt::Fdiv(length, player->getCurrentLapTime() * 64);
        if (speedF > FAST_LAP_SPEED_F && player->getNumLapsCompleted() > 0)
            registerStylePoints(STYLE_FAST_LAP);
    }
    // Every lap starts clean, in every event type.
    m_lapStyleFlags = 0;
    m_brakeTime = 0;
}

// ---- near misses

void SceneGame::setNearMissTarget(TrackObject* car) {
    TrackObject* player = m_playerCar;
    if (m_nearMissTarget || !car || !player || car == player) return;
    if (!car->getFlags(TrackObject::FLAG_CAR)) return;
    if (car->getFlags(TrackObject::FLAG_HOSTILE) && m_eventType != Event::TYPE_HOT_CAR) return;
    if (std::abs(player->getSplineDistanceTo(car)) > STYLEPOINTS_NEAR_MISS_SPLINE_DIST) return;
    if (std::abs(player->latDistanceToOther(car)) > STYLEPOINTS_NEAR_MISS_LAT_DIST) return;
    m_nearMissTarget = car;

    // A traffic car that is passed closely may honk; one horn at a time.
    if (!m_hornCar && car->getFlags(TrackObject::FLAG_DESPAWN) && m_engine->rand(0, 100) < HORN_CHANCE &&
        m_eventType != Event::TYPE_BOUNTY) {
        const int pick = m_engine->rand(0, 100);
        const int sound = pick > 66 ? SOUND_HORN_SHORT : pick < 34 ? SOUND_HORN_LONG : SOUND_HORN_DOUBLE;
        if (MediaManager* sounds = media()) sounds->playMedia(MEDIA_GROUP_HORN, sound, HORN_VOLUME);
        m_hornCar = car;
        m_hornSound = sound;
    }
}

void SceneGame::updateNearMissStylePoints(int) {
    TrackObject* target = m_nearMissTarget;
    TrackObject* player = m_playerCar;
    if (!target) return;
    // A target whose slot was freed (despawned, wrecked) may already hold another object.
    if (!player || !target->isInitialised()) {
        m_nearMissTarget = nullptr;
        return;
    }
    if (std::abs(player->getSplineDistanceTo(target)) <= STYLEPOINTS_NEAR_MISS_TRIGGER_SPLINE_DIST) return;
    const int speedDifference = std::abs(player->getSpeedF() - target->getSpeedF());
    if (speedDifference > STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED && !player->isCrashing()) {
        if (player->getTimeSinceLastCollision() >= STYLEPOINTS_NEAR_MISS_COLLISION_TIME) {
            registerStylePoints(STYLE_NEAR_MISS);
        } else if (player->getLatestCollisionObject() == target) {
            registerStylePoints(STYLE_CONTACT_NEAR_MISS);
        }
    }
    m_nearMissTarget = nullptr;
}

// ---- the tally page

void SceneGame::updatePostRaceStylepoints(int dt) {
    StylePointStats& stats = m_stylePointStats;
    midp::array<StatEntry>& rows = stats.m_entries;
    if (stats.m_tallyIndex < 0 || stats.m_tallyIndex >= rows.length) return;
    MediaManager* sounds = media();

    if (stats.m_tallyDelay > 0) {
        stats.m_tallyDelay -= dt;
        if (stats.m_tallyDelay > 0) return;
        int next = stats.m_tallyIndex;
        while (next < rows.length && !(rows[next].m_counted && rows[next].m_value != 0)) ++next;
        stats.m_tallyIndex = next;
        if (next >= rows.length) {
            stats.m_tallyIndex = StylePointStats::TALLY_DONE;
            setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
        } else if (sounds) {
            sounds->playMedia(MEDIA_GROUP_RACE, SOUND_TALLY_COUNTING, TALLY_COUNTING_VOLUME);
            sounds->setLoopCount(MEDIA_GROUP_RACE, SOUND_TALLY_COUNTING, -1);
        }
        return;
    }

    // Big rows count faster: 1.5 points per ms up to 500, 4.5 at 10000.
    StatEntry& row = rows[stats.m_tallyIndex];
    const int value = row.m_value;
    const int speed = std::max(3, static_cast<int>(3 + (value - 500) / 9500.0f * 6));
    const int step = std::min((dt * speed) >> 1, value);
    row.m_value -= step;
    stats.m_total += step;
    if (row.m_value != 0) return;
    if (sounds) {
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_TALLY_COUNTING);
        sounds->stopMedia(MEDIA_GROUP_RACE, SOUND_TALLY_ROW_DONE);
        sounds->playMedia(MEDIA_GROUP_RACE, SOUND_TALLY_ROW_DONE, TALLY_ROW_DONE_VOLUME);
    }
    ++stats.m_tallyIndex;
    stats.m_tallyDelay = StylePointStats::TALLY_ROW_DELAY;
    if (stats.m_tallyIndex >= StylePointStats::TALLY_DONE) setSoftKeys(0, AppEngine::COMMAND_ACCEPT);
}

void SceneGame::renderStylePointsTally(midp::Graphics* g) {
    AppEngine& engine = *m_engine;
    QuadEffectManager& q = quads();
    renderViewport(g);
    engine.renderBackgroundDim(g, true);
    engine.renderWindow(g);
    q.render(g, 1);
    if (!g || m_pagePhase != PAGE_PHASE_OPEN) return;

    const int W = engine.getWidth();
    const int H = engine.getHeight();
    const int inset = W * 30 / 480;
    const int a = engine.getWindowTextX() + inset;
    const int b = a + engine.getWindowTextW() - 2 * inset;
    const int h = engine.getLineHeight(ROW_FONT);

    // 1. The heading over the title strip.
    const int headerY = q.getMeshTop(MESH_TITLE_STRIP) + H / 320;
    engine.drawString(g, hudtext::STYLE_POINTS, HEADER_FONT, q.getMeshX(MESH_MESSAGE_HEADER), headerY,
                      ANCHOR_HEADING);
    engine.drawString(g, hudtext::SCORE, TITLE_FONT, q.getMeshX(MESH_TITLE_STRIP), headerY + H * 24 / 320,
                      ANCHOR_HEADING);

    // 2. One line per counted row, its points still to count.
    SDKStringIM text = AppEngine::getStringBuffer();
    int y = q.getMeshBottom(MESH_TITLE_STRIP) + H * 5 / 320;
    const midp::array<StatEntry>& rows = m_stylePointStats.m_entries;
    for (int i = 0; i < rows.length; ++i) {
        if (!rows[i].m_counted) continue;
        engine.drawString(g, rows[i].m_stringId, ROW_FONT, a, y, ANCHOR_LABEL);
        engine.intToSDKString(rows[i].m_value, true, text);
        engine.drawString(g, text, ROW_FONT, b, y, ANCHOR_VALUE);
        y += h;
    }
    y += h;

    // 3. A won race: the style bonus, and the bonus with the prize.
    const int total = m_stylePointStats.m_total;
    if (m_raceResult == RESULT_WON) {
        if (!m_tallyBonusText.m_stringData) {
            m_tallyBonusText = SDKStringIM(TALLY_MONEY_CAPACITY, 0);
            m_tallyPrizeText = SDKStringIM(TALLY_MONEY_CAPACITY, 0);
        }
        if (total != m_tallyMoneyTotal || m_prizeMoney != m_tallyMoneyPrize) {
            // Money text is composed through a new string: only when it changes.
            engine.moneyToSDKString(total / 10, m_tallyBonusText);
            engine.moneyToSDKString(total / 10 + m_prizeMoney, m_tallyPrizeText);
            m_tallyMoneyTotal = total;
            m_tallyMoneyPrize = m_prizeMoney;
        }
        engine.drawString(g, TEXT_STYLE_MONEY, ROW_FONT, a, y, ANCHOR_LABEL);
        engine.drawString(g, m_tallyBonusText, ROW_FONT, b, y, ANCHOR_VALUE);
        engine.copyString(text, hudtext::TOTAL_PRIZE);
        engine.appendString(text, " ");
        engine.appendString(text, TEXT_PRIZE);
        engine.appendString(text, hudtext::COLON);
        engine.drawString(g, text, ROW_FONT, a, y + h, ANCHOR_LABEL);
        engine.drawString(g, m_tallyPrizeText, ROW_FONT, b, y + h, ANCHOR_VALUE);
        y += 2 * h;
    }

    // 4. The total counted so far.
    engine.drawString(g, TEXT_TOTAL, ROW_FONT, a, y, ANCHOR_LABEL);
    engine.intToSDKString(total, true, text);
    engine.drawString(g, text, TOTAL_FONT, b, y + h - H * 5 / 320, ANCHOR_VALUE);
    AppEngine::releaseStringBuffer(text);
}
