#pragma once

// Runs of the game's real program path, headless: the runtime asks for the game's MIDlet, which
// builds and starts the engine over the sample folder and runs the frame loop with the test
// scenes. Each test gets a base folder of its own (the sample's resources linked in, no data
// folder yet) and a PPS root of its own.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/QuadEffectManager.h"
#include "framework/ResourceManager.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/Program.h"
#include "tests/TestPaths.h"
#include "tests/engine/CapturedFrame.h"
#include "tests/engine/TestScenes.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/runtime/EAGLViewFixture.h"

namespace enginetest {

class ProgramRun : public WindowFixture {
protected:
    static inline const std::string kSampleFolder = std::string(VOSKET_RESPACK_DIR) + "/folder";

    void SetUp() override {
        WindowFixture::SetUp();
        unsetenv("VOSKET_HEADLESS");
        m_base = m_root + "/base";
        std::filesystem::create_directories(m_base);
        std::filesystem::create_directory_symlink(std::string(kSampleFolder) + "/app", m_base + "/app");
        midp::test::setBaseFolder(m_base.c_str());
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        TestScene::calls().clear();
        TestScene::setHook({});
        giveQuadPictures();
    }
    void TearDown() override {
        TestScene::setHook({});
        TestScene::loadingBody() = nullptr;
        midp::test::setBaseFolder(nullptr);
        // The options a run applied stay the process's: back to a new process's, so engines the
        // later tests make keep the wall clock (--fixed-step) and print no state trace.
        midp::applyProgramOptions(midp::ProgramOptions{});
        WindowFixture::TearDown();
    }

    // Runs the program headless (with --fixed-step unless m_fixedStep is cleared) for the given
    // frames and input script lines; its standard output goes to m_stdout.
    int run(int frames, const std::string& script, std::vector<std::string> extra = {}) {
        const std::string input = m_root + "/input.txt";
        std::ofstream(input) << script;
        std::vector<std::string> args = {"vosket",   "--headless",           "--pps-root", m_root,
                                         "--frames", std::to_string(frames), "--input",    input};
        if (m_fixedStep) args.push_back("--fixed-step");
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        int code = -1;
        m_stdout =
            captureStdout([&] { code = midp::runProgram(static_cast<int>(argv.size()), argv.data()); });
        return code;
    }

    // Gets the window layer ready for another run in this process, as a new process would find it.
    void prepareAnotherRun() {
        resetWindow();
        platform::screen::test::reset();
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        TestScene::calls().clear();
    }

    // The captured file of a frame (numbered as in the input script) in folder.
    static std::string capturedFile(const std::string& folder, int frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        return folder + name;
    }

    // The engine tests answer the quad layer's requests for pictures from a table of their own:
    // it gets every picture the sample quads.bin names, so the program draws its real quads.
    static void giveQuadPictures() {
        ResourceManager resources;
        QuadEffectManager quads;
        quads.loadQuadData(resources.loadBinaryFile(63));
        frameworktest::QuadEngine& pictures = frameworktest::resetQuadEngine();
        for (int i = 0; i < quads.images().length; ++i) {
            const int id = quads.images()[i].m_resourceId;
            if (!pictures.images.count(id)) pictures.images[id] = resources.loadM3GImage2D(id);
        }
    }

    // Makes the resource folder one of links to the sample's files, without the named ones.
    void linkResourcesWithout(const std::vector<std::string>& names) {
        const std::string res = "/app/native/res";
        std::filesystem::remove(m_base + "/app");
        std::filesystem::create_directories(m_base + res);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(kSampleFolder) + res)) {
            const std::string name = entry.path().filename().string();
            if (std::find(names.begin(), names.end(), name) == names.end())
                std::filesystem::create_symlink(entry.path(), m_base + res + "/" + name);
        }
    }
    std::string resourcePath(const std::string& name) const { return m_base + "/app/native/res/" + name; }

    // The options that capture the listed frames (as --capture-frames takes them) into the test's
    // capture folder.
    std::vector<std::string> captureFrames(const std::string& frames) const {
        return {"--capture", captureFolder(), "--capture-frames", frames};
    }
    std::string captureFolder() const { return m_root + "/capture"; }

    std::string m_base;
    std::string m_stdout;
    bool m_fixedStep = true;
};

}  // namespace enginetest
