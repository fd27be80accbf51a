// The cache of loaded 3D objects: slot choice and eviction by group, clearing, the typed getters,
// concurrent use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ResourceFolder.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "tests/support/GameStubs.h"

namespace {

using resourcetest::ResourceFolder;
using Objects = midp::array<m3g::Object3D*>;

constexpr int PERMANENT = ResourceManager::CACHE_FLAG_PERMANENT;

// The flags the cache asks for, by id; a test fills them before it loads. A resource can ask the
// cache for another resource while its own flags are read (see SecondLoaderKeepsTheStoredEntry).
int flagTable[ResourceManager::RESOURCE_COUNT];
ResourceManager* nestedManager = nullptr;
int nestedId = -1;

int tableFlags(int id) {
    if (id == nestedId && nestedManager) {
        ResourceManager* manager = nestedManager;
        nestedManager = nullptr;
        manager->cachedPreLoadM3GNode(id);
    }
    return flagTable[id];
}

// Ids of rows with names, from a given row up, skipping reserved rows.
std::vector<int> namedIds(int from, int count) {
    std::vector<int> ids;
    for (int id = from; static_cast<int>(ids.size()) < count; ++id) {
        if (ResourceManager::getFileName(id)) ids.push_back(id);
    }
    return ids;
}

class ResourceCache : public ::testing::Test {
protected:
    static constexpr int NODE = 432;   // wheels.m3g
    static constexpr int IMAGE = 408;  // texture_wheels_01.m3g
    static constexpr int MERGED = 59;  // objects.m3g, merge file 1

    ResourceFolder folder;
    ResourceManager resources;

    void SetUp() override {
        for (int& flags : flagTable) flags = 3;
        gamestubs::setCacheFlags(tableFlags);
        resources.setCacheGroupLimit(1, 12);
        resources.setCacheGroupLimit(2, 12);
        resources.setCacheGroupLimit(3, 100);
        folder.write(NODE, resourcetest::groupFirstScene());
        folder.write(IMAGE, resourcetest::imageFirstScene());
        folder.write(MERGED, resourcetest::mergedScene());
    }
    void TearDown() override { gamestubs::setCacheFlags(nullptr); }

    // Loads each id as a file (no file needed: a failed load is cached as well).
    void loadAll(const std::vector<int>& ids) {
        for (int id : ids) resources.cachedLoadM3GObject3D(id, ResourceManager::CACHE_KIND_FILE);
    }
    std::vector<int> slots() const {
        std::vector<int> ids;
        for (int slot = 0; slot < ResourceManager::CACHE_SLOTS; ++slot)
            ids.push_back(resources.cachedId(slot));
        return ids;
    }
    int slotOf(int id) const {
        for (int slot = 0; slot < ResourceManager::CACHE_SLOTS; ++slot) {
            if (resources.cachedId(slot) == id) return slot;
        }
        return -1;
    }
};

// A group at its limit gives up the slot after the one it filled last, wrapping round; the
// newcomer takes the first empty slot from the last filled one on. Neither a hit nor emptying a
// slot moves that position.
TEST_F(ResourceCache, FullGroupGivesUpItsOldestSlot) {
    std::vector<int> group1 = namedIds(100, 14);
    for (int id : group1) flagTable[id] = 1;
    std::vector<int> first12(group1.begin(), group1.begin() + 12);
    loadAll(first12);
    for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(resources.cachedId(slot), first12[slot]);
    loadAll({300});  // group 3, slot 12
    EXPECT_EQ(resources.cachedId(12), 300);

    loadAll({first12[0]});  // a hit leaves the entry as old as it was
    loadAll({group1[12]});  // evicts slot 0, takes slot 13
    EXPECT_EQ(resources.cachedId(0), -1);
    EXPECT_EQ(resources.cachedId(13), group1[12]);
    loadAll({group1[13]});  // evicts slot 1, takes slot 14
    EXPECT_EQ(resources.cachedId(1), -1);
    EXPECT_EQ(resources.cachedId(14), group1[13]);
    EXPECT_EQ(resources.cacheGroupCount(1), 12);

    resources.cacheUnload(14);
    EXPECT_EQ(resources.cacheGroupCount(1), 11);
    loadAll({group1[0]});  // below the limit: the first empty slot from slot 14 on
    EXPECT_EQ(resources.cachedId(14), group1[0]);
    EXPECT_EQ(resources.cacheGroupCount(1), 12);
}

TEST_F(ResourceCache, ClearEmptiesAGroupOrAllButThePermanentEntries) {
    const std::vector<int> permanent{5, 44, 59, 114, 408, 409, 432};
    const std::vector<int> byGroup[4] = {{}, namedIds(100, 5), namedIds(200, 5), namedIds(300, 5)};
    for (int id : permanent) flagTable[id] = PERMANENT;
    for (int g = 1; g <= 3; ++g) {
        for (int id : byGroup[g]) flagTable[id] = g;
    }
    struct Case {
        int group;
        std::vector<int> kept;  // groups whose entries stay besides the permanent ones
    };
    for (const Case& c : {Case{2, {1, 3}}, Case{1, {2, 3}}, Case{3, {1, 2}}, Case{0, {}}}) {
        SCOPED_TRACE(c.group);
        resources.cacheClear(0);
        for (int g = 1; g <= 3; ++g) loadAll(byGroup[g]);
        loadAll(permanent);
        resources.cacheClear(c.group);
        std::multiset<int> expected(permanent.begin(), permanent.end());
        for (int g : c.kept) expected.insert(byGroup[g].begin(), byGroup[g].end());
        std::multiset<int> cached;
        for (int id : slots()) {
            if (id != -1) cached.insert(id);
        }
        EXPECT_EQ(cached, expected);
        long long bytes = 0;
        for (int id : expected) bytes += ResourceManager::RESOURCE_FILESIZE_LIST[id];
        EXPECT_EQ(resources.cachedFileBytes(), bytes);
        for (int g = 1; g <= 3; ++g) {
            bool kept = std::find(c.kept.begin(), c.kept.end(), g) != c.kept.end();
            EXPECT_EQ(resources.cacheGroupCount(g), kept ? 5 : 0) << g;
        }
    }
}

// A miss with every slot taken: a slot of the newcomer's group by the same rule, else of group 3,
// 2, 1 in turn.
TEST_F(ResourceCache, FullCacheEvictsByGroup) {
    resources.setCacheGroupLimit(1, 100);
    resources.setCacheGroupLimit(2, 100);
    std::vector<int> ids = namedIds(69, 104);
    for (int i = 0; i < 7; ++i) flagTable[ids[i]] = PERMANENT;
    flagTable[ids[7]] = 2;
    for (int i = 8; i < 100; ++i) flagTable[ids[i]] = 3;
    flagTable[ids[100]] = 2;
    flagTable[ids[101]] = 1;
    flagTable[ids[102]] = PERMANENT;
    flagTable[ids[103]] = 2;
    loadAll(std::vector<int>(ids.begin(), ids.begin() + 100));
    ASSERT_EQ(resources.cacheGroupCount(3), 92);

    loadAll({ids[100]});  // group 2: its own oldest slot, 7
    EXPECT_EQ(resources.cachedId(7), ids[100]);
    loadAll({ids[101]});  // group 1 has none: group 3's oldest, slot 8
    EXPECT_EQ(resources.cachedId(8), ids[101]);
    loadAll({ids[102]});  // permanent: group 3's next, slot 9
    EXPECT_EQ(resources.cachedId(9), ids[102]);
    loadAll({ids[103]});  // group 2 again: slot 7 once more
    EXPECT_EQ(resources.cachedId(7), ids[103]);
    EXPECT_EQ(resources.cacheGroupCount(1), 1);
    EXPECT_EQ(resources.cacheGroupCount(2), 1);
    EXPECT_EQ(resources.cacheGroupCount(3), 90);
}

// The typed getters hand out nothing that is not of their kind, and nothing past the roots.
TEST_F(ResourceCache, GettersGiveNullForWhatIsNotTheirKind) {
    const int missing = 5;  // animrig_car.m3g: no file
    EXPECT_EQ(resources.cachedLoadM3GImage2D(NODE), nullptr) << "the first root is a group";
    EXPECT_EQ(resources.cachedLoadM3GNode(IMAGE), nullptr) << "the first root is an image";
    EXPECT_EQ(resources.cachedLoadM3GNode(missing), nullptr) << "a cached null";
    EXPECT_EQ(resources.cachedLoadMergedM3GNode(0x0101), nullptr) << "root 1 is an image";
    EXPECT_EQ(resources.cachedLoadMergedM3GNode(0x0103), nullptr) << "past the roots";
    EXPECT_EQ(resources.cachedLoadMergedM3GNode(0x0300), nullptr) << "no merge file 3";
    EXPECT_EQ(resources.cachedLoadMergedM3GNode(0x0000), nullptr) << "skydomes.m3g: an empty entry";
    EXPECT_EQ(resources.cachedLoadM3GNode(171), nullptr) << "a reserved row";

    // A hit returns what the first request stored, whatever kind the second asks for.
    resources.cachedPreLoadM3GTexture(IMAGE + 1);  // no file: one null
    EXPECT_EQ(resources.cachedLoadM3GObject3D(IMAGE + 1, ResourceManager::CACHE_KIND_FILE).length, 1);
    EXPECT_EQ(resources.cachedLoadM3GObject3D(0x42, ResourceManager::CACHE_KIND_FILE).length, 0);
    Objects whole = resources.cachedLoadM3GObject3D(MERGED, ResourceManager::CACHE_KIND_NODE);
    EXPECT_EQ(whole.length, 3) << "cached as a whole file above";
}

// Nodes are private duplicates; images carry a reference for the caller; holders of an emptied
// entry's array see nulls.
TEST_F(ResourceCache, HandedOutObjectsOutliveAClear) {
    m3g::Node* node = resources.cachedLoadM3GNode(NODE);
    ASSERT_NE(node, nullptr);
    Objects entry = resources.cachedLoadM3GObject3D(NODE, ResourceManager::CACHE_KIND_NODE);
    ASSERT_EQ(entry.length, 1);
    EXPECT_NE(entry[0], node);
    EXPECT_EQ(node->userID, 3);
    EXPECT_EQ(node->getRefCount(), 1);

    m3g::Image2D* image = resources.cachedLoadM3GImage2D(IMAGE);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRefCount(), 2);
    EXPECT_EQ(resources.cachedLoadM3GImage2D(IMAGE), image);
    midp::DECREF(image);

    m3g::Node* merged = resources.cachedLoadMergedM3GNode(0x0102);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->userID, 12);

    resources.cacheClear(0);
    EXPECT_EQ(entry[0], nullptr);
    EXPECT_EQ(node->getRefCount(), 1);
    EXPECT_EQ(node->userID, 3);
    EXPECT_EQ(image->getRefCount(), 1);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(merged->getRefCount(), 1);
    midp::DECREF(node);
    midp::DECREF(image);
    midp::DECREF(merged);
}

// A thread that loaded an id another thread stored meanwhile keeps the stored entry. Here the
// other load happens while the cache asks for the id's flags, after the miss.
TEST_F(ResourceCache, SecondLoaderKeepsTheStoredEntry) {
    nestedManager = &resources;
    nestedId = NODE;
    Objects outer = resources.cachedLoadM3GObject3D(NODE, ResourceManager::CACHE_KIND_NODE);
    nestedId = -1;
    Objects stored = resources.cachedLoadM3GObject3D(NODE, ResourceManager::CACHE_KIND_NODE);
    ASSERT_EQ(outer.length, 1);
    EXPECT_EQ(outer.data, stored.data);
    EXPECT_EQ(outer[0]->getRefCount(), 1);
    std::vector<int> cached = slots();
    EXPECT_EQ(std::count(cached.begin(), cached.end(), NODE), 1);
    EXPECT_EQ(resources.cacheGroupCount(3), 1);
}

// Loads, hits and clears from four threads, with evictions in small groups; afterwards every id
// is cached once at most and the group counts match the slots.
TEST_F(ResourceCache, FourThreadsLoadHitAndClear) {
    const std::vector<int> ids = namedIds(100, 40);
    for (size_t i = 0; i < ids.size(); ++i) {
        flagTable[ids[i]] = 1 + static_cast<int>(i % 3);
        folder.write(ids[i], i % 2 ? resourcetest::imageFirstScene() : resourcetest::groupFirstScene());
    }
    flagTable[MERGED] = PERMANENT;
    resources.setCacheGroupLimit(1, 4);
    resources.setCacheGroupLimit(2, 4);
    resources.setCacheGroupLimit(3, 6);

    auto worker = [&](int seed) {
        for (int round = 0; round < 150; ++round) {
            int id = ids[(static_cast<size_t>(round) * 7 + static_cast<size_t>(seed) * 13) % ids.size()];
            switch ((round + seed) % 4) {
                case 0:
                    midp::DECREF(resources.cachedLoadM3GNode(id));
                    break;
                case 1:
                    midp::DECREF(resources.cachedLoadM3GImage2D(id));
                    break;
                case 2:
                    midp::DECREF(resources.cachedLoadMergedM3GNode(0x0100 | (round % 3)));
                    break;
                default:
                    if (seed == 0 && round % 20 == 3) resources.cacheClear((round / 20) % 4);
                    resources.cachedLoadM3GObject3D(id, ResourceManager::CACHE_KIND_FILE);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int seed = 0; seed < 4; ++seed) threads.emplace_back(worker, seed);
    for (std::thread& t : threads) t.join();

    int counted[4] = {};
    std::set<int> seen;
    for (int id : slots()) {
        if (id == -1) continue;
        EXPECT_TRUE(seen.insert(id).second) << id;
        if (id != MERGED) ++counted[flagTable[id]];
    }
    for (int g = 1; g <= 3; ++g) EXPECT_EQ(resources.cacheGroupCount(g), counted[g]) << g;
    EXPECT_LE(counted[1], 4);
    EXPECT_LE(counted[3], 6);
}

}  // namespace
