#pragma once

// A resource folder of the tests' own: a fresh temporary base folder whose app/native/res/ takes
// files by resource id, made the runtime's base folder for the fixture's life; and the small
// scene files the loader and cache tests put in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/ResourceManager.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/m3g/LoaderTestSupport.h"
#include "tests/support/TempDir.h"

namespace resourcetest {

class ResourceFolder {
public:
    ResourceFolder() {
        base_ = folder_.path();
        std::filesystem::create_directories(base_ / "app/native/res");
        midp::test::setBaseFolder(base_.c_str());
    }
    ~ResourceFolder() { midp::test::setBaseFolder(nullptr); }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    std::filesystem::path pathOf(int id) const {
        return base_ / "app/native/res" / ResourceManager::RESOURCE_FILENAMES_LIST[id];
    }
    void write(int id, const std::vector<signed char>& bytes) const {
        std::ofstream out(pathOf(id), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void copy(int id, const std::filesystem::path& from) const {
        std::filesystem::copy_file(from, pathOf(id), std::filesystem::copy_options::overwrite_existing);
    }

private:
    testsupport::TempDir folder_{"res"};
    std::filesystem::path base_;
};

// Scene files with user IDs: roots in file order.
//
// groupFirst: a group (userID 3), an image (4), a group (5); both groups hold the same animation
// track, so the track's count tells whether the second group still lives.
inline std::vector<signed char> groupFirstScene() {
    using namespace loadertest;
    auto groupWithTrack = [](int userID) { return node(userID, -1, {2}).refs({}); };
    return scene({object(m3g::ClassID::ANIMATION_TRACK, track(2, 0, 0, 275)),
                  object(m3g::ClassID::GROUP, groupWithTrack(3)),
                  object(m3g::ClassID::IMAGE_2D, image(4, 2, 2)),
                  object(m3g::ClassID::GROUP, groupWithTrack(5))})
        .data;
}
// imageFirst: an image (userID 2, 4 x 2 pixels), then a group (3).
inline std::vector<signed char> imageFirstScene() {
    using namespace loadertest;
    return scene({object(m3g::ClassID::IMAGE_2D, image(2, 4, 2)), object(m3g::ClassID::GROUP, group(3, {}))})
        .data;
}
// merged: independent roots, a group (userID 10), an image (11), a group (12).
inline std::vector<signed char> mergedScene() {
    using namespace loadertest;
    return scene({object(m3g::ClassID::GROUP, group(10, {})), object(m3g::ClassID::IMAGE_2D, image(11, 1, 1)),
                  object(m3g::ClassID::GROUP, group(12, {}))})
        .data;
}

}  // namespace resourcetest
