#pragma once

// The front-end benchmarks' engine: a fresh base folder that links the generated sample folder's
// resources and keeps the record stores written, and an engine started as the game starts it.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/loop/AppEngine.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/support/TempDir.h"

namespace benchmenu {

struct MenuEngine {
    MenuEngine() {
        if (!folder.made()) return;
        base = folder.path();
        std::filesystem::create_directory_symlink(VOSKET_RESPACK_DIR "/folder/app", base + "/app");
        std::filesystem::create_directory(base + "/data");
        midp::test::setBaseFolder(base.c_str());
        engine = AppEngine::createAppEngine(nullptr);
        engine->_incRef();
        // The game's start: tables, texts, settings, the career, the quad layer, the start-up
        // loading, the resource cache, the loading screen's images and the sound manager (the
        // null sound device); the front end it asks for is not built.
        ok = engine->start();
    }
    ~MenuEngine() {
        if (engine && engine->_decRef()) delete engine;
        midp::test::setBaseFolder(nullptr);
    }
    MenuEngine(const MenuEngine&) = delete;
    MenuEngine& operator=(const MenuEngine&) = delete;

    testsupport::TempDir folder{"menu-bench"};
    std::string base;
    AppEngine* engine = nullptr;
    bool ok = false;
};

}  // namespace benchmenu
