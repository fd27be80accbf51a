// Reading events.bin: every count bounded by the bytes left, every index by its lookup table, every
// track and car by the tables read before, and the shape the career rules index checked.

#include "engine/tables/EventTable.h"
#include "engine/tables/TableReader.h"
#include "framework/ResourceManager.h"

namespace {

// The career rules index the first sectors' events and the tutorial without checks: sectors 0 to 3
// hold at most 8 events each, and sector 4 exists and holds the tutorial as its event 0.
constexpr int CHECKED_SECTORS = 4;
constexpr int MAX_EVENTS_PER_SECTOR = 8;

// The fewest bytes each kind of block can take: a sector with no events, an event with no scripts
// and no rivals, a script with no steps, a step, a rival.
constexpr int SECTOR_BYTES = 1 + Sector::QUAD_ID_COUNT + 4 * 2 + 1;
constexpr int EVENT_BYTES = 50;
constexpr int SCRIPT_BYTES = 2;
constexpr int STEP_BYTES = 3;
constexpr int RIVAL_BYTES = 6;

class EventTableReader {
public:
    EventTableReader(const midp::array<signed char>& bytes, int trackCount, int carCount)
        : m_in(bytes, ResourceManager::getFileName(EventTable::RESOURCE)),
          m_trackCount(trackCount),
          m_carCount(carCount) {}

    bool read(midp::array<Sector>& sectors) {
        midp::array<Sector> table(m_in.count(m_in.s8(), SECTOR_BYTES, "sector"));
        for (int s = 0; s < table.length && !m_in.refused(); ++s) readSector(table[s], s);
        if (!m_in.refused() && (table.length <= EventTable::TUTORIAL_SECTOR ||
                                table[EventTable::TUTORIAL_SECTOR].m_events.length == 0)) {
            m_in.refuse("no tutorial event (event 0 of sector %d)", EventTable::TUTORIAL_SECTOR);
        }
        if (!m_in.finish()) return false;
        sectors = table;
        return true;
    }

private:
    void readSector(Sector& sector, int s) {
        sector.m_nameId = static_cast<short>(lookup(ResourceManager::EVENTS_LOOKUPS, "EVENTS_LOOKUPS"));
        for (short& id : sector.m_quadIds) {
            id = static_cast<short>(lookup(ResourceManager::EVENTS_QUAD_LOOKUPS, "EVENTS_QUAD_LOOKUPS"));
        }
        sector.m_mapX = m_in.s16();
        sector.m_mapY = m_in.s16();
        sector.m_mapWidth = m_in.s16();
        sector.m_mapHeight = m_in.s16();
        const int count = m_in.count(m_in.s8(), EVENT_BYTES, "event");
        if (s < CHECKED_SECTORS && count > MAX_EVENTS_PER_SECTOR) {
            m_in.refuse("sector %d holds %d events, more than %d", s, count, MAX_EVENTS_PER_SECTOR);
            return;
        }
        sector.m_events = midp::array<Event>(count);
        for (int e = 0; e < sector.m_events.length && !m_in.refused(); ++e) {
            Event& event = sector.m_events[e];
            event.m_sectorIndex = s;
            event.m_eventIndex = e;
            readEvent(event);
        }
    }

    void readEvent(Event& event) {
        event.m_titleId = static_cast<short>(
            m_in.lookup(ResourceManager::STRING_EVENT_TITLES, m_in.s16(), "STRING_EVENT_TITLES"));
        event.m_type = static_cast<signed char>(m_in.s8());
        // The career keeps a flag and a record per type, indexed by it.
        if (!m_in.refused() && (event.m_type < Event::TYPE_CIRCUIT || event.m_type > Event::TYPE_TUTORIAL)) {
            m_in.refuse("event type %d is outside %d to %d", event.m_type, Event::TYPE_CIRCUIT,
                        Event::TYPE_TUTORIAL);
        }
        // The track is the low byte of the looked-up value.
        event.m_track = static_cast<signed char>(lookup(ResourceManager::EVENTS_LOOKUPS, "EVENTS_LOOKUPS"));
        if (!m_in.refused() && (event.m_track < 0 || event.m_track >= m_trackCount)) {
            m_in.refuse("event track %d is not below the track count %d", event.m_track, m_trackCount);
        }
        event.m_laps = static_cast<signed char>(m_in.s8());
        event.m_purse = m_in.s32();
        event.m_rivalSkillMin = m_in.s32();
        event.m_rivalSkillMax = m_in.s32();
        event.m_trafficDensity = m_in.s32();
        event.m_maxTraffic = static_cast<signed char>(m_in.s8());
        event.m_trafficFlags = static_cast<signed char>(m_in.s8());
        event.m_hotCarHealthLimit = m_in.s32();
        // The hot car keeps the whole looked-up value; only hot-car events drive it.
        event.m_hotCarIndex = lookup(ResourceManager::EVENTS_LOOKUPS, "EVENTS_LOOKUPS");
        if (!m_in.refused() && event.m_type == Event::TYPE_HOT_CAR) checkCar(event.m_hotCarIndex, "hot car");
        event.m_hotCarColor = m_in.s32();
        event.m_targetScore = m_in.s32();
        event.m_timeLimit = static_cast<short>(m_in.s16());
        event.m_hostileSkill = m_in.s32();
        event.m_copTarget = static_cast<short>(m_in.s16());
        for (short& id : event.m_quadIds) {
            id = static_cast<short>(lookup(ResourceManager::EVENTS_QUAD_LOOKUPS, "EVENTS_QUAD_LOOKUPS"));
        }
        const int scripts = m_in.count(m_in.s8(), SCRIPT_BYTES, "cutscene script");
        for (int c = 0; c < scripts && !m_in.refused(); ++c) readScript(event);
        readRivals(event);
    }

    void readScript(Event& event) {
        const int slot = m_in.s8();
        if (!m_in.refused() && (slot < 0 || slot >= Event::CUTSCENE_SLOTS)) {
            m_in.refuse("cutscene slot %d is outside 0 to %d", slot, Event::CUTSCENE_SLOTS - 1);
            return;
        }
        midp::array<CutsceneStep> steps(m_in.count(m_in.s8(), STEP_BYTES, "cutscene step"));
        if (m_in.refused()) return;
        // A slot named twice keeps the last script.
        event.m_cutscenes[slot].m_steps = steps;
        for (int i = 0; i < steps.length; ++i) {
            CutsceneStep& step = steps[i];
            step.m_speaker = lookup(ResourceManager::CUTSCENE_ANIMS, "CUTSCENE_ANIMS");
            step.m_animation = lookup(ResourceManager::CUTSCENE_ANIMS, "CUTSCENE_ANIMS");
            step.m_textId = lookup(ResourceManager::CUTSCENE_STRINGS, "CUTSCENE_STRINGS");
        }
    }

    void readRivals(Event& event) {
        const int rivals = m_in.count(m_in.s8(), RIVAL_BYTES, "rival");
        if (rivals == 0) return;
        event.m_opponentCars = midp::array<int>(rivals);
        event.m_opponentColors = midp::array<int>(rivals);
        event.m_opponentSpoilers = midp::array<int>(rivals);
        for (int r = 0; r < rivals; ++r) {
            event.m_opponentCars[r] = lookup(ResourceManager::EVENT_OPPONENTS, "EVENT_OPPONENTS");
            if (!m_in.refused()) checkCar(event.m_opponentCars[r], "rival car");
            event.m_opponentColors[r] = m_in.s32();
            event.m_opponentSpoilers[r] = m_in.s8();
        }
    }

    // The element of a lookup table selected by the next byte of the file.
    template <int N>
    int lookup(const short (&table)[N], const char* name) {
        return m_in.lookup(table, m_in.s8(), name);
    }

    void checkCar(int car, const char* what) {
        if (car < 0 || car >= m_carCount)
            m_in.refuse("%s %d is not below the car count %d", what, car, m_carCount);
    }

    TableReader m_in;
    int m_trackCount;
    int m_carCount;
};

}  // namespace

bool readEventTable(const midp::array<signed char>& bytes, int trackCount, int carCount,
                    midp::array<Sector>& sectors) {
    return EventTableReader(bytes, trackCount, carCount).read(sectors);
}
