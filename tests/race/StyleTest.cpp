// Style points: the award of each kind and the events that pay none, the rows each event type
// counts, the lap-end awards, near misses and the horn of a passed traffic car over a sample race
// loaded on the test's thread, and the tally that counts the rows into the total.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/tables/Event.h"
#include "tests/race/SceneFixture.h"
#include "track/NonUniformSpline.h"

// Gives the tests the scene's style-point fields by reference, so a case can set up a lap's end or
// a near miss directly and read back what the scene changed.
struct SceneGameTestAccess::Style {
    static int& eventType(SceneGame& s) { return s.m_eventType; }
    // In 16.16 fixed point, as the drift award pays only the whole part.
    static int& driftPoints(SceneGame& s) { return s.m_driftPointsF; }
    // Bit 0 records a contact in the current lap and bit 2 that the player braked.
    static int& lapFlags(SceneGame& s) { return s.m_lapStyleFlags; }
    static int& brakeTime(SceneGame& s) { return s.m_brakeTime; }
    static int& raceStylePoints(SceneGame& s) { return s.m_raceStylePoints; }
    static TrackObject*& nearMissTarget(SceneGame& s) { return s.m_nearMissTarget; }
    static TrackObject*& hornCar(SceneGame& s) { return s.m_hornCar; }
    static int& hornSound(SceneGame& s) { return s.m_hornSound; }
    static midp::array<TrackObject*>& raceOrder(SceneGame& s) { return s.m_raceOrder; }
    // A reference to the pointer itself, so a test can swap in another spline. It must put the old
    // one back before its own goes out of scope.
    static NonUniformSpline*& spline(SceneGame& s) { return s.m_trackSpline; }
    static StylePointStats& stats(SceneGame& s) { return s.m_stylePointStats; }
    static midp::array<StatEntry>& messages(SceneGame& s) { return s.m_messageQueue; }
};

namespace {

using S = SceneGame;
using T = TrackObject;
using P = SceneGameTestAccess::Style;
using Calls = std::vector<std::string>;
// 1.0 in the 16.16 fixed point used for distances, speeds and drift points.
constexpr int ONE = 1 << 16;
constexpr int KINDS = StylePointStats::KIND_COUNT;

// The core's recorder, also recording "stop g id" and "loop g id count".
class StyleSounds : public CoreSounds {
public:
    // Called here while the overrides below are still in force: once this body has run, virtual
    // calls reach only the base class's versions.
    ~StyleSounds() override { endFades(); }
    void stopMedia(int group, int id) override {
        record("stop " + std::to_string(group) + " " + std::to_string(id));
    }
    void setLoopCount(int group, int id, int count) override {
        record("loop " + std::to_string(group) + " " + std::to_string(id) + " " + std::to_string(count));
    }
};

// The values of the eight rows.
std::vector<int> rowValues(SceneGame& s) {
    // Returns the rows in kind order, counted or not, so a comparison also catches points paid
    // into a wrong row.
    std::vector<int> values;
    for (int i = 0; i < KINDS; ++i) values.push_back(P::stats(s).m_entries[i].m_value);
    return values;
}
// The messages waiting in the queue, in slot order: (text, value type, value).
std::vector<std::vector<int>> queued(SceneGame& s) {
    std::vector<std::vector<int>> out;
    const midp::array<StatEntry>& slots = P::messages(s);
    // State 0 marks a waiting message. The entries of a fresh queue start in another state, so an
    // empty queue gives an empty list.
    for (int i = 0; i < slots.length; ++i)
        if (slots[i].m_state == 0)
            out.push_back({slots[i].m_stringId, slots[i].m_valueType, slots[i].m_value});
    return out;
}
// Eight rows of 0 but `points` in `row` (none for row -1).
std::vector<int> onlyRow(int row, int points) {
    std::vector<int> values(KINDS, 0);
    // The guard keeps a row of -1 from being used as an index and leaves the eight zeros.
    if (row >= 0) values[row] = points;
    return values;
}

class StyleTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        // The recorder is in place before a test builds its scene, so the sounds the scene asks
        // for end up in its list.
        EngineTestAccess::setMediaManager(engine(), &sounds);
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
    }

    // A scene of the type, nothing loaded, with its rows and an empty message queue.
    SceneGame& bareScene(int eventType) {
        // Enough for awards and the tally, which need neither a track nor cars. The rows must be
        // set up by hand, since the race start that would do it is not run.
        SceneGame& scene = makeFadeScene(eventType);
        P::stats(scene).init(eventType);
        P::messages(scene) = midp::array<StatEntry>(S::MESSAGE_QUEUE_SIZE);
        return scene;
    }

    // A quick race of the type on the first lap track with one rival, loaded and started; every
    // other object removed, the player standing at 20.0 in the middle of the road.
    SceneGame& race(int eventType) {
        // One rival gives a race order of two cars, which the lead award needs: it is measured
        // against the second of them.
        Event& e = engine().getQuickRaceEvent();
        e.m_opponentCars = midp::array<int>(1);
        e.m_opponentColors = midp::array<int>(1);
        e.m_opponentSpoilers = midp::array<int>(1);
        e.m_opponentCars[0] = 1;
        e.m_opponentColors[0] = e.m_opponentSpoilers[0] = -1;
        e.m_trafficDensity = ONE;  // with a traffic pool
        e.m_maxTraffic = 10;
        e.m_trafficFlags = 0;
        e.m_hotCarIndex = 0;
        loadCircuitTrack();
        FadeScene& scene = makeFadeScene(eventType);
        loadHere(scene);
        scene.stateTransition(S::STATE_START_RACE);
        // Clears away what the start of the race placed, so the cars put beside the player later
        // are the only ones near. Free slots are skipped first, and the player and the rival stay.
        for (int i = 0; i < scene.getAllObjects().length; ++i) {
            TrackObject* o = scene.getAllObjects()[i];
            if (o->isInitialised() && !o->isPlayerCar() && !o->getFlags(T::FLAG_RACER)) o->destroy();
        }
        player(scene).setLocation(PLAYER_AT, 0);
        // A fixed seed makes the random draws after the set-up the same in each run.
        engine().seedRandom(5);
        // Drops the sounds of loading and starting, so a test sees only those it causes.
        sounds.calls.clear();
        return scene;
    }
    static TrackObject& player(SceneGame& s) { return *s.getPlayerCar(); }
    // The length of one lap in 16.16 units, the same scale as the spline distances.
    static int trackLength(SceneGame& s) { return s.getTrackSpline()->getMaxDistance(); }
    // An object of the type beside the player, dz along the track and dx to the side: the race's
    // rival for TYPE_ENEMY (its model is the only racer's), otherwise a new one.
    static TrackObject* beside(SceneGame& s, int type, int dz, int dx) {
        // The rival is searched for and moved, not created. For other types the loop's condition
        // fails at once and a new object is made.
        TrackObject* o = nullptr;
        for (int i = 0; i < s.getAllObjects().length && type == T::TYPE_ENEMY && !o; ++i) {
            TrackObject* rival = s.getAllObjects()[i];
            if (rival->isInitialised() && !rival->isPlayerCar() && rival->getFlags(T::FLAG_RACER)) o = rival;
        }
        if (!o) o = s.createObject(type, -1, PLAYER_AT + dz, dx);
        // Creation can fail, so the failure is recorded here and null returned. The callers stop
        // on it before they use the object.
        if (!o) {
            ADD_FAILURE() << "no object of type " << type;
            return nullptr;
        }
        // Needed for the rival, which still stands where the race or an earlier case left it.
        o->setLocation(PLAYER_AT + dz, dx);
        return o;
    }
    // Takes an object beside() gave off the road again (the rival stays).
    static void remove(TrackObject* o) {
        // The rival carries the racer flag and is used again by later cases, so only the created
        // objects give their slots back.
        if (!o->getFlags(T::FLAG_RACER)) o->destroy();
    }

    static constexpr int PLAYER_AT = 20 * ONE;
    StyleSounds sounds;
};

TEST_F(StyleTest, EachEventTypeCountsItsKindsAndTheTallyWaitsToStart) {
    // Bits of the kinds counted: 1, 4, 5, 6 and 7 always; 0 and 2 with laps or a sprint; 3 with
    // laps only.
    constexpr int ALWAYS = 0xF2;
    struct Case {
        int type;
        int counted;
    };
    // A sprint has 0xF2 | 0x5 = 0xF7, which leaves out only bit 3, the award for leading, since
    // that is measured against a lap.
    const Case cases[] = {{Event::TYPE_CIRCUIT, 0xFF},      {Event::TYPE_SPRINT, ALWAYS | 0x5},
                          {Event::TYPE_LAP_KO, 0xFF},       {Event::TYPE_COP_TAKEOUT, ALWAYS},
                          {Event::TYPE_CHASEDOWN, ALWAYS},  {Event::TYPE_HOT_CAR, ALWAYS},
                          {Event::TYPE_BOUNTY, ALWAYS},     {Event::TYPE_HWY_BATTLE, ALWAYS},
                          {Event::TYPE_DRIFT_MODE, ALWAYS}, {Event::TYPE_TUTORIAL, ALWAYS}};
    const int texts[KINDS] = {365, 359, 367, 366, 360, 361, 363, 362};
    // One object goes through the types in turn, so a row left uncounted by one type must be
    // counted again by the next that has it.
    StylePointStats stats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // What an earlier race left behind goes.
        stats.m_entries[3].m_value = 77;
        stats.m_entries[3].m_counted = false;
        stats.m_total = 99;
        stats.m_tallyIndex = StylePointStats::TALLY_DONE;
        stats.init(c.type);
        ASSERT_EQ(stats.m_entries.length, KINDS);
        int counted = 0;
        for (int k = 0; k < KINDS; ++k) {
            const StatEntry& row = stats.m_entries[k];
            EXPECT_EQ(row.m_stringId, texts[k]);
            EXPECT_EQ(S::getStylePointsTypeStringID(k), texts[k]);
            EXPECT_EQ(row.m_value, 0);
            EXPECT_EQ(row.m_valueType, StatEntry::VALUE_STYLE_POINTS);
            // Collects the counted rows into one mask, bit k for row k, to be compared with the
            // case's.
            counted |= row.m_counted ? 1 << k : 0;
        }
        EXPECT_EQ(counted, c.counted);
        EXPECT_EQ(stats.m_total, 0);
        EXPECT_EQ(stats.m_tallyIndex, 0);
        // The milliseconds the tally waits before its first row.
        EXPECT_EQ(stats.m_tallyDelay, 750);
    }
    // Kinds just below and just above the range give -1 and do not read past the table.
    EXPECT_EQ(S::getStylePointsTypeStringID(-1), -1);
    EXPECT_EQ(S::getStylePointsTypeStringID(KINDS), -1);
}

// Most kinds pay into the row of the same number. Kind 8, the slipstream boost request, pays into
// row 6 instead, while kind 6 given directly pays nothing.
TEST_F(StyleTest, EachKindPaysIntoItsRowAndTheRaceTotalExceptWherePointsAreNotDue) {
    struct Case {
        const char* name;
        int type;
        int kind;
        int driftPointsF;
        int row;  // -1: nothing paid
        int points;
    };
    // The drift points are cut to whole ones: 1234.75 pays 1234, and ONE - 1, just under one
    // point, pays nothing and sends no message.
    const Case cases[] = {
        {"clean lap", Event::TYPE_CIRCUIT, 0, 0, 0, 500},
        {"drift: its whole points", Event::TYPE_DRIFT_MODE, 1, 1234 * ONE + ONE * 3 / 4, 1, 1234},
        {"fast lap", Event::TYPE_CIRCUIT, 2, 0, 2, 1000},
        {"near miss", Event::TYPE_HWY_BATTLE, 4, 0, 4, 350},
        {"contact near miss", Event::TYPE_COP_TAKEOUT, 5, 0, 5, 200},
        {"kind 6 itself: only the boost request pays", Event::TYPE_SPRINT, 6, 0, -1, 0},
        {"lap without braking", Event::TYPE_LAP_KO, 7, 0, 7, 200},
        {"slipstream boost request", Event::TYPE_SPRINT, 8, 0, 6, 300},
        {"bounty: slipstream pays", Event::TYPE_BOUNTY, 8, 0, 6, 300},
        {"bounty: no near miss", Event::TYPE_BOUNTY, 4, 0, -1, 0},
        {"bounty: no contact near miss", Event::TYPE_BOUNTY, 5, 0, -1, 0},
        {"tutorial: no clean lap", Event::TYPE_TUTORIAL, 0, 0, -1, 0},
        {"tutorial: no slipstream", Event::TYPE_TUTORIAL, 8, 0, -1, 0},
        {"tutorial: no drift", Event::TYPE_TUTORIAL, 1, 500 * ONE, -1, 0},
        {"a drift of less than a point", Event::TYPE_DRIFT_MODE, 1, ONE - 1, -1, 0},
        {"no kind 9", Event::TYPE_CIRCUIT, 9, 0, -1, 0},
        {"no kind -1", Event::TYPE_CIRCUIT, -1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so the row, the total and the queue start empty.
        SceneGame& scene = bareScene(c.type);
        P::driftPoints(scene) = c.driftPointsF;
        scene.registerStylePoints(c.kind);
        EXPECT_EQ(rowValues(scene), onlyRow(c.row, c.points));
        EXPECT_EQ(scene.getRaceStylePoints(), c.points);
        // A style-point message with the row's text and the points; none for no points.
        std::vector<std::vector<int>> message;
        if (c.points)
            message.push_back(
                {S::getStylePointsTypeStringID(c.row), StatEntry::VALUE_STYLE_POINTS, c.points});
        // Compares the whole queue, so an extra message fails as well as a missing one.
        EXPECT_EQ(queued(scene), message);
        // A second award adds to the row and the total.
        scene.registerStylePoints(c.kind);
        // The drift case shows too that an award does not use up the drift points: the same 1234
        // is paid again and makes 2468.
        EXPECT_EQ(rowValues(scene), onlyRow(c.row, 2 * c.points));
        EXPECT_EQ(scene.getRaceStylePoints(), 2 * c.points);
    }
}

// The lap's flags and brake time are cleared in the events that pay nothing as well, or a contact
// in one lap would still count against the next.
TEST_F(StyleTest, LapEndsPayInCircuitAndKnockOutOnlyAndEveryLapStartsClean) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    TrackObject& me = player(scene);
    const int length = trackLength(scene);
    ASSERT_GT(length, 0);
    // Turns a speed into a time on whatever track is loaded, so the cases need not know its
    // length. A track of 87.6 units at 8.76 units per second takes 10 seconds, about 10240 of
    // these milliseconds.
    ASSERT_EQ(P::raceOrder(scene).length, 2);
    // The lap time (ms, 1024 to the second) of an average speed in units per second.
    auto lapTime = [&](double speed) { return static_cast<int>(length / (speed * ONE) * 1024.0); };
    struct Case {
        const char* name;
        int type;
        int flags;  // bit 0 a contact, bit 2 braked
        int position;
        double speed;
        std::vector<int> rows;
    };
    const std::vector<int> none(KINDS, 0);
    // Each condition decides its own award: a contact costs the 500 of the clean lap, braking the
    // 200, any position but 0 the 24000 for leading. The speeds 8.74 and 8.76 lie on either side
    // of the limit for the 1000 of a fast lap. Flags of 5 are contact and braking together.
    const Case cases[] = {
        {"circuit, everything", Event::TYPE_CIRCUIT, 0, 0, 8.76, {500, 0, 1000, 24000, 0, 0, 0, 200}},
        {"knock-out, everything", Event::TYPE_LAP_KO, 0, 0, 9.5, {500, 0, 1000, 24000, 0, 0, 0, 200}},
        {"contact, just too slow", Event::TYPE_CIRCUIT, 1, 0, 8.74, {0, 0, 0, 24000, 0, 0, 0, 200}},
        {"braked, not leading", Event::TYPE_LAP_KO, 4, 1, 9.0, {500, 0, 1000, 0, 0, 0, 0, 0}},
        {"contact and braked, second", Event::TYPE_CIRCUIT, 5, 1, 8.0, none},
        {"sprint", Event::TYPE_SPRINT, 0, 0, 9.0, none},
        {"drift", Event::TYPE_DRIFT_MODE, 0, 0, 9.0, none},
        {"highway battle", Event::TYPE_HWY_BATTLE, 0, 0, 9.0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is changed on the one loaded race, which spares a load for each case. The rows
        // are set up again to match it and to drop the last case's points.
        P::eventType(scene) = c.type;
        P::stats(scene).init(c.type);
        P::lapFlags(scene) = c.flags;
        // Any value but 0 would do; it is there so that the reset can be seen.
        P::brakeTime(scene) = 640;
        // The player leads at index 1 of the race order, just over the line.
        P::raceOrder(scene)[1] = &me;
        // Distance 0 is just over the line, where the lead award is at its full 24000.
        me.setSplineDistance(0);
        me.setRacePos(c.position);
        me.setNumLapsCompleted(1);
        me.setCurrentLapTime(lapTime(c.speed));
        scene.resolveStylePointsOnFinishedLap();
        EXPECT_EQ(rowValues(scene), c.rows);
        EXPECT_EQ(P::lapFlags(scene), 0);
        EXPECT_EQ(P::brakeTime(scene), 0);
    }
}

// The award is 24000 times the part of the lap that the car at index 1 of the order still has
// before it. Where there is no such car or no track length it is 0, so nothing is divided by zero.
TEST_F(StyleTest, TheLeadAwardIsTheShareOfTheTrackAheadOfTheSecondCarInTheOrderAndZeroWithoutOne) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    const int length = trackLength(scene);
    midp::array<TrackObject*> order = P::raceOrder(scene);
    ASSERT_EQ(order.length, 2);
    midp::array<TrackObject*> one(1);
    one[0] = order[0];
    NonUniformSpline none;  // a spline without nodes: no track length
    ASSERT_EQ(none.getMaxDistance(), 0);
    struct Case {
        const char* name;
        midp::array<TrackObject*> order;
        NonUniformSpline* spline;
        int distance;
        int points, tolerance;
    };
    // With the second car half way round, half the lap is left and 12000 is paid; with three
    // quarters behind it, 6000. A tolerance of 1 covers the rounding of the integer distances.
    const Case cases[] = {
        {"at the line", order, nullptr, 0, 24000, 0},
        {"half way", order, nullptr, length / 2, 12000, 1},
        {"a quarter to go", order, nullptr, length / 4 * 3, 6000, 1},
        {"one car in the order", one, nullptr, 0, 0, 0},
        {"no order", midp::array<TrackObject*>(), nullptr, 0, 0, 0},
        {"a track of no length", order, &none, 0, 0, 0},
    };
    // Kept so that the scene's own track can be put back after the case that replaces it.
    NonUniformSpline* track = P::spline(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::stats(scene).init(Event::TYPE_CIRCUIT);
        // Set through the full order, before the case's own, perhaps shorter, order takes its
        // place.
        order[1]->setSplineDistance(c.distance);
        P::raceOrder(scene) = c.order;
        if (c.spline) P::spline(scene) = c.spline;
        // Calls the award directly, so the lap's other awards and conditions play no part.
        scene.registerStylePoints(S::STYLE_LEADING);
        // Put back at once: the empty spline is a local of this test, and the scene must not keep
        // a pointer to it after the test has ended.
        P::spline(scene) = track;
        P::raceOrder(scene) = order;
        EXPECT_NEAR(rowValues(scene)[S::STYLE_LEADING], c.points, c.tolerance);
    }
}

// Leaves something in each field that a restart has to clear, and makes sure it is there, before
// the race is started again on the same scene.
TEST_F(StyleTest, ARestartClearsThePointsTheLapsFlagsAndTheNearMissTarget) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    // A quarter of a unit ahead is close enough for the car to become the target.
    TrackObject* car = beside(scene, T::TYPE_CIVILIAN, ONE / 4, 0);
    ASSERT_NE(car, nullptr);
    scene.setNearMissTarget(car);
    scene.registerStylePoints(S::STYLE_CLEAN_LAP);
    P::lapFlags(scene) = S::LAP_STYLE_COLLIDED | S::LAP_STYLE_BRAKED;
    P::brakeTime(scene) = 300;
    ASSERT_EQ(scene.getRaceStylePoints(), 500);
    ASSERT_EQ(P::nearMissTarget(scene), car);

    // The same transition that first started the race also serves as the restart.
    scene.stateTransition(S::STATE_START_RACE);
    EXPECT_EQ(scene.getRaceStylePoints(), 0);
    EXPECT_EQ(rowValues(scene), onlyRow(-1, 0));
    EXPECT_EQ(P::lapFlags(scene), 0);
    EXPECT_EQ(P::brakeTime(scene), 0);
    EXPECT_EQ(P::nearMissTarget(scene), nullptr);
    EXPECT_EQ(P::stats(scene).m_tallyIndex, 0);
}

// The limits are half a unit along the track and 34078, about 0.52 of a unit, to the side. Both
// are inclusive and hold ahead and behind, left and right.
TEST_F(StyleTest, OnlyACloseCarBecomesTheNearMissTargetAndOnlyWhileNoneIsHeld) {
    // Loaded as a hot car event so that a police car can be created; the cases then set the event
    // type they need.
    SceneGame& scene = race(Event::TYPE_HOT_CAR);  // a race with police cars
    constexpr int EPS = 1;                         // 1/65536
    struct Case {
        const char* name;
        int eventType;
        int type;
        int dz, dx;
        bool target;
    };
    // The values on the limits are taken and those one step of 1/65536 beyond are not. The same
    // cop at the same place is a target only in a hot car event, and a cone is no target at all.
    const Case cases[] = {
        {"traffic at both limits ahead", Event::TYPE_CIRCUIT, T::TYPE_CIVILIAN, ONE / 2, 34078, true},
        {"traffic at both limits behind", Event::TYPE_CIRCUIT, T::TYPE_CIVILIAN, -ONE / 2, -34078, true},
        {"traffic too far along", Event::TYPE_CIRCUIT, T::TYPE_CIVILIAN, ONE / 2 + EPS, 0, false},
        {"traffic too far aside", Event::TYPE_CIRCUIT, T::TYPE_CIVILIAN, 0, -34078 - EPS, false},
        {"a rival", Event::TYPE_CIRCUIT, T::TYPE_ENEMY, ONE / 4, ONE / 4, true},
        {"a cop", Event::TYPE_CIRCUIT, T::TYPE_COP, ONE / 4, ONE / 4, false},
        {"a cop in a hot car event", Event::TYPE_HOT_CAR, T::TYPE_COP, ONE / 4, ONE / 4, true},
        {"a cone", Event::TYPE_CIRCUIT, S::PROP_CONE, ONE / 4, ONE / 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.eventType;
        // A target held over from the case before would keep the new car out.
        P::nearMissTarget(scene) = nullptr;
        TrackObject* car = beside(scene, c.type, c.dz, c.dx);
        ASSERT_NE(car, nullptr);
        scene.setNearMissTarget(car);
        EXPECT_EQ(P::nearMissTarget(scene), c.target ? car : nullptr);
        // While a target is held another close car does not take its place.
        TrackObject* next = beside(scene, T::TYPE_CIVILIAN, 0, 0);
        ASSERT_NE(next, nullptr);
        scene.setNearMissTarget(next);
        // If the first car was refused, the place is still free and the second one, right beside
        // the player, takes it.
        EXPECT_EQ(P::nearMissTarget(scene), c.target ? car : next);
        // Frees both slots, so the cases do not use up the traffic pool one after the other.
        remove(car);
        remove(next);
    }
}

// The decision falls once, when the target is more than 1.0 away along the track. Until then it is
// kept; after that it is let go, whether it paid or not.
TEST_F(StyleTest, ANearMissPaysOnceTheTargetIsBeyondOneUnitAndFastPassedUnlessCrashingOrInABounty) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    TrackObject& me = player(scene);
    constexpr int EPS = 1;
    // Both cars start from 5.0, so that only the difference in their speeds tells the cases apart.
    constexpr int BASE_SPEED = 5 * ONE;
    // Whom the player last touched: a recent contact with the target itself lowers the award, one
    // with another car cancels it.
    enum Contact { LONG_AGO, THIS_CAR, OTHER_CAR };
    struct Case {
        const char* name;
        int eventType;
        int dz;
        int speedDifference;
        int sinceContact;
        Contact contact;
        bool crashing;
        int row;  // -1 none
        int points;
        bool kept;
    };
    // The speed limit is 222822, about 3.4 units per second, and it counts in either direction, so
    // a faster car that passes the player pays as well. At 222821 nothing is paid. A contact with
    // the target pays 350 again once it is 3000 ms old; at 2999 ms it pays 200 into row 5.
    const Case cases[] = {
        {"still within 1.0", Event::TYPE_CIRCUIT, -ONE, 300000, 5000, LONG_AGO, false, -1, 0, true},
        {"passed, fast", Event::TYPE_CIRCUIT, -ONE - EPS, 222822, 5000, LONG_AGO, false, 4, 350, false},
        {"it passed the player", Event::TYPE_CIRCUIT, ONE + EPS, -222822, 5000, LONG_AGO, false, 4, 350,
         false},
        {"speed difference 222821", Event::TYPE_CIRCUIT, -2 * ONE, 222821, 5000, LONG_AGO, false, -1, 0,
         false},
        {"contact 3000 ms ago", Event::TYPE_CIRCUIT, -2 * ONE, 300000, 3000, THIS_CAR, false, 4, 350, false},
        {"contact with it 2999 ms ago", Event::TYPE_CIRCUIT, -2 * ONE, 300000, 2999, THIS_CAR, false, 5, 200,
         false},
        {"contact with another", Event::TYPE_CIRCUIT, -2 * ONE, 300000, 2999, OTHER_CAR, false, -1, 0, false},
        {"crashing", Event::TYPE_CIRCUIT, -2 * ONE, 300000, 5000, LONG_AGO, true, -1, 0, false},
        {"bounty", Event::TYPE_BOUNTY, -2 * ONE, 300000, 5000, LONG_AGO, false, -1, 0, false},
    };
    // Ten units away, far outside the limits, so it cannot become the target itself. It is there
    // to be the other car of a contact.
    TrackObject* other = beside(scene, T::TYPE_CIVILIAN, 10 * ONE, ONE);
    ASSERT_NE(other, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.eventType;
        P::stats(scene).init(c.eventType);
        P::nearMissTarget(scene) = nullptr;
        // Placed within the limits first, since only a close car is accepted as the target; it is
        // moved to the case's distance afterwards.
        TrackObject* car = beside(scene, T::TYPE_CIVILIAN, ONE / 4, ONE / 4);
        ASSERT_NE(car, nullptr);
        scene.setNearMissTarget(car);
        ASSERT_EQ(P::nearMissTarget(scene), car);

        car->setLocation(PLAYER_AT + c.dz, ONE / 4);
        car->setSpeedF(BASE_SPEED);
        // The difference is the player's speed less the target's, so a negative one makes the
        // target the faster car.
        me.setSpeedF(BASE_SPEED + c.speedDifference);
        if (c.contact != LONG_AGO) me.onCollision(c.contact == THIS_CAR ? car : other);
        // Set after the contact, so that the case's age stands whatever the collision itself did
        // to the time.
        me.setTimeSinceLastCollision(c.sinceContact);
        if (c.crashing) me.setFlags(T::FLAG_CRASHING);
        scene.updateNearMissStylePoints(16);
        // The cases share one player, so the flag must not reach the next of them.
        me.unsetFlags(T::FLAG_CRASHING);

        EXPECT_EQ(rowValues(scene), onlyRow(c.row, c.points));
        EXPECT_EQ(P::nearMissTarget(scene), c.kept ? car : nullptr);
        remove(car);
    }

    // A target whose slot was freed and taken by another car pays nothing and is let go.
    P::eventType(scene) = Event::TYPE_CIRCUIT;
    P::stats(scene).init(Event::TYPE_CIRCUIT);
    P::nearMissTarget(scene) = nullptr;
    TrackObject* car = beside(scene, T::TYPE_CIVILIAN, ONE / 4, 0);
    ASSERT_NE(car, nullptr);
    scene.setNearMissTarget(car);
    // The car is destroyed a quarter of a unit from the player, where a live target would be kept.
    // That it is let go therefore comes from the destruction and not from the distance.
    car->destroy();
    me.setSpeedF(BASE_SPEED + 300000);
    me.setTimeSinceLastCollision(5000);
    scene.updateNearMissStylePoints(16);
    EXPECT_EQ(P::nearMissTarget(scene), nullptr);
    EXPECT_EQ(rowValues(scene), onlyRow(-1, 0));
}

TEST_F(StyleTest, APassedTrafficCarHonksSevenTimesInTenWithTheHornTheSecondDrawPicks) {
    SceneGame& scene = race(Event::TYPE_CIRCUIT);
    std::set<int> seen;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        // The engine's two draws for this seed.
        engine().seedRandom(seed);
        // Taken in the same order as the scene takes them: the first draw decides whether there is
        // a horn, the second which one.
        const int first = engine().rand(0, 100);
        const int second = engine().rand(0, 100);
        // A first draw of 69 still honks and 70 does not. Of the second, 67 and above gives sound
        // 142, 34 to 66 gives 143, and 33 and below gives 144. Draws of 12 and 50 therefore expect
        // 143.
        const int expected = first >= 70 ? -1 : second > 66 ? 142 : second < 34 ? 144 : 143;
        seen.insert(expected);

        // A held target would refuse the car and a horn still sounding would keep it silent, so
        // both are cleared for each seed.
        P::nearMissTarget(scene) = nullptr;
        P::hornCar(scene) = nullptr;
        P::hornSound(scene) = -1;
        TrackObject* car = beside(scene, T::TYPE_CIVILIAN, ONE / 4, 0);
        ASSERT_NE(car, nullptr);
        sounds.calls.clear();
        // Seeded again right before the call, after the car has been created, so the scene gets
        // exactly the two draws worked out above.
        engine().seedRandom(seed);
        scene.setNearMissTarget(car);
        if (expected == -1) {
            EXPECT_EQ(P::hornCar(scene), nullptr);
            EXPECT_EQ(sounds.take("play"), Calls{});
        } else {
            EXPECT_EQ(P::hornCar(scene), car);
            EXPECT_EQ(P::hornSound(scene), expected);
            EXPECT_EQ(sounds.take("play"), Calls{"play 10 " + std::to_string(expected) + " 64"});
        }
        remove(car);
    }
    EXPECT_EQ(seen, (std::set<int>{-1, 142, 143, 144})) << "the seeds cover every outcome";

    // No horn while one sounds, from a rival, or in a bounty event.
    struct Case {
        const char* name;
        int eventType;
        int type;
        bool hornHeld;
    };
    // These cases change only the horn: the car still becomes the near miss target in each of
    // them.
    const Case quiet[] = {{"a horn already sounds", Event::TYPE_CIRCUIT, T::TYPE_CIVILIAN, true},
                          {"a rival", Event::TYPE_CIRCUIT, T::TYPE_ENEMY, false},
                          {"bounty", Event::TYPE_BOUNTY, T::TYPE_CIVILIAN, false}};
    // Stands ten units away and only holds the horn, so it does not compete for the target.
    TrackObject* honking = beside(scene, T::TYPE_CIVILIAN, 10 * ONE, ONE);
    ASSERT_NE(honking, nullptr);
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.name);
        P::eventType(scene) = c.eventType;
        // Three draws in ten are silent anyway, so a single silent seed would prove little.
        for (int seed = 1; seed <= 8; ++seed) {
            P::nearMissTarget(scene) = nullptr;
            P::hornCar(scene) = c.hornHeld ? honking : nullptr;
            TrackObject* car = beside(scene, c.type, ONE / 4, 0);
            ASSERT_NE(car, nullptr);
            sounds.calls.clear();
            engine().seedRandom(seed);
            scene.setNearMissTarget(car);
            EXPECT_EQ(P::nearMissTarget(scene), car);
            EXPECT_EQ(P::hornCar(scene), c.hornHeld ? honking : nullptr);
            EXPECT_EQ(sounds.take("play"), Calls{});
            remove(car);
        }
    }
}

TEST_F(StyleTest, TheTallyCountsARowFasterTheBiggerItIs) {
    // Points counted in a 10 ms frame: (10 x max(3, int(3 + (v - 500) / 9500 x 6))) >> 1, at
    // most what is left.
    struct Case {
        int value;
        int step;
    };
    // 2400 gives 3 + 1.2, cut to 4, so 10 x 4 >> 1 = 20 points. 10000 gives 9 and 45 points,
    // 200000 gives 129 and 645. Up to 500 the least rate of 3 holds and makes 15, but a row of 10
    // has only 10 left to give.
    const Case cases[] = {{10, 10}, {100, 15}, {500, 15}, {2400, 20}, {5250, 30}, {10000, 45}, {200000, 645}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SceneGame& scene = bareScene(Event::TYPE_CIRCUIT);
        StylePointStats& stats = P::stats(scene);
        stats.m_entries[S::STYLE_NEAR_MISS].m_value = c.value;
        // Uses up the first wait exactly. The tally then stops at the first row that is counted
        // and not 0, and begins to count it in the next update.
        scene.updatePostRaceStylepoints(750);
        ASSERT_EQ(stats.m_tallyIndex, S::STYLE_NEAR_MISS);
        scene.updatePostRaceStylepoints(10);
        EXPECT_EQ(stats.m_entries[S::STYLE_NEAR_MISS].m_value, c.value - c.step);
        // What leaves the row enters the total in the same update, so their sum stays the same
        // through the tally.
        EXPECT_EQ(stats.m_total, c.step);
    }
}

// Follows one tally from the first wait to the key, a millisecond before and at the end of each
// wait, with the sounds in the order they are asked for.
TEST_F(StyleTest, TheTallyWaitsCountsTheNonZeroCountedRowsInOrderAndEndsWithTheContinueKey) {
    SceneGame& scene = bareScene(Event::TYPE_SPRINT);
    StylePointStats& stats = P::stats(scene);
    stats.m_entries[S::STYLE_DRIFT].m_value = 30;
    stats.m_entries[S::STYLE_LEADING].m_value = 900;  // not counted in a sprint
    stats.m_entries[S::STYLE_NO_BRAKE_LAP].m_value = 15;
    // Clears the keys, so that the command found at the end can only come from the tally.
    engine().setSoftKeys(0, 0);

    scene.updatePostRaceStylepoints(749);
    EXPECT_EQ(stats.m_tallyIndex, 0) << "749 ms: still waiting";
    EXPECT_EQ(sounds.calls, Calls{});
    scene.updatePostRaceStylepoints(1);
    EXPECT_EQ(stats.m_tallyIndex, S::STYLE_DRIFT) << "row 0 is empty";
    // The counting sound starts when a row is reached, not with its first points. It loops until
    // the row is empty.
    EXPECT_EQ(sounds.take(""), (Calls{"play 2 148 100", "loop 2 148 -1"}));

    scene.updatePostRaceStylepoints(10);  // 15 of 30
    EXPECT_EQ(stats.m_entries[S::STYLE_DRIFT].m_value, 15);
    EXPECT_EQ(sounds.calls, Calls{});
    scene.updatePostRaceStylepoints(10);
    EXPECT_EQ(stats.m_entries[S::STYLE_DRIFT].m_value, 0);
    EXPECT_EQ(stats.m_total, 30);
    // The loop is stopped first, and the sound that ends a row is itself stopped before it is
    // played, so that it starts afresh.
    EXPECT_EQ(sounds.take(""), (Calls{"stop 2 148", "stop 2 147", "play 2 147 80"}));
    // The index moves on as soon as the row is empty, and the wait comes after that. Row 2 holds
    // nothing and is passed over when the wait ends.
    EXPECT_EQ(stats.m_tallyIndex, S::STYLE_DRIFT + 1);

    // 500 ms between rows; the uncounted row 3 is passed over.
    scene.updatePostRaceStylepoints(499);
    EXPECT_EQ(stats.m_tallyIndex, S::STYLE_DRIFT + 1);
    scene.updatePostRaceStylepoints(1);
    // Row 3 holds 900 but is not counted in a sprint, and rows 4 to 6 are empty, so the search
    // goes from 2 to 7 in one update.
    EXPECT_EQ(stats.m_tallyIndex, S::STYLE_NO_BRAKE_LAP);
    scene.updatePostRaceStylepoints(10);
    EXPECT_EQ(stats.m_total, 45);
    // After the last row there is no further wait: the tally ends and the key appears in the
    // update that empties it.
    EXPECT_EQ(stats.m_tallyIndex, StylePointStats::TALLY_DONE);
    EXPECT_EQ(engine().getRightCommandID(), 2);
    // An uncounted row keeps its points and adds nothing to the total of 30 + 15 = 45.
    EXPECT_EQ(stats.m_entries[S::STYLE_LEADING].m_value, 900);

    // Done: nothing more happens.
    sounds.calls.clear();
    scene.updatePostRaceStylepoints(1000);
    EXPECT_EQ(stats.m_total, 45);
    EXPECT_EQ(sounds.calls, Calls{});
}

// The wait holds even when no row has points, and 700 and 50 ms add up to its 750.
TEST_F(StyleTest, ATallyWithNothingToCountEndsAfterItsFirstDelay) {
    SceneGame& scene = bareScene(Event::TYPE_CIRCUIT);
    StylePointStats& stats = P::stats(scene);
    stats.m_entries[S::STYLE_CLEAN_LAP].m_counted = false;  // as the post-race set-up leaves a 0 row
    engine().setSoftKeys(0, 0);
    scene.updatePostRaceStylepoints(700);
    EXPECT_EQ(stats.m_tallyIndex, 0);
    EXPECT_EQ(engine().getRightCommandID(), 0);
    scene.updatePostRaceStylepoints(50);
    // The search finds no row, so the tally is done in the very update that ends the wait, and the
    // player is not left without a key.
    EXPECT_EQ(stats.m_tallyIndex, StylePointStats::TALLY_DONE);
    EXPECT_EQ(stats.m_total, 0);
    EXPECT_EQ(engine().getRightCommandID(), 2);
    EXPECT_EQ(sounds.take("play"), Calls{}) << "no counting sound";
}

}  // namespace
