// The host's mouse and keys, through XTest, and the window manager's
// request to close.
#include "harness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

void click(game &g, int x, int y, int button) {
    XTestFakeMotionEvent(xs.dpy, -1, g.ox + x, g.oy + y, CurrentTime);
    XTestFakeButtonEvent(xs.dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(xs.dpy, button, False, CurrentTime);
    XFlush(xs.dpy);
}

void move(game &g, int x, int y) {
    XTestFakeMotionEvent(xs.dpy, -1, g.ox + x, g.oy + y, CurrentTime);
    XFlush(xs.dpy);
}

void clickcell(game &g, int c) {
    click(g, clickx(c), clicky(c));
}

void presskey(game &g, const char *keysym) {
    KeyCode code = XKeysymToKeycode(xs.dpy, XStringToKeysym(keysym));
    if (!code) fail(std::string("no key for the keysym ") + keysym);
    // Keys go to the window under the pointer and to the focus.
    XTestFakeMotionEvent(xs.dpy, -1, g.ox + 512, g.oy + 4, CurrentTime);
    XSetInputFocus(xs.dpy, g.win, RevertToPointerRoot, CurrentTime);
    XTestFakeKeyEvent(xs.dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(xs.dpy, code, False, CurrentTime);
    XFlush(xs.dpy);
}

void closewindow(game &g) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = g.win;
    e.xclient.message_type = XInternAtom(xs.dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(xs.dpy, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(xs.dpy, g.win, False, NoEventMask, &e);
    XFlush(xs.dpy);
}
