// The window as a host's task bar and window list show it: named Tervikal,
// with the show's icon, on classic SDL 1.2 (an icon pixmap and its mask in
// WM_HINTS) and on sdl12-compat (the ARGB picture of _NET_WM_ICON).
#include "harness.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The icon as the window manager receives it: 0xAARRGGBB, rows from the top.
struct icon {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    std::string from; // where it was read
};

icon netwmicon(Window w) {
    icon i;
    Atom prop = XInternAtom(xs.dpy, "_NET_WM_ICON", True);
    if (prop == None) return i;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(xs.dpy, w, prop, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) != Success ||
        !data)
        return i;
    const long *v = (const long *)data; // format 32 comes as longs
    if (format == 32 && n >= 2 && n >= 2 + (unsigned long)(v[0] * v[1])) {
        i.w = (int)v[0];
        i.h = (int)v[1];
        for (long k = 0; k < v[0] * v[1]; k++) i.px.push_back((uint32_t)v[2 + k]);
        i.from = "_NET_WM_ICON";
    }
    XFree(data);
    return i;
}

icon wmhintsicon(Window w) {
    icon i;
    XWMHints *hints = XGetWMHints(xs.dpy, w);
    if (!hints) return i;
    if ((hints->flags & IconPixmapHint) && (hints->flags & IconMaskHint)) {
        Window root;
        int x, y;
        unsigned pw, ph, border, depth;
        XGetGeometry(xs.dpy, hints->icon_pixmap, &root, &x, &y, &pw, &ph, &border, &depth);
        XImage *picture = XGetImage(xs.dpy, hints->icon_pixmap, 0, 0, pw, ph, AllPlanes, ZPixmap);
        XImage *mask = XGetImage(xs.dpy, hints->icon_mask, 0, 0, pw, ph, 1, ZPixmap);
        if (picture && mask) {
            i.w = (int)pw;
            i.h = (int)ph;
            for (int yy = 0; yy < i.h; yy++)
                for (int xx = 0; xx < i.w; xx++) {
                    uint32_t rgb = (uint32_t)XGetPixel(picture, xx, yy) & 0xFFFFFF;
                    i.px.push_back(XGetPixel(mask, xx, yy) ? 0xFF000000u | rgb : 0);
                }
            i.from = "WM_HINTS";
        }
        if (picture) XDestroyImage(picture);
        if (mask) XDestroyImage(mask);
    }
    XFree(hints);
    return i;
}

void namedwithicon(bool compat) {
    startx();
    game g = startgame(datashow(topicfile(5)), {}, compat);
    findwindow(g);
    char *name = nullptr;
    ASSERT_TRUE(XFetchName(xs.dpy, g.win, &name)) << "the window has no name";
    EXPECT_STREQ(name, "Tervikal");
    XFree(name);

    icon got = netwmicon(g.win);
    if (got.px.empty()) got = wmhintsicon(g.win);
    ASSERT_FALSE(got.px.empty()) << "the window has no icon";
    SCOPED_TRACE(got.from);
    ASSERT_EQ(got.w, ikonw);
    ASSERT_EQ(got.h, ikonw);
    // The corners are transparent; the tiles and the title bar show in the
    // icon's colours.
    const struct {
        int x, y;
        uint32_t argb;
    } spots[] = {
        {0, 0, 0},           {1, 1, 0},          {30, 30, 0},
        {9, 3, 0xFF0000FF},  {4, 9, 0xFF1FA83A}, {18, 20, 0xFFC81E1E},
        {20, 9, 0xFF1C2EE8}, {4, 7, 0xFFFFFFFF},
    };
    for (const auto &s : spots)
        EXPECT_EQ(got.px[(size_t)s.y * ikonw + s.x], s.argb) << "at " << s.x << ", " << s.y;
    // Every pixel as the game's icon has it.
    SDL_Surface *want = lagikon();
    ASSERT_NE(want, nullptr);
    Uint32 key = want->format->colorkey;
    int wrong = 0;
    for (int y = 0; y < ikonw; y++)
        for (int x = 0; x < ikonw; x++) {
            Uint32 p = ((Uint32 *)((Uint8 *)want->pixels + y * want->pitch))[x];
            uint32_t argb = p == key ? 0 : 0xFF000000u | p;
            wrong += got.px[(size_t)y * ikonw + x] != argb;
        }
    SDL_FreeSurface(want);
    EXPECT_EQ(wrong, 0) << "pixels of the icon differ from the game's";
    presskey(g, "Escape");
    EXPECT_EQ(waitexit(g, 30), 0);
}

} // namespace

TEST(Window, NamedTervikalWithTheShowsIcon) {
    namedwithicon(false);
}

TEST(Window, NamedTervikalWithTheShowsIconOnSdl12Compat) {
    namedwithicon(true);
}
