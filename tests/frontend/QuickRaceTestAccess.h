/*
 * Gives tests static, stateless entry points that read or set a QuickRace's fields and run its
 * internal steps directly, without going through button presses. Each call works on the chooser
 * passed in, or on the track or event given, so results depend on the steps already run on that
 * object. Setters write a field and nothing more; the forwarding calls run the chooser's own code.
 */
#pragma once

// Reaches into the quick-race chooser: its track list, its selection and its internal steps.

#include "frontend/QuickRace.h"

struct QuickRaceTestAccess {
    static void fillTrackStrings(QuickRace& q) { q.fillTrackStrings(); }
    static void setGaragePressed(QuickRace& q, bool pressed) { q.m_garagePressed = pressed; }
    static int trackCount(const QuickRace& q) { return q.m_trackCount; }
    static int unlockedCount(const QuickRace& q) { return q.m_unlockedTrackCount; }
    // The index goes straight to the list with no range check here, so keep it below trackCount.
    static const Event& entry(const QuickRace& q, int i) { return q.m_trackList[i]; }
    // Mutable on purpose: a test can alter the selected event in place, without a selection step.
    static Event& selected(QuickRace& q) { return q.m_selectedEvent; }
    static int selectedTrack(const QuickRace& q) { return q.m_selectedTrack; }
    static int eventType(const QuickRace& q) { return q.m_eventType; }
    static int difficulty(const QuickRace& q) { return q.m_chosenDifficulty; }
    // Stores the type only; nothing derived from it is refreshed here. The field is narrowed
    // through signed char, so keep values within -128 to 127.
    static void setEventType(QuickRace& q, int type) { q.m_eventType = static_cast<signed char>(type); }
    static void updateDifficulty(QuickRace& q, int d) { q.updateDifficulty(static_cast<signed char>(d)); }
    static void convert(Event& event, int type) { QuickRace::convertEvent(event, type); }
    static void random(QuickRace& q) { q.generateRandomEvent(); }
    static bool onEventPage(const QuickRace& q) { return q.m_eventPage == 1; }
    // The track page opened as the track button does, showing the list from entry first.
    static void openTrackPage(QuickRace& q, int first) {
        q.fillTrackStrings();
        q.initTrackSelector();
        // Set last, so that the caller's entry stands whatever the two steps above leave in this
        // field.
        q.m_firstVisibleTrack = static_cast<signed char>(first);
    }
    static void setPendingSlot(QuickRace& q, int slot) { q.m_pendingSlot = slot; }
    static int firstVisible(const QuickRace& q) { return q.m_firstVisibleTrack; }
    static UIButton& trackButton(QuickRace& q) { return q.m_trackButton; }
    static UIButton& randomButton(QuickRace& q) { return q.m_randomButton; }
    static UIButton& carButton(QuickRace& q) { return q.m_carButton; }
    static UIButton& trackMapButton(QuickRace& q) { return q.m_trackMapButton; }
    static int trackMap(int track) { return QuickRace::trackMap(track); }
    static int mapMeshEnabled(int track) { return QuickRace::getTrackMapMeshEnabled(track); }
    static void distanceText(QuickRace& q, int track, int laps, SDKStringIM& out) {
        q.distanceText(track, laps, out);
    }
};
