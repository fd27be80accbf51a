// The resource name table and the sound table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/ResourceManager.h"
#include "media/SoundFiles.h"
#include "tests/TestPaths.h"

namespace {

// Holds the static tables of ResourceManager against fixed samples, against the list the sample
// generator writes and against the files on disk. The name table has rows of fixed width, so row()
// stops at the first NUL or at the row's end and gives an empty string for a reserved row. The
// other tests build on that: an empty name means that no file and no size are expected. The tests
// only read the tables and can run in any order.
std::string row(int id) {
    const char* name = ResourceManager::RESOURCE_FILENAMES_LIST[id];
    return std::string(name, strnlen(name, ResourceManager::RESOURCE_NAME_SIZE));
}

TEST(ResourceTablesTest, NameTableRows) {
    // Checked at compile time: 662 rows of 63 bytes, 41706 in all. The literal 63 in the loop
    // below relies on it.
    static_assert(sizeof ResourceManager::RESOURCE_FILENAMES_LIST == 662 * 63);
    // Ids whose rows carry no name. The 8 of them leave 662 - 8 = 654 named rows, the count the
    // generator's list has to reach.
    const std::set<int> reserved{171, 181, 188, 212, 214, 235, 244, 391};
    std::set<std::string> names;
    for (int id = 0; id < ResourceManager::RESOURCE_COUNT; ++id) {
        SCOPED_TRACE(id);
        const char* bytes = ResourceManager::RESOURCE_FILENAMES_LIST[id];
        // Every row ends in NUL padding.
        size_t length = strnlen(bytes, ResourceManager::RESOURCE_NAME_SIZE);
        // strnlen answers 63 when it finds no NUL, so a smaller length proves that the row is
        // terminated.
        ASSERT_LT(length, 63u);
        // The whole tail has to be zero, not just the first byte after the name, so stray bytes
        // behind the terminator fail too.
        for (size_t i = length; i < 63; ++i) EXPECT_EQ(bytes[i], 0);
        // Works in both directions: a reserved row with a name fails, and so does an unnamed row
        // that is not in the set.
        EXPECT_EQ(length == 0, reserved.count(id) == 1);
        if (length) {
            // insert() reports false for a name already seen. Empty names stay out, since the
            // reserved rows would count as repeats of each other.
            EXPECT_TRUE(names.insert(row(id)).second) << "twice: " << row(id);
        }
    }
    // The longest name that fits: 62 characters and one NUL fill the 63 bytes.
    EXPECT_EQ(row(256).size(), 62u);
    EXPECT_EQ(row(256), "texture_menu_levelselect_icon_startpoint_completed_addglow.m3g");
    EXPECT_EQ(row(643), "hdr");
    const std::map<int, std::string> samples{{0, "version.bin"},
                                             {40, "color.bin"},
                                             {59, "objects.m3g"},
                                             {71, "texture_car_240sx.m3g"},
                                             {81, "texture_car_cop_mustang.m3g"},
                                             {82, "texture_car_firebird.m3g"},
                                             {323, "texture_QuickRace_palm_harbor_01_sprint.m3g"},
                                             {345, "texture_QuickRace_sunset_hills_08_sprint.m3g"},
                                             {423, "ui_garage.m3g"},
                                             {433, "causeway_chasedown_hector.bin"},
                                             {462, "sunsethills_sprint.bin"},
                                             {467, "sfx3d_police_horn.wav"},
                                             {612, "sfx_zonda_cruise_med.wav"},
                                             {613, "0font_large.rff"},
                                             {644, "tracks.bin"},
                                             {646, "Movie0203.m4v"},
                                             {661, "Movie19.m4v"}};
    for (const auto& [id, name] : samples) EXPECT_EQ(row(id), name) << id;
}

TEST(ResourceTablesTest, SoundIdsNameEverySoundRowOnce) {
    // The mapping is not a constant offset: sound 3 is row 463 + 3 = 466, but sound 46 is row 525
    // and sounds 51 and 52 are rows 475 and 474.
    const std::map<int, int> samples{{0, 463},  {1, 464},  {2, 465},  {3, 466},  {46, 525},
                                     {44, 526}, {50, 473}, {51, 475}, {52, 474}, {149, 609}};
    for (const auto& [sound, resource] : samples)
        EXPECT_EQ(ResourceManager::MEDIA_DATA_SETS[sound], resource) << sound;
    std::multiset<int> rows(ResourceManager::MEDIA_DATA_SETS, ResourceManager::MEDIA_DATA_SETS + 150);
    // Rows 463 to 612 are 150 ids and the table has 150 entries, so finding each id once also
    // proves that no entry points outside this range.
    for (int id = 463; id <= 612; ++id) EXPECT_EQ(rows.count(id), 1u) << id;
    EXPECT_STREQ(media::soundFileName(46), "sfx_game_skyline_cruise_hi.wav");
    EXPECT_EQ(media::soundFileName(150), nullptr);
    EXPECT_EQ(media::soundFileName(-1), nullptr);
}

TEST(ResourceTablesTest, LookupTables) {
    // Merged object ids: owner row and root index.
    struct Merged {
        int id, owner, root;
    };
    for (Merged m : {Merged{0x0103, 59, 3}, Merged{0x0007, 66, 7}, Merged{0x0200, 44, 0}}) {
        EXPECT_EQ(ResourceManager::getMergedM3GOwner(m.id), m.owner) << m.id;
        // The low byte is the root index and the next byte goes with the owner: 0x0103 leaves 3
        // once 0xFF00 is masked out, and its owner is row 59.
        EXPECT_EQ(m.id & ~0xFF00, m.root) << m.id;
    }
    // No owner belongs to 0x03 in the second byte, and the answer is then -1, as for a negative
    // id.
    EXPECT_EQ(ResourceManager::getMergedM3GOwner(0x0300), -1);
    EXPECT_EQ(ResourceManager::getMergedM3GOwner(-1), -1);

    const std::vector<int> imageSlots{7, 410, 60, 416, 417, 415, 418, 419, 420, 421, 422, 55, 65, 412};
    EXPECT_EQ(std::vector<int>(ResourceManager::IMAGE_RES_IDS, ResourceManager::IMAGE_RES_IDS + 14),
              imageSlots);
    for (int id : imageSlots) EXPECT_TRUE(row(id).ends_with(".png")) << id;

    EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[0], 8);
    EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[40], 738);
    for (int sound = 0; sound < ResourceManager::SOUND_COUNT; ++sound) {
        EXPECT_EQ(ResourceManager::MEDIA_DATA_FORMATS[sound], sound < 4 ? 1 : 4) << sound;
        EXPECT_EQ(ResourceManager::getSoundID(sound), ResourceManager::MEDIA_DATA_SETS[sound]);
    }
    EXPECT_EQ(ResourceManager::getSoundID(150), -1);
    EXPECT_EQ(ResourceManager::getSoundID(-1), -1);
}

// The sample generator's own name table (tools/respack/names.py), listed as "row name" lines for
// every row but the reserved ones: both tables agree on all 662 rows.
TEST(ResourceTablesTest, NameTableMatchesTheSampleGenerator) {
    std::ifstream list(VOSKET_RESPACK_NAMES);
    ASSERT_TRUE(list) << VOSKET_RESPACK_NAMES;
    std::map<int, std::string> generated;
    int id;
    std::string name;
    // Reading stops at the first line that does not parse, so a damaged list shows up as a count
    // below 654.
    while (list >> id >> name) {
        ASSERT_TRUE(id >= 0 && id < ResourceManager::RESOURCE_COUNT) << id;
        // A repeated id overwrites its earlier name, which makes the count below one of distinct
        // rows.
        generated[id] = name;
    }
    EXPECT_EQ(generated.size(), 654u);
    for (int r = 0; r < ResourceManager::RESOURCE_COUNT; ++r) {
        const auto it = generated.find(r);
        EXPECT_EQ(row(r), it == generated.end() ? std::string() : it->second) << r;
    }
}

// Every row holds the size of its file in the sample folder the build writes
// (build/<kind>/respack/folder); rows 0 and 40 the sizes of the version and colour tables, which
// the generator writes at those sizes.
TEST(ResourceTablesTest, SizesAreThoseOfTheSampleFolder) {
    const std::filesystem::path res = std::string(VOSKET_RESPACK_DIR) + "/folder/app/native/res";
    ASSERT_TRUE(std::filesystem::is_directory(res)) << res;
    for (int id = 0; id < ResourceManager::RESOURCE_COUNT; ++id) {
        // A reserved row has to hold size 0. It is not looked up on disk, because joining an empty
        // name to the folder would not name a file.
        long long expected = 0;
        if (!row(id).empty()) {
            std::error_code error;
            // With an error_code a missing file does not throw: file_size gives -1 after the cast,
            // and the loop goes on to report the remaining rows.
            expected = static_cast<long long>(std::filesystem::file_size(res / row(id), error));
            EXPECT_FALSE(error) << row(id);
        }
        EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[id], expected) << id << " " << row(id);
    }
}

}  // namespace
