#pragma once

// The engine over the generated sample folder (build/<kind>/respack/folder), made the runtime's
// base folder for the fixture's life: one engine per test, released at its end. Tests load what
// they need through the engine's own loaders, in the order the start-up uses.

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/AppEngine.h"
#include "framework/ResourceManager.h"
#include "framework/Scene.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/framework/QuadEngineStubs.h"

// Engine state that no engine operation sets yet, set by the tests.
class EngineTestAccess {
public:
    // Makes scene (null: none) the engine's current scene, counted; the one before is released.
    static void setScene(AppEngine& engine, Scene* scene) { midp::assignRef(engine.m_scene, scene); }
    // Makes media (not owned; null: none) the engine's sound manager.
    static void setMediaManager(AppEngine& engine, MediaManager* media) { engine.m_mediaManager = media; }
};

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

    // The sample quads.bin (resource 63) read into the engine's quad layer, and the given groups
    // loaded with their pictures from the sample folder.
    void loadSampleQuads(std::initializer_list<int> groups) {
        ResourceManager resources;
        QuadEffectManager& quads = engine().m_quads;
        quads.loadQuadData(resources.loadBinaryFile(63));
        frameworktest::QuadEngine& pictures = frameworktest::resetQuadEngine();
        for (int group : groups) {
            const QuadGroup& g = quads.groups()[group];
            for (int m = g.m_firstMesh; m < g.m_firstMesh + g.m_meshCount; ++m) {
                const QuadTexture& region = quads.m_textures[quads.meshes()[m].m_textureIndex];
                const int id = quads.images()[region.m_imageIndex].m_resourceId;
                if (!pictures.images.count(id)) pictures.images[id] = resources.loadM3GImage2D(id);
            }
            quads.loadQuads(group);
        }
    }

private:
    AppEngine* m_engine = nullptr;
};
