/*
 * Opens the game's window on the screen service, puts an OpenGL ES 1 context on it through EGL and
 * keeps records of the attached displays. Initialize runs the steps in a fixed order: EGL display,
 * config, context, window, surface, then the GL state and display records. Each step leaves its
 * handle in a member that later steps read, and the destructor frees those handles in an order
 * that respects their dependencies. One view is shared through a slot guarded by a mutex. Drawing
 * needs the context current on the calling thread, and swapBuffers then shows the finished frame.
 */
#include "runtime/device/EAGLView.h"

#include <GLES/gl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/screen/Capture.h"
#include "platform/screen/ScreenEGL.h"
#include "runtime/lcdui/DisplayIPhone.h"
#include "runtime/device/EGLConfigChooser.h"
#include "runtime/device/PPSImplementation.h"
#include "runtime/device/WindowTest.h"

namespace midp {

using namespace platform::screen;

namespace {

// InitializeScreen looks for this object, and sets the window's on-screen size itself only when it
// exists.
constexpr const char* kNavigatorObject = "/pps/services/navigator/control";

// The screen usage of the game window: shown on a display, reachable natively, drawn with
// OpenGL ES 1 and rotatable.
constexpr int kWindowUsage =
    SCREEN_USAGE_DISPLAY | SCREEN_USAGE_NATIVE | SCREEN_USAGE_OPENGL_ES1 | SCREEN_USAGE_ROTATION;
// The four flags add up as 0x200 + 0x10 + 0x8 + 0x1 = 0x219, so a changed constant stops the build
// here.
static_assert(kWindowUsage == 0x219);

// Attribute and value pairs, ended by EGL_NONE. Rendering goes to the back buffer, so a frame
// becomes visible only with a swap.
const EGLint kWindowSurfaceAttributes[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};

// An EGL failure: the call's name on a line of its own, so that a start-up that cannot go on
// leaves one clear line behind.
bool eglFailure(const char* call) {
    // The flush gets the line out even if the process ends right afterwards. The constant false
    // lets Initialize return this call's result directly.
    std::printf("%s\n", call);
    std::fflush(stdout);
    return false;
}

}  // namespace

// OnDisplayEvent searches this table by type and copies only the name; the other fields are
// placeholders. A name must fit 20 bytes with its NUL: "display port" takes 13.
const EAGLView::DisplayInfo EAGLView::kDefinedDisplayInfoLst[kDefinedDisplayInfoCount] = {
    {SCREEN_DISPLAY_TYPE_INTERNAL, "internal", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_COMPOSITE, "composite", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_SVIDEO, "svideo", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_COMPONENT_YPbPr, "YPbPr", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_COMPONENT_RGB, "rgb", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_COMPONENT_RGBHV, "rgbhv", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_DVI, "dvi", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_HDMI, "hdmi", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_DISPLAYPORT, "display port", 0, -1, -1},
    {SCREEN_DISPLAY_TYPE_OTHER, "other", 0, -1, -1},
};

namespace {

// The window singleton, made on first use; only the test API destroys it.
struct StaticView {
    // Guards the pointer below, both while the view is made and while it is deleted.
    std::mutex mutex;
    EAGLView* view = nullptr;
};

// A function-local static is built on the first call, and the language makes that safe between
// threads, so the slot does not depend on the order in which global objects are set up.
StaticView& staticView() {
    static StaticView slot;
    return slot;
}

}  // namespace

// The lock is held through Initialize, so a second thread waits until the set-up has ended. The
// mutex is not recursive: nothing that Initialize calls may come back here or to
// getStaticEAGLViewIfMade on the same thread.
EAGLView* EAGLView::getStaticEAGLView() {
    StaticView& slot = staticView();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.view == nullptr) {
        slot.view = new EAGLView();
        // The result is not looked at here. A view whose set-up failed stays in the slot and is
        // returned by later calls without another attempt.
        slot.view->Initialize();
    }
    return slot.view;
}

// Takes the same lock, so a view is seen only after its Initialize call has returned, whether or
// not that succeeded.
EAGLView* EAGLView::getStaticEAGLViewIfMade() {
    StaticView& slot = staticView();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.view;
}

// The view goes first because its destructor still calls into the display to detach itself. The
// inner block ends the lock before the display is released.
void test::resetWindow() {
    {
        StaticView& slot = staticView();
        std::lock_guard<std::mutex> lock(slot.mutex);
        delete slot.view;
        slot.view = nullptr;
    }
    releaseStaticDisplay();
}

EAGLView::EAGLView() = default;

// Teardown runs from the dependent objects to those they rest on: EGL surfaces, then the event and
// windows, then the screen context, and last the EGL context and display connection. Each handle
// is tested first, so a view whose Initialize stopped halfway is also taken down.
EAGLView::~EAGLView() {
    // The display outlives its window (only tests destroy a view): it no longer paints here.
    if (m_display != nullptr && m_display->getView() == this) m_display->setView(nullptr);
    // Undoes a setKeepAwake(true) while the windows still exist to take the property.
    const int normal = SCREEN_IDLE_MODE_NORMAL;
    if (m_presentationWindow != nullptr)
        screen_set_window_property_iv(m_presentationWindow, SCREEN_PROPERTY_IDLE_MODE, &normal);
    if (m_screenWindow != nullptr)
        screen_set_window_property_iv(m_screenWindow, SCREEN_PROPERTY_IDLE_MODE, &normal);
    delete[] m_displayInfos;
    m_displayInfos = nullptr;
    if (m_eglDisplay != EGL_NO_DISPLAY) {
        // EGL puts off destroying a surface or context that is still current, so this thread lets
        // go of them before the destroy calls.
        releaseCurrent();
        // The surfaces draw into the windows' buffers and therefore go before the windows.
        if (m_presentationSurface != EGL_NO_SURFACE) eglDestroySurface(m_eglDisplay, m_presentationSurface);
        if (m_windowSurface != EGL_NO_SURFACE) eglDestroySurface(m_eglDisplay, m_windowSurface);
    }
    if (m_screenEvent != nullptr) screen_destroy_event(m_screenEvent);
    if (m_presentationWindow != nullptr) {
        screen_destroy_window_buffers(m_presentationWindow);
        screen_destroy_window(m_presentationWindow);
    }
    if (m_screenWindow != nullptr) screen_destroy_window(m_screenWindow);
    // The event and the windows were made for this context, so it can go only after them.
    if (m_screenContext != nullptr) screen_destroy_context(m_screenContext);
    if (m_eglDisplay != EGL_NO_DISPLAY) {
        if (m_eglContext != EGL_NO_CONTEXT) eglDestroyContext(m_eglDisplay, m_eglContext);
        eglTerminate(m_eglDisplay);
    }
    // Drops the EGL state kept for the calling thread. It affects no other thread, so the view
    // should be deleted on the thread that drew with it.
    eglReleaseThread();
}

EGLNativeDisplayType EAGLView::GetGLNativeDisplay() {
    return EGL_DEFAULT_DISPLAY;
}

void* EAGLView::GetGLNativeWindow() {
    return m_screenWindow;
}

// The argument is ignored: the view's own window is destroyed. Clearing the member keeps the
// destructor or a second call from destroying it again.
void EAGLView::ReleaseGLNativeWindow(void*) {
    if (m_screenWindow == nullptr) return;
    screen_destroy_window(m_screenWindow);
    m_screenWindow = nullptr;
}

screen_context_t EAGLView::GetScreenContext() {
    return m_screenContext;
}

screen_window_t EAGLView::GetScreenWindow() {
    return m_screenWindow;
}

screen_event_t EAGLView::GetScreenEvent() {
    return m_screenEvent;
}

// The order matters: the config decides the window's pixel format, the surface needs the window,
// and the swap interval and GL calls need a current context. After a failure m_initialized stays
// false, and the handles made so far remain in the members for the destructor.
bool EAGLView::Initialize() {
    m_eglDisplay = EGL_NO_DISPLAY;
    m_windowSurface = EGL_NO_SURFACE;
    m_eglContext = EGL_NO_CONTEXT;
    m_screenContext = nullptr;
    m_screenWindow = nullptr;
    m_screenEvent = nullptr;

    m_eglDisplay = eglDisplayFor(GetGLNativeDisplay());
    if (m_eglDisplay == EGL_NO_DISPLAY) return eglFailure("eglGetDisplay");
    if (eglInitialize(m_eglDisplay, nullptr, nullptr) != EGL_TRUE) return eglFailure("eglInitialize");
    // Nothing is printed here because ChooseEGLConfig has already printed a line on each path that
    // returns null.
    if (ChooseEGLConfig(m_eglDisplay) == nullptr) return false;
    m_eglContext = eglCreateContext(m_eglDisplay, m_eglConfig, EGL_NO_CONTEXT, nullptr);
    if (m_eglContext == EGL_NO_CONTEXT) return eglFailure("eglCreateContext");
    m_screenWindow = InitializeScreen(ORIENTATION_0);
    m_windowSurface =
        eglWindowSurfaceFor(m_eglDisplay, m_eglConfig, m_screenWindow, kWindowSurfaceAttributes);
    if (m_windowSurface == EGL_NO_SURFACE) return eglFailure("eglCreateWindowSurface");
    if (eglMakeCurrent(m_eglDisplay, m_windowSurface, m_windowSurface, m_eglContext) != EGL_TRUE)
        return eglFailure("eglMakeCurrent");
    // The interval applies to the surface that is current, so this has to follow eglMakeCurrent.
    // With 1, a swap waits for a display refresh.
    if (eglSwapInterval(m_eglDisplay, m_swapInterval) != EGL_TRUE) return eglFailure("eglSwapInterval");
    InitializeGL();
    // Reads through the screen context that InitializeScreen made. A failure in here is only
    // printed, and the view still counts as initialized.
    OnDisplayEvent();
    m_initialized = true;
    return true;
}

// Lists the configs, copies the attributes that matter into plain records and leaves the choice to
// chooseEGLConfigIndex. Records and handles share their index, so the index it returns picks the
// handle. The result, null included, is also kept in m_eglConfig for the later steps.
EGLConfig EAGLView::ChooseEGLConfig(EGLDisplay display) {
    EGLint count = 0;
    // With a null array EGL only reports how many configs there are, which gives the size for the
    // second call.
    if (eglGetConfigs(display, nullptr, 0, &count) != EGL_TRUE) {
        eglFailure("eglGetConfigs");
        return nullptr;
    }
    if (count <= 0) {
        std::fprintf(stderr, "eglGetConfigs: could not find a configuration\n");
        return nullptr;
    }
    EGLConfig* configs = new (std::nothrow) EGLConfig[static_cast<size_t>(count)];
    if (configs == nullptr) {
        std::fprintf(stderr, "could not allocate memory for %d EGL configs\n", count);
        return nullptr;
    }
    // This call writes back the number of handles it filled in, and the records below are sized
    // and read by that number.
    if (eglGetConfigs(display, configs, count, &count) != EGL_TRUE) {
        eglFailure("eglGetConfigs");
        delete[] configs;
        return nullptr;
    }
    std::vector<EGLConfigAttributes> attributes(static_cast<size_t>(count));
    for (EGLint i = 0; i < count; ++i) {
        EGLConfigAttributes& a = attributes[static_cast<size_t>(i)];
        eglGetConfigAttrib(display, configs[i], EGL_SURFACE_TYPE, &a.surfaceType);
        eglGetConfigAttrib(display, configs[i], EGL_RENDERABLE_TYPE, &a.renderableType);
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &a.redSize);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &a.greenSize);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &a.blueSize);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a.alphaSize);
        eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &a.depthSize);
    }
    int index = chooseEGLConfigIndex(attributes.data(), count, eglWindowSurfaceBit());
    // A negative index means that no config matched. A config is only a handle, so it stays valid
    // after the array is deleted.
    EGLConfig chosen = index >= 0 ? configs[index] : nullptr;
    delete[] configs;
    if (chosen == nullptr) std::fprintf(stderr, "ChooseEGLConfig: could not find a matching configuration\n");
    m_eglConfig = chosen;
    return chosen;
}

// Derives the window's pixel format from the config's total colour bits and alpha bits, so that
// window and EGL surface agree.
int EAGLView::ChooseScreenFormat(EGLDisplay display, EGLConfig config) {
    EGLint bufferSize = 0;
    EGLint alphaSize = 0;
    eglGetConfigAttrib(display, config, EGL_BUFFER_SIZE, &bufferSize);
    eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &alphaSize);
    return chooseScreenFormat(bufferSize, alphaSize);
}

// Creates the screen context, the window and the event. The context and event go straight into
// members, while the window is returned and stored by the caller. Null means failure, and a window
// already created has then been destroyed.
screen_window_t EAGLView::InitializeScreen(ORIENTATION orientation) {
    const bool navigatorExists = PPSImplementation::IsPPSMsgDataExist(kNavigatorObject);
    int rotation = 0;
    int size[2] = {0, 0};
    switch (orientation) {
        case ORIENTATION_0:
        case ORIENTATION_180:
            // The enum values are the angles themselves, so ORIENTATION_180 gives a rotation of
            // 180.
            rotation = orientation;
            size[0] = kWindowWidth;
            size[1] = kWindowHeight;
            break;
        case ORIENTATION_90:
        case ORIENTATION_270:
            rotation = orientation;
            // A quarter turn swaps the sides: the buffers become 600 wide and 1024 high.
            size[0] = kWindowHeight;
            size[1] = kWindowWidth;
            break;
        default:
            // An unknown orientation leaves before anything is created, so there is nothing to
            // free.
            return nullptr;
    }
    // These keep the landscape size of 1024 x 600 for all four orientations; only the local size
    // array is swapped.
    m_width = kWindowWidth;
    m_height = kWindowHeight;

    if (screen_create_context(&m_screenContext, SCREEN_APPLICATION_CONTEXT) != 0) {
        std::perror("screen_context_create");
        m_screenContext = nullptr;
        return nullptr;
    }
    screen_window_t window = nullptr;
    if (screen_create_window(&window, m_screenContext) != 0) {
        std::perror("screen_create_window");
        return nullptr;
    }
    // A window that could not be set up is not used by anyone: it goes again.
    auto failed = [&window](const char* call) -> screen_window_t {
        // The message comes first because destroying the window could change the errno that perror
        // prints.
        std::perror(call);
        screen_destroy_window(window);
        return nullptr;
    };
    if (screen_create_window_group(window, kWindowGroup) != 0) return failed("screen_create_window_group");
    const int format = ChooseScreenFormat(m_eglDisplay, m_eglConfig);
    // Format and usage determine how buffers are allocated, so both are set before
    // screen_create_window_buffers.
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_FORMAT, &format) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_FORMAT)");
    const int usage = kWindowUsage;
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_USAGE, &usage) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_USAGE)");
    // Two buffers let one be drawn while the other is shown.
    if (screen_create_window_buffers(window, 2) != 0) return failed("screen_create_window_buffers");
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_BUFFER_SIZE, size) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_BUFFER_SIZE)");
    // The source rectangle is as large as the buffer, so the whole picture is shown and not a part
    // of it.
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_SOURCE_SIZE, size) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_SOURCE_SIZE)");
    if (navigatorExists && screen_set_window_property_iv(window, SCREEN_PROPERTY_SIZE, size) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_SIZE)");
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_ROTATION, &rotation) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_ROTATION)");
    if (screen_create_event(&m_screenEvent) != 0) {
        m_screenEvent = nullptr;
        return failed("screen_create_event");
    }
    if (screen_join_window_group(window, kWindowGroup) != 0) return failed("screen_join_window_group");
    return window;
}

// Needs the context current, as glViewport acts on the current one. The display is made only when
// the view has none yet, so a repeated call just resets the viewport.
void EAGLView::InitializeGL() {
    glViewport(0, 0, m_width, m_height);
    if (m_display == nullptr) m_display = newDisplayIPhone(m_width, m_height, this);
}

// Returns EGL_FALSE when there is no EGL display yet. EGL binds a context per thread, so this
// affects only the caller's.
EGLBoolean EAGLView::makeCurrent() {
    if (m_eglDisplay == EGL_NO_DISPLAY) return EGL_FALSE;
    return eglMakeCurrent(m_eglDisplay, m_windowSurface, m_windowSurface, m_eglContext);
}

// Unbinds whatever context the calling thread has on this display; makeCurrent is needed before it
// draws again.
void EAGLView::releaseCurrent() {
    if (m_eglDisplay == EGL_NO_DISPLAY) return;
    eglMakeCurrent(m_eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Does nothing until both the EGL display and the window surface exist.
void EAGLView::swapBuffers() {
    if (m_eglDisplay == EGL_NO_DISPLAY || m_windowSurface == EGL_NO_SURFACE) return;
    eglSwapFor(m_eglDisplay, m_windowSurface);
}

// Gives null for an index outside the records: with two displays, 0 and 1 are accepted. The
// pointer leads into the array that OnDisplayEvent replaces, so it must not be kept across a
// refresh.
const EAGLView::DisplayInfo* EAGLView::getDisplayInfo(int index) const {
    if (index < 0 || index >= m_displayInfoCount || m_displayInfos == nullptr) return nullptr;
    return &m_displayInfos[index];
}

// Rebuilds the records from scratch: the count, then the display handles, then type, name,
// attachment and size for each. Errors are printed and end the refresh early, with no result for
// the caller.
void EAGLView::OnDisplayEvent() {
    if (screen_get_context_property_iv(m_screenContext, SCREEN_PROPERTY_DISPLAY_COUNT, &m_displayInfoCount) !=
        0) {
        std::perror("screen_get_context_property_iv(SCREEN_PROPERTY_DISPLAY_COUNT)");
        return;
    }
    if (m_displayInfoCount <= 0) {
        // A count of zero makes getDisplayInfo refuse every index, even while an older array is
        // still allocated.
        m_displayInfoCount = 0;
        std::perror("Error: No display attached");
        return;
    }
    const int count = m_displayInfoCount;
    delete[] m_displayInfos;
    // The parentheses zero the records, so those not reached after an early return read as
    // detached, with empty names.
    m_displayInfos = new DisplayInfo[static_cast<size_t>(count)]();

    auto* displays = new screen_display_t[static_cast<size_t>(count)]();
    if (screen_get_context_property_pv(m_screenContext, SCREEN_PROPERTY_DISPLAYS,
                                       reinterpret_cast<void**>(displays)) != 0) {
        std::perror("screen_get_context_property_pv(SCREEN_PROPERTY_DISPLAYS)");
        delete[] displays;
        return;
    }
    for (int i = 0; i < count; ++i) {
        DisplayInfo& info = m_displayInfos[i];
        screen_get_display_property_iv(displays[i], SCREEN_PROPERTY_TYPE, &info.type);
        std::memset(info.name, 0, sizeof info.name);
        // The first entry of the same type supplies the name. A type not in the table keeps the
        // empty name set above.
        for (const DisplayInfo& known : kDefinedDisplayInfoLst) {
            if (known.type == info.type) {
                // Both name fields are 20 bytes and padded with NULs, so copying the whole field
                // also brings the terminator.
                std::memcpy(info.name, known.name, sizeof info.name);
                break;
            }
        }
        if (screen_get_display_property_iv(displays[i], SCREEN_PROPERTY_ATTACHED, &info.attached) != 0) {
            std::perror("screen_get_display_property_pv(SCREEN_PROPERTY_ATTACHED)");
            delete[] displays;
            return;
        }
        if (info.attached != 0) {
            std::printf("Display type (%s) has been connected\n", info.name);
            int size[2] = {0, 0};
            if (screen_get_display_property_iv(displays[i], SCREEN_PROPERTY_SIZE, size) != 0) {
                std::perror("screen_get_display_property_pv(SCREEN_PROPERTY_SIZE)");
                delete[] displays;
                return;
            }
            info.width = size[0];
            info.height = size[1];
            // An HDMI display counts as attached only if both sides are nonzero: 1280 x 720 sets
            // the flag, while 1280 x 0 is reported and leaves the flag unchanged.
            if (info.width == 0 || info.height == 0) {
                std::printf("Error: The attached display type return an invalid size\n");
            } else if (info.type == SCREEN_DISPLAY_TYPE_HDMI) {
                m_hdmiAttached = true;
            }
        } else {
            if (info.type == SCREEN_DISPLAY_TYPE_HDMI) m_hdmiAttached = false;
            std::printf("Display type (%s) has been disconnected\n", info.name);
            // Uses the same -1 x -1 as the table for a display without a size.
            info.width = -1;
            info.height = -1;
        }
    }
    delete[] displays;
}

// The idle mode belongs to a window, so it is set on each window that exists.
void EAGLView::setKeepAwake(bool keepAwake) {
    const int mode = keepAwake ? SCREEN_IDLE_MODE_KEEP_AWAKE : SCREEN_IDLE_MODE_NORMAL;
    if (m_presentationWindow != nullptr)
        screen_set_window_property_iv(m_presentationWindow, SCREEN_PROPERTY_IDLE_MODE, &mode);
    if (m_screenWindow != nullptr)
        screen_set_window_property_iv(m_screenWindow, SCREEN_PROPERTY_IDLE_MODE, &mode);
    // Sends the property changes on to the screen service now instead of leaving them queued until
    // a later call.
    screen_flush_context(m_screenContext, 0);
}

void EAGLView::DrawPresentationScene(Graphics*) {
    if (m_presentationSurface == EGL_NO_SURFACE || m_presentationImage == nullptr) return;
    if (eglMakeCurrent(m_eglDisplay, m_presentationSurface, m_presentationSurface, m_eglContext) !=
        EGL_TRUE) {
        std::perror("eglMakeCurrent");
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The image would be drawn here, scaled to every attached HDMI display; nothing ever sets
    // the presentation image, so this point is not reached.
    eglSwapBuffers(m_eglDisplay, m_presentationSurface);
    // Scissor and viewport belong to the context, which both surfaces share, so they return to the
    // game window's 1024 x 600.
    glScissor(0, 0, kWindowWidth, kWindowHeight);
    glViewport(0, 0, kWindowWidth, kWindowHeight);
}

// Prepares a child window on the given display, with an EGL surface that is kept in
// m_presentationSurface. An existing presentation window is only joined to the group again and
// returned. Null means that the input was refused or a step failed.
screen_window_t EAGLView::InitializePresentationChildScreen(ORIENTATION orientation, DisplayInfo* info,
                                                            screen_display_t* display) {
    if (info == nullptr) return nullptr;
    if (m_presentationWindow != nullptr) {
        if (screen_join_window_group(m_presentationWindow, kWindowGroup) != 0) {
            std::perror("screen_join_window_group");
            return nullptr;
        }
        return m_presentationWindow;
    }
    int size[2] = {info->width, info->height};
    switch (orientation) {
        case ORIENTATION_0:
        case ORIENTATION_180:
            break;
        case ORIENTATION_90:
        case ORIENTATION_270:
            // A quarter turn swaps the sides, so a 1280 x 720 display gets a window of 720 x 1280.
            size[0] = info->height;
            size[1] = info->width;
            break;
        default:
            return nullptr;
    }
    screen_window_t window = nullptr;
    if (screen_create_window_type(&window, m_screenContext, SCREEN_CHILD_WINDOW) != 0) {
        std::perror("screen_create_window_type");
        return nullptr;
    }
    // Each failure from here on must destroy the window, as only this local variable holds it.
    auto failed = [&window](const char* call) -> screen_window_t {
        std::perror(call);
        screen_destroy_window(window);
        return nullptr;
    };
    if (screen_set_window_property_pv(window, SCREEN_PROPERTY_DISPLAY, reinterpret_cast<void**>(display)) !=
        0)
        return failed("screen_set_window_property_pv(SCREEN_PROPERTY_DISPLAY)");
    const int usage = SCREEN_USAGE_NATIVE;
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_USAGE, &usage) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_USAGE)");
    const int format = ChooseScreenFormat(m_eglDisplay, m_eglConfig);
    // A format of 0 is not passed on, and the window then keeps its default format.
    if (format != 0 && screen_set_window_property_iv(window, SCREEN_PROPERTY_FORMAT, &format) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_FORMAT)");
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_SIZE, size) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_SIZE)");
    const int transparency = SCREEN_TRANSPARENCY_NONE;
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_TRANSPARENCY, &transparency) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_TRANSPARENCY)");
    if (screen_create_window_buffers(window, 2) != 0) return failed("screen_create_window_buffers");
    const int swapInterval = 1;
    if (screen_set_window_property_iv(window, SCREEN_PROPERTY_SWAP_INTERVAL, &swapInterval) != 0)
        return failed("screen_set_window_property_iv(SCREEN_PROPERTY_SWAP_INTERVAL)");
    // A child window is shown only as a member of a group, here the one the game window created.
    if (screen_join_window_group(window, kWindowGroup) != 0) return failed("screen_join_window_group");
    m_presentationSurface = eglWindowSurfaceFor(m_eglDisplay, m_eglConfig, window, kWindowSurfaceAttributes);
    if (m_presentationSurface == EGL_NO_SURFACE) {
        // The cause is an EGL error and not an errno value, so this path prints through eglFailure
        // instead of the perror helper above.
        eglFailure("eglCreateWindowSurface");
        screen_destroy_window(window);
        return nullptr;
    }
    return window;
}

}  // namespace midp
