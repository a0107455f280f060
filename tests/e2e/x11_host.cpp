// A stand-in for a screen-saver host: opens a window of the given size, prints
// its id and keeps it until killed (or, with a delay, destroys it then).
// usage: x11_host WIDTH HEIGHT [SECONDS_UNTIL_DESTROY]
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 20, 20, std::atoi(argv[1]),
                                 std::atoi(argv[2]), 0, 0, 0x123456);
  XStoreName(dpy, w, "preview host");
  XMapWindow(dpy, w);
  XSync(dpy, False);
  std::printf("%lu\n", w);
  std::fflush(stdout);
  if (argc > 3) {
    usleep(static_cast<useconds_t>(std::atof(argv[3]) * 1e6));
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    pause();
  }
  for (;;) pause();
}
