#include "engine/platform/WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(ENGINE_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine {

namespace {

#if defined(ENGINE_HAVE_X11)
/// The window `owner` names in its _NET_SUPPORTING_WM_CHECK property; None without one.
Window CheckWindowOf(Display* display, Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data) {
        XFree(data);
    }
    return named;
}

// A manager that died leaves the root's property behind; a live one names the same window on it.
bool NamesALiveManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    const Window child = CheckWindowOf(display, DefaultRootWindow(display), check);
    if (child == None) {
        return false;
    }
    // The child may be gone: a property query on a missing window is an X error, caught here.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window again = CheckWindowOf(display, child, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return again == child;
}
#endif

}  // namespace

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) {
        return true;
    }
#if defined(ENGINE_HAVE_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        return NamesALiveManager(info.info.x11.display);
    }
#endif
    return true;
}

bool HasDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) {
        return true;
    }
#if defined(ENGINE_HAVE_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        int opcode = 0, event = 0, error = 0;
        Display* display = info.info.x11.display;
        return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
               XQueryExtension(display, "DRI2", &opcode, &event, &error);
    }
#endif
    return true;
}

}  // namespace engine
