// The resource loaders: ids to streams, images and the roots of scene files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "ResourceFolder.h"
#include "framework/ResourceManager.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/io/InputStream.h"
#include "runtime/lcdui/Image.h"
#include "tests/TestPaths.h"
#include "tests/support/TempDir.h"

namespace {

using resourcetest::ResourceFolder;

constexpr int MODEL = 432;    // wheels.m3g
constexpr int TEXTURE = 408;  // texture_wheels_01.m3g
constexpr int PICTURE = 60;   // padlock.png

class ResourceLoaders : public ::testing::Test {
protected:
    ResourceFolder folder;
    ResourceManager resources;
};

TEST_F(ResourceLoaders, GroupFirstFileGivesItsGroupAndDestroysTheOtherRoots) {
    folder.write(MODEL, resourcetest::groupFirstScene());

    midp::array<m3g::Object3D*> roots = resources.loadM3GFile(MODEL);
    ASSERT_EQ(roots.length, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(roots[i]->getRefCount(), 1) << i;
    for (int i = 2; i >= 0; --i) midp::DECREF(roots[i]);

    m3g::Node* node = resources.loadM3GNode(MODEL);
    ASSERT_NE(m3g::m3g_cast<m3g::Group>(node), nullptr);
    EXPECT_EQ(node->userID, 3);
    EXPECT_EQ(node->getRefCount(), 1);
    // The second group, which shared the track, is gone.
    EXPECT_EQ(node->getAnimationTrack(0)->getRefCount(), 1);
    midp::DECREF(node);

    EXPECT_EQ(resources.loadM3GImage2D(MODEL), nullptr);
}

TEST_F(ResourceLoaders, ImageFirstFileGivesItsImageAndNoNode) {
    folder.write(TEXTURE, resourcetest::imageFirstScene());

    m3g::Image2D* image = resources.loadM3GImage2D(TEXTURE);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->userID, 2);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getRefCount(), 1);
    midp::DECREF(image);

    // The first root is no node: not handed out as one.
    EXPECT_EQ(resources.loadM3GNode(TEXTURE), nullptr);
}

// Ids outside the table, reserved rows and missing files load nothing.
TEST_F(ResourceLoaders, NothingLoadsForBadIdsAndMissingFiles) {
    for (int id : {-1, 662, 100000, 171, 391, MODEL, PICTURE}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(resources.loadBinaryFile(id), nullptr);
        EXPECT_EQ(resources.loadImage(id), nullptr);
        EXPECT_EQ(resources.loadM3GFile(id).length, 0);
        EXPECT_EQ(resources.loadM3GNode(id), nullptr);
        EXPECT_EQ(resources.loadM3GImage2D(id), nullptr);
    }
    EXPECT_EQ(ResourceManager::getFileName(171), nullptr);
    EXPECT_STREQ(ResourceManager::getFileName(643), "hdr");
}

// A scene file that cannot be had is named in one line that says why; a readable one that is no
// scene file is named by the loader's line.
TEST_F(ResourceLoaders, AnUnloadableSceneFileIsNamedInOneLine) {
    const std::string res = folder.pathOf(MODEL).parent_path().string() + "/";
    std::filesystem::create_directory(folder.pathOf(TEXTURE));
    folder.write(5, {1, 2, 3});  // animrig_car.m3g
    const std::pair<int, std::string> cases[] = {
        {MODEL, "wheels.m3g: missing from " + res + "\n"},
        {TEXTURE, "texture_wheels_01.m3g: is a folder, not a file\n"},
        {5, "m3g::Loader: animrig_car.m3g: not a scene file\n"},
    };
    for (const auto& [id, line] : cases) {
        testing::internal::CaptureStdout();
        bool said = false;
        EXPECT_EQ(resources.loadM3GFile(id, &said).length, 0);
        EXPECT_TRUE(said) << id;
        // (The short read of the stream prints its own trace line first.)
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(printed.ends_with(line)) << printed;
        const std::string name = ResourceManager::getFileName(id);
        EXPECT_EQ(printed.find(name), printed.rfind(name)) << "named once: " << printed;
    }
}

TEST_F(ResourceLoaders, StreamAndPictureOfARow) {
    folder.write(0, {0, 0, 0, 1, 0, 0, 0, 2});  // version.bin
    midp::InputStream* stream = resources.loadBinaryFile(0);
    ASSERT_NE(stream, nullptr);
    midp::INCREF(stream);
    EXPECT_EQ(stream->available(), 8);
    midp::DECREF(stream);

    folder.copy(PICTURE, std::string(VOSKET_RESPACK_DIR) + "/images/solid_red_rgb.png");
    midp::Image* image = resources.loadImage(PICTURE);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->getWidth(), 0);
    midp::INCREF(image);
    midp::DECREF(image);
}

// The sample folder the build writes (build/<kind>/respack/folder): every named row opens, every
// texture row (69-409) holds an image first, every other scene file a node, every picture decodes.
class SampleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        midp::test::setBaseFolder((std::string(VOSKET_RESPACK_DIR) + "/folder").c_str());
    }
    void TearDown() override { midp::test::setBaseFolder(nullptr); }
    ResourceManager resources;
};

TEST_F(SampleFolder, EveryRowLoads) {
    int scenes = 0, pictures = 0;
    for (int id = 0; id < ResourceManager::RESOURCE_COUNT; ++id) {
        const char* name = ResourceManager::getFileName(id);
        if (!name) continue;
        SCOPED_TRACE(name);
        midp::InputStream* stream = resources.loadBinaryFile(id);
        ASSERT_NE(stream, nullptr);
        midp::INCREF(stream);
        EXPECT_EQ(stream->available(), ResourceManager::RESOURCE_FILESIZE_LIST[id]);
        midp::DECREF(stream);
        std::string file = name;
        if (file.ends_with(".m3g")) {
            ++scenes;
            if (id == 6) {
                // The appearance library: its roots are appearances, not nodes.
                midp::array<m3g::Object3D*> roots = resources.loadM3GFile(id);
                EXPECT_EQ(roots.length, 33);
                for (int i = 0; i < roots.length; ++i)
                    EXPECT_NE(dynamic_cast<m3g::Appearance*>(roots[i]), nullptr);
                for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
                continue;
            }
            m3g::Object3D* first = nullptr;
            if (id >= 69 && id <= 409) {
                first = resources.loadM3GImage2D(id);
            } else {
                first = resources.loadM3GNode(id);
            }
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->getRefCount(), 1);
            midp::DECREF(first);
        } else if (file.ends_with(".png")) {
            ++pictures;
            midp::Image* image = resources.loadImage(id);
            ASSERT_NE(image, nullptr);
            EXPECT_GT(image->getWidth(), 0);
            midp::INCREF(image);
            midp::DECREF(image);
        }
    }
    EXPECT_GT(scenes, 350);
    EXPECT_GT(pictures, 30);
}

}  // namespace

// The line for a missing resource folder gives a command that makes one from where the game runs
// (the player's working folder, not the project's): its generator is found from there.
TEST(ResourceFolderProblem, ItsCommandWorksFromTheGamesFolder) {
    testsupport::TempDir dir("nores");
    ASSERT_TRUE(dir.made());
    const char* folder = dir.c_str();
    midp::test::setBaseFolder(folder);
    const std::string line = ResourceManager::folderProblem();
    midp::test::setBaseFolder(nullptr);
    const std::string marker = "make one with scripts/run, or with ";
    const size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos) << line;
    std::string command = line.substr(at + marker.size());
    const std::string ending = " folder " + std::string(folder);
    ASSERT_GT(command.size(), ending.size()) << line;
    ASSERT_EQ(command.substr(command.size() - ending.size()), ending) << line;
    // The same command with the generator's own help in place of its work: it runs when the
    // generator's module is found.
    command.replace(command.size() - ending.size(), ending.size(), " folder --help");
    const std::string shell = "cd " + std::string(folder) + " && " + command + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(shell.c_str()), 0) << command;
}
