#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/EventTable.h"
#include "tests/engine/EngineFixture.h"

namespace {

// The sample tables: the events name tracks below 30 and cars below 28.
constexpr int TRACKS = 30;
constexpr int CARS = 28;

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

// One event block as lookup indices and raw values.
struct EventRow {
    int title = TITLE_TUTORIAL;
    int type = 9;
    int track = TRACK_0;
    int hotCar = TRACK_0;
    int purse = 0;
    std::vector<ScriptRow> scripts;
    std::vector<int> rivals;  // EVENT_OPPONENTS indices
    int rawScriptCount = -1;  // when 0 or more, written in place of the script count
};

// Writes an events.bin by the format, big-endian.
class TableBytes {
public:
    TableBytes& byte(int v) {
        m_bytes.push_back(static_cast<signed char>(v));
        return *this;
    }
    TableBytes& shorts(int v) { return byte(v >> 8).byte(v); }
    TableBytes& word(int v) { return shorts(v >> 16).shorts(v); }
    TableBytes& sector(int eventCount, int name = NAME_NO_TEXT) {
        byte(name);
        for (int q = 0; q < Sector::QUAD_ID_COUNT; ++q) byte(QUAD_NONE);
        shorts(10).shorts(20).shorts(300).shorts(-1);
        return byte(eventCount);
    }
    TableBytes& event(const EventRow& e) {
        shorts(e.title).byte(e.type).byte(e.track).byte(3).word(e.purse);
        word(1).word(2).word(3).byte(4).byte(1).word(5).byte(e.hotCar).word(6).word(7).shorts(90).word(8);
        shorts(9);
        for (int q = 0; q < Event::QUAD_ID_COUNT; ++q) byte(QUAD_NONE);
        byte(e.rawScriptCount >= 0 ? e.rawScriptCount : static_cast<int>(e.scripts.size()));
        for (const ScriptRow& s : e.scripts) {
            byte(s.slot).byte(static_cast<int>(s.steps.size()));
            for (const auto& step : s.steps)
                for (int v : step) byte(v);
        }
        byte(static_cast<int>(e.rivals.size()));
        for (size_t r = 0; r < e.rivals.size(); ++r)
            byte(e.rivals[r]).word(0x100 + static_cast<int>(r)).byte(-1);
        return *this;
    }
    // Sectors 0 to 3 without events, then sector 4 holding the given tutorial event.
    TableBytes& smallest(const EventRow& tutorial = {}, int sectorCount = 5) {
        byte(sectorCount);
        for (int s = 0; s < 4; ++s) sector(0);
        return sector(1).event(tutorial);
    }
    midp::array<signed char> array() const {
        midp::array<signed char> out(static_cast<int>(m_bytes.size()));
        for (int i = 0; i < out.length; ++i) out[i] = m_bytes[static_cast<size_t>(i)];
        return out;
    }

private:
    std::vector<signed char> m_bytes;
};

midp::array<signed char> sampleBytes() {
    std::ifstream file(std::string(EngineFixture::kSampleFolder) + "/app/native/res/events.bin",
                       std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    midp::array<signed char> out(static_cast<int>(bytes.size()));
    for (int i = 0; i < out.length; ++i) out[i] = static_cast<signed char>(bytes[static_cast<size_t>(i)]);
    return out;
}

midp::array<Sector> read(const midp::array<signed char>& bytes, std::string* error = nullptr) {
    midp::array<Sector> sectors;
    EXPECT_TRUE(readEventTable(bytes, TRACKS, CARS, sectors, error)) << (error ? *error : "");
    return sectors;
}

}  // namespace

TEST(EventTable, SampleCareerLoads) {
    midp::array<Sector> sectors = read(sampleBytes());
    ASSERT_EQ(sectors.length, 6);
    const int counts[] = {8, 8, 8, 5, 1, 2};
    for (int s = 0; s < sectors.length; ++s) {
        ASSERT_EQ(sectors[s].m_events.length, counts[s]) << s;
        for (int e = 0; e < counts[s]; ++e) {
            const Event& event = sectors[s].m_events[e];
            EXPECT_EQ(event.m_sectorIndex, s);
            EXPECT_EQ(event.m_eventIndex, e);
            EXPECT_EQ(event.m_cutscenes.length, Event::CUTSCENE_SLOTS);
            const midp::array<CutsceneStep>& video = event.m_cutscenes[Event::CUTSCENE_VIDEO].m_steps;
            for (int i = 0; i < video.length; ++i) {
                EXPECT_EQ(video[i].m_speaker, CutsceneStep::VIDEO_SPEAKER);
                EXPECT_TRUE(video[i].m_textId >= 645 && video[i].m_textId <= 661) << video[i].m_textId;
            }
        }
    }
    EXPECT_EQ(sectors[0].m_nameId, 225);
    EXPECT_EQ(sectors[0].m_quadIds[0], 89);
    EXPECT_EQ(sectors[4].m_events[0].m_type, Event::TYPE_TUTORIAL);

    // The first career event as the sample describes it.
    const Event& first = sectors[0].m_events[0];
    EXPECT_EQ(first.m_titleId, 384);
    EXPECT_EQ(first.m_type, Event::TYPE_SPRINT);
    EXPECT_EQ(first.m_track, 11);
    EXPECT_EQ(first.m_purse, 1000);
    EXPECT_EQ(first.m_quadIds[0], 289);
    ASSERT_EQ(first.m_opponentCars.length, 3);
    EXPECT_EQ(first.m_opponentCars[0], 3);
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
TEST(EventTable, EmptyCountsRepeatedSlotsAndLookedUpValues) {
    EventRow tutorial;
    tutorial.track = TRACK_29;
    tutorial.hotCar = VALUE_225;  // not a hot-car event: the value is kept, not checked
    tutorial.scripts = {{6, {{ANIM_VIDEO, ANIM_NONE, TEXT_MOVIE_661}}},
                        {0, {{ANIM_NONE, ANIM_NONE, TEXT_310}}},
                        {6, {{ANIM_NONE, ANIM_NONE, TEXT_310}, {ANIM_NONE, ANIM_NONE, TEXT_310}}},
                        {3, {}}};
    TableBytes bytes;
    bytes.smallest(tutorial, 6).sector(0);
    midp::array<Sector> sectors = read(bytes.array());
    ASSERT_EQ(sectors.length, 6);
    EXPECT_EQ(sectors[0].m_events.length, 0);
    EXPECT_EQ(sectors[5].m_events.length, 0);
    EXPECT_EQ(sectors[0].m_mapHeight, -1);  // sign-extended
    EXPECT_EQ(sectors[0].m_mapWidth, 300);

    const Event& event = sectors[4].m_events[0];
    EXPECT_EQ(event.m_track, 29);
    EXPECT_EQ(event.m_hotCarIndex, 225);
    EXPECT_EQ(event.m_titleId, 41);
    EXPECT_EQ(event.m_opponentCars.length, 0);
    EXPECT_EQ(event.m_opponentColors.length, 0);
    EXPECT_EQ(event.m_opponentSpoilers.length, 0);
    EXPECT_EQ(event.m_cutscenes[6].m_steps.length, 2);
    EXPECT_EQ(event.m_cutscenes[6].m_steps[0].m_speaker, 4);
    EXPECT_EQ(event.m_cutscenes[0].m_steps[0].m_textId, 310);
    EXPECT_EQ(event.m_cutscenes[3].m_steps.length, 0);
    EXPECT_EQ(event.m_cutscenes[1].m_steps.length, 0);

    // Rivals: the three arrays of one length, the spoiler sign-extended.
    EventRow raced;
    raced.rivals = {RIVAL_CAR_18, 0};
    sectors = read(TableBytes().smallest(raced).array());
    const Event& withRivals = sectors[4].m_events[0];
    ASSERT_EQ(withRivals.m_opponentCars.length, 2);
    EXPECT_EQ(withRivals.m_opponentCars[0], 18);
    EXPECT_EQ(withRivals.m_opponentCars[1], 3);
    EXPECT_EQ(withRivals.m_opponentColors[1], 0x101);
    EXPECT_EQ(withRivals.m_opponentSpoilers[1], -1);
}

// One damaged file per rule: each is refused with its line, and the previous sectors stay.
TEST(EventTable, DamagedFilesAreRefusedAndKeepThePreviousTable) {
    auto tutorialWith = [](auto change) {
        EventRow e;
        change(e);
        return TableBytes().smallest(e).array();
    };
    auto withSector3Events = [](int count) {
        TableBytes b;
        b.byte(5);
        for (int s = 0; s < 3; ++s) b.sector(0);
        b.sector(count);
        for (int e = 0; e < count; ++e) b.event(EventRow{});
        return b.sector(1).event(EventRow{}).array();
    };
    struct Case {
        const char* what;
        midp::array<signed char> bytes;
        const char* reason;
        int cars = CARS;
    };
    const Case cases[] = {
        {"negative sector count", TableBytes().byte(-1).array(), "sector count -1 is negative"},
        {"sector count beyond the bytes", TableBytes().byte(6).sector(0).array(),
         "sector count 6 needs more"},
        {"event count beyond the bytes", TableBytes().byte(1).sector(3).array(), "event count 3 needs more"},
        {"sector name outside its table", TableBytes().byte(1).sector(0, 41).array(),
         "index 41 outside EVENTS_LOOKUPS"},
        {"negative lookup index", TableBytes().byte(1).sector(0, -1).array(),
         "index -1 outside EVENTS_LOOKUPS"},
        {"title outside its table", tutorialWith([](EventRow& e) { e.title = 30; }), "STRING_EVENT_TITLES"},
        {"speaker outside its table", tutorialWith([](EventRow& e) {
             e.scripts = {{0, {{16, ANIM_NONE, TEXT_310}}}};
         }),
         "CUTSCENE_ANIMS"},
        {"text outside its table", tutorialWith([](EventRow& e) {
             e.scripts = {{0, {{ANIM_NONE, ANIM_NONE, 66}}}};
         }),
         "CUTSCENE_STRINGS"},
        {"rival outside its table", tutorialWith([](EventRow& e) { e.rivals = {16}; }), "EVENT_OPPONENTS"},
        {"cutscene slot 8", tutorialWith([](EventRow& e) {
             e.scripts = {{8, {}}};
         }),
         "cutscene slot 8"},
        {"cutscene slot -1", tutorialWith([](EventRow& e) {
             e.scripts = {{-1, {}}};
         }),
         "cutscene slot -1"},
        {"negative script count", tutorialWith([](EventRow& e) { e.rawScriptCount = 0x80; }), "negative"},
        {"track not below the tracks", tutorialWith([](EventRow& e) { e.track = TRACK_29; }), "track 29"},
        {"track whose low byte is negative", tutorialWith([](EventRow& e) { e.track = VALUE_225; }),
         "track -31"},
        {"rival not below the cars", tutorialWith([](EventRow& e) { e.rivals = {RIVAL_CAR_18}; }),
         "rival car 18", 18},
        {"hot car not below the cars", tutorialWith([](EventRow& e) {
             e.type = Event::TYPE_HOT_CAR;
             e.hotCar = TRACK_29;
         }),
         "hot car 29"},
        {"hot car looked up as a text id", tutorialWith([](EventRow& e) {
             e.type = Event::TYPE_HOT_CAR;
             e.hotCar = VALUE_225;
         }),
         "hot car 225"},
        {"nine events in sector 3", withSector3Events(9), "sector 3 holds 9 events"},
        {"no sector 4", TableBytes().byte(4).sector(0).sector(0).sector(0).sector(0).array(), "no tutorial"},
        {"no event in sector 4",
         TableBytes().byte(5).sector(0).sector(0).sector(0).sector(0).sector(0).array(), "no tutorial"},
        {"a byte left over", TableBytes().smallest().byte(0).array(), "1 bytes left over"},
    };
    // The eight-event limit holds for the first four sectors only.
    midp::array<Sector> previous = read(withSector3Events(8));
    ASSERT_EQ(previous.length, 5);
    TableBytes nineInSector5;
    nineInSector5.smallest({}, 6).sector(9);
    for (int e = 0; e < 9; ++e) nineInSector5.event(EventRow{});
    EXPECT_EQ(read(nineInSector5.array())[5].m_events.length, 9);
    // Raising the track count admits track 29.
    midp::array<Sector> admitted;
    EXPECT_TRUE(
        readEventTable(tutorialWith([](EventRow& e) { e.track = TRACK_29; }), TRACKS + 1, CARS, admitted));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        midp::array<Sector> sectors = previous;
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readEventTable(c.bytes, TRACKS - 1, c.cars, sectors, &error));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, error + "\n");
        EXPECT_EQ(error.rfind("events.bin: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(sectors.data, previous.data);
    }
}

// Every shorter copy of the sample file ends early: refused, nothing read past the bytes.
TEST(EventTable, EveryTruncationOfTheSampleIsRefused) {
    const midp::array<signed char> whole = sampleBytes();
    ASSERT_GT(whole.length, 0);
    int refused = 0;
    for (int size = 0; size < whole.length; ++size) {
        midp::array<signed char> part(size);
        for (int i = 0; i < size; ++i) part[i] = whole[i];
        midp::array<Sector> sectors;
        std::string error;
        testing::internal::CaptureStderr();
        refused += readEventTable(part, TRACKS, CARS, sectors, &error) ? 0 : 1;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(sectors.length, 0) << size;
    }
    EXPECT_EQ(refused, whole.length);
}
