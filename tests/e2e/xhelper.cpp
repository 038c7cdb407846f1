// X11 helper for the end-to-end tests.
//   xhelper cursor          prints "hidden" when the pointer's current image is fully
//                           transparent, "shown" otherwise
//   xhelper window W H      makes a W x H top-level window at (0, 0) with a black
//                           background, prints its id (0x...), and keeps it until killed
//   xhelper grab-keyboard S grabs the keyboard (as a menu does), prints "grabbed", holds it for
//                           S seconds (0: until killed), then lets it go and prints "released"
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xhelper cursor | window W H | grab-keyboard S\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "xhelper: cannot open the display\n");
    return 2;
  }
  if (std::strcmp(argv[1], "cursor") == 0) {
    int ev = 0, err = 0;
    if (!XFixesQueryExtension(dpy, &ev, &err)) {
      std::fprintf(stderr, "xhelper: no XFIXES\n");
      return 2;
    }
    XFixesCursorImage* img = XFixesGetCursorImage(dpy);
    if (!img) return 2;
    bool visible = false;
    for (unsigned long i = 0; i < static_cast<unsigned long>(img->width) * img->height; ++i) {
      if ((img->pixels[i] >> 24) & 0xff) visible = true;
    }
    std::printf("%s\n", visible ? "shown" : "hidden");
    XFree(img);
    XCloseDisplay(dpy);
    return 0;
  }
  if (std::strcmp(argv[1], "window") == 0 && argc == 4) {
    const unsigned w = static_cast<unsigned>(std::atoi(argv[2]));
    const unsigned h = static_cast<unsigned>(std::atoi(argv[3]));
    const int screen = DefaultScreen(dpy);
    Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, w, h, 0,
                                     BlackPixel(dpy, screen), BlackPixel(dpy, screen));
    XSelectInput(dpy, win, StructureNotifyMask);
    XMapWindow(dpy, win);
    for (;;) {  // wait until it is mapped
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify) break;
    }
    std::printf("0x%lx\n", win);
    std::fflush(stdout);
    for (;;) {
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
      }
      usleep(50000);
    }
  }
  if (std::strcmp(argv[1], "grab-keyboard") == 0 && argc == 3) {
    const double seconds = std::atof(argv[2]);
    if (XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) != GrabSuccess) {
      std::fprintf(stderr, "xhelper: cannot grab the keyboard\n");
      return 1;
    }
    XSync(dpy, False);
    std::printf("grabbed\n");
    std::fflush(stdout);
    for (long waited = 0; seconds <= 0 || waited < static_cast<long>(seconds * 1000); waited += 10)
      usleep(10000);
    XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    std::printf("released\n");
    std::fflush(stdout);
    for (;;) usleep(100000);  // kept open: a server without -noreset would reset on the close
  }
  std::fprintf(stderr, "usage: xhelper cursor | window W H | grab-keyboard S\n");
  return 2;
}
