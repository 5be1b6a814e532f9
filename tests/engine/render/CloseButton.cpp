// Kept apart from the tests: Xlib's macros (None, Bool, Status) clash with GoogleTest's names.

#include "tests/engine/render/CloseButton.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace engine::test {

// Builds the close request as an X11 ClientMessage and posts it over SDL's own display connection.
// True means only that the message was sent; the window reacts once SDL's events are next pumped.
// `error` is written on failure alone.
bool PressCloseButton(SDL_Window* window, std::string& error) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller has, so it must be set
    // before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        error = std::string("not an X11 window: ") + SDL_GetError();
        return false;
    }
    // Looked up at run time so the tests need no link to libX11 of their own.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) {
        error = "no libX11.so.6";
        return false;
    }
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto sendEvent =
        reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    if (!internAtom || !sendEvent || !flush) {
        error = "libX11 lacks XInternAtom, XSendEvent or XFlush";
        return false;
    }
    Display* display = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = internAtom(display, "WM_PROTOCOLS", False);
    // Format 32 selects the `data.l` longs, even where a long has 64 bits.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event to the client that created the window, here
    // SDL.
    sendEvent(display, info.info.x11.window, False, NoEventMask, &e);
    // XSendEvent only queues the request in the client's buffer; the flush pushes it to the
    // server.
    flush(display);
    return true;
#else
    (void)window;
    error = "SDL was built without X11";
    return false;
#endif
}

}  // namespace engine::test
