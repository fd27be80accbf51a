#pragma once

#include <EGL/egl.h>

#include "platform/screen/Screen.h"

namespace midp {

class DisplayIPhone;
class EAGLView;
class Graphics;
class Image;

using platform::screen::screen_context_t;
using platform::screen::screen_display_t;
using platform::screen::screen_event_t;
using platform::screen::screen_window_t;

// Made beside the display: the window's one display of `width` x `height`, which becomes the
// display singleton (a later call returns it). The view calls it from InitializeGL.
DisplayIPhone* newDisplayIPhone(int width, int height, EAGLView* view);

// The game's window on the screen service and the OpenGL ES 1 context on it through EGL. A
// singleton made on first use on the main thread, which does all drawing.
class EAGLView {
public:
    enum ORIENTATION { ORIENTATION_0 = 0, ORIENTATION_90 = 90, ORIENTATION_180 = 180, ORIENTATION_270 = 270 };

    // One display attached to the device.
    struct DisplayInfo {
        int type;       // a screen display type
        char name[20];  // NUL-padded
        int attached;
        int width;
        int height;
    };

    static constexpr int kDefinedDisplayInfoCount = 10;
    // The known display types with their names (attached 0, size -1 x -1).
    static const DisplayInfo kDefinedDisplayInfoLst[kDefinedDisplayInfoCount];

    static constexpr int kWindowWidth = 1024;
    static constexpr int kWindowHeight = 600;
    static constexpr const char* kWindowGroup = "groupZVTQ";

    // The singleton; the first call makes it and sets it up (the result of that is kept in
    // isInitialized, for start-up to decide whether the game can run).
    static EAGLView* getStaticEAGLView();
    // The singleton when it has been made, else null (nothing is made).
    static EAGLView* getStaticEAGLViewIfMade();

    EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    virtual EGLNativeDisplayType GetGLNativeDisplay();
    virtual void* GetGLNativeWindow();
    virtual void ReleaseGLNativeWindow(void* window);
    virtual ~EAGLView();
    virtual screen_context_t GetScreenContext();
    virtual screen_window_t GetScreenWindow();
    virtual screen_event_t GetScreenEvent();

    // Screen window, EGL context and surface, current on this thread with swap interval 1, the
    // display and the display records. False after printing the name of the failing call.
    bool Initialize();
    bool isInitialized() const { return m_initialized; }

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    EGLBoolean makeCurrent();
    void releaseCurrent();
    void swapBuffers();

    // Refreshes the records of the attached displays.
    void OnDisplayEvent();
    // Keeps the screen on (idle mode) or lets it sleep again.
    void setKeepAwake(bool keepAwake);

    // The mirrored picture on an HDMI display: returns at once, as nothing creates its surface
    // or image in this system.
    void DrawPresentationScene(Graphics* graphics);
    screen_window_t InitializePresentationChildScreen(ORIENTATION orientation, DisplayInfo* info,
                                                      screen_display_t* display);
    void FinalizePresentationChildScreen() {}
    void InitializeGLExtensions() {}

    // Steps of Initialize.
    EGLConfig ChooseEGLConfig(EGLDisplay display);
    int ChooseScreenFormat(EGLDisplay display, EGLConfig config);
    screen_window_t InitializeScreen(ORIENTATION orientation);
    void InitializeGL();

    DisplayIPhone* getDisplay() const { return m_display; }
    int getDisplayInfoCount() const { return m_displayInfoCount; }
    const DisplayInfo* getDisplayInfo(int index) const;
    bool isHDMIAttached() const { return m_hdmiAttached; }
    int getSwapInterval() const { return m_swapInterval; }
    EGLDisplay getEGLDisplay() const { return m_eglDisplay; }
    EGLContext getEGLContext() const { return m_eglContext; }
    EGLSurface getWindowSurface() const { return m_windowSurface; }

private:
    DisplayIPhone* m_display = nullptr;
    int m_width = 0;
    int m_height = 0;
    DisplayInfo* m_displayInfos = nullptr;
    int m_displayInfoCount = 0;
    int m_swapInterval = 1;
    EGLSurface m_windowSurface = EGL_NO_SURFACE;
    EGLSurface m_presentationSurface = EGL_NO_SURFACE;
    EGLContext m_eglContext = EGL_NO_CONTEXT;
    EGLDisplay m_eglDisplay = EGL_NO_DISPLAY;
    EGLConfig m_eglConfig = nullptr;
    screen_context_t m_screenContext = nullptr;
    screen_window_t m_screenWindow = nullptr;
    screen_window_t m_presentationWindow = nullptr;
    screen_event_t m_screenEvent = nullptr;
    Image* m_presentationImage = nullptr;
    bool m_hdmiAttached = false;
    bool m_initialized = false;
};

}  // namespace midp
