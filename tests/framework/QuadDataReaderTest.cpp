// Reading quads.bin: the records, anchors and sizes, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "QuadEngineStubs.h"
#include "QuadFileBuilder.h"
#include "framework/AnimPlayerQuad.h"
#include "framework/QuadEffectManager.h"
#include "m3g/CompositingMode.h"
#include "m3g/Texture2D.h"
#include "tests/TestPaths.h"

using frameworktest::QuadFile;
using frameworktest::QuadFileAnimation;
using frameworktest::QuadFileGroup;
using frameworktest::QuadFileMesh;
using frameworktest::QuadFileRegion;

namespace {

// Two images, two regions, a root group with one child group, three meshes and two animations.
QuadFile sampleFile() {
    // The sample links its tables by index, so an edit to one list can break another. Group 0 owns
    // child groups from 1 (one of them) and meshes 0 and 1; group 1 names 0 as its parent and owns
    // mesh 2. The damage cases rely on exactly these numbers.
    QuadFile f;
    f.images = {{5}, {229}};
    f.regions = {{0, 0, 0, 1, 2, 3, 4}, {1, 1, 0, -5, 6, -7, 0}};
    f.groups = {{-1, 1, 1, 1, 0, 2}, {0, 0, 0, 0, 2, 1}};
    // In order: group, region, scope, layer, x, y, width, height, rotation, alpha, anchor,
    // visible. The second mesh is hidden and has scope -1, so both of those values are seen to
    // survive the reading.
    f.meshes = {{0, 0, 1, 3, 10, 20, 30, 40, 90, 32768, 0, 1},
                {0, 1, -1, 0, 0, 0, 20, 20, 0, 65536, 0, 0},
                {1, 1, 0x40, 2, 5, 5, 2, 2, 0, 65536, 0, 1}};
    QuadFileAnimation a;
    a.tag = 77;
    // Pairs of mesh index and attribute kind. A keyframe is a duration followed by one value per
    // pair, in the same order, so {0, 3, 4} gives 3 to mesh 2 and 4 to mesh 0.
    a.attributes = {{2, 4}, {0, 0}};
    a.keyframes = {{100, 1, 2}, {0, 3, 4}};
    QuadFileAnimation empty;
    // With no attributes a keyframe is just its duration.
    empty.keyframes = {{250}, {500}};
    f.animations = {a, empty};
    return f;
}

// Success and refusal are told apart by what reaches stderr: a good file prints nothing, a refused
// one prints a message. Googletest builds a new fixture for each test, so quads starts unloaded
// every time.
class QuadDataReaderTest : public ::testing::Test {
protected:
    // The stub engine is shared by the tests and outlives a fixture, so it is reset here;
    // otherwise image loads recorded by an earlier test could show up in a later check.
    void SetUp() override { frameworktest::resetQuadEngine(); }

    // Reads the bytes and returns what was printed.
    std::string read(const std::vector<signed char>& bytes) {
        ::testing::internal::CaptureStderr();
        frameworktest::loadQuadBytes(quads, bytes);
        return ::testing::internal::GetCapturedStderr();
    }

    // Covers the six tables together, so a reader that stopped halfway and kept its first sections
    // would be noticed.
    bool tablesEmpty() const {
        return quads.m_blendModes.length == 0 && quads.images().length == 0 && quads.m_textures.length == 0 &&
               quads.groups().length == 0 && quads.meshes().length == 0 && quads.m_anims.length == 0;
    }

    QuadEffectManager quads;
};

TEST_F(QuadDataReaderTest, ReadsEveryRecordAsStoredAndLoadsNothing) {
    EXPECT_EQ(read(sampleFile().bytes()), "");
    ASSERT_EQ(quads.m_blendModes.length, 2);
    EXPECT_EQ(quads.m_blendModes[0]->blending, m3g::CompositingMode::ALPHA);
    EXPECT_EQ(quads.m_blendModes[1]->blending, m3g::CompositingMode::ALPHA_ADD);

    ASSERT_EQ(quads.images().length, 2);
    // Resource ids come from a lookup, not a fixed offset: table number 5 gives 158 (153 more) and
    // 229 gives 407 (178 more).
    EXPECT_EQ(quads.images()[0].m_resourceId, 158);
    EXPECT_EQ(quads.images()[1].m_resourceId, 407);
    // The braces build a temporary list holding copies of the two images, so these checks read
    // copied fields and cannot alter the table.
    for (const QuadImage& image : {quads.images()[0], quads.images()[1]}) {
        EXPECT_EQ(image.m_image, nullptr);
        EXPECT_EQ(image.m_refCount, 0);
        EXPECT_EQ(image.m_invSize, 0.0f);
        EXPECT_EQ(image.m_size, -1);
    }

    ASSERT_EQ(quads.m_textures.length, 2);
    const QuadTexture& r = quads.m_textures[1];
    EXPECT_EQ(r.m_imageIndex, 1);
    EXPECT_EQ(r.m_blend, 1);
    EXPECT_EQ(r.m_filter, m3g::Texture2D::FILTER_LINEAR);
    // Negative and zero sizes or positions in a region are legal and must come through unchanged,
    // with no clamping.
    EXPECT_EQ(r.m_x, -5);
    EXPECT_EQ(r.m_y, 6);
    EXPECT_EQ(r.m_width, -7);
    EXPECT_EQ(r.m_height, 0);
    EXPECT_EQ(r.m_texture, nullptr);
    EXPECT_EQ(r.m_refCount, 0);

    ASSERT_EQ(quads.groups().length, 2);
    EXPECT_EQ(quads.groups()[1].m_parent, 0);
    EXPECT_FALSE(quads.groups()[1].m_visible);
    EXPECT_EQ(quads.groups()[0].m_firstChild, 1);
    EXPECT_EQ(quads.groups()[0].m_meshCount, 2);

    ASSERT_EQ(quads.meshes().length, 3);
    const QuadMesh& m = quads.meshes()[0];
    EXPECT_EQ(m.m_scope, 1);
    EXPECT_EQ(m.m_layer, 3);
    // Positions, sizes and rotation are stored in whole units and become 16.16 on reading. Anchor
    // 0 and even sizes leave the centre at the stored point, so 10 becomes exactly 10 * 65536.
    EXPECT_EQ(m.m_x, 10 * 65536);
    EXPECT_EQ(m.m_y, 20 * 65536);
    EXPECT_EQ(m.m_width, 30 * 65536);
    EXPECT_EQ(m.m_height, 40 * 65536);
    EXPECT_EQ(m.m_rotation, 90 * 65536);
    // Alpha is already 16.16 in the file, so it is not scaled again: 32768 is one half.
    EXPECT_EQ(m.m_alpha, 32768);
    // The mesh points into the region table itself, so that array has to stay where it is for as
    // long as the meshes are used.
    EXPECT_EQ(m.m_textureRecord, &quads.m_textures[0]);
    EXPECT_EQ(quads.meshes()[1].m_scope, -1);
    EXPECT_FALSE(quads.meshes()[1].m_visible);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quads.meshes()[i].m_node, nullptr);
        EXPECT_FALSE(quads.meshes()[i].m_dirty);
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(quads.groups()[i].m_node, nullptr);

    ASSERT_EQ(quads.m_anims.length, 2);
    const AnimPlayerQuad& a = *quads.m_anims[0];
    EXPECT_EQ(a.m_tag, 77);
    ASSERT_EQ(a.m_attributes.length, 2);
    EXPECT_EQ(a.m_attributes[0].m_mesh, &quads.meshes()[2]);
    EXPECT_EQ(a.m_attributes[0].m_attribute, 4);
    EXPECT_EQ(a.m_attributes[1].m_mesh, &quads.meshes()[0]);
    ASSERT_EQ(a.m_keyDurations.length, 2);
    EXPECT_EQ(a.m_keyDurations[0], 100);
    // The file groups values by keyframe while the player groups them by attribute, so reading
    // transposes them. Keyframe 1 holds {3, 4}: attribute 0 gets 3 at index 1 and attribute 1 gets
    // 4.
    EXPECT_EQ(a.m_attributes[0].m_values[1], 3);
    EXPECT_EQ(a.m_attributes[1].m_values[1], 4);
    EXPECT_EQ(a.m_to, 1);
    EXPECT_FALSE(a.m_playing);

    // An animation of no attributes still has its keyframes and durations.
    const AnimPlayerQuad& empty = *quads.m_anims[1];
    EXPECT_EQ(empty.m_attributes.length, 0);
    ASSERT_EQ(empty.m_keyDurations.length, 2);
    EXPECT_EQ(empty.m_keyDurations[1], 500);
    // Reading the tables must not fetch image data; the null images and zero reference counts
    // above say the same from the record side.
    EXPECT_TRUE(frameworktest::quadEngine().imageLoads.empty());
}

TEST_F(QuadDataReaderTest, NoBlendModes) {
    QuadFile f;
    f.blendModes = 0;
    EXPECT_EQ(read(f.bytes()), "");
    EXPECT_EQ(quads.m_blendModes.length, 0);
}

// Centre and size of one stored mesh on a 1024 x 600 screen, 16.16.
struct Placement {
    // Input as stored in the file, in whole pixels; a negative width or height is relative to the
    // screen.
    int x, y, width, height, anchor;
    // Expected results in 16.16, after the anchor, the relative size and the half pixel for odd
    // sizes have been applied.
    int centreX, centreY, sizeX, sizeY;
};

TEST_F(QuadDataReaderTest, AnchorsAndRelativeSizesPlaceTheCentre) {
    const int W = 1024 * 65536, H = 600 * 65536;
    // A negative size means screen size plus one plus the stored value: -1 gives 1024 and -11
    // gives 1024 + 1 - 11 = 1014. Right and bottom anchors add the full screen size, so x -5
    // becomes 1019. An odd size moves the centre back by half a pixel, which is why height 11 at y
    // 0 gives -32768.
    const Placement cases[] = {
        {0, 0, -1, -1, 0x12, 512 * 65536, 300 * 65536, W, H},                 // the whole screen
        {51, 0, 101, 10, 0, 51 * 65536 - 32768, 0, 101 * 65536, 10 * 65536},  // odd width: half a pixel back
        {0, 0, 10, 10, 0x06, W / 2, 0, 10 * 65536, 10 * 65536},               // centre wins over right
        {0, 0, 10, 10, 0x30, 0, H / 2, 10 * 65536, 10 * 65536},               // centre wins over bottom
        {-5, -6, 10, 10, 0x04 | 0x20, W - 5 * 65536, H - 6 * 65536, 10 * 65536, 10 * 65536},
        {7, 8, 10, 10, 0x01 | 0x08, 7 * 65536, 8 * 65536, 10 * 65536, 10 * 65536},  // left, top: no change
        {0, 0, -11, 11, 0, 0, -32768, 1014 * 65536, 11 * 65536},                    // 1014 wide, 11 high
    };
    for (const Placement& c : cases) {
        // A manager accepts one file and refuses a second, so each case needs its own.
        QuadEffectManager fresh;
        QuadFile f;
        f.images = {{0}};
        // The inner braces make one default region, not an empty list.
        f.regions = {{}};
        f.groups = {{-1, 1, 0, 0, 0, 1}};
        QuadFileMesh m;
        m.x = c.x;
        m.y = c.y;
        m.width = c.width;
        m.height = c.height;
        m.anchor = c.anchor;
        f.meshes = {m};
        frameworktest::loadQuadBytes(fresh, f.bytes());
        ASSERT_EQ(fresh.meshes().length, 1);
        const QuadMesh& r = fresh.meshes()[0];
        EXPECT_EQ(r.m_x, c.centreX) << "anchor " << c.anchor << " x " << c.x;
        EXPECT_EQ(r.m_y, c.centreY) << "anchor " << c.anchor << " y " << c.y;
        EXPECT_EQ(r.m_width, c.sizeX);
        EXPECT_EQ(r.m_height, c.sizeY);
    }
}

TEST_F(QuadDataReaderTest, WidthOneHundredAndOneAtFiftyOneHasItsEdgesOnWholePixels) {
    QuadFile f;
    f.images = {{0}};
    f.regions = {{}};
    f.groups = {{-1, 1, 0, 0, 0, 1}};
    QuadFileMesh m;
    m.x = 51;
    m.width = 101;
    f.meshes = {m};
    frameworktest::loadQuadBytes(quads, f.bytes());
    // The centre is 51 - 0.5 = 50.5. Half of 101 is also 50.5, so the edges fall on 0 and 101;
    // without the half pixel back they would lie at 0.5 and 101.5.
    EXPECT_EQ(quads.meshes()[0].m_x, 50 * 65536 + 32768);
    EXPECT_EQ(quads.getMeshLeft(0), 0);
    EXPECT_EQ(quads.getMeshRight(0), 101);
}

// One damage of the sample file.
struct Damage {
    const char* name;
    // Edits a new copy of the sample, so damages never add up and each case has a single cause.
    std::function<void(QuadFile&)> apply;
};

TEST_F(QuadDataReaderTest, DamagedFilesAreRefusedWithOneLineAndEmptyTables) {
    // Several cases sit just past a limit: the sample has 2 regions, 2 groups and 3 meshes, so
    // index 2 or 3 is the first bad one, and image 230 follows the accepted 229. Ranges are tested
    // by their end: first child 1 with count 2 ends at 3, beyond the 2 groups.
    const Damage damages[] = {
        {"blend count 3", [](QuadFile& f) { f.blendModes = 3; }},
        {"blend count -1", [](QuadFile& f) { f.blendModes = -1; }},
        {"image 230", [](QuadFile& f) { f.images[0].tableNumber = 230; }},
        {"image -1", [](QuadFile& f) { f.images[1].tableNumber = -1; }},
        {"region image", [](QuadFile& f) { f.regions[0].image = 2; }},
        {"region blend", [](QuadFile& f) { f.regions[0].blend = 2; }},
        {"region filter", [](QuadFile& f) { f.regions[1].filter = 1; }},
        {"group parent", [](QuadFile& f) { f.groups[1].parent = 2; }},
        {"group parent -2", [](QuadFile& f) { f.groups[1].parent = -2; }},
        {"child range past the table", [](QuadFile& f) { f.groups[0].childCount = 2; }},
        {"negative child count", [](QuadFile& f) { f.groups[1].childCount = -1; }},
        {"child names another parent", [](QuadFile& f) { f.groups[1].parent = -1; }},
        {"group its own child",
         [](QuadFile& f) {
             f.groups[1].firstChild = 1;
             f.groups[1].childCount = 1;
         }},
        {"parents loop",
         [](QuadFile& f) {
             // Here the two groups name each other as parent and as child, so checking that parent
             // and child agree finds nothing wrong. The loop itself has to be detected.
             f.groups[0].parent = 1;
             f.groups[1].firstChild = 0;
             f.groups[1].childCount = 1;
         }},
        {"mesh range past the table", [](QuadFile& f) { f.groups[1].meshCount = 2; }},
        {"negative mesh count", [](QuadFile& f) { f.groups[1].meshCount = -1; }},
        {"mesh group", [](QuadFile& f) { f.meshes[0].group = 2; }},
        {"mesh region", [](QuadFile& f) { f.meshes[2].region = -1; }},
        {"mesh centre beyond 16.16",
         [](QuadFile& f) {
             // Anchor 4 adds the screen width, giving 32767 + 1024 = 33791, which is more than the
             // 32767 whole units a signed 16.16 number can hold. The stored x alone would still
             // fit.
             f.meshes[0].x = 32767;
             f.meshes[0].anchor = 4;
         }},
        {"animation mesh", [](QuadFile& f) { f.animations[0].attributes[0].first = 3; }},
        {"attribute kind 6", [](QuadFile& f) { f.animations[0].attributes[1].second = 6; }},
        {"attribute kind -1", [](QuadFile& f) { f.animations[0].attributes[1].second = -1; }},
    };
    for (const Damage& d : damages) {
        QuadEffectManager fresh;
        QuadFile f = sampleFile();
        d.apply(f);
        ::testing::internal::CaptureStderr();
        frameworktest::loadQuadBytes(fresh, f.bytes());
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Counting newlines pins the message to one line, so one fault may not set off a chain of
        // further reports.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << d.name << ": " << printed;
        EXPECT_NE(printed.find("quads.bin"), std::string::npos) << d.name;
        EXPECT_EQ(fresh.meshes().length + fresh.groups().length + fresh.m_textures.length +
                      fresh.m_anims.length + fresh.images().length + fresh.m_blendModes.length,
                  0)
            << d.name;
        EXPECT_NE(fresh.world(), nullptr) << d.name << ": the world is built all the same";
    }
}

TEST_F(QuadDataReaderTest, NegativeCountsAreRefused) {
    // Each section's count, in turn, made negative in an otherwise empty file.
    const std::vector<signed char> empty = QuadFile{}.bytes();
    // The section counts lie two bytes apart. 0xFF in the leading byte with a zero after it makes
    // 0xFF00, which is -256 as a signed 16-bit number.
    for (size_t offset : {1u, 3u, 5u, 7u, 9u}) {
        std::vector<signed char> bytes = empty;
        bytes[offset] = -1;
        EXPECT_NE(read(bytes), "") << "count at " << offset;
        EXPECT_TRUE(tablesEmpty());
    }
    // A negative keyframe count.
    QuadFile f = sampleFile();
    f.animations.resize(1);
    // With one animation left and its keyframes removed, the file ends in the keyframe count, so
    // changing the last byte changes that count.
    f.animations[0].keyframes.clear();
    std::vector<signed char> bytes = f.bytes();
    bytes.back() = -1;
    EXPECT_NE(read(bytes), "");
    EXPECT_TRUE(tablesEmpty());
}

TEST_F(QuadDataReaderTest, EveryTruncationIsRefused) {
    const std::vector<signed char> whole = sampleFile().bytes();
    // Runs from the empty file up to one byte short of the whole, so cuts inside a number, between
    // records and between sections are all tried.
    for (size_t length = 0; length < whole.size(); ++length) {
        QuadEffectManager fresh;
        ::testing::internal::CaptureStderr();
        frameworktest::loadQuadBytes(fresh, std::vector<signed char>(whole.begin(), whole.begin() + length));
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "length " << length;
        EXPECT_EQ(fresh.meshes().length + fresh.m_anims.length + fresh.m_blendModes.length, 0) << length;
    }
}

TEST_F(QuadDataReaderTest, ASecondFileIsRefusedAndTheFirstStays) {
    ASSERT_EQ(read(sampleFile().bytes()), "");
    // Comparing the pointer afterwards shows that the first file's player is the same object, not
    // one rebuilt with equal contents.
    const AnimPlayerQuad* player = quads.m_anims[0];
    const std::string printed = read(QuadFile{}.bytes());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(quads.meshes().length, 3);
    EXPECT_EQ(quads.m_anims[0], player);
}

TEST_F(QuadDataReaderTest, RespacksFileReadsBackAsItsDescription) {
    // Binary mode keeps the bytes as they are; text mode could translate line endings on some
    // platforms.
    std::ifstream file(VOSKET_RESPACK_QUADS, std::ios::binary);
    ASSERT_TRUE(file) << VOSKET_RESPACK_QUADS;
    const std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read(std::vector<signed char>(raw.begin(), raw.end())), "");

    std::ifstream expect(VOSKET_QUADS_EXPECT);
    ASSERT_TRUE(expect) << VOSKET_QUADS_EXPECT;
    int images = 0, regions = 0, groups = 0, meshes = 0, anims = 0;
    std::string line;
    // Each line of the description is a letter for the kind of record followed by its numbers.
    // Records of a kind come in table order, so a running counter per kind gives the index. Lines
    // with another letter, or none, are skipped.
    while (std::getline(expect, line)) {
        std::istringstream in(line);
        char kind = 0;
        in >> kind;
        // Every call consumes one number, so the order of the checks below must match the order on
        // the line. A number that is absent reads as 0.
        auto next = [&in] {
            long long v = 0;
            in >> v;
            return static_cast<int>(v);
        };
        if (kind == 'B') {
            EXPECT_EQ(quads.m_blendModes.length, next());
        } else if (kind == 'I') {
            // ASSERT leaves the test at once, which keeps a description longer than the table from
            // indexing past its end. The other kinds do the same.
            ASSERT_LT(images, quads.images().length);
            EXPECT_EQ(quads.images()[images++].m_resourceId, next());
        } else if (kind == 'R') {
            ASSERT_LT(regions, quads.m_textures.length);
            const QuadTexture& r = quads.m_textures[regions];
            EXPECT_EQ(r.m_imageIndex, next()) << "region " << regions;
            EXPECT_EQ(r.m_blend, next());
            // The description gives the filter as an index, while the record holds the engine's
            // constant, so the index is translated first.
            EXPECT_EQ(r.m_filter, QuadEffectManager::QUAD_FILTER[next()]);
            for (int field : {r.m_x, r.m_y, r.m_width, r.m_height})
                EXPECT_EQ(field, next()) << "region " << regions;
            ++regions;
        } else if (kind == 'G') {
            ASSERT_LT(groups, quads.groups().length);
            const QuadGroup& g = quads.groups()[groups];
            for (int field : {g.m_parent, static_cast<int>(g.m_visible), g.m_firstChild, g.m_childCount,
                              g.m_firstMesh, g.m_meshCount}) {
                EXPECT_EQ(field, next()) << "group " << groups;
            }
            ++groups;
        } else if (kind == 'M') {
            ASSERT_LT(meshes, quads.meshes().length);
            const QuadMesh& m = quads.meshes()[meshes];
            // The numbers are compared without scaling, so the description holds 16.16 values too.
            // No anchor is listed because it has already been worked into the centre.
            for (int field : {m.m_group, m.m_textureIndex, m.m_scope, m.m_layer, m.m_x, m.m_y, m.m_width,
                              m.m_height, m.m_rotation, m.m_alpha, static_cast<int>(m.m_visible)}) {
                EXPECT_EQ(field, next()) << "mesh " << meshes;
            }
            ++meshes;
        } else if (kind == 'A') {
            ASSERT_LT(anims, quads.m_anims.length);
            const AnimPlayerQuad& a = *quads.m_anims[anims];
            EXPECT_EQ(a.m_tag, next());
            const int attributes = next();
            ASSERT_EQ(a.m_attributes.length, attributes) << "animation " << anims;
            for (int k = 0; k < attributes; ++k) {
                // The description names the mesh by index and the player holds a pointer, so the
                // address of that table entry is compared.
                EXPECT_EQ(a.m_attributes[k].m_mesh, &quads.meshes()[next()]);
                EXPECT_EQ(a.m_attributes[k].m_attribute, next());
            }
            const int keyframes = next();
            ASSERT_EQ(a.m_keyDurations.length, keyframes) << "animation " << anims;
            for (int f = 0; f < keyframes; ++f) {
                // A keyframe is written as its duration and then one value for each attribute, so
                // the inner loop runs over attributes with the keyframe fixed.
                EXPECT_EQ(a.m_keyDurations[f], next());
                for (int k = 0; k < attributes; ++k) EXPECT_EQ(a.m_attributes[k].m_values[f], next());
            }
            ++anims;
        }
    }
    // The checks in the loop catch a description with too many records; these totals catch one
    // with too few.
    EXPECT_EQ(images, quads.images().length);
    EXPECT_EQ(regions, quads.m_textures.length);
    EXPECT_EQ(groups, quads.groups().length);
    EXPECT_EQ(meshes, quads.meshes().length);
    EXPECT_EQ(anims, quads.m_anims.length);
    // Keeps the test from passing on an almost empty file and description that happen to agree.
    EXPECT_GT(meshes, 400);
}

}  // namespace
