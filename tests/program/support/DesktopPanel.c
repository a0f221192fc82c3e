/* A desktop panel for the program tests: an empty dock window along the top or bottom edge of the
 * screen that reserves its height with _NET_WM_STRUT_PARTIAL, so that a window manager leaves that
 * strip out of the work area it publishes, as a desktop's taskbar does. Runs until killed.
 * Usage: DesktopPanel <height> [top|bottom] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main (int argc, char** argv)
{
    if (argc < 2 || atoi (argv[1]) <= 0)
    {
        fprintf (stderr, "usage: %s <height> [top|bottom]\n", argv[0]);
        return 2;
    }

    const int height = atoi (argv[1]);
    const int atBottom = argc > 2 && strcmp (argv[2], "bottom") == 0;

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "%s: no X display\n", argv[0]);
        return 1;
    }

    const int screen = DefaultScreen (display);
    const int width = DisplayWidth (display, screen);
    const int y = atBottom ? DisplayHeight (display, screen) - height : 0;

    XSetWindowAttributes attributes;
    attributes.background_pixel = 0x404040;
    const Window panel = XCreateWindow (display, RootWindow (display, screen), 0, y, (unsigned) width,
                                        (unsigned) height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel, &attributes);

    XStoreName (display, panel, "Desktop panel");

    /* A dock: not decorated, not placed, on every desktop. Set before mapping, as the window
     * manager reads the type once. */
    const Atom type = XInternAtom (display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom (display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty (display, panel, type, XA_ATOM, 32, PropModeReplace, (const unsigned char*) &dock, 1);
    const long everyDesktop = 0xffffffff;
    XChangeProperty (display, panel, XInternAtom (display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                     PropModeReplace, (const unsigned char*) &everyDesktop, 1);

    /* left, right, top, bottom, then the start and end of each strip along its edge */
    long strut[12] = { 0 };
    if (atBottom)
    {
        strut[3] = height;
        strut[10] = 0;
        strut[11] = width - 1;
    }
    else
    {
        strut[2] = height;
        strut[8] = 0;
        strut[9] = width - 1;
    }

    XChangeProperty (display, panel, XInternAtom (display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                     PropModeReplace, (const unsigned char*) strut, 12);
    XChangeProperty (display, panel, XInternAtom (display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                     PropModeReplace, (const unsigned char*) strut, 4);

    XMapWindow (display, panel);
    XFlush (display);

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
}
