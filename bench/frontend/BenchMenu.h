#pragma once

// The front-end benchmarks' engine: a fresh base folder that links the generated sample folder's
// resources and keeps the record stores written, and an engine prepared as the game's start
// leaves it for its first menu scene (tables, texts, settings, a new career, the quad layer, the
// resource cache and the loading screen's images), without sound.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/AppEngine.h"
#include "framework/ResourceManager.h"
#include "runtime/io/FileSystemTest.h"

namespace benchmenu {

struct MenuEngine {
    MenuEngine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vosket-menu-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        base = pattern;
        std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", base + "/app");
        std::filesystem::create_directory(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        ok = engine->loadTrackData() && engine->loadSplineData() && engine->loadCarData() &&
             engine->loadObjectData() && AppEngine::initAppearanceLibrary() && engine->loadTunershopData() &&
             engine->loadEventSectorData();
        if (!ok) return;
        engine->loadTextSDKStrings();
        engine->loadRMSAppSettings();
        engine->resetRMSGameData();
        engine->initWraps();
        engine->loadAnimManager3D();
        engine->m_quads.loadQuadData(engine->getResourceManager().loadBinaryFile(QUADS_RESOURCE));
        engine->initTempStringBuffers();
        engine->initCache();
        engine->loadImages(AppEngine::IMAGE_SET_LOADING);
    }
    ~MenuEngine() {
        if (engine && engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
        if (!base.empty()) std::filesystem::remove_all(base);
    }
    MenuEngine(const MenuEngine&) = delete;
    MenuEngine& operator=(const MenuEngine&) = delete;

    static constexpr int QUADS_RESOURCE = 63;  // quads.bin
    std::string base;
    AppEngine* engine = nullptr;
    bool ok = false;
};

}  // namespace benchmenu
