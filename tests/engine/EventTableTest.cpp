// The career table: the sample folder's sectors and events, records read as stored, the sector of
// a track, the lobby's rival setter, and damaged files refused whole.

#include <functional>
#include <string>
#include <vector>

#include "engine/tables/EventTable.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TableBytes.h"

namespace {

constexpr short RES_EVENTS = 43;

// Lookup indices of the values the small tables below use.
constexpr int NAME_NO_TEXT = 40;    // EVENTS_LOOKUPS: 2
constexpr int TRACK_0 = 39;         // EVENTS_LOOKUPS: 0
constexpr int TRACK_29 = 37;        // EVENTS_LOOKUPS: 29
constexpr int VALUE_225 = 11;       // EVENTS_LOOKUPS: 225 (a sector name; low byte -31)
constexpr int QUAD_NONE = 3;        // EVENTS_QUAD_LOOKUPS: -1
constexpr int TITLE_TUTORIAL = 29;  // STRING_EVENT_TITLES: 41
constexpr int RIVAL_CAR_18 = 15;    // EVENT_OPPONENTS: 18
constexpr int ANIM_VIDEO = 0;       // CUTSCENE_ANIMS: 26
constexpr int ANIM_NONE = 1;        // CUTSCENE_ANIMS: 4
constexpr int TEXT_MOVIE_661 = 62;  // CUTSCENE_STRINGS: 661
constexpr int TEXT_310 = 1;         // CUTSCENE_STRINGS: 310

struct ScriptRow {
    int slot;
    std::vector<std::vector<int>> steps;  // speaker, animation and text indices
};

// One event block as lookup indices; the other fields hold fixed values.
struct EventRow {
    int title = TITLE_TUTORIAL;
    int type = Event::TYPE_TUTORIAL;
    int track = TRACK_0;
    int hotCar = TRACK_0;
    std::vector<ScriptRow> scripts;
    std::vector<int> rivals;  // EVENT_OPPONENTS indices
    int scriptCount = -1;     // 0 or more: written in place of the number of scripts
};

TableBytes& sector(TableBytes& b, int eventCount, int name = NAME_NO_TEXT) {
    b.u8(name);
    for (int q = 0; q < Sector::QUAD_ID_COUNT; ++q) b.u8(QUAD_NONE);
    return b.s16(10).s16(20).s16(300).s16(-1).u8(eventCount);
}

TableBytes& event(TableBytes& b, const EventRow& e) {
    b.s16(e.title).u8(e.type).u8(e.track).u8(3).s32s({1000, 1, 2, 3}).u8(4).u8(1).s32(5).u8(e.hotCar);
    b.s32s({6, 7}).s16(90).s32(8).s16(9);
    for (int q = 0; q < Event::QUAD_ID_COUNT; ++q) b.u8(QUAD_NONE);
    b.u8(e.scriptCount >= 0 ? e.scriptCount : static_cast<int>(e.scripts.size()));
    for (const ScriptRow& s : e.scripts) {
        b.u8(s.slot).u8(static_cast<int>(s.steps.size()));
        for (const std::vector<int>& step : s.steps)
            for (int v : step) b.u8(v);
    }
    b.u8(static_cast<int>(e.rivals.size()));
    for (size_t r = 0; r < e.rivals.size(); ++r) b.u8(e.rivals[r]).s32(0x100 + static_cast<int>(r)).u8(-1);
    return b;
}

// Sectors 0 to 3 (sector 3 with sector3Events events), sector 4 holding the given tutorial, then
// one more sector for each count in later.
TableBytes table(const EventRow& tutorial = {}, const std::vector<int>& later = {}, int sector3Events = 0) {
    TableBytes b;
    b.u8(5 + static_cast<int>(later.size()));
    for (int s = 0; s < 3; ++s) sector(b, 0);
    sector(b, sector3Events);
    for (int e = 0; e < sector3Events; ++e) event(b, EventRow{});
    event(sector(b, 1), tutorial);
    for (int count : later) {
        sector(b, count);
        for (int e = 0; e < count; ++e) event(b, EventRow{});
    }
    return b;
}

// One sector with eventCount events announced and none written.
TableBytes oneSector(int eventCount, int name = NAME_NO_TEXT) {
    TableBytes b;
    sector(b.u8(1), eventCount, name);
    return b;
}

// A sector count and that many sectors without events (or fewer: written).
TableBytes emptySectors(int count, int written) {
    TableBytes b;
    b.u8(count);
    for (int s = 0; s < written; ++s) sector(b, 0);
    return b;
}

TableBytes tutorialWith(const std::function<void(EventRow&)>& change) {
    EventRow e;
    change(e);
    return table(e);
}

}  // namespace

class EventTableTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(engine().loadTrackData());
        ASSERT_TRUE(engine().loadCarData());
    }
};

TEST_F(EventTableTest, TheSampleCareerLoadsWithItsSectorsEventsAndStory) {
    AppEngine& e = engine();
    ASSERT_TRUE(e.loadEventSectorData());
    ASSERT_EQ(e.getNumSectors(), 6);
    const int counts[] = {8, 8, 8, 5, 1, 2};
    for (int s = 0; s < 6; ++s) {
        ASSERT_EQ(e.getEventCount(s), counts[s]) << s;
        for (int n = 0; n < counts[s]; ++n) {
            const Event& event = e.getEvent(s, n);
            EXPECT_EQ(event.m_sectorIndex, s);
            EXPECT_EQ(event.m_eventIndex, n);
            const midp::array<CutsceneStep>& video = event.m_cutscenes[Event::CUTSCENE_VIDEO].m_steps;
            for (int i = 0; i < video.length; ++i) {
                EXPECT_EQ(video[i].m_speaker, CutsceneStep::VIDEO_SPEAKER);
                EXPECT_TRUE(video[i].m_textId >= 645 && video[i].m_textId <= 661) << video[i].m_textId;
            }
        }
    }
    EXPECT_EQ(e.getSector(0).m_nameId, 225);
    EXPECT_EQ(e.getSector(0).m_quadIds[0], 82);
    EXPECT_EQ(e.getEvent(4, 0).m_type, Event::TYPE_TUTORIAL);

    // The first career event as the sample describes it.
    const Event& first = e.getEvent(0, 0);
    EXPECT_EQ(first.m_titleId, 384);
    EXPECT_EQ(first.m_type, Event::TYPE_CIRCUIT);
    EXPECT_EQ(first.m_track, 18);
    EXPECT_EQ(first.m_purse, 1000);
    EXPECT_EQ(first.m_quadIds[0], 289);
    ASSERT_EQ(first.m_opponentCars.length, 3);
    EXPECT_EQ(first.m_opponentCars[0], 2);
    EXPECT_EQ(first.m_opponentSpoilers.length, 3);
    const midp::array<CutsceneStep>& before = first.m_cutscenes[Event::CUTSCENE_BEFORE].m_steps;
    ASSERT_EQ(before.length, 2);
    EXPECT_EQ(before[0].m_speaker, 5);
    EXPECT_EQ(before[0].m_animation, 13);
    EXPECT_EQ(before[1].m_textId, 311);
    EXPECT_EQ(before[1].m_shown, 0);
    EXPECT_EQ(first.m_cutscenes[Event::CUTSCENE_VIDEO].m_steps[0].m_textId, 645);
}

// Empty counts leave empty arrays; a slot named twice keeps its last script; the hot car keeps
// the whole looked-up value while the track keeps its low byte.
TEST_F(EventTableTest, RecordsReadAsStored) {
    AppEngine& e = engine();
    EventRow tutorial;
    tutorial.track = TRACK_29;
    tutorial.hotCar = VALUE_225;  // not a hot-car event: the value is kept, not checked
    tutorial.scripts = {{6, {{ANIM_VIDEO, ANIM_NONE, TEXT_MOVIE_661}}},
                        {0, {{ANIM_NONE, ANIM_NONE, TEXT_310}}},
                        {6, {{ANIM_NONE, ANIM_NONE, TEXT_310}, {ANIM_NONE, ANIM_NONE, TEXT_310}}},
                        {3, {}}};
    ASSERT_TRUE(e.loadEventSectorData(table(tutorial, {0}).array()));
    ASSERT_EQ(e.getNumSectors(), 6);
    EXPECT_EQ(e.getEventCount(0), 0);
    EXPECT_EQ(e.getEventCount(5), 0);
    EXPECT_EQ(e.getSector(0).m_mapWidth, 300);
    EXPECT_EQ(e.getSector(0).m_mapHeight, -1);  // sign-extended

    const Event& event = e.getEvent(4, 0);
    EXPECT_EQ(event.m_track, 29);
    EXPECT_EQ(event.m_hotCarIndex, 225);
    EXPECT_EQ(event.m_titleId, 41);
    EXPECT_EQ(event.m_purse, 1000);
    EXPECT_EQ(event.m_timeLimit, 90);
    EXPECT_EQ(event.m_copTarget, 9);
    EXPECT_EQ(event.m_quadIds[3], -1);
    EXPECT_EQ(event.m_opponentCars.length, 0);
    EXPECT_EQ(event.m_opponentColors.length, 0);
    EXPECT_EQ(event.m_opponentSpoilers.length, 0);
    ASSERT_EQ(event.m_cutscenes[6].m_steps.length, 2);
    EXPECT_EQ(event.m_cutscenes[6].m_steps[0].m_speaker, 4);
    EXPECT_EQ(event.m_cutscenes[0].m_steps[0].m_textId, 310);
    EXPECT_EQ(event.m_cutscenes[3].m_steps.length, 0);
    EXPECT_EQ(event.m_cutscenes[1].m_steps.length, 0);

    // Rivals: three arrays of one length, the spoiler sign-extended.
    ASSERT_TRUE(e.loadEventSectorData(tutorialWith([](EventRow& r) {
                                          r.rivals = {RIVAL_CAR_18, 0};
                                      }).array()));
    const Event& raced = e.getEvent(4, 0);
    ASSERT_EQ(raced.m_opponentCars.length, 2);
    EXPECT_EQ(raced.m_opponentCars[0], 18);
    EXPECT_EQ(raced.m_opponentCars[1], 3);
    EXPECT_EQ(raced.m_opponentColors[1], 0x101);
    EXPECT_EQ(raced.m_opponentSpoilers[1], -1);

    // The eight-event limit holds for the first four sectors only.
    EXPECT_TRUE(e.loadEventSectorData(table({}, {}, 8).array()));
    ASSERT_TRUE(e.loadEventSectorData(table({}, {9}).array()));
    EXPECT_EQ(e.getEventCount(5), 9);
}

TEST_F(EventTableTest, TheSectorOfATrackIsTheFirstHoldingIt) {
    AppEngine& e = engine();
    EXPECT_EQ(e.findTrackEventSectorIndex(0), -1);  // no table yet
    ASSERT_TRUE(e.loadEventSectorData());
    // Tracks 18 and 5 are raced in sectors 0 and 2 and again in sector 5.
    const int cases[][2] = {{0, 4}, {11, 0}, {18, 0}, {5, 2}, {20, 1}, {25, 3}, {30, -1}, {-31, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(e.findTrackEventSectorIndex(static_cast<signed char>(c[0])), c[1]) << "track " << c[0];
    }
}

TEST_F(EventTableTest, TheLobbySetsTheTutorialRivalsItHas) {
    AppEngine& e = engine();
    e.setMultiplayerOpponent(0, 7);  // no table yet: nothing to set
    ASSERT_TRUE(e.loadEventSectorData());
    const midp::array<int>& rivals = e.getEvent(4, 0).m_opponentCars;
    ASSERT_EQ(rivals.length, 3);
    const std::vector<int> before = {rivals[0], rivals[1], rivals[2]};
    e.setMultiplayerOpponent(2, 17);
    e.setMultiplayerOpponent(3, 11);
    e.setMultiplayerOpponent(-1, 11);
    EXPECT_EQ(rivals.length, 3);
    EXPECT_EQ(rivals[0], before[0]);
    EXPECT_EQ(rivals[1], before[1]);
    EXPECT_EQ(rivals[2], 17);
    EXPECT_EQ(e.getEvent(0, 0).m_opponentCars[2], 4);
}

// One damaged file per rule: each is refused with its line and the previous table stays.
TEST_F(EventTableTest, DamagedFilesAreRefusedWholeAndTheTableStays) {
    struct Case {
        const char* what;
        TableBytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"negative sector count", TableBytes().u8(-1), "sector count -1 is negative"},
        {"sector count beyond the bytes", emptySectors(6, 1), "sector count 6 needs more"},
        {"event count beyond the bytes", oneSector(3), "event count 3 needs more"},
        {"sector name outside its table", oneSector(0, 41), "index 41 outside EVENTS_LOOKUPS"},
        {"negative lookup index", oneSector(0, -1), "index -1 outside EVENTS_LOOKUPS"},
        {"event type 10", tutorialWith([](EventRow& r) { r.type = 10; }), "event type 10 is outside 0 to 9"},
        {"negative event type", tutorialWith([](EventRow& r) { r.type = -1; }), "event type -1"},
        {"title outside its table", tutorialWith([](EventRow& r) { r.title = 30; }), "STRING_EVENT_TITLES"},
        {"speaker outside its table", tutorialWith([](EventRow& r) {
             r.scripts = {{0, {{16, ANIM_NONE, TEXT_310}}}};
         }),
         "CUTSCENE_ANIMS"},
        {"text outside its table", tutorialWith([](EventRow& r) {
             r.scripts = {{0, {{ANIM_NONE, ANIM_NONE, 66}}}};
         }),
         "CUTSCENE_STRINGS"},
        {"rival outside its table", tutorialWith([](EventRow& r) { r.rivals = {16}; }), "EVENT_OPPONENTS"},
        {"cutscene slot 8", tutorialWith([](EventRow& r) {
             r.scripts = {{8, {}}};
         }),
         "cutscene slot 8"},
        {"cutscene slot -1", tutorialWith([](EventRow& r) {
             r.scripts = {{-1, {}}};
         }),
         "cutscene slot -1"},
        {"negative script count", tutorialWith([](EventRow& r) { r.scriptCount = 0x80; }), "count -128"},
        {"track whose low byte is negative", tutorialWith([](EventRow& r) { r.track = VALUE_225; }),
         "track -31 is not below the track count 30"},
        {"hot car not below the cars", tutorialWith([](EventRow& r) {
             r.type = Event::TYPE_HOT_CAR;
             r.hotCar = TRACK_29;
         }),
         "hot car 29 is not below the car count 28"},
        {"hot car looked up as a text id", tutorialWith([](EventRow& r) {
             r.type = Event::TYPE_HOT_CAR;
             r.hotCar = VALUE_225;
         }),
         "hot car 225"},
        {"nine events in sector 3", table({}, {}, 9), "sector 3 holds 9 events"},
        {"no sector 4", emptySectors(4, 4), "no tutorial"},
        {"no event in sector 4", emptySectors(5, 5), "no tutorial"},
        {"a byte left over", table().u8(0), "1 bytes left over"},
    };
    AppEngine& e = engine();
    ASSERT_TRUE(e.loadEventSectorData());
    const midp::array_data* events = e.getSector(0).m_events.data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused([&] { return e.loadEventSectorData(c.bytes.array()); }, "events.bin", c.reason);
        ASSERT_EQ(e.getNumSectors(), 6);
        EXPECT_EQ(e.getSector(0).m_events.data, events);
    }
}

// A track or rival car past the tables loaded before the events: the table size decides.
TEST_F(EventTableTest, RowsMustExistInTheTablesLoadedBefore) {
    const midp::array<signed char> lastTrack = tutorialWith([](EventRow& r) { r.track = TRACK_29; }).array();
    const midp::array<signed char> rival18 =
        tutorialWith([](EventRow& r) { r.rivals = {RIVAL_CAR_18}; }).array();
    midp::array<Sector> sectors;
    EXPECT_TRUE(readEventTable(lastTrack, 30, 28, sectors));
    EXPECT_TRUE(readEventTable(rival18, 30, 19, sectors));
    expectRefused([&] { return readEventTable(lastTrack, 29, 28, sectors); }, "events.bin",
                  "event track 29 is not below the track count 29");
    expectRefused([&] { return readEventTable(rival18, 30, 18, sectors); }, "events.bin",
                  "rival car 18 is not below the car count 18");
}

// Every shorter copy of the sample file ends early: refused, nothing read past the bytes.
TEST_F(EventTableTest, EveryTruncationOfTheSampleFileIsRefused) {
    AppEngine& e = engine();
    const midp::array<signed char> whole = e.loadBlock(RES_EVENTS);
    expectEveryTruncationRefused([&](const auto& bytes) { return e.loadEventSectorData(bytes); }, whole,
                                 "events.bin");
    EXPECT_EQ(e.getNumSectors(), 0);
}
