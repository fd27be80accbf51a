#pragma once

// The frames a program run captured, read back for probe pixels.

#include <array>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/img/Img.h"

namespace enginetest {

using Rgb = std::array<int, 3>;

// A frame captured by the screen layer (--capture), decoded.
struct CapturedFrame {
    platform::img::img_t picture{};
    explicit CapturedFrame(const std::string& path) {
        platform::img::img_lib_t lib = nullptr;
        platform::img::img_lib_attach(&lib);
        EXPECT_EQ(platform::img::img_load_file(lib, path.c_str(), nullptr, &picture), 0) << path;
        platform::img::img_lib_detach(lib);
    }
    ~CapturedFrame() { std::free(picture.data); }
    CapturedFrame(const CapturedFrame&) = delete;
    CapturedFrame& operator=(const CapturedFrame&) = delete;
    // The pixel's RGB; -1s outside the picture (or when it could not be read).
    Rgb at(int x, int y) const {
        if (picture.data == nullptr || x < 0 || y < 0 || x >= static_cast<int>(picture.w) ||
            y >= static_cast<int>(picture.h))
            return {-1, -1, -1};
        const unsigned char* p =
            picture.data + static_cast<size_t>(y) * picture.stride + static_cast<size_t>(x) * 4;
        return {p[0], p[1], p[2]};
    }
};

}  // namespace enginetest
