// A cutscene as a headless run shows it: the video player on the GStreamer renderer over the
// game's window, and the frame capture of that window.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "media/Manager.h"
#include "media/RendererPlayers.h"
#include "platform/img/Img.h"
#include "platform/mmr/MmrTest.h"
#include "platform/screen/Capture.h"
#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "runtime/device/WindowTest.h"
#include "runtime/lang/String.h"
#include "tests/TestPaths.h"
#include "tests/support/GLDriverEnd.h"
#include "tests/support/MediaManifest.h"

namespace {

const std::string kMedia = std::string(VOSKET_RESPACK_DIR) + "/media/";

class VideoCapture : public mediatest::MediaTest {};

TEST_F(VideoCapture, TheTitleCardOfAPlayingVideoReachesTheCapturedFrame) {
    const std::vector<mediamanifest::Probe> probes =
        mediamanifest::manifestEntry(kMedia, "Movie01.m4v").probes;
    const int tolerance = mediamanifest::probeTolerance(kMedia);
    ASSERT_FALSE(probes.empty()) << "no probes for Movie01.m4v in " << kMedia;

    platform::screen::Settings screen = platform::screen::environmentSettings();
    screen.backend = platform::screen::Backend::Headless;
    platform::screen::configure(screen);
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLView();
    ASSERT_TRUE(view->isInitialized());
    testsupport::keepGLDriversLoaded();
    view->makeCurrent();

    platform::mmr::Settings renderer;
    renderer.backend = platform::mmr::Backend::GStreamer;
    renderer.audioSink = platform::mmr::AudioSink::Fake;
    renderer.prerollTimeoutMs = 10000;  // the sanitizer builds decode slowly
    platform::mmr::configure(renderer);
    // A connection of its own for the players, on GStreamer (connections keep their backend).
    if (void* earlier = midp::Manager::GetMMRConnection())
        platform::mmr::mmr_disconnect(static_cast<platform::mmr::mmr_connection_t*>(earlier));
    midp::initializeMMR();

    midp::Player* video = midp::newVideoPlayer(new midp::String((kMedia + "Movie01.m4v").c_str()));
    midp::INCREF(video);
    video->realize();
    video->prefetch();
    video->start();
    ASSERT_EQ(video->getState(), midp::Player::STARTED);

    // The game paints black under the video; the capture lays the visible video over it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::string file = m_folder + "/frame.png";
    ASSERT_TRUE(platform::screen::captureCurrentFrame(file));

    platform::img::img_lib_t lib = nullptr;
    ASSERT_EQ(platform::img::img_lib_attach(&lib), platform::img::IMG_ERR_OK);
    platform::img::img_t picture{};
    picture.format = platform::img::IMG_FMT_RGBA8888;
    ASSERT_EQ(platform::img::img_load_file(lib, file.c_str(), nullptr, &picture), platform::img::IMG_ERR_OK);
    for (const mediamanifest::Probe& p : probes) {
        const unsigned char* pixel = picture.data + p.y * picture.stride + p.x * 4;
        EXPECT_NEAR(pixel[0], p.r, tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[1], p.g, tolerance) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[2], p.b, tolerance) << p.x << "," << p.y;
    }
    std::free(picture.data);
    platform::img::img_lib_detach(lib);

    // Stopped from outside (the engine's pause) the context stays until the player is closed.
    video->stop();
    EXPECT_EQ(platform::mmr::test::contextCount(), 1);
    video->close();
    EXPECT_EQ(platform::mmr::test::contextCount(), 0);
    midp::DECREF(video);
    midp::test::resetWindow();
}

}  // namespace
