// A scanner's burst for the end-to-end tests: every key of a code and its
// ending sent through XTEST in one write, so the X server takes them in
// together and stamps them a scanner's few ms apart. Sent key by key (as
// xdotool does), each waits behind whatever the server draws for the
// program in between, and on a loaded machine a burst is stretched into a
// person's rhythm: a real X server stamps a device's keys as it reads them.
//   velm-e2e-xburst CODE [Return|Tab]   (DISPLAY names the server)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: velm-e2e-xburst CODE [Return|Tab]\n");
        return 2;
    }
    std::string const ending = argc == 3 ? argv[2] : "Return";
    if (ending != "Return" && ending != "Tab") {
        std::fprintf(stderr, "velm-e2e-xburst: the ending is Return or Tab\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "velm-e2e-xburst: cannot open display\n");
        return 1;
    }
    std::vector<KeySym> keys;
    for (char const* c = argv[1]; *c != '\0'; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            std::fprintf(stderr, "velm-e2e-xburst: only letters and digits: %c\n", *c);
            return 2;
        }
        char const name[2] = {*c, '\0'};
        keys.push_back(XStringToKeysym(name));
    }
    keys.push_back(ending == "Tab" ? XK_Tab : XK_Return);
    KeyCode const shift = XKeysymToKeycode(display, XK_Shift_L);
    for (KeySym key : keys) {
        KeyCode const code = XKeysymToKeycode(display, key);
        if (code == 0) {
            std::fprintf(stderr, "velm-e2e-xburst: no key for %s\n", XKeysymToString(key));
            return 1;
        }
        bool const upper = key >= XK_A && key <= XK_Z;
        if (upper) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (upper) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    }
    // One flush for the whole burst; the sync waits until the server took it.
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
