#pragma once

// The engine over the generated sample folder (build/<kind>/respack/folder): one engine per test,
// released at its end. The runtime's base folder is a fresh temporary folder whose resource
// folder is the sample's (a link), so record stores the test saves land in its own empty data
// folder. Tests load what they need through the engine's own loaders, in the order the start-up
// uses.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/career/EngineThread.h"
#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "framework/Scene.h"
#include "runtime/io/FileSystemTest.h"
#include "tests/TestPaths.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/support/TempDir.h"

// Engine state that no engine operation sets yet, set by the tests.
class EngineTestAccess {
public:
    // Makes scene (null: none) the engine's current scene, counted; the one before is released.
    static void setScene(AppEngine& engine, Scene* scene) { midp::assignRef(engine.m_scene, scene); }
    // Makes media (not owned; null: none) the engine's sound manager.
    static void setMediaManager(AppEngine& engine, MediaManager* media) { engine.m_mediaManager = media; }
    // Makes jukebox (not owned; null: none) the engine's music jukebox.
    static void setJukebox(AppEngine& engine, JukeboxBGM* jukebox) { engine.m_jukebox = jukebox; }
    // Makes g3d (not owned; null: none) the engine's 3D graphics, as the start-up does.
    static void setGraphics3D(AppEngine& engine, m3g::Graphics3D* g3d) { engine.m_graphics3D = g3d; }
    // What isVideoPlaying answers from now on.
    static void setVideoPlaying(AppEngine& engine, bool playing) { engine.m_videoPlaying.store(playing); }
    // The text the last window opened with (recorded by the openers).
    static int windowTextId(const AppEngine& engine) { return engine.m_windowTextId; }
    // The story steps the message window shows.
    static const midp::array<CutsceneStep>& windowSteps(const AppEngine& engine) {
        return engine.m_windowSteps;
    }
    // The fade's direction as no fade operation leaves it (0: neither in nor out).
    static void setFadeDir(AppEngine& engine, int dir) { engine.m_fadeDir = dir; }
    // The scene change the engine carries out at its next update (-1: none) and its argument.
    static int requestedScene(const AppEngine& engine) { return engine.m_requestedScene; }
    static int requestedSceneArg(const AppEngine& engine) { return engine.m_requestedSceneArg; }
    // The car carousel's drawn offset and the menu indices of the cards it would draw now.
    static int carMenuOffset(const AppEngine& engine) { return engine.m_carMenuOffset; }
    static int carMenuCards(const AppEngine& engine, std::array<int, 4>& indices, int& selected) {
        int x = 0;
        return engine.carMenuCards(indices, x, selected);
    }
};

namespace enginetest {

// What the test version of frontEndQuickRaceCarChoiceOpen answers (FrontEndStubs.cpp).
extern std::atomic<bool> quickRaceCarChoiceOpen;
// What the test version of frontEndSceneMenuState answers (FrontEndStubs.cpp).
extern int sceneMenuState;

}  // namespace enginetest

// Base is the test class the fixture builds on (a GL context fixture for picture tests).
template <class Base>
class EngineFixtureOn : public Base {
public:
    static inline const std::string kSampleFolder = std::string(VOSKET_RESPACK_DIR) + "/folder";

protected:
    void SetUp() override {
        Base::SetUp();
        m_baseDir.emplace("engine");
        ASSERT_TRUE(m_baseDir->made());
        m_base = m_baseDir->path();
        std::filesystem::create_directory_symlink(std::string(kSampleFolder) + "/app", m_base + "/app");
        std::filesystem::create_directory(m_base + "/data");
        midp::test::setBaseFolder(m_base.c_str());
        m_engine = AppEngine::createAppEngine(nullptr);
        m_engine->_incRef();
    }
    void TearDown() override {
        if (m_engine->_decRef()) delete m_engine;
        m_engine = nullptr;
        midp::test::setBaseFolder(nullptr);
        m_baseDir.reset();
        Base::TearDown();
    }

    AppEngine& engine() { return *m_engine; }
    // The test's base folder (its resource folder is app/native/res under it).
    const std::string& baseFolder() const { return m_base; }
    // The file of a record store in the test's data folder.
    std::string dataFile(const std::string& store) const { return m_base + "/data/" + store; }

    // The path of a resource file in the test's resource folder.
    std::string resourcePath(const std::string& name) const { return m_base + "/app/native/res/" + name; }
    // Makes the resource folder one of links to the sample's files, without the named ones.
    void removeResources(std::initializer_list<std::string> names) {
        const std::string res = "/app/native/res";
        std::filesystem::remove(m_base + "/app");
        std::filesystem::create_directories(m_base + res);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(kSampleFolder) + res)) {
            const std::string name = entry.path().filename().string();
            if (std::find(names.begin(), names.end(), name) == names.end())
                std::filesystem::create_symlink(entry.path(), m_base + res + "/" + name);
        }
    }

    // The stores as the start-up loads them (saves may write them from then on), without the saves
    // the loads ask for: with none stored, the construction's settings and a new career.
    void loadStores() {
        engine().loadRMSAppSettings();
        engine().loadRMSGameData();
        engine().getSaver()->m_saveSettings = false;
        engine().getSaver()->m_saveGameData = false;
    }
    // The language's texts, the text wraps and the pool of text buffers, as the start-up leaves
    // them.
    void loadTexts() {
        engine().loadTextSDKStrings();
        engine().initWraps();
        engine().initTempStringBuffers();
    }
    // The first sample track whose laps count at the wrap, as the current track.
    void loadCircuitTrack() {
        for (int t = 0; t < engine().getNumTracks(); ++t) {
            if (engine().getTrackFlags(t) & AppEngine::TRACK_FLAG_COUNT_LAPS) {
                engine().loadTrack(t);
                return;
            }
        }
    }
    // A new career driving the first car.
    void newCareerInFirstCar() {
        engine().resetRMSGameData();
        engine().rmsSetActiveCarIndex(0);
    }

    // The sample quads.bin (resource 63) read into the engine's quad layer, and the given groups
    // loaded with their pictures from the sample folder (loading a group loads its child groups:
    // the pictures of the whole subtree are known first).
    void loadSampleQuads(std::initializer_list<int> groups) {
        ResourceManager resources;
        QuadEffectManager& quads = engine().m_quads;
        quads.loadQuadData(resources.loadBinaryFile(63));
        frameworktest::resetQuadEngine();
        for (int group : groups) {
            std::vector<int> subtree{group};
            for (size_t i = 0; i < subtree.size(); ++i) {
                const QuadGroup& g = quads.groups()[subtree[i]];
                for (int m = g.m_firstMesh; m < g.m_firstMesh + g.m_meshCount; ++m)
                    loadSampleRegionPicture(quads.meshes()[m].m_textureIndex);
                for (int c = g.m_firstChild; c < g.m_firstChild + g.m_childCount; ++c) subtree.push_back(c);
            }
            quads.loadQuads(group);
        }
    }
    // The picture of a texture region of the loaded quads, from the sample folder, for meshes the
    // test retextures.
    void loadSampleRegionPicture(int texture) {
        QuadEffectManager& quads = engine().m_quads;
        frameworktest::QuadEngine& pictures = frameworktest::quadEngine();
        const int id = quads.images()[quads.m_textures[texture].m_imageIndex].m_resourceId;
        if (!pictures.images.count(id)) pictures.images[id] = ResourceManager().loadM3GImage2D(id);
    }

private:
    AppEngine* m_engine = nullptr;
    std::optional<testsupport::TempDir> m_baseDir;  // made again by a SetUp after a TearDown
    std::string m_base;
};

using EngineFixture = EngineFixtureOn<::testing::Test>;
