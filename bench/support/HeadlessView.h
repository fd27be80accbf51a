#pragma once

// What the benchmark programs that draw through the game's own window share: the window on the
// headless backend, made once, with its context current on the calling thread.

#include "platform/screen/Screen.h"
#include "runtime/device/EAGLView.h"

namespace benchsupport {

inline midp::EAGLView* headlessView() {
    static midp::EAGLView* view = [] {
        platform::screen::Settings settings = platform::screen::environmentSettings();
        settings.backend = platform::screen::Backend::Headless;
        platform::screen::configure(settings);
        return midp::EAGLView::getStaticEAGLView();
    }();
    view->makeCurrent();
    return view;
}

}  // namespace benchsupport
