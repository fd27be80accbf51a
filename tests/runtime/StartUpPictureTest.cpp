// What the 2D graphics and the images draw through the program's real start-up path: the test
// application's canvas paints shapes and images, and the captured frame is probed.

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EAGLViewFixture.h"
#include "ImageResources.h"
#include "TestApplication.h"
#include "platform/img/Img.h"
#include "platform/pps/Pps.h"
#include "platform/screen/ScreenTest.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/TextureDeletionQueue.h"
#include "runtime/program/Program.h"

namespace {

using Rgb = std::array<int, 3>;

// A frame captured by the screen layer, decoded.
struct Frame {
    // Starts zeroed, so data is null until a picture is loaded, and both at() and the destructor
    // accept that.
    platform::img::img_t picture{};
    explicit Frame(const std::string& path) {
        platform::img::img_lib_t lib = nullptr;
        platform::img::img_lib_attach(&lib);
        // A failed load is reported but does not stop the constructor; the test goes on with
        // whatever picture holds.
        EXPECT_EQ(platform::img::img_load_file(lib, path.c_str(), nullptr, &picture), 0) << path;
        platform::img::img_lib_detach(lib);
    }
    // The pixels belong to the Frame and outlive the library handle. A copy would free the same
    // block again, so pass a Frame by reference.
    ~Frame() { std::free(picture.data); }
    Rgb at(int x, int y) const {
        // A missing picture or a point outside it gives -1 in each channel instead of a read
        // beyond the buffer.
        if (picture.data == nullptr || x < 0 || y < 0 || x >= static_cast<int>(picture.w) ||
            y >= static_cast<int>(picture.h)) {
            return {-1, -1, -1};
        }
        // Rows are stride bytes apart, which may be more than four times the width. With a stride
        // of 4096, pixel (20, 20) starts at byte 20 * 4096 + 20 * 4 = 82000; its first three bytes
        // are red, green and blue.
        const unsigned char* p =
            picture.data + static_cast<size_t>(y) * picture.stride + static_cast<size_t>(x) * 4;
        return {p[0], p[1], p[2]};
    }
};

::testing::AssertionResult near(Rgb actual, Rgb expected) {
    for (int i = 0; i < 3; ++i) {
        // Up to 2 steps of rounding per channel are accepted: 253 passes for 255, 252 does not.
        if (std::abs(actual[i] - expected[i]) > 2) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") is not ("
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Adds to the window fixture a whole program run with a captured frame. Images must be loaded
// before the run, since the painter draws them during it, and they stay referenced until TearDown.
class StartUpPicture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Headless mode is to come from the command line of the run, not from the environment of
        // whoever starts the tests.
        unsetenv("VOSKET_HEADLESS");
        testapp::resetAppLog();
        ASSERT_TRUE(platform::pps::publish("/pps/services/navigator/control", ""));
    }
    void TearDown() override {
        // The images are released before the queue is emptied, so that textures queued by their
        // deletion are covered too. The callback discards the names: passed on to a later context,
        // they could hit textures that have nothing to do with these images.
        for (midp::Image* image : m_images) midp::DECREF(image);
        // The run's context is gone with its textures: their names mean nothing any more.
        m3g::glesDeleteRemovedTextures([](unsigned) {});
        WindowFixture::TearDown();
    }

    midp::Image* load(const char* name) {
        midp::Image* image = ImageResources::load(name);
        EXPECT_NE(image, nullptr) << name;
        midp::INCREF(image);
        m_images.push_back(image);
        return image;
    }

    // Runs the program headless for two frames and captures the last one.
    std::string runAndCapture() {
        const std::string folder = m_root + "/frames";
        // argv will point into these strings, so the vector must stay unchanged until runProgram
        // returns.
        std::vector<std::string> args = {"vosket",           "--headless", "--pps-root", m_root,
                                         "--frames",         "2",          "--capture",  folder,
                                         "--capture-frames", "last"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // Not a success value, so the check below also fails if the program never gets to return a
        // code.
        int code = -1;
        captureStdout([&] { code = midp::runProgram(static_cast<int>(argv.size()), argv.data()); });
        EXPECT_EQ(code, 0);
        const auto files = platform::screen::test::capturedFiles();
        // An empty string stands for no capture at all; the caller has to test for it before
        // decoding.
        return files.empty() ? std::string() : files.back();
    }

    ImageResources resources;
    std::vector<midp::Image*> m_images;
};

// Background of the upper 300 rows. A probe that finds it shows that nothing was drawn at that
// point.
constexpr Rgb kGrey{40, 40, 40};

TEST_F(StartUpPicture, ShapesAndImagesOfAPaintReachTheCapturedFrame) {
    midp::Image* sprite = load("size_100x30.png");  // left half red, right half green, bottom row blue
    midp::Image* keyed = load("magenta_key_rgb.png");
    // The order fixes the position: image i is drawn at x = 20 + 40 * i, and the probes below find
    // it by the same index.
    const char* decoded[] = {
        "palette8_trns.png", "palette4_odd.png", "palette1_magenta.png", "grey8_ramp.png",
        "grey2.png",         "grey16.png",       "grey_alpha8.png",      "interlaced_palette2.png"};
    std::vector<midp::Image*> row;
    for (const char* name : decoded) row.push_back(load(name));

    // Runs inside runAndCapture and captures this test's locals by reference, which works because
    // they outlive the run.
    testapp::appLog().painter = [&](midp::Graphics* g, int) {
        g->setColor(kGrey[0], kGrey[1], kGrey[2]);
        g->fillRect(0, 0, 1024, 300);
        g->setColor(0);
        g->fillRect(0, 300, 1024, 300);

        g->setColor(0xFF8000);
        g->fillRect(20, 20, 100, 50);
        g->setClip(200, 20, 50, 30);
        g->setColor(0x0000FF);
        // Deliberately larger than the clip: of x 180 to 379 and y 0 to 99, only x 200 to 249 and
        // y 20 to 49 may turn blue.
        g->fillRect(180, 0, 200, 100);
        // Opens the clip to the full screen again; the later shapes lie outside the small one and
        // would vanish.
        g->setClip(0, 0, 1024, 600);
        g->setColor(0xFFFFFF);
        g->drawLine(20, 120, 220, 120);
        g->drawLine(300, 100, 300, 200);
        g->setColor(0x00FF00);
        // The position is the centre, as the probes show: the half axes are 50 and 30, so (445,
        // 150) and (400, 177) are inside and (453, 150) is outside. (445, 175) lies within the
        // bounding box but not in the ellipse, as 0.81 + 0.69 exceeds 1.
        g->fillArc(400, 150, 100, 60, 0, 360);

        g->drawImage(sprite, 500, 50, 0);
        // Transform 2 mirrors left and right: the green half now begins at x 650, red ends at 749,
        // and the blue row stays at the bottom, y 79.
        g->drawRegion(sprite, 0, 0, 100, 30, 2, 650, 50, 0);
        g->drawImage(keyed, 500, 150, 0);
        // The step is 40 pixels, so a wider image would be partly covered by its neighbour. The
        // row lies on the black area, which the decoded colours need.
        for (size_t i = 0; i < row.size(); ++i) g->drawImage(row[i], 20 + static_cast<int>(i) * 40, 320, 0);
    };
    const std::string file = runAndCapture();
    ASSERT_FALSE(file.empty());
    const Frame frame(file);
    ASSERT_EQ(frame.picture.w, 1024u);

    struct Probe {
        const char* what;
        int x, y;
        Rgb colour;
    };
    // Many points sit on the last pixel inside an edge or the first one beyond it: the rectangle
    // covers x 20 to 119, so 119 is orange and 120 is grey.
    const Probe probes[] = {
        {"rectangle", 20, 20, {255, 128, 0}},
        {"rectangle", 119, 69, {255, 128, 0}},
        {"beside the rectangle", 120, 69, kGrey},
        {"clipped rectangle", 200, 20, {0, 0, 255}},
        {"clipped rectangle", 249, 49, {0, 0, 255}},
        {"outside the clip", 199, 30, kGrey},
        {"outside the clip", 250, 30, kGrey},
        {"outside the clip", 220, 50, kGrey},
        {"horizontal line", 120, 120, {255, 255, 255}},
        {"beside the line", 120, 123, kGrey},
        {"vertical line", 300, 150, {255, 255, 255}},
        {"arc centre", 400, 150, {0, 255, 0}},
        {"arc rim", 445, 150, {0, 255, 0}},
        {"arc rim", 400, 177, {0, 255, 0}},
        {"outside the arc", 453, 150, kGrey},
        {"outside the arc", 445, 175, kGrey},
        {"image, top left", 500, 50, {255, 0, 0}},
        {"image, top right", 599, 50, {0, 255, 0}},
        {"image, bottom row", 550, 79, {0, 0, 255}},
        {"mirrored image, top left", 650, 50, {0, 255, 0}},
        {"mirrored image, top right", 749, 50, {255, 0, 0}},
        {"mirrored image, bottom row", 700, 79, {0, 0, 255}},
        {"magenta is transparent", 500, 150, kGrey},
        {"white is white", 501, 150, {255, 255, 255}},
        {"FF01FF is not keyed", 500, 151, {255, 1, 255}},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(frame.at(p.x, p.y), p.colour)) << p.what << " at " << p.x << ", " << p.y;

    // Over black every pixel shows its decoded colour (colours are taken as premultiplied).
    int checked = 0;
    for (const auto& probe : ImageResources::probes()) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (probe.file != decoded[i]) continue;
            // The value is packed with red in the top byte and alpha in the lowest: 0xFF800040
            // gives 255, 128, 0, and the alpha is left out of the comparison.
            const Rgb expected{static_cast<int>(probe.rgba >> 24),
                               static_cast<int>((probe.rgba >> 16) & 0xFF),
                               static_cast<int>((probe.rgba >> 8) & 0xFF)};
            EXPECT_TRUE(near(frame.at(20 + static_cast<int>(i) * 40 + probe.x, 320 + probe.y), expected))
                << probe.file << " at " << probe.x << ", " << probe.y;
            ++checked;
        }
    }
    // Guards against a silent pass: if no probe matched a drawn file, the loop above would check
    // nothing.
    EXPECT_GT(checked, 100);
}

}  // namespace
