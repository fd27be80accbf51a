/*
 * Fills m_sectors from the event file in two stages, first fetching the bytes and then decoding
 * them, and offers a search by track and a setter for the tutorial event's rivals.
 */
#include "engine/tables/EventTable.h"
#include "engine/loop/AppEngine.h"

bool AppEngine::loadEventSectorData() {
    midp::array<signed char> bytes;
    return loadRequiredBlock(EventTable::RESOURCE, bytes) && loadEventSectorData(bytes);
}

bool AppEngine::loadEventSectorData(const midp::array<signed char>& bytes) {
    return readEventTable(bytes, getNumTracks(), getNumCars(), m_sectors);
}

int AppEngine::findTrackEventSectorIndex(signed char track) {
    for (int s = 0; s < m_sectors.length; ++s) {
        const midp::array<Event>& events = m_sectors[s].m_events;
        for (int e = 0; e < events.length; ++e) {
            if (events[e].m_track == track) return s;
        }
    }
    return -1;
}

void AppEngine::setMultiplayerOpponent(int slot, int car) {
    if (m_sectors.length <= EventTable::TUTORIAL_SECTOR ||
        m_sectors[EventTable::TUTORIAL_SECTOR].m_events.length == 0)
        return;
    // Refers to the stored array, so the new car stays in m_sectors until it is changed or
    // reloaded.
    midp::array<int>& cars = m_sectors[EventTable::TUTORIAL_SECTOR].m_events[0].m_opponentCars;
    if (slot < 0 || slot >= cars.length) return;
    cars[slot] = car;
}
