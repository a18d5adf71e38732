/*
 * Starts a private Xvfb server, finds the tested program's windows on it, sends them mouse and
 * keyboard input through XTest, and reads the screen back as pictures. Waiting is done by polling
 * the root window's children; input ends in Settle, which returns once two screenshots in a row
 * are equal, so a test can look at the result right after a click. The constructor must have left
 * a connection before the other XDisplay methods are called, as they use it unchecked. Pictures
 * hold 0xRRGGBB pixels whether captured or loaded from PNG, which lets Difference compare the two
 * directly.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace gui_test {
namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The program under test makes and destroys its windows while the test
// looks at them: a window gone between listing it and asking about it is a
// failed request, not the end of the test (Xlib's own handler exits the
// process). Every other error is Xlib's to report.
XErrorHandler g_xlibHandler = nullptr;

// Returning lets the failed Xlib call come back with its failure value, which the functions below
// test for. Xlib ignores the number returned here.
int IgnoreVanishedWindows(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
    return g_xlibHandler ? g_xlibHandler(d, e) : 0;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME; a window with neither, or one that
// has vanished, gives an empty title.
std::string TitleOf(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False), netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so up to 4096 bytes are read. Success is also returned for a
    // window without the property, which is why data is tested too.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Shown children of the root in stacking order, bottom first.
std::vector<Window> TopWindows(Display* d) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        // Windows that exist but are not shown are left out, as are those that vanished after the
        // listing.
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

Box BoxOf(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return {};
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent and outside the border; translating
    // the window's own (0, 0) gives where its content starts on the screen, which clicks and
    // captures need.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

}  // namespace

XDisplay::XDisplay() {
    // Xvfb picks a free display number itself and writes it to this pipe with a line end, so
    // servers running side by side do not collide.
    int fds[2];
    if (pipe(fds) != 0) {
        failure_ = "no pipe";
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // Output of the server would only clutter the test log.
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if Xvfb could not be run. _exit leaves out the exit handlers and buffered
        // output the child copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or the read below would wait forever when
    // Xvfb ends without giving a number.
    close(fds[1]);
    pid_ = pid;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not start (is it installed?)";
        return;
    }
    name_ = ":" + number;
    XErrorHandler previous = XSetErrorHandler(IgnoreVanishedWindows);
    // With a second XDisplay the previous handler is this one already; storing it would make it
    // call itself without end.
    if (previous != IgnoreVanishedWindows) g_xlibHandler = previous;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) failure_ = "cannot connect to Xvfb on " + name_;
    int event, error, major, minor;
    if (display_ && !XTestQueryExtension(D(display_), &event, &error, &major, &minor)) {
        failure_ = "the X server has no XTest";
        XCloseDisplay(D(display_));
        // Cleared so that the destructor does not close the connection again.
        display_ = nullptr;
    }
}

XDisplay::~XDisplay() {
    // The connection is closed while the server still runs; Xlib ends the process when it finds a
    // connection broken. waitpid then collects the stopped server.
    if (display_) XCloseDisplay(D(display_));
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<Box> XDisplay::WaitForWindow(const std::string& title, int timeoutMs) {
    // The sum counts only the pauses, so real time is somewhat longer. A timeout of 1000 gives 21
    // looks, and 0 still gives one.
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        for (Window w : TopWindows(D(display_)))
            if (TitleOf(D(display_), w) == title) {
                // The box is measured after the screen is quiet, as a new window may still move or
                // change size.
                Settle();
                return BoxOf(D(display_), w);
            }
        Pause(50);
    }
    return std::nullopt;
}

// Also true at once for a window that has not appeared yet, so callers wait for the window first.
bool XDisplay::WaitUntilGone(const std::string& title, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        bool found = false;
        for (Window w : TopWindows(D(display_))) found = found || TitleOf(D(display_), w) == title;
        if (!found) return true;
        Pause(50);
    }
    return false;
}

std::optional<Box> XDisplay::WaitForPopup(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        const std::vector<Window> windows = TopWindows(D(display_));
        // Goes from the top of the stack down, so the uppermost popup wins. Menus and lists bypass
        // the window manager with override_redirect; the size test passes over tiny windows of
        // that kind.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(D(display_), *it, &a)) continue;
            if (a.override_redirect && a.width > 10 && a.height > 10) {
                Settle();
                return BoxOf(D(display_), *it);
            }
        }
        Pause(50);
    }
    return std::nullopt;
}

void XDisplay::Click(int x, int y) {
    Display* d = D(display_);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    // Sends the queued events and waits until the server has handled them, before Settle starts
    // watching the screen.
    XSync(d, False);
    Settle();
}

void XDisplay::DoubleClick(int x, int y) {
    Display* d = D(display_);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // Both clicks go out without a Settle between them: it takes at least 200 ms, which could turn
    // a double click into two single ones.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    XSync(d, False);
    Settle();
}

void XDisplay::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
    Display* d = D(display_);
    std::vector<KeyCode> held;
    for (const std::string& m : modifiers) held.push_back(XKeysymToKeycode(d, XStringToKeysym(m.c_str())));
    for (KeyCode k : held) XTestFakeKeyEvent(d, k, True, CurrentTime);
    const KeySym sym = XStringToKeysym(keysym.c_str());
    // A keycode names a key, not a sign: "A" and "a" share one. When the wanted sign is on the
    // key's second level, as "A" is, Shift is held around the press.
    KeyCode code = XKeysymToKeycode(d, sym);
    // Capitals and shifted signs need Shift on the keyboard.
    const bool shift =
        code != 0 && XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    // Modifiers are released last and in reverse order, so they are down during the whole key
    // press.
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XSync(d, False);
    Settle();
}

// Letters and digits are their own keysym names; of the signs, only those listed here are
// translated. Each character waits for the screen to settle, so ten of them take two seconds or
// more.
void XDisplay::Type(const std::string& ascii) {
    for (char c : ascii) {
        char name[2] = {c, 0};
        std::string sym = name;
        if (c == ' ') sym = "space";
        else if (c == '.') sym = "period";
        else if (c == '-') sym = "minus";
        else if (c == '/') sym = "slash";
        else if (c == '_') sym = "underscore";
        Key(sym);
    }
}

// Reads the root window, so whatever covers the box is in the picture. The box must lie within the
// screen: the error for one that does not is passed to Xlib's handler, which ends the process.
Picture XDisplay::Capture(const Box& box) {
    Display* d = D(display_);
    Picture p;
    XImage* image = XGetImage(d, DefaultRootWindow(d), box.x, box.y, static_cast<unsigned>(box.width),
                              static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = box.width;
    p.height = box.height;
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

void XDisplay::Settle() {
    // The program has taken the input and drawn what follows from it once
    // the screen stops changing.
    XSync(D(display_), False);
    Pause(100);
    // The whole screen, in the size given to Xvfb at the start; the two must be changed together.
    Picture last = Capture({0, 0, 1920, 1080});
    // Gives up quietly after about five seconds, so something that keeps moving delays a test but
    // does not stop it.
    for (int waited = 0; waited < 5000; waited += 100) {
        Pause(100);
        Picture now = Capture({0, 0, 1920, 1080});
        if (now.pixels == last.pixels) return;
        last = std::move(now);
    }
}

bool Picture::Save(const std::filesystem::path& png) const {
    FILE* f = std::fopen(png.string().c_str(), "wb");
    if (!f) return false;
    png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(w);
    // libpng reports errors by jumping back to this point, so a failure in any later png call
    // cleans up and returns false.
    if (setjmp(png_jmpbuf(w))) {
        png_destroy_write_struct(&w, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(w, f);
    png_set_IHDR(w, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w, info);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // Takes the bytes from the top down: 0x336699 is written as 33, 66, 99.
            row[size_t(x) * 3] = static_cast<unsigned char>(p >> 16);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>(p);
        }
        png_write_row(w, row.data());
    }
    png_write_end(w, nullptr);
    png_destroy_write_struct(&w, &info);
    // The last buffered bytes may be written only here, so a full disk can first show up in this
    // result.
    return std::fclose(f) == 0;
}

std::optional<Picture> Picture::Load(const std::filesystem::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.string().c_str())) return std::nullopt;
    image.format = PNG_FORMAT_BGRA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) return std::nullopt;
    for (uint32_t& px : p.pixels) px &= 0xFFFFFF;  // BGRA in memory is 0xAARRGGBB on this machine
    return p;
}

double Picture::Difference(const Picture& other) const {
    // Pictures of different size, and empty ones, count as wholly different, so a failed capture
    // does not pass as a match.
    if (width != other.width || height != other.height || pixels.empty()) return 1;
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t a = pixels[i], b = other.pixels[i];
        for (int shift : {0, 8, 16}) {
            const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            // Small shifts in shade are let through: 128 against 168 is equal, 128 against 169 is
            // not. The break counts a pixel once however many of its channels differ.
            if (da > 40 || da < -40) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(pixels.size());
}

}  // namespace gui_test
