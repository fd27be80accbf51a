// libFuzzer target: the appearance library file over arbitrary bytes, built for three cars, then
// every entry dresses a small tree as the game's helpers do (shared, per car, unique, by object
// blending, textured, fogged) and the library is flushed. A refused file keeps the library it
// replaces; a taken one has exactly 41 entries. Run with -close_fd_mask=2: every refused file
// prints its line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/CacheFlags.h"
#include "framework/ResourceManager.h"
#include "m3g/Appearance.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Mesh.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/MIDlet.h"
#include "tests/support/TempDir.h"

// No game: the runtime asks for none, and the resource cache (not used here) for no flags.
midp::MIDlet* implementation_getMIDlet() {
    return nullptr;
}
int engineCacheFlags(int) {
    return 0;
}

namespace {

// A base folder of its own whose resource 6 each input rewrites, and the engine over it.
struct Folder {
    testsupport::TempDir dir{"appearance-library-fuzz"};
    std::string file;
    AppEngine* engine = nullptr;

    Folder() {
        if (!dir.made()) std::abort();
        std::string res = dir / "app";
        if (mkdir(res.c_str(), 0700) != 0 || mkdir((res += "/native").c_str(), 0700) != 0 ||
            mkdir((res += "/res").c_str(), 0700) != 0) {
            std::abort();
        }
        file = res + "/" + ResourceManager::getFileName(6);
        midp::test::setBaseFolder(dir.c_str());
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
    }
};

// A group holding a mesh with an appearance and one without.
m3g::Group* smallTree() {
    auto* root = new m3g::Group();
    root->addChild(new m3g::Mesh(nullptr, nullptr, new m3g::Appearance()));
    root->addChild(new m3g::Mesh(nullptr, nullptr, nullptr));
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    {
        std::ofstream out(folder.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int before = AppEngine::getAppearanceLibrarySize();
    bool taken = AppEngine::initAppearanceLibrary(3);
    int after = AppEngine::getAppearanceLibrarySize();
    if (taken ? after != 41 : after != before) std::abort();

    auto* fog = new m3g::Fog();
    fog->_incRef();
    for (int i = -1; i <= after; ++i) {
        m3g::Group* tree = smallTree();
        tree->_incRef();
        AppEngine::helperApplyAppearance(tree, i);
        AppEngine::helperApplyCarAppearance(tree, i, 2);
        AppEngine::helperApplyUniqueAppearance(tree, i);
        AppEngine::helperApplyObjectAppearance(tree);
        AppEngine::helperApplyFog(tree, fog);
        AppEngine::helperApplyTexture(tree, static_cast<m3g::Texture2D*>(nullptr));
        AppEngine::helperCommitMesh(tree);
        midp::DECREF(tree);
    }
    midp::DECREF(fog);
    AppEngine::flushAppearanceLibrary();
    return 0;
}
