#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/io/FileSystemTest.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Image.h"
#include "tests/TestPaths.h"
#include "tests/support/ImageManifest.h"
#include "tests/support/TempDir.h"

// The generated test images as the resource folder: a fresh base folder whose
// "app/native/res" is the image folder of respack, for as long as the object lives.
class ImageResources {
public:
    static std::string imageFolder() { return std::string(VOSKET_RESPACK_DIR) + "/images"; }

    ImageResources() {
        if (!m_folder.made()) throw std::runtime_error("mkdtemp");
        m_base = m_folder.path();
        std::filesystem::create_directories(m_base + "/app/native");
        std::filesystem::create_directories(m_base + "/data");
        std::filesystem::create_directory_symlink(imageFolder(), m_base + "/app/native/res");
        midp::test::setBaseFolder(m_base.c_str());
    }
    ~ImageResources() { midp::test::setBaseFolder(nullptr); }
    ImageResources(const ImageResources&) = delete;
    ImageResources& operator=(const ImageResources&) = delete;

    std::string dataFolder() const { return m_base + "/data/"; }

    // A new image of the named resource (count 0), or null.
    static midp::Image* load(const char* name) {
        midp::String text(name);
        return midp::Image::createImage(&text);
    }

    // One probe of the image set: the picture position from the top left and the pixel that
    // the runtime's image holds there (0xRRGGBBAA, after the magenta key).
    struct Probe {
        std::string file;
        int x, y;
        uint32_t rgba;
    };
    static std::vector<Probe> probes() {
        std::vector<Probe> result;
        for (const ImageManifestProbe& p : readImageManifest(imageFolder()))
            result.push_back({p.file, p.x, p.y, p.image});
        return result;
    }

private:
    testsupport::TempDir m_folder{"images"};
    std::string m_base;
};
