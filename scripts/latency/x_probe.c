// SPDX-License-Identifier: GPL-3.0-or-later
/* x_probe: sends input to a window with the X test extension and times the
 * answer. Used by scripts/measure-latency.sh.
 *
 *   x_probe WINDOW menu N        N times: Alt+F, then the time until the
 *                                menu's window is mapped (ms, one a line);
 *                                Esc closes it again.
 *   x_probe WINDOW busy SECONDS  keeps the window busy: resizing, opening
 *                                and closing a menu and a dialog, zoom drags.
 *   x_probe WINDOW key KEYSYM... presses the keys in turn (names as in
 *                                XStringToKeysym, "Alt+r" for a chord). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* dpy;
static Window win;

static double nowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static void sleepMs(double ms) {
    struct timespec ts = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&ts, NULL);
}

static void key(KeySym sym, int down) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
}

static void chord(const char* keys) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s", keys);
    KeySym mods[4];
    int n = 0;
    char* plus;
    char* rest = buf;
    while ((plus = strchr(rest, '+')) && n < 4) {
        *plus = 0;
        mods[n++] = !strcmp(rest, "Alt")    ? XK_Alt_L
                    : !strcmp(rest, "Ctrl") ? XK_Control_L
                                            : XK_Shift_L;
        rest = plus + 1;
    }
    for (int i = 0; i < n; ++i) key(mods[i], True);
    KeySym sym = XStringToKeysym(rest);
    key(sym, True);
    key(sym, False);
    for (int i = n - 1; i >= 0; --i) key(mods[i], False);
    XFlush(dpy);
}

/* Waits for a MapNotify (map = 1) or UnmapNotify (map = 0) of a top-level
 * window other than the main one; returns the time it came, or -1. */
static double waitMap(int map, double timeoutMs) {
    const double end = nowMs() + timeoutMs;
    while (nowMs() < end) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (map && e.type == MapNotify && e.xmap.window != win) return nowMs();
            if (!map && e.type == UnmapNotify && e.xunmap.window != win) return nowMs();
        }
        sleepMs(0.2);
    }
    return -1;
}

static void focus(void) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, win, &a);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &x, &y,
                          &child);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
    XFlush(dpy);
}

static void pointer(int x, int y) {
    Window child;
    int rx, ry;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
}

static int menu(int n) {
    int lost = 0;
    for (int i = 0; i < n; ++i) {
        sleepMs(150 + rand() % 300);
        focus();
        sleepMs(20);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        const double t0 = nowMs();
        chord("Alt+f");
        const double t1 = waitMap(1, 3000);
        if (t1 < 0) {
            /* The key went astray (the menu bar still in its keyboard mode):
               leave it, and try again. */
            ++lost;
            chord("Escape");
            sleepMs(200);
            chord("Escape");
            continue;
        }
        printf("%.3f\n", t1 - t0);
        fflush(stdout);
        sleepMs(30);
        chord("Escape");
        waitMap(0, 5000);
        sleepMs(30);
        chord("Escape"); /* leaves the menu bar's keyboard mode */
    }
    if (lost) fprintf(stderr, "x_probe: %d of %d tries opened no menu within 3 s\n", lost, n);
    return 0;
}

static int busy(double seconds) {
    const double end = nowMs() + seconds * 1000;
    int round = 0;
    while (nowMs() < end) {
        focus();
        switch (round++ % 4) {
            case 0: /* resizing */
                for (int k = 0; k < 20; ++k) {
                    XResizeWindow(dpy, win, 700 + (k * 37) % 300, 560 + (k * 23) % 200);
                    XFlush(dpy);
                    sleepMs(15);
                }
                XResizeWindow(dpy, win, 820, 600);
                XFlush(dpy);
                break;
            case 1: /* a menu */
                chord("Alt+w");
                waitMap(1, 2000);
                sleepMs(100);
                chord("Escape");
                waitMap(0, 2000);
                sleepMs(20);
                chord("Escape");
                break;
            case 2: /* a dialog: Measurement parameters */
                chord("m");
                waitMap(1, 2000);
                sleepMs(150);
                chord("Escape");
                waitMap(0, 2000);
                break;
            case 3: /* a zoom drag with the right button, then back */
                pointer(200, 200);
                XTestFakeButtonEvent(dpy, 3, True, CurrentTime);
                for (int k = 0; k < 20; ++k) {
                    pointer(200 + 10 * k, 200 + 6 * k);
                    XFlush(dpy);
                    sleepMs(10);
                }
                XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
                XFlush(dpy);
                sleepMs(100);
                pointer(300, 300);
                XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
                XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
                XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
                XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
                XFlush(dpy);
                break;
        }
        sleepMs(50);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: x_probe WINDOW menu N | busy SECONDS | key KEY...\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "x_probe: no display\n");
        return 1;
    }
    win = (Window)strtoul(argv[1], NULL, 0);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    srand(7);
    if (!strcmp(argv[2], "menu")) return menu(argc > 3 ? atoi(argv[3]) : 40);
    if (!strcmp(argv[2], "busy")) return busy(argc > 3 ? atof(argv[3]) : 10);
    if (!strcmp(argv[2], "key")) {
        focus();
        sleepMs(50);
        for (int i = 3; i < argc; ++i) {
            chord(argv[i]);
            sleepMs(300);
        }
        return 0;
    }
    return 2;
}
