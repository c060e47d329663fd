// A private Xvfb for this test process, and our connection to it.
#include "harness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

xvfb xs;

static void stopx() {
    if (xs.dpy) XCloseDisplay(xs.dpy);
    stop(xs.run);
    xs = xvfb{};
}

// Windows come and go while the game starts (SDL 2 makes passing ones), so a
// request about a window that has just gone is no reason to end the test.
static int xerror(Display *, XErrorEvent *) {
    return 0;
}

void startx(int w, int h) {
    static bool registered;
    if (!registered) {
        atexit([] {
            stopgames();
            stopx();
        });
        registered = true;
    }
    if (xs.run.pid && !xs.run.done && xs.w == w && xs.h == h) return;
    stopgames();
    stopx();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe for Xvfb");
    std::string size = std::to_string(w) + "x" + std::to_string(h) + "x24";
    program x;
    x.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", size, "-noreset", "-nolisten", "tcp"};
    x.out = x.err = "/dev/null";
    x.fd3 = fds[1];
    // Xvfb removes its lock file and socket when asked to end.
    x.stopsignal = SIGTERM;
    start(x);
    close(fds[1]);
    std::string number = firstline(fds[0], 15);
    close(fds[0]);
    if (number.empty()) {
        stop(x);
        fail("Xvfb " + size + " did not report a display within 15 s (is xvfb installed?)");
    }
    xs.run = x;
    xs.display = atoi(number.c_str());
    xs.w = w;
    xs.h = h;
    xs.dpy = XOpenDisplay((":" + number).c_str());
    if (!xs.dpy) fail("cannot open Xvfb display :" + number);
    XSetErrorHandler(xerror);
    int event, error, major, minor;
    if (!XTestQueryExtension(xs.dpy, &event, &error, &major, &minor))
        fail("Xvfb :" + number + " has no XTest extension");
}
