#pragma once

#include <GLES/gl.h>
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/accel/AccelTest.h"
#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/device/EAGLView.h"
#include "runtime/device/WindowTest.h"
#include "tests/support/TempDir.h"

// A fresh screen layer, no window or display singletons (as in a fresh process) and an empty PPS
// root of its own for each window test.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.made());
        m_root = m_folder.path();
        resetWindow();
        platform::pps::setRoot(m_root);
        platform::screen::test::reset();
        platform::accel::test::reset();
    }
    void TearDown() override {
        resetWindow();
        platform::screen::test::reset();
        platform::pps::test::reset();
        platform::accel::test::reset();
    }

    // Destroys the window and display singletons. The GL driver keeps caches of drawn state in
    // its own globals; terminating the window's EGL display would unload the driver library with
    // them, and the leak checker would see them as leaks of an unknown module. Kept loaded, they
    // stay reachable as in a run.
    static void resetWindow() {
        dl_iterate_phdr(
            [](struct dl_phdr_info* info, size_t, void*) {
                const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
                const std::string suffix = "_dri.so";
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
        midp::test::resetWindow();
    }

    static std::string captureStdout(const std::function<void()>& body) {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        body();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    static std::string captureStderr(const std::function<void()>& body) {
        testing::internal::CaptureStderr();
        body();
        return testing::internal::GetCapturedStderr();
    }

    // Clears the current surface and reads the colour back at the corners and the centre.
    static void expectClearColourReadsBack() {
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (auto [x, y] : {std::pair{0, 0}, {1023, 599}, {512, 300}}) {
            unsigned char pixel[4] = {};
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            EXPECT_NEAR(pixel[0], 64, 1) << x << "," << y;
            EXPECT_NEAR(pixel[1], 128, 1) << x << "," << y;
            EXPECT_NEAR(pixel[2], 191, 1) << x << "," << y;
            EXPECT_EQ(pixel[3], 255) << x << "," << y;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    testsupport::TempDir m_folder{"view"};
    std::string m_root;
};
