/*
 * Sends a fake press and release of a named key through XTEST on GDK's default X display.
 */
#include "display_keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace relvo::shell::test_support {

void press_display_key(const char* key_name) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key_name));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Without the flush the two events could stay queued in Xlib.
    XFlush(display);
}

}  // namespace relvo::shell::test_support
