#pragma once

// Runs of the game's real program path, headless: the runtime asks for the game's MIDlet, which
// builds and starts the engine over the sample folder and runs the frame loop with the test
// scenes. Each test gets a base folder of its own (the sample's resources linked in, an empty data
// folder) and a PPS root with an empty navigator object.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/QuadEffectManager.h"
#include "framework/ResourceManager.h"
#include "platform/img/Img.h"
#include "runtime/io/FileSystemTest.h"
#include "runtime/program/Program.h"
#include "tests/engine/TestScenes.h"
#include "tests/framework/QuadEngineStubs.h"
#include "tests/runtime/EAGLViewFixture.h"

class ProgramRun : public WindowFixture {
protected:
    static constexpr const char* kSampleFolder = VOSKET_RESPACK_DIR "/folder";

    void SetUp() override {
        WindowFixture::SetUp();
        unsetenv("VOSKET_HEADLESS");
        m_base = m_root + "/base";
        std::filesystem::create_directories(m_base + "/data");
        std::filesystem::create_directory_symlink(std::string(kSampleFolder) + "/app", m_base + "/app");
        midp::test::setBaseFolder(m_base.c_str());
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
        enginetest::TestScene::calls().clear();
        giveQuadPictures();
    }
    void TearDown() override {
        midp::test::setBaseFolder(nullptr);
        WindowFixture::TearDown();
    }

    // Runs the program headless with a fixed step for the given frames and input script lines;
    // its standard output is kept in m_stdout. Returns the exit status.
    int run(int frames, const std::string& script, std::vector<std::string> extra = {}) {
        const std::string input = m_root + "/input.txt";
        std::ofstream(input) << script;
        std::vector<std::string> args = {"vosket",       "--headless", "--pps-root",
                                         m_root,         "--frames",   std::to_string(frames),
                                         "--fixed-step", "--input",    input};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        int code = -1;
        m_stdout =
            captureStdout([&] { code = midp::runProgram(static_cast<int>(argv.size()), argv.data()); });
        return code;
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

    // A captured frame as RGBA rows, top row first; empty when it was not captured.
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
        // 0xRRGGBB of a pixel (x from the left, y from the top).
        int rgb(int x, int y) const {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            return p[0] << 16 | p[1] << 8 | p[2];
        }
    };
    Frame frame(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", number);
        Frame out;
        platform::img::img_lib_t lib = nullptr;
        if (platform::img::img_lib_attach(&lib) != platform::img::IMG_ERR_OK) return out;
        platform::img::img_t img{};
        const std::string path = captureFolder() + name;
        if (platform::img::img_load_file(lib, path.c_str(), nullptr, &img) == platform::img::IMG_ERR_OK) {
            out.width = static_cast<int>(img.w);
            out.height = static_cast<int>(img.h);
            for (unsigned y = 0; y < img.h; ++y)
                out.rgba.insert(out.rgba.end(), img.data + y * img.stride,
                                img.data + y * img.stride + img.w * 4);
            std::free(img.data);
        }
        platform::img::img_lib_detach(lib);
        return out;
    }

    std::string m_base;
    std::string m_stdout;
};
