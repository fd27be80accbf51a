// The event rules, the race's results and what the end of an event gives the career: the busted
// meter and the helicopter show, the race duration, the results and record tables, the career's
// rewards and records, the wrecked cops and the results window. The per-frame checks that decide
// an event run in the racing step (SceneGameStates.cpp), the finish in the driving
// (SceneGameDriving.cpp).
#include <algorithm>

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/QuadEffectManager.h"
#include "framework/SignalFilter.h"
#include "race/SceneGame.h"
#include "race/SceneNodes.h"
#include "track/NonUniformSpline.h"
#include "track/TrackObject.h"

namespace {

// The helicopter show: the busted meter it needs (above), the look-ahead of the node walk
// (five times the speed, at least 20.0), and the node bits that keep it away: lighting bits
// (tunnels, covered streets) and the section flag.
constexpr int CHOPPER_SHOW_MIN_METER = 2249;
constexpr int CHOPPER_LOOK_AHEAD_MIN_F = 20 << 16;
constexpr int CHOPPER_LIGHTING_MASK = 0x1C0;
constexpr int CHOPPER_NODE_FLAG_MASK = 0x4;
constexpr int CHOPPER_SHOW_ANIM_A = 52;
constexpr int CHOPPER_SHOW_ANIM_B = 54;
// The busted meter's quads: the bar's slide (QUAD_ANIM_POLICE_METER), the warning that loops
// from this meter on, and its two meshes.
constexpr int BUSTED_WARNING_METER = 6750;
// The results window's font.
constexpr int RESULTS_FONT = 1;
// Text ids of the results and record windows.
constexpr int TEXT_BEST_LAP = 99;
constexpr int TEXT_TARGET_SCORE = 116;
constexpr int TEXT_WRECKS = 240;
constexpr int TEXT_POSITION = 243;
constexpr int TEXT_TIME = 244;
constexpr int TEXT_LAPS = 245;
constexpr int TEXT_BOUNTY = 247;
constexpr int TEXT_BOUNTY_HITS = 248;
constexpr int TEXT_DRIFT_SCORE = 256;

}  // namespace

using racenodes::isPlaying;
using racenodes::showNode;

// ---- the busted meter and the helicopter show

void SceneGame::updateBustedTimer(int dt) {
    if (m_playerCar && occupiedPursuerSlots() > 0 && m_playerCar->getSpeedF() <= BUSTED_SPEED_LIMIT_F) {
        m_bustedMeter += dt;
    } else {
        m_bustedMeter = std::max(m_bustedMeter - dt, 0);
    }
    if (chopperShowAvailable()) startChopperShow();
    if (m_chopperShowTimer > 0) m_chopperShowTimer -= dt;
    if (m_helicopterAnimRunning) {
        m_helicopterPlayer->updateAnim(dt);
        m_chopperShowOn = isPlaying(m_helicopterPlayer);
    }
    if (m_chopperShowOn && !m_helicopterAnimRunning) {
        const int anim = m_engine->rand(0, 99) <= 49 ? CHOPPER_SHOW_ANIM_A : CHOPPER_SHOW_ANIM_B;
        m_helicopterPlayer->startAnim(anim, true, false);
        showNode(m_helicopterNode, true);
        m_helicopterAnimRunning = true;
        if (m_policeFilter) m_policeFilter->setTargetValue(100.0f);
    } else if (!m_chopperShowOn && m_helicopterAnimRunning) {
        m_helicopterPlayer->setAnimating(false);
        showNode(m_helicopterNode, false);
        m_helicopterAnimRunning = false;
        if (m_policeFilter) m_policeFilter->setTargetValue(0.0f);
    }
    updateBustedMeterQuads(dt);
}

void SceneGame::updateBustedMeterQuads(int dt) {
    QuadEffectManager& q = quads();
    q.playAnimTo(QUAD_ANIM_POLICE_METER, m_bustedMeter != 0 ? 1 : 0);
    q.updateAnim(QUAD_ANIM_POLICE_METER, dt);
    const bool warningPlays = q.isAnimPlaying(QUAD_ANIM_BUSTED_WARNING);
    if (m_bustedMeter >= BUSTED_WARNING_METER) {
        if (!warningPlays) q.playAnim(QUAD_ANIM_BUSTED_WARNING, QuadEffectManager::QUAD_PLAY_LOOP);
    } else if (warningPlays) {
        q.stopAnim(QUAD_ANIM_BUSTED_WARNING);
        q.setMeshAlpha(BUSTED_WARNING_MESH_ON, 1 << 16);
        q.setMeshAlpha(BUSTED_WARNING_MESH_OFF, 0);
    }
    q.updateAnim(QUAD_ANIM_BUSTED_WARNING, dt);
}

bool SceneGame::chopperShowAvailable() {
    if (m_cameraAnimPlaying || m_bustedMeter <= CHOPPER_SHOW_MIN_METER || m_chopperShowTimer > 0)
        return false;
    if (!m_playerCar || !m_trackSpline) return false;
    const NonUniformSpline& spline = *m_trackSpline;
    // A track without a course has no stretch of open sky to show the helicopter over.
    const int nodes = spline.getNodeCount();
    if (nodes < 2 || spline.getMaxDistance() <= 0) return false;
    const int lookAhead = std::max(5 * m_playerCar->getSpeedF(), CHOPPER_LOOK_AHEAD_MIN_F);
    const int distance = m_playerCar->getSplineDistance();
    const int current = spline.getNodeAtDistance(distance);
    int node = spline.getNodeAtDistance(distance + lookAhead);
    // Back from the far node to the player's, wrapping below node 0; every node on the way must
    // lie under open sky. The walk visits each node at most once.
    for (int visited = 0; visited < nodes; ++visited) {
        if ((spline.getNodeLightingFlags(node) & CHOPPER_LIGHTING_MASK) != 0 ||
            (spline.getNodeFlags(node) & CHOPPER_NODE_FLAG_MASK) != 0)
            return false;
        if (node == current) return true;
        node = node == 0 ? nodes - 1 : node - 1;
    }
    return true;
}

// ---- the race's time

int SceneGame::getRaceDuration() {
    if (!m_playerCar) return 0;
    const TrackObject& player = *m_playerCar;
    switch (m_eventType) {
        // These run as one lap.
        case Event::TYPE_COP_TAKEOUT:
        case Event::TYPE_CHASEDOWN:
        case Event::TYPE_HWY_BATTLE:
            return player.getCurrentLapTime();
        case Event::TYPE_LAP_KO:
            if (player.getNumLapsCompleted() <= 0) return player.getCurrentLapTime();
            if (!player.hasFinishedRace()) return player.getCumulativeLapTimes() + player.getCurrentLapTime();
            return player.getCumulativeLapTimes();
        default:
            return player.getCumulativeLapTimes();
    }
}

// ---- the end of an event

bool SceneGame::raceEventInTables() const {
    const int sector = m_engine->getCurrentRaceSectorIndex();
    const int event = m_engine->getCurrentRaceEventIndex();
    return sector >= 0 && sector < m_engine->getNumSectors() && event >= 0 &&
           event < m_engine->getEventCount(sector);
}

void SceneGame::submitLapTimes(bool quickRace) {
    if (!m_playerCar) return;
    const int raceTime = m_playerCar->getCumulativeLapTimes();
    const bool raceDone = m_playerCar->hasFinishedRace() && raceTime > 0;
    if (quickRace) {
        if (m_bestLapTime > 0) m_engine->submitQuickRaceBestLapTime(m_bestLapTime);
        if (raceDone) m_engine->submitQuickRaceBestRaceTime(raceTime);
    } else {
        if (m_bestLapTime > 0) m_engine->submitBestLapTime(m_bestLapTime);
        if (raceDone) m_engine->submitBestRaceTime(raceTime);
    }
}

void SceneGame::eventOver(bool won) {
    AppEngine& e = *m_engine;
    const int sector = e.getCurrentRaceSectorIndex();
    const int event = e.getCurrentRaceEventIndex();
    m_driftNeedleF = 0;
    m_prizeMoney = 0;  // paid below when won
    m_eventClearedByRace = false;
    e.rmsSetRaceInProgress(false);
    requestSaveGameData();

    const bool career = e.isCurrentRaceCareer() && raceEventInTables();
    // The records before this race's: read for a career race only, the one that reports them.
    const int track = e.getCurrentTrack();
    const bool trackRecords = career && track >= 0 && track < e.getNumTracks();
    const int oldRecord = career ? e.getRecordForEvent(sector, event) : -1;
    const int oldBestStyle = trackRecords ? e.rmsGetTrackBiggestStylepoints(track) : 0;

    int title = won ? TEXT_RACE_WON : TEXT_RACE_LOST;
    switch (m_eventType) {
        // The title follows the race position alone: a knock-out finished behind a car still
        // racing is won but reads as lost.
        case Event::TYPE_CIRCUIT:
        case Event::TYPE_SPRINT:
        case Event::TYPE_LAP_KO:
            title = m_playerCar && m_playerCar->getRacePos() == 0 ? TEXT_RACE_WON : TEXT_RACE_LOST;
            break;
        case Event::TYPE_COP_TAKEOUT:
            title = won ? TEXT_COPS_TAKEN_OUT : TEXT_BUSTED;
            break;
        case Event::TYPE_HOT_CAR:
            title = won ? TEXT_COPS_TAKEN_OUT : m_hotCarFailed ? TEXT_WRECKED : TEXT_BUSTED;
            break;
        case Event::TYPE_TUTORIAL:
            submitLapTimes(false);
            if (raceEventInTables()) e.setEventCleared(sector, event, 0);
            return;
        default:
            break;
    }
    getResultStats(title, won);
    // The record window shows only what this ending set (a retry that sets none shows none).
    m_newRecordRows = midp::array<StatEntry>();

    if (won && career) {
        int style = m_stylePointStats.m_total;
        const midp::array<StatEntry>& rows = m_stylePointStats.m_entries;
        for (int i = 0; i < rows.length; ++i) {
            if (rows[i].m_counted) style += rows[i].m_value;
        }
        m_prizeMoney = e.getEventPurse(sector, event);
        e.awardCareerPrizeMoney(m_prizeMoney + style / 10);
        const bool sectorDoneBefore = e.eventsCompletedInSector(sector);
        m_eventClearedByRace = !e.getEventClearedStatus(sector, event);
        e.setEventCleared(sector, event, style);
        if (!sectorDoneBefore && e.eventsCompletedInSector(sector)) m_sectorCleared = true;
        if ((m_eventType == Event::TYPE_HWY_BATTLE || m_eventType == Event::TYPE_COP_TAKEOUT ||
             m_eventType == Event::TYPE_CHASEDOWN) &&
            m_playerCar && m_playerCar->getCurrentLapTime() > 0)
            e.submitBestRaceTime(m_playerCar->getCurrentLapTime());
        const int unlocked = e.numCarsUnlocked();
        if (unlocked != m_unlockedCarsAtStart) m_newlyUnlockedCars = unlocked - m_unlockedCarsAtStart;
        e.setEventTypeHintShown(m_eventType);
    }

    if (career) {
        e.submitStylepoints(m_raceStylePoints);
        if (m_eventType == Event::TYPE_BOUNTY) {
            // The bounty goes into the track's race-time slot, where more is better.
            e.submitBestRaceSpeed(m_bountyScore);
        } else if (m_eventType == Event::TYPE_DRIFT_MODE) {
            e.submitDriftEventScore(driftScore());
        } else if (m_lapCount >= 0) {
            submitLapTimes(false);
        }
        const int newRecord = e.getRecordForEvent(sector, event);
        const int newBestStyle = trackRecords ? e.rmsGetTrackBiggestStylepoints(track) : 0;
        const bool beaten = AppEngine::isRecordBeaten(m_eventType, oldRecord, newRecord);
        const bool styleBeaten =
            oldBestStyle < newBestStyle && oldRecord >= 0 && sector != AppEngine::DRIFT_SECTOR;
        const int rows = (beaten ? 2 : 0) + (styleBeaten ? 2 : 0);
        if (rows > 0) {
            m_recordTitle = !styleBeaten ? TEXT_NEW_RECORD
                            : beaten     ? TEXT_NEW_RECORDS
                                         : TEXT_NEW_STYLE_RECORD;
            m_newRecordRows = midp::array<StatEntry>(rows);
            int n = 0;
            if (beaten) {
                m_newRecordRows[n++] = StatEntry(TEXT_OLD_RECORD, oldRecord, StatEntry::VALUE_NUMBER);
                m_newRecordRows[n++] = StatEntry(TEXT_RECORD, newRecord, StatEntry::VALUE_NUMBER);
            }
            if (styleBeaten) {
                m_newRecordRows[n++] =
                    StatEntry(TEXT_OLD_STYLE_RECORD, oldBestStyle, StatEntry::VALUE_NUMBER);
                m_newRecordRows[n++] = StatEntry(TEXT_STYLE_RECORD, newBestStyle, StatEntry::VALUE_NUMBER);
            }
        }
    } else if (e.isCurrentRaceQuick()) {
        submitLapTimes(true);
    }
    requestSaveGameData();
}

void SceneGame::getResultStats(int titleStringId, bool won) {
    AppEngine& e = *m_engine;
    const bool career = e.isCurrentRaceCareer();
    const bool inTables = raceEventInTables();
    const int duration = getRaceDuration();
    const int position = m_playerCar ? m_playerCar->getRacePos() + 1 : 1;
    const int laps = m_playerCar ? std::max(m_playerCar->getNumLapsCompleted(), 0) : 0;

    constexpr int MOST_ROWS = 5;
    StatEntry rows[MOST_ROWS];
    int n = 0;
    const auto add = [&rows, &n](int id, int value, int type) { rows[n++] = StatEntry(id, value, type); };
    // The purse, read only when its row is shown.
    const auto prize = [&] {
        const int purse =
            inTables ? e.getEventPurse(e.getCurrentRaceSectorIndex(), e.getCurrentRaceEventIndex()) : 0;
        rows[n++] = StatEntry(TEXT_PRIZE, purse, StatEntry::VALUE_MONEY);
    };
    switch (m_eventType) {
        case Event::TYPE_CIRCUIT:
        case Event::TYPE_LAP_KO:
            add(TEXT_POSITION, position, StatEntry::VALUE_NUMBER);
            add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            add(TEXT_BEST_LAP, m_bestLapTime, StatEntry::VALUE_TIME);
            add(TEXT_LAPS, laps, StatEntry::VALUE_NUMBER);
            if (won && career) prize();
            break;
        case Event::TYPE_SPRINT:
            add(TEXT_POSITION, position, StatEntry::VALUE_NUMBER);
            add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            if (won && career) prize();
            break;
        case Event::TYPE_COP_TAKEOUT:
            add(TEXT_WRECKS, m_wreckCount, StatEntry::VALUE_NUMBER);
            if (won) add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            if (won && career) prize();
            break;
        case Event::TYPE_CHASEDOWN:
        case Event::TYPE_HOT_CAR:
            if (won) add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            if (won && career) prize();
            break;
        // Bounty and drift show the prize in any race mode, though only a career race pays it.
        case Event::TYPE_BOUNTY:
            add(TEXT_BOUNTY, m_bountyScore, StatEntry::VALUE_MONEY);
            add(TEXT_BOUNTY_HITS, m_bountyHits, StatEntry::VALUE_NUMBER);
            if (won) add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            if (won) prize();
            break;
        case Event::TYPE_HWY_BATTLE:
            add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            if (won && career) prize();
            break;
        case Event::TYPE_DRIFT_MODE:
            add(TEXT_TIME, duration, StatEntry::VALUE_TIME);
            add(TEXT_DRIFT_SCORE, driftScore(), StatEntry::VALUE_NUMBER);
            add(TEXT_TARGET_SCORE, e.getCurrentEvent().m_targetScore, StatEntry::VALUE_NUMBER);
            if (won) prize();
            break;
        case Event::TYPE_TUTORIAL:
            add(titleStringId, 0, StatEntry::VALUE_NUMBER);
            break;
        default:
            break;
    }
    m_resultsTable = midp::array<StatEntry>(n);
    for (int i = 0; i < n; ++i) m_resultsTable[i] = rows[i];
    m_resultTitle = titleStringId;
}

void SceneGame::showResult() {
    if (m_eventType == Event::TYPE_TUTORIAL) return;
    m_engine->initWindowStatsTitled(m_resultsTable.length, RESULTS_FONT, -1);
    quads().setMeshVisible(RESULTS_MESH, true);
    quads().playAnimAcross(QUAD_ANIM_WON, QuadEffectManager::QUAD_PLAY_RESTART, 0, 1);
}

// ---- wrecked cops

void SceneGame::signalCopDied(TrackObject* cop) {
    if (m_eventType != Event::TYPE_CHASEDOWN) --m_copsInPlay;
    ++m_wreckCount;
    addMessage(TEXT_COP_WRECKED, StatEntry::VALUE_NONE, -1);
    startFocus(cop, 1);
}
