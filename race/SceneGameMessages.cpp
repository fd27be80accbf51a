// The HUD's message queue, the bounty popup and the race indicators over the cars.
//
// A message lives: free (state -1), waiting (0), on screen (1) until the strip's animation 28 has
// played, free again. One message is on screen at a time, the oldest waiting one next, and none
// starts while a drift mini-game runs. A message's text is composed into a buffer of the engine's
// pool as it goes on screen and given back when it leaves.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "framework/QuadEffectManager.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "m3g/World.h"
#include "media/MediaManager.h"
#include "race/HudTexts.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "runtime/lang/System.h"
#include "track/CarModel.h"
#include "track/TrackObject.h"

namespace {

// The bounty popup: ms it shows, and the speed (7.0) at which a hit pays the object's full cost.
constexpr int BOUNTY_POPUP_TIME = 1000;
constexpr int BOUNTY_FULL_SPEED_F = 7 << 16;
// Markers over the nearest racers: ahead within 20.0; behind up to 0.3 over the car, beyond
// that (below 5.0) as the race indicator at the screen edge.
constexpr int MAX_VISIBLE_MARKER_DISTANCE_AHEAD = 20 << 16;
constexpr int MAX_VISIBLE_MARKER_DISTANCE_BEHIND_SCREEN = 19659;  // 0.3
constexpr int MAX_VISIBLE_MARKER_DISTANCE_BEHIND = 5 << 16;
constexpr int ROAD_HALF_WIDTH_F = 89784;  // 1.37: the indicator reaches the screen edge
// A marker faces the chase camera behind the rival's car; the indicator turns it half a turn about
// y to face the quad layer's camera, which looks at the screen from the front.
constexpr int INDICATOR_TURN_DEGREES_F = 180 << 16;

// The least marker scale: a car at or behind the camera's plane is not drawn, and a scale of 0
// would leave its marker's transform singular.
constexpr int MIN_MARKER_SCALE_F = 1 << 12;  // 1/16

constexpr int ONE = 1 << 16;
constexpr int MESSAGE_FREE = -1;
constexpr int MESSAGE_WAITING = 0;
constexpr int MESSAGE_ON_SCREEN = 1;
constexpr int MESSAGE_DISPLAY_TIME = 300;  // ms; the message stays while animation 28 plays
constexpr int SOUND_MESSAGE = 145;         // race group
// Texts of the strip: the headers, the pieces of the composed texts, the drift score's header.
constexpr int TEXT_COP_WRECKED_COUNT = 231;
constexpr int TEXT_COP_WRECKED_ELSEWHERE = 487;  // a wrecked cop outside the cop takeout
constexpr int FONT_MESSAGE_HEADER = 15;
constexpr int FONT_MESSAGE_TEXT = 14;
constexpr int FONT_BOUNTY_POPUP = 5;
constexpr int ANCHOR_MESSAGE = 66;       // centred on the baseline
constexpr int ANCHOR_BOUNTY_POPUP = 10;  // centred on the top
// The race indicator stands upright 20 pixels above the screen's bottom edge.
constexpr int INDICATOR_EDGE_INSET = 20;

}  // namespace

// ---- the message queue

void SceneGame::addMessage(int stringId, int valueType, int value) {
    for (int i = 0; i < m_messageQueue.length; ++i) {
        StatEntry& slot = m_messageQueue[i];
        if (slot.m_state != MESSAGE_FREE) continue;
        slot.m_stringId = stringId;
        slot.m_value = value;
        slot.m_valueType = value == -1 ? StatEntry::VALUE_NONE : valueType;
        slot.m_counted = false;
        // Strictly increasing, so that two messages of one millisecond keep the order they came in.
        m_lastMessageTime = std::max(midp::System::currentTimeMillis(), m_lastMessageTime + 1);
        slot.m_timeAdded = m_lastMessageTime;
        slot.m_state = MESSAGE_WAITING;
        ++m_queueWaiting;
        return;
    }
    // Every slot taken: the message is dropped.
}

void SceneGame::updateMessageQueue(int dt) {
    QuadEffectManager& quadLayer = quads();
    quadLayer.updateAnim(QUAD_ANIM_MESSAGE, dt);
    const bool stripPlaying = quadLayer.isAnimPlaying(QUAD_ANIM_MESSAGE);
    for (int i = 0; i < m_messageQueue.length; ++i) {
        StatEntry& slot = m_messageQueue[i];
        if (slot.m_state != MESSAGE_ON_SCREEN) continue;
        slot.m_displayTimer -= dt;
        if (stripPlaying) continue;
        slot.m_state = MESSAGE_FREE;
        --m_queueOnScreen;
        quadLayer.setMeshVisible(QUAD_MESH_MESSAGE, false);
        AppEngine::releaseStringBuffer(slot.m_text);
        slot.m_text = SDKStringIM();
        if (m_driftMiniGameState == DRIFT_WAITING_FOR_MESSAGE) startDriftMiniGameDisplaySlide();
    }

    if (m_driftMiniGameState != DRIFT_NONE) return;
    bool shown = false;
    while (m_queueWaiting > 0 && m_queueOnScreen <= 0) {
        const int slot = oldestWaitingMessage();
        if (slot < 0) {
            m_queueWaiting = 0;
            break;
        }
        --m_queueWaiting;
        if (showMessage(slot)) {
            shown = true;
        } else {
            m_messageQueue[slot].m_state = MESSAGE_FREE;  // no text buffer: dropped
        }
    }
    if (shown) sortMessageQueue();
}

int SceneGame::oldestWaitingMessage() const {
    int oldest = -1;
    for (int i = 0; i < m_messageQueue.length; ++i) {
        const StatEntry& slot = m_messageQueue[i];
        if (slot.m_state != MESSAGE_WAITING) continue;
        if (oldest < 0 || slot.m_timeAdded < m_messageQueue[oldest].m_timeAdded) oldest = i;
    }
    return oldest;
}

bool SceneGame::showMessage(int index) {
    SDKStringIM text = AppEngine::getPoolStringBuffer();
    if (!text.m_stringData) return false;
    StatEntry& slot = m_messageQueue[index];
    slot.m_state = MESSAGE_ON_SCREEN;
    slot.m_displayTimer = MESSAGE_DISPLAY_TIME;
    m_shownMessage = index;
    ++m_queueOnScreen;

    QuadEffectManager& quadLayer = quads();
    quadLayer.setMeshVisible(QUAD_MESH_MESSAGE, true);
    quadLayer.setMeshPosition(QUAD_MESH_MESSAGE, 0, 100 * ONE,
                              QuadEffectManager::ANCHOR_HCENTER | QuadEffectManager::ANCHOR_VCENTER);
    quadLayer.playAnim(QUAD_ANIM_MESSAGE, QuadEffectManager::QUAD_PLAY_RESTART);

    composeMessageText(slot, text);
    slot.m_text = text;
    if (MediaManager* sounds = media()) sounds->playMedia(MEDIA_GROUP_RACE, SOUND_MESSAGE, 100);
    return true;
}

void SceneGame::composeMessageText(const StatEntry& message, SDKStringIM& out) {
    AppEngine& engine = *m_engine;
    if (message.m_stringId == TEXT_COP_WRECKED) {
        if (m_eventType == Event::TYPE_COP_TAKEOUT) {
            engine.appendString(out, TEXT_COP_WRECKED_COUNT);
            engine.appendString(out, " ");
            engine.appendInt(out, m_wreckCount);
            engine.appendString(out, hudtext::OF);
            engine.appendInt(out, engine.getCurrentEvent().m_copTarget);
        } else {
            engine.appendString(out, TEXT_COP_WRECKED_ELSEWHERE);
        }
        return;
    }
    message.setValueToStringBuffer(m_messageValueText);
    if (message.m_stringId == TEXT_KNOCKED_OUT) {
        engine.appendString(out, m_messageValueText);
        engine.appendString(out, " ");
        engine.appendString(out, TEXT_KNOCKED_OUT);
        return;
    }
    engine.appendString(out, message.m_stringId);
    engine.appendString(out, hudtext::COLON);
    engine.appendString(out, " ");
    engine.appendString(out, m_messageValueText);
}

void SceneGame::sortMessageQueue() {
    // Orders the slots on screen by the time they were added, oldest first.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i < m_messageQueue.length; ++i) {
            if (m_messageQueue[i].m_state != MESSAGE_ON_SCREEN) continue;
            int next = i + 1;
            while (next < m_messageQueue.length && m_messageQueue[next].m_state != MESSAGE_ON_SCREEN) ++next;
            if (next >= m_messageQueue.length) break;
            if (m_messageQueue[next].m_timeAdded >= m_messageQueue[i].m_timeAdded) continue;
            std::swap(m_messageQueue[i], m_messageQueue[next]);
            if (m_shownMessage == i || m_shownMessage == next) m_shownMessage = i + next - m_shownMessage;
            swapped = true;
        }
    }
}

void SceneGame::clearMessageQueue() {
    for (int i = 0; i < m_messageQueue.length; ++i) {
        StatEntry& slot = m_messageQueue[i];
        slot.m_state = MESSAGE_FREE;
        if (slot.m_text.m_stringData) {
            AppEngine::releaseStringBuffer(slot.m_text);
            slot.m_text = SDKStringIM();
        }
    }
    // An empty queue counts nothing: counts left behind would hold every later message back.
    m_queueWaiting = 0;
    m_queueOnScreen = 0;
}

bool SceneGame::isShownMessageOnScreen() const {
    return m_shownMessage >= 0 && m_shownMessage < m_messageQueue.length &&
           m_messageQueue[m_shownMessage].m_state == MESSAGE_ON_SCREEN;
}

int SceneGame::messageHeaderX() {
    return quads().getMeshX(QUAD_MESH_MESSAGE_HEADER);
}

int SceneGame::messageTextX() {
    return quads().getMeshX(QUAD_MESH_MESSAGE);
}

int SceneGame::messageHeaderY() {
    return quads().getMeshTop(QUAD_MESH_MESSAGE) + m_engine->getHeight() / 320;
}

int SceneGame::messageTextY() {
    return messageHeaderY() + m_engine->getHeight() * 24 / 320;
}

void SceneGame::renderMessageQueue(midp::Graphics* g) {
    for (int i = 0; i < m_messageQueue.length; ++i) {
        StatEntry& slot = m_messageQueue[i];
        if (slot.m_state != MESSAGE_ON_SCREEN) continue;
        int header = hudtext::MESSAGE;
        if (slot.m_valueType == StatEntry::VALUE_STYLE_POINTS) {
            header = hudtext::STYLE_POINTS;
        } else if (slot.m_stringId == TEXT_COP_WRECKED) {
            header = TEXT_COP_WRECKED;
        } else if (slot.m_stringId == TEXT_KNOCKED_OUT) {
            header = hudtext::LAP;
        }
        m_engine->drawString(g, header, FONT_MESSAGE_HEADER, messageHeaderX(), messageHeaderY(),
                             ANCHOR_MESSAGE);
        m_engine->drawString(g, slot.m_text, FONT_MESSAGE_TEXT, messageTextX(), messageTextY(),
                             ANCHOR_MESSAGE);
        return;
    }
}

void SceneGame::renderDriftScore(midp::Graphics* g) {
    if (m_eventType == Event::TYPE_TUTORIAL) return;
    if (m_driftMiniGameState != DRIFT_DISPLAY_SLIDING_IN && m_driftMiniGameState != DRIFT_DISPLAY_SHOWN)
        return;
    m_engine->drawString(g, hudtext::DRIFT, FONT_MESSAGE_HEADER, messageHeaderX(), messageHeaderY(),
                         ANCHOR_MESSAGE);
    if (m_driftPointsF < ONE) return;
    m_engine->intToSDKString(m_driftPointsF >> 16, true, m_messageValueText);
    m_engine->drawString(g, m_messageValueText, FONT_MESSAGE_TEXT, messageTextX(), messageTextY(),
                         ANCHOR_MESSAGE);
}

// ---- the bounty popup

void SceneGame::addBountyScore(int type) {
    const int speed = m_playerCar ? m_playerCar->getSpeedF() : 0;
    const int share = std::min(MathExt::Fdiv(speed, BOUNTY_FULL_SPEED_F), ONE);
    const bool known = type >= 0 && type < m_engine->getNumObjectTypes();
    const int gain = known ? MathExt::Fmul(share, m_engine->getObjectCost(type)) : 0;
    ++m_bountyHits;
    m_bountyScore += gain;
    if (m_bountyPopupTimer <= 0) {
        m_bountyPopupAmount = gain;
        m_bountyPopupTimer = BOUNTY_POPUP_TIME;
    } else {
        // A hit within the popup's second adds to it; the popup keeps rising from where it is.
        m_bountyPopupAmount += gain;
    }
}

void SceneGame::updateBountyScoreDisplay(int dt) {
    if (m_bountyPopupTimer > 0) m_bountyPopupTimer -= dt;
}

void SceneGame::renderBountyScore(midp::Graphics* g) {
    if (m_bountyPopupTimer <= 0) return;
    const int w = m_engine->getWidth();
    const int h = m_engine->getHeight();
    const int rise = h * 100 / 320;
    const int risen =
        MathExt::Fmul(rise, MathExt::Fdiv(BOUNTY_POPUP_TIME - m_bountyPopupTimer, BOUNTY_POPUP_TIME));
    if (m_bountyPopupTextAmount != m_bountyPopupAmount) {
        m_engine->moneyToSDKString(m_bountyPopupAmount, m_bountyPopupText);
        m_bountyPopupTextAmount = m_bountyPopupAmount;
    }
    m_engine->drawString(g, m_bountyPopupText, FONT_BOUNTY_POPUP, w / 2, h / 2 - risen, ANCHOR_BOUNTY_POPUP);
}

// ---- the race indicators

void SceneGame::updateRaceIndicators() {
    if (!m_playerCar) return;
    if (m_engine->areCarMarkersEnabled()) {
        if (TrackObject* ahead = m_nearestRacerAhead) {
            if (m_playerCar->getSplineDistanceTo(ahead) < MAX_VISIBLE_MARKER_DISTANCE_AHEAD)
                showCarMarker(ahead);
        }
        if (TrackObject* behind = m_nearestRacerBehind) {
            const int d = std::abs(m_playerCar->getSplineDistanceTo(behind));
            if (d <= MAX_VISIBLE_MARKER_DISTANCE_BEHIND_SCREEN) {
                showCarMarker(behind);
            } else {
                if (CarModel* model = behind->getCarModel()) model->setVisibilityCarMarker(false);
                if (d < MAX_VISIBLE_MARKER_DISTANCE_BEHIND) showRaceIndicator(behind);
            }
        }
    }

    const bool hotCar = m_eventType == Event::TYPE_HOT_CAR;
    if (CarModel* model = m_playerCar->getCarModel()) model->setVisibilityHealthbar(hotCar);

    if (m_eventType == Event::TYPE_COP_TAKEOUT) return;
    for (TrackObject* hostile : {m_nearestHostileAhead, m_nearestHostileBehind}) {
        if (!hostile) continue;
        CarModel* model = hostile->getCarModel();
        if (!model) continue;
        const bool near = std::abs(m_playerCar->getSplineDistanceTo(hostile)) < MAX_VISIBLE_HEALTH_DISTANCE;
        model->setVisibilityHealthbar(!m_focusActive && near && !hotCar && !hostile->hasZeroHealth());
    }
}

int SceneGame::markerScaleInView(const TrackObject* car, int scaleF) const {
    const m3g::Transform* view = m_placementTransforms[PLACEMENT_PROJECTION];
    if (!car || !m_playerCar || !view) return scaleF;
    const float toFloat = MathExt::FIXED_TO_FLOAT;
    const float carX = static_cast<float>(car->getWorldXF()) * toFloat;
    const float carY = static_cast<float>(car->getWorldYF()) * toFloat;
    const float carZ = static_cast<float>(car->getWorldZF()) * toFloat;
    // Where the marker stands on its car (above it and a little back), as the last frame placed it;
    // the car's own place when it has none.
    float offset[4] = {carX, carY, carZ, 1.0f};
    const CarModel* model = car->getCarModel();
    const m3g::Node* marker = model ? model->getNode(CarModel::SLOT_MARKER) : nullptr;
    m3g::Transform toWorld;
    if (marker && m_world && marker->getTransformTo(m_world, &toWorld)) {
        offset[0] = offset[1] = offset[2] = 0.0f;
        toWorld.transform(offset, 4);
    }
    offset[0] -= carX;
    offset[1] -= carY;
    offset[2] -= carZ;
    // A point's depth in the view is its clip w: the last row of the world-to-clip transform. The
    // reference is the same marker on a car level with the player.
    float m[16];
    view->get(m);
    const auto depth = [&m, &offset](float x, float y, float z) {
        return m[12] * (x + offset[0]) + m[13] * (y + offset[1]) + m[14] * (z + offset[2]) + m[15];
    };
    const float level = depth(static_cast<float>(m_playerCar->getWorldXF()) * toFloat,
                              static_cast<float>(m_playerCar->getWorldYF()) * toFloat,
                              static_cast<float>(m_playerCar->getWorldZF()) * toFloat);
    // A shot that does not look at the player's car gives nothing to measure by.
    if (!(level > 0.0f)) return scaleF;
    // On the screen a marker's size goes with its scale over its depth: at depth d it is no larger
    // than one of scale 1.0 level with the player while its scale is at most d / level.
    const float most = depth(carX, carY, carZ) / level * 65536.0f;
    if (most >= static_cast<float>(scaleF)) return scaleF;
    return most > static_cast<float>(MIN_MARKER_SCALE_F) ? static_cast<int>(most) : MIN_MARKER_SCALE_F;
}

void SceneGame::showCarMarker(TrackObject* racer) {
    CarModel* model = racer->getCarModel();
    if (!model) return;
    const int position = racer->getRacePos();
    if (position < 0 || position >= model->getMarkerCount()) {
        model->setVisibilityCarMarker(false);
        return;
    }
    model->setVisibilityCarMarker(true);
    model->setCarMarker(position);
}

void SceneGame::showRaceIndicator(TrackObject* racer) {
    const int position = racer->getRacePos();
    if (position < 0 || position >= m_raceIndicatorNodes.length) return;
    m3g::Node* node = m_raceIndicatorNodes[position];
    if (!node) return;
    const int halfWidth = m_engine->getWidth() / 2;
    const int side =
        MathExt::Fdiv(racer->getLateralPosF() - m_playerCar->getLateralPosF(), ROAD_HALF_WIDTH_F);
    const int x = halfWidth + std::clamp(MathExt::Fmul(side, halfWidth), -halfWidth, halfWidth);
    // The quad world's x is the screen's x and its y the screen's y negated.
    AppEngine::setTranslationx(node, x * ONE, (INDICATOR_EDGE_INSET - m_engine->getHeight()) * ONE, 0);
    AppEngine::setOrientationx(node, INDICATOR_TURN_DEGREES_F, 0, ONE, 0);
    racenodes::showNode(node, true);
    CarModel* model = racer->getCarModel();
    if (model && position < model->getMarkerCount()) model->setCarMarker(position);
}
