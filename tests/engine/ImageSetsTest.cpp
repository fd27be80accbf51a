// The engine's image sets over the sample images, and its cache flags over the sample car table.
#include <algorithm>
#include <set>
#include <string>

#include "framework/AnimationManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/framework/AnimationData.h"

namespace {

// Loads and unloads image sets by their bit masks and compares the ids found in AnimationManager's
// slots with the ids expected after each step. The slots are reached through static calls, so the
// steps build on one another and each test ends by unloading what it loaded. The cache flag test
// needs the car table loaded first, as it takes some of its ids from car 0.
class ImageSetsTest : public EngineFixture {
protected:
    // The resource ids whose image slot holds an image.
    static std::set<int> loaded() {
        std::set<int> ids;
        for (int slot = 0; slot < ResourceManager::IMAGE_RES_COUNT; ++slot) {
            // A slot is only an index; IMAGE_RES_IDS turns it into the resource id that the tests
            // compare.
            if (AnimationManager::getImage(slot)) ids.insert(ResourceManager::IMAGE_RES_IDS[slot]);
        }
        return ids;
    }
};

const std::set<int> kPortraits = {415, 416, 417, 418, 419, 420, 421, 422};

// Takes the set by value, so kPortraits itself stays as it is.
std::set<int> with(std::set<int> ids, std::initializer_list<int> more) {
    ids.insert(more);
    return ids;
}

TEST_F(ImageSetsTest, SetsLoadAndUnloadTheirRows) {
    engine().loadImages(AppEngine::IMAGE_SET_LOADING);
    EXPECT_EQ(loaded(), std::set<int>{55});
    // The two masks are joined in one call, and 55 from the call before must still be there:
    // loading adds to what is held.
    engine().loadImages(AppEngine::IMAGE_SET_PORTRAITS | AppEngine::IMAGE_SET_PADLOCK);
    EXPECT_EQ(loaded(), with(kPortraits, {55, 60}));
    // The race's end keeps the portraits only.
    engine().unloadSceneGame();
    EXPECT_EQ(loaded(), kPortraits);
    engine().unloadImages(AppEngine::IMAGE_SET_PORTRAITS);
    EXPECT_TRUE(loaded().empty());
}

TEST_F(ImageSetsTest, AnIdTheAnimationDataDoesNotTakeIsReportedOnce) {
    const long long rows[][2] = {{9999, 1}, {60, 1}, {-1, 0}};
    testing::internal::CaptureStdout();
    ResourceManager resources;
    AppEngine::loadImageRows(resources, rows, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // One newline stands for one message, so this also fails if the row with -1 is reported.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("9999"), std::string::npos) << out;
    EXPECT_EQ(loaded(), std::set<int>{60});
    // The padlock set holds the same id 60 that the row loaded, so unloading it empties that slot.
    engine().unloadImages(AppEngine::IMAGE_SET_PADLOCK);
}

using CacheFlagsTest = EngineFixture;

TEST_F(CacheFlagsTest, FlagsFollowTheTableInOrderOverTheCarTable) {
    ASSERT_TRUE(engine().loadCarData());
    AppEngine& e = engine();
    ASSERT_GT(e.getNumCars(), 0);
    const int texture = e.getCarTextureResID(0);
    const int bodykit = e.getCarTextureBodykitResID(0);
    const int owner = ResourceManager::getMergedM3GOwner(e.getCarMeshChassisResID(0));
    // With an owner of -1 the chassis row below would ask for flags 2 on the very id that the last
    // row expects to give 3.
    ASSERT_NE(owner, -1);
    struct Case {
        const char* name;
        int id;
        int flags;
    };
    const Case cases[] = {
        {"animrig_car.m3g", 5, 0x10},     {"fx.m3g", 44, 0x10},           {"objects.m3g", 59, 0x10},
        {"car texture sheet", 114, 0x10}, {"wheels 1", 408, 0x10},        {"wheels 2", 409, 0x10},
        {"wheels.m3g", 432, 0x10},        {"a car texture", texture, 1},  {"a body-kit texture", bodykit, 1},
        {"a chassis file", owner, 2},     {"the loading picture", 55, 3}, {"no such id", -1, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(e.getCacheFlags(c.id), c.flags) << c.name << " " << c.id;
}

}  // namespace
