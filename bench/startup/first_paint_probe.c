// Starts a program and reports, in milliseconds from the start, when its
// window first shows on the X display and when the page in it is first
// painted (the window area holds more than one colour).
//
//   first_paint_probe WIDTH HEIGHT TIMEOUT_MS -- program args...
//
// Prints "window_ms=N paint_ms=M" and leaves the program running for the
// caller to stop (its process id on the first line as "pid=P").
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    if (argc < 6 || strcmp(argv[4], "--") != 0) {
        fprintf(stderr, "usage: first_paint_probe WIDTH HEIGHT TIMEOUT_MS -- program args...\n");
        return 2;
    }
    int width = atoi(argv[1]), height = atoi(argv[2]);
    double timeout = atof(argv[3]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first_paint_probe: no display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    unsigned long background = 0;
    {
        XImage* image = XGetImage(display, root, 0, 0, 1, 1, AllPlanes, ZPixmap);
        background = XGetPixel(image, 0, 0);
        XDestroyImage(image);
    }
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // The program must not hold the caller's pipe open.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    printf("pid=%d\n", (int)pid);
    fflush(stdout);
    double window_ms = -1, paint_ms = -1;
    while (now_ms() - start < timeout) {
        XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image) {
            unsigned long first = XGetPixel(image, width / 2, height / 2);
            int shown = first != background;
            int colours = 0;
            for (int y = 0; y < height && colours < 2; y += 4)
                for (int x = 0; x < width; x += 4)
                    if (XGetPixel(image, x, y) != first) {
                        colours = 2;
                        break;
                    }
            XDestroyImage(image);
            if (shown && window_ms < 0)
                window_ms = now_ms() - start;
            if (shown && colours >= 2) {
                paint_ms = now_ms() - start;
                break;
            }
        }
        usleep(5000);
    }
    printf("window_ms=%.0f paint_ms=%.0f\n", window_ms, paint_ms);
    return paint_ms < 0 ? 1 : 0;
}
