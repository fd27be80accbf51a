#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "m3g/GLRecorder.h"
#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"
#include "runtime/device/WindowTest.h"
#include "tests/support/GLDriverEnd.h"

namespace m3gtest {

inline bool headlessViewMade = false;

// The game's window, headless, with its GL context current on this thread. It is made when
// none is there: once per process, and again after a program run in the same process has closed
// the window (a pointer kept from before would name a deleted view). It is closed after the last
// test (HeadlessViewEnd).
inline midp::EAGLView* headlessView() {
    midp::EAGLView* view = midp::EAGLView::getStaticEAGLViewIfMade();
    if (view == nullptr) {
        platform::screen::Settings settings = platform::screen::environmentSettings();
        settings.backend = platform::screen::Backend::Headless;
        platform::screen::configure(settings);
        view = midp::EAGLView::getStaticEAGLView();
        testsupport::keepGLDriversLoaded();
        headlessViewMade = true;
    }
    view->makeCurrent();
    return view;
}

// Closes the headless window after the last test, so the driver's threads end before exit (see
// GLDriverEnd.h).
struct HeadlessViewEnd : ::testing::Environment {
    void TearDown() override {
        if (headlessViewMade) midp::test::resetWindow();
    }
};
inline ::testing::Environment* const headlessViewEnd =
    ::testing::AddGlobalTestEnvironment(new HeadlessViewEnd);

// A Graphics3D of its own and a 2D target, with the recording GL installed in place of the
// driver (the window exists, as bindTarget asks it for its size).
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(headlessView()->isInitialized());
        g3d = held(new m3g::Graphics3DIPhone());
        target = held(new midp::GraphicsIPhoneGLES(nullptr));
    }
    void TearDown() override { g3d->releaseTarget(); }

    // The calls from index first on, as text.
    std::vector<std::string> since(size_t first) const { return gl.textsFrom(first); }

    // The calls of one function from index first on, as text.
    std::vector<std::string> callsOf(m3g::gl::Function function, size_t first = 0) const {
        std::vector<std::string> result;
        for (size_t i = first; i < gl.calls().size(); ++i) {
            if (gl.calls()[i].function == function) result.push_back(gl.calls()[i].text());
        }
        return result;
    }

    // The mesh ids drawn from index first on: each test mesh's default colour carries its id in
    // the blue channel, and every draw sets the default colour just before its draw calls.
    std::vector<int> drawnIds(size_t first = 0) const {
        std::vector<int> ids;
        for (size_t i = first; i < gl.calls().size(); ++i) {
            const m3g::gl::Call& call = gl.calls()[i];
            if (call.function == m3g::gl::Function::Color4f)
                ids.push_back(static_cast<int>(std::lround(call.value(2) * 255.0)));
        }
        return ids;
    }

    // A committed one-submesh quad mesh whose default colour carries id.
    m3g::Mesh* idMesh(int id, m3g::Appearance* appearance) {
        m3g::VertexBuffer* buffer = quadBuffer(-1, -1, 1, 1, -10);
        buffer->setDefaultColor(static_cast<int>(0xFF000000u | static_cast<unsigned>(id)));
        return new m3g::Mesh(buffer, quadStrip(), appearance);
    }

    // Binds the target with a camera of scope -1 and the full-window viewport, recording from
    // then on.
    void beginPass() {
        g3d->bindTarget(target);
        g3d->setViewport(0, 0, 1024, 600);
        g3d->setCamera(camera, nullptr);
        gl.clear();
    }

    Held held;
    m3g::gl::Recorder gl;
    m3g::Graphics3DIPhone* g3d = nullptr;
    midp::GraphicsIPhoneGLES* target = nullptr;
    m3g::Camera* camera = held(new m3g::Camera());
};

}  // namespace m3gtest
