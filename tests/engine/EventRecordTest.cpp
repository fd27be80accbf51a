#include <gtest/gtest.h>

#include "engine/tables/Event.h"

namespace {

// An event with one rival and a one-step script in slot 0, and scalars set away from their defaults.
Event sampleEvent() {
    Event event;
    event.m_titleId = 384;
    event.m_purse = 5000;
    event.m_sectorIndex = 1;
    event.m_eventIndex = 3;
    event.m_difficulty = 2;
    event.m_opponentCars = midp::array<int>(1);
    event.m_opponentColors = midp::array<int>(1);
    event.m_opponentSpoilers = midp::array<int>(1);
    event.m_opponentCars[0] = 7;
    event.m_cutscenes[0].m_steps = midp::array<CutsceneStep>(1);
    return event;
}

}  // namespace

TEST(EventRecord, DefaultsHoldEightEmptySlotsAndNoRivals) {
    midp::array<Event> events(2);
    for (int e = 0; e < events.length; ++e) {
        const Event& event = events[e];
        EXPECT_EQ(event.m_hotCarIndex, -1);
        EXPECT_EQ(event.m_sectorIndex, -1);
        EXPECT_EQ(event.m_eventIndex, -1);
        EXPECT_EQ(event.m_difficulty, -1);
        EXPECT_EQ(event.m_opponentCars.length, 0);
        ASSERT_EQ(event.m_cutscenes.length, Event::CUTSCENE_SLOTS);
        for (int slot = 0; slot < Event::CUTSCENE_SLOTS; ++slot)
            EXPECT_EQ(event.m_cutscenes[slot].m_steps.length, 0);
    }
    // Two default events do not share their slots.
    EXPECT_NE(events[0].m_cutscenes.data, events[1].m_cutscenes.data);

    CutsceneStep step;
    EXPECT_EQ(step.m_speaker, -1);
    EXPECT_EQ(step.m_animation, -1);
    EXPECT_EQ(step.m_textId, 2);
    EXPECT_EQ(step.m_shown, 0);
}

// A copy, made by construction or by assignment, sees changes made through the source's arrays
// but not changes of the source's scalars.
TEST(EventRecord, CopiesShareArraysButNotScalars) {
    Event source = sampleEvent();
    Event constructed(source);
    Event assigned;
    assigned = source;

    source.m_opponentCars[0] = 11;
    source.m_cutscenes[0].m_steps[0].m_shown = 1;
    source.m_cutscenes[5].m_steps = midp::array<CutsceneStep>(2);
    source.m_purse = 1;
    source.m_difficulty = 0;

    for (const Event* copy : {&constructed, &assigned}) {
        SCOPED_TRACE(copy == &assigned ? "assignment" : "construction");
        EXPECT_EQ(copy->m_titleId, 384);
        EXPECT_EQ(copy->m_sectorIndex, 1);
        EXPECT_EQ(copy->m_eventIndex, 3);
        EXPECT_EQ(copy->m_purse, 5000);
        EXPECT_EQ(copy->m_difficulty, 2);
        EXPECT_EQ(copy->m_opponentCars[0], 11);
        EXPECT_EQ(copy->m_cutscenes[0].m_steps[0].m_shown, 1);
        EXPECT_EQ(copy->m_cutscenes[5].m_steps.length, 2);
        EXPECT_EQ(copy->m_opponentColors.data, source.m_opponentColors.data);
        EXPECT_EQ(copy->m_opponentSpoilers.data, source.m_opponentSpoilers.data);
    }
}

// Assigning an event to itself, and assigning over the last holder of a shared array, keep the
// storage alive (the source's reference is taken before the old one is dropped).
TEST(EventRecord, AssignmentTakesTheSourceFirst) {
    Event event = sampleEvent();
    Event& alias = event;
    event = alias;
    ASSERT_EQ(event.m_opponentCars.length, 1);
    EXPECT_EQ(event.m_opponentCars[0], 7);
    ASSERT_EQ(event.m_cutscenes[0].m_steps.length, 1);

    Event holder;
    holder = event;
    event = Event();  // holder is now the only holder of the arrays
    Event& same = holder;
    holder = same;
    ASSERT_EQ(holder.m_opponentCars.length, 1);
    EXPECT_EQ(holder.m_opponentCars[0], 7);
}
