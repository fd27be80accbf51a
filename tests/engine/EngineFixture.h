#pragma once

// The engine over the generated sample folder (build/<kind>/respack/folder), made the runtime's
// base folder for the fixture's life: one engine per test, released at its end. Tests load what
// they need through the engine's own loaders, in the order the start-up uses.

#include <gtest/gtest.h>

#include "engine/AppEngine.h"
#include "runtime/io/FileSystemTest.h"

class EngineFixture : public ::testing::Test {
public:
    static constexpr const char* kSampleFolder = VOSKET_RESPACK_DIR "/folder";

protected:
    void SetUp() override {
        midp::test::setBaseFolder(kSampleFolder);
        m_engine = AppEngine::createAppEngine(nullptr);
        m_engine->_incRef();
    }
    void TearDown() override {
        if (m_engine->_decRef()) delete m_engine;
        m_engine = nullptr;
        midp::test::setBaseFolder(nullptr);
    }

    AppEngine& engine() { return *m_engine; }

private:
    AppEngine* m_engine = nullptr;
};
