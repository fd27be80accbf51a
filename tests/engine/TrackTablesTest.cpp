#include <algorithm>
#include <string>

#include "framework/ResourceManager.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TableBytes.h"

namespace {

constexpr short RES_SPLINES = 67;
constexpr short RES_TRACKS = 644;

// An environment record naming the lookup rows of causeway's files, with a fog colour.
TableBytes& environment(TableBytes& b, int scene = 0) {
    return b.s16(scene).s16(3).s16(2).s16(1).s32(0x123456);
}

// One environment and one track: the smallest file with rows of both kinds.
TableBytes oneTrack(int environmentIndex = 0, int layout = 20, int flags = 1) {
    TableBytes b;
    environment(b.u8(1)).u8(1).u8(environmentIndex).s16(layout).u8(flags).s32(300 << 16);
    return b;
}

// One piece of one node with the given rating byte.
TableBytes onePiece(int rating) {
    TableBytes b;
    b.u8(1).s32s({-1, -2, 3, 4}).u8(1).s32s({0, 0, 0}).u8(rating);
    return b;
}

std::string fileName(int id) {
    return ResourceManager::getFileName(id);
}

}  // namespace

class TrackTablesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(engine().loadTrackData());
        ASSERT_TRUE(engine().loadSplineData());
    }

    // The first track of the sample table in the environment.
    int trackIn(int environmentIndex) {
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            engine().loadTrack(t);
            if (engine().getTrackEnvironment() == environmentIndex) return t;
        }
        return -1;
    }
};

TEST_F(TrackTablesTest, SampleTablesHoldFiveDistrictsThirtyTracksAndRoadPieces) {
    EXPECT_EQ(engine().getNumEnvironments(), 5);
    ASSERT_EQ(engine().getNumTracks(), 30);
    for (int t = 0; t < engine().getNumTracks(); ++t) {
        engine().loadTrack(t);
        const std::string layout = fileName(engine().getTrackDataResID());
        const std::string scene = fileName(engine().getTrackEnvironmentResID());
        // A layout file lies in its track's district: "portcrescent_sprint.bin" in "portcrescent.m3g".
        EXPECT_EQ(layout.substr(0, layout.find('_')) + ".m3g", scene) << "track " << t;
        const int flags = engine().getTrackFlags(t);
        EXPECT_TRUE(flags == AppEngine::TRACK_FLAG_COUNT_LAPS ||
                    flags == AppEngine::TRACK_FLAG_POINT_TO_POINT);
        EXPECT_GT(engine().getTrackDistance(t), 0);
    }
    ASSERT_GT(engine().getNumSplinePieces(), 0);
    for (int p = 0; p < engine().getNumSplinePieces(); ++p) {
        const midp::array<int> box = engine().getSplineBoundingBox(p);
        const midp::array<midp::array<int>> nodes = engine().getSplineNodes(p);
        ASSERT_EQ(box.length, 4);
        ASSERT_GT(nodes.length, 0);
        for (int n = 0; n < nodes.length; ++n) {
            ASSERT_EQ(nodes[n].length, 4);
            EXPECT_TRUE(box[0] < nodes[n][0] && nodes[n][0] < box[2] && box[1] < nodes[n][2] &&
                        nodes[n][2] < box[3])
                << "piece " << p << " node " << n;
        }
    }
}

TEST_F(TrackTablesTest, CurrentTrackAccessorsFollowTheSelectedTrackWithoutReloading) {
    const int port = trackIn(2);
    const int causeway = trackIn(0);
    ASSERT_GE(port, 0);
    ASSERT_GE(causeway, 0);
    const midp::array<midp::array<int>> nodesBefore = engine().getSplineNodes(0);

    engine().loadTrack(port);
    EXPECT_EQ(engine().getCurrentTrack(), port);
    EXPECT_EQ(engine().getTrackEnvironment(), 2);
    EXPECT_EQ(fileName(engine().getTrackEnvironmentResID()), "portcrescent.m3g");
    EXPECT_EQ(fileName(engine().getTrackEnvironmentMapResID()), "texture_envmap_portcrescent.m3g");
    EXPECT_EQ(fileName(engine().getTrackSkyDomeTextureResID()), "texture_skyline_portcrescent.m3g");
    EXPECT_EQ(engine().getTrackSkyDomeGeomResID(), 3);
    EXPECT_EQ(engine().getTrackFogColor(), 0x6F98A6);

    engine().loadTrack(causeway);
    EXPECT_EQ(fileName(engine().getTrackEnvironmentResID()), "causeway.m3g");
    EXPECT_EQ(engine().getTrackSkyDomeGeomResID(), 0);
    EXPECT_EQ(engine().getSplineNodes(0).data, nodesBefore.data);  // the same table, not a new one
}

TEST_F(TrackTablesTest, SmallFilesKeepSignsAndEmptyPieces) {
    ASSERT_TRUE(engine().loadTrackData(oneTrack(0, 49, 0x81).array()));
    ASSERT_EQ(engine().getNumTracks(), 1);
    engine().loadTrack(0);
    EXPECT_EQ(engine().getTrackFlags(0), -127);  // sign-extended
    EXPECT_EQ(engine().getTrackDistance(0), 300 << 16);
    EXPECT_EQ(engine().getTrackDataResID(), 444);  // the last lookup row
    EXPECT_EQ(engine().getTrackFogColor(), 0x123456);

    TableBytes splines;
    splines.u8(2).s32(-1).s32(-2).s32(3).s32(4).u8(0);           // N = 0
    splines.s32s({0, 0, 0, 0}).u8(1).s32s({7, -8, 9}).u8(0xFE);  // rating byte 0xFE
    ASSERT_TRUE(engine().loadSplineData(splines.array()));
    ASSERT_EQ(engine().getNumSplinePieces(), 2);
    EXPECT_EQ(engine().getSplineNodes(0).length, 0);
    const midp::array<int> box = engine().getSplineBoundingBox(0);
    EXPECT_EQ((std::vector<int>{box[0], box[1], box[2], box[3]}), (std::vector<int>{-1, -2, 3, 4}));
    const midp::array<int> node = engine().getSplineNodes(1)[0];
    EXPECT_EQ((std::vector<int>{node[0], node[1], node[2], node[3]}), (std::vector<int>{7, -8, 9, -2}));
}

TEST_F(TrackTablesTest, DamagedFilesAreRefusedWithOneLineAndTheTablesKept) {
    enum Table { TRACKS, SPLINES };
    struct Case {
        const char* what;
        Table table;
        TableBytes bytes;
        const char* reason;
    };
    TableBytes twoEnvironmentsOneGiven, lookupPastTable, twoTracksOneGiven, twoPiecesOneGiven,
        twoNodesOneGiven;
    environment(twoEnvironmentsOneGiven.u8(2)).u8(0);
    environment(lookupPastTable.u8(1), 50).u8(0);
    environment(twoTracksOneGiven.u8(1)).u8(2).u8(0).s16(20).u8(1).s32(1);
    twoPiecesOneGiven.u8(2).s32s({0, 0, 0, 0}).u8(0);
    twoNodesOneGiven.u8(1).s32s({0, 0, 0, 0}).u8(2).s32s({0, 0, 0}).u8(0);
    TableBytes leftOver = oneTrack();
    leftOver.u8(0);
    const Case cases[] = {
        {"negative environment count", TRACKS, TableBytes().u8(0x80).u8(0), "count -128 is negative"},
        {"environments past the end", TRACKS, twoEnvironmentsOneGiven, "environment count 2 needs more"},
        {"scene index outside the lookups", TRACKS, lookupPastTable, "index 50 outside TRACK_LOOKUPS"},
        {"layout index outside the lookups", TRACKS, oneTrack(0, 50), "index 50 outside TRACK_LOOKUPS"},
        {"negative track count", TRACKS, TableBytes().u8(0).u8(0xFF), "track count -1 is negative"},
        {"tracks past the end", TRACKS, twoTracksOneGiven, "track count 2 needs more"},
        {"environment not below E", TRACKS, oneTrack(1), "track 0 names environment 1 of 1"},
        {"bytes left over", TRACKS, leftOver, "1 bytes left over"},
        {"empty file", TRACKS, TableBytes(), "ends early"},
        {"negative piece count", SPLINES, TableBytes().u8(0x81), "piece count -127 is negative"},
        {"pieces past the end", SPLINES, twoPiecesOneGiven, "piece count 2 needs more"},
        {"negative node count", SPLINES, TableBytes().u8(1).s32s({0, 0, 0, 0}).u8(0x80),
         "node count -128 is negative"},
        {"nodes past the end", SPLINES, twoNodesOneGiven, "node count 2 needs more"},
        {"rating above 3", SPLINES, onePiece(4), "corner rating 4"},
        {"rating below -3", SPLINES, onePiece(0xFC), "corner rating -4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const midp::array<signed char> bytes = c.bytes.array();
        if (c.table == TRACKS) {
            expectRefused([&] { return engine().loadTrackData(bytes); }, "tracks.bin", c.reason);
        } else {
            expectRefused([&] { return engine().loadSplineData(bytes); }, "splines.bin", c.reason);
        }
        EXPECT_EQ(engine().getNumTracks(), 30);
        EXPECT_EQ(engine().getNumSplinePieces(), 24);
    }
}

TEST_F(TrackTablesTest, EveryTruncationOfTheSampleFilesIsRefused) {
    const midp::array<signed char> tracks = engine().loadBlock(RES_TRACKS);
    const midp::array<signed char> splines = engine().loadBlock(RES_SPLINES);
    expectEveryTruncationRefused([&](const auto& bytes) { return engine().loadTrackData(bytes); }, tracks,
                                 "tracks.bin");
    expectEveryTruncationRefused([&](const auto& bytes) { return engine().loadSplineData(bytes); }, splines,
                                 "splines.bin");
    EXPECT_EQ(engine().getNumTracks(), 30);
    EXPECT_EQ(engine().getNumSplinePieces(), 24);
}

TEST_F(TrackTablesTest, AMissingFileIsRefusedAsMissing) {
    midp::test::setBaseFolder("/nonexistent-vosket-folder");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine().loadSplineData());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "splines.bin: missing from /nonexistent-vosket-folder/app/native/res/\n");
    EXPECT_EQ(engine().getNumSplinePieces(), 24);
}
