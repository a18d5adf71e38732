/*
 * Puts the window system's windows on a GTK display and turns a person's mouse and keys into
 * messages posted back to them. NextInput calls Sync, which creates, moves, retitles and drops GTK
 * windows to match, then runs GTK's loop until an event handler posts something. Each handler
 * receives a Shown and reaches the shared Impl through its owner pointer. Drawing goes the other
 * way: OnDraw has the windows paint themselves onto a Cairo painter. Message, file and colour
 * boxes are GTK dialogs, unless the headless backend already holds an answer for them.
 */
#include "winsys/gtk/desktop_backend.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "winsys/gtk/painter.h"

namespace winsys::desktop {
namespace {

// Messages of Windows' numbering that only a person's mouse gives.
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kSysChar = 0x0106;
constexpr uint32_t kKeyMenu = 0x12;  // Alt
constexpr uint32_t kKeyF4 = 0x73;

// The screen the window system centres its dialogs on.
constexpr int kVirtualWidth = 1920;
constexpr int kVirtualHeight = 1080;

// A window of the display and the window system's window it shows.
struct Shown {
    // Not owned. The window may be destroyed before Sync drops this entry, so code running in
    // between has to ask IsWindow first.
    Window* window = nullptr;   // a top-level window, or the combo box whose list this shows
    bool list = false;          // a combo box's open item list
    GtkWidget* gtk = nullptr;   // the GtkWindow
    GtkWidget* area = nullptr;  // its drawing area
    // Turns key presses into text. Stays null for a list, which gets no key handlers.
    GtkIMContext* im = nullptr;
    // Relative also uses it to turn event points into display pixels.
    Rect placed;  // screen rectangle in pixels when last placed
    // The title GTK was last given, kept so that Sync sets it again only after a change.
    std::u16string title;
    DesktopBackend::Impl* owner = nullptr;
};

// Turns a GDK key value into a Windows virtual key. Both letter cases give the upper-case code, so
// GDK_KEY_c becomes 'A' + 2 = 'C', and F4 becomes 0x70 + 3 = 0x73, which is kKeyF4. A result of 0
// means no key message is posted, though the key may still yield text through the input method.
uint32_t VirtualKey(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return '0' + (keyval - GDK_KEY_KP_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 0x70 + (keyval - GDK_KEY_F1);
    switch (keyval) {
        case GDK_KEY_BackSpace: return key::kBack;
        case GDK_KEY_Tab:
        // GDK reports Shift+Tab under this value. Shift has had a key message of its own, so plain
        // Tab is enough here.
        case GDK_KEY_ISO_Left_Tab: return key::kTab;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter: return key::kReturn;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R: return key::kShift;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R: return key::kControl;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R: return kKeyMenu;
        case GDK_KEY_Escape: return key::kEscape;
        case GDK_KEY_space: return key::kSpace;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up: return key::kPageUp;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down: return key::kPageDown;
        case GDK_KEY_End:
        case GDK_KEY_KP_End: return key::kEnd;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home: return key::kHome;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return key::kLeft;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return key::kUp;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return key::kRight;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return key::kDown;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete: return key::kDelete;
        default: return 0;
    }
}

constexpr uint32_t kExLayoutRtl = 0x00400000;  // WS_EX_LAYOUTRTL

// A right-to-left layout mirrors the windows of a top-level window that
// has it: children are placed from the right and draw mirrored, except
// text fields, which keep their own direction.
bool MirroredLayout(Window* window) { return (GetExStyle(GetTopLevel(window)) & kExLayoutRtl) != 0; }

bool KeepsDirection(Window* window) {
    const std::u16string c = GetClassName(window);
    return c == u"Edit" || c == u"ComboBox" || c == u"Wexel.ComboBox";
}

// Painting and ToClient both rely on this answer; if they differed, clicks would land on the
// mirror image of what is drawn.
bool DrawsMirrored(Window* window) { return MirroredLayout(window) && !KeepsDirection(window); }

// Where a child lies in its parent as the person sees it.
Rect ShownRect(Window* child) {
    const Rect r = GetRect(child);
    Window* parent = GetParent(child);
    if (!parent || !MirroredLayout(child)) return r;
    // In a parent 200 wide, a child from 10 to 60 is shown from 140 to 190. Left and right swap
    // roles, so the width stays the same.
    const int width = GetRect(parent).Width();
    return {width - r.right, r.top, width - r.left, r.bottom};
}

// Offset of a window's client area within its top-level window, as shown.
Point OriginInTop(Window* window) {
    Point p;
    // Climbs until it meets a window without the child style, whose own position is not added. The
    // style test is what ends the climb, because GetParent of a top-level window can give its
    // owner.
    while (window && (GetStyle(window) & kStyleChild) != 0) {
        const Rect r = ShownRect(window);
        p.x += r.left;
        p.y += r.top;
        window = GetParent(window);
    }
    return p;
}

// A point as shown, in the window's client coordinates.
Point ToClient(Window* window, Point shown) {
    if (!DrawsMirrored(window)) return shown;
    // Pixel columns run from 0 to width - 1, hence the - 1: in a window 100 wide, column 0 becomes
    // 99 and 99 becomes 0.
    return {GetRect(window).Width() - 1 - shown.x, shown.y};
}

bool IsGroupBox(Window* w) {
    const std::u16string c = GetClassName(w);
    if (c == u"Wexel.Group") return true;
    return c == u"Button" && (GetStyle(w) & 0xF) == 0x7;  // BS_GROUPBOX
}

// The deepest shown child under a point of window's client area (itself
// when none); group boxes let clicks through to what lies inside them.
// local is in the client coordinates of the window found.
Window* HitTest(Window* window, Point p, Point& local) {
    const std::vector<Window*> children = GetChildren(window);
    // PaintTree draws children in list order, so the last one lies on top and has to be asked
    // first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* child = *it;
        // A hidden window is skipped together with everything in it. A disabled one is still
        // found, so that OnButton can swallow the press instead of passing it to whatever lies
        // behind.
        if ((GetStyle(child) & kStyleVisible) == 0 || IsGroupBox(child)) continue;
        const Rect r = ShownRect(child);
        if (!r.Contains(p)) continue;
        return HitTest(child, {p.x - r.left, p.y - r.top}, local);
    }
    // The point stays in shown coordinates all the way down, because ShownRect is in them too; it
    // is mirrored once, for the window finally found.
    local = ToClient(window, p);
    return window;
}

// Paints a window and then its children over it. origin is relative to the transform in force on
// entry, and the transforms nest: a child at (10, 5) in a window drawn at (100, 50) ends up at
// (110, 55). A hidden window hides its whole subtree.
void PaintTree(cairo_t* cr, CairoPainter& painter, Window* window, Point origin) {
    if ((GetStyle(window) & kStyleVisible) == 0) return;
    const Rect r = GetRect(window);
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_rectangle(cr, 0, 0, r.Width(), r.Height());
    cairo_clip(cr);
    // One painter serves the whole tree, so the mirror width is set for this window alone and put
    // back to 0 before the children paint.
    painter.SetMirror(DrawsMirrored(window) ? r.Width() : 0);
    SendMessage(window, msg::kPaintOn, 0, reinterpret_cast<intptr_t>(&painter));
    painter.SetMirror(0);
    cairo_restore(cr);
    for (Window* child : GetChildren(window)) {
        const Rect c = ShownRect(child);
        cairo_save(cr);
        cairo_translate(cr, origin.x, origin.y);
        // Clips the child to its parent. Cairo intersects nested clips, so a deep child is also
        // cut at the edge of every ancestor.
        cairo_rectangle(cr, 0, 0, r.Width(), r.Height());
        cairo_clip(cr);
        PaintTree(cr, painter, child, {c.left, c.top});
        cairo_restore(cr);
    }
}

}  // namespace

// The state behind the backend, shared by its methods and the GTK event handlers. Everything runs
// on GTK's loop, so a handler may be entered from any call here that iterates that loop.
struct DesktopBackend::Impl {
    // Held by pointer because the signal handlers keep raw Shown pointers, which must stay valid
    // when the vector grows or closes a gap.
    std::vector<std::unique_ptr<Shown>> shown;
    bool posted = false;  // input arrived since the last look
    bool dirty = true;    // something may look different: draw again
    bool busy = false;    // long work refreshes the windows: no input is taken
    // The window that took the last press. Motion and the release go to it wherever the pointer is
    // by then, as a drag needs. The release clears it, and so does Sync once the window is gone.
    Window* capture = nullptr;
    Shown* captureShown = nullptr;
    double scale = 1;  // display pixels per GTK unit
    Point offset;      // where the window system's screen lies on the display
    // Lets TextWidth measure text without any window being open.
    PangoContext* measuring = nullptr;

    ~Impl() {
        for (auto& s : shown) Destroy(*s);
        if (measuring) g_object_unref(measuring);
    }

    // posted is raised only when the message was accepted, since it is what ends the wait in
    // NextInput.
    void Post(Window* w, uint32_t m, uintptr_t wp, intptr_t lp) {
        if (PostMessage(w, m, wp, lp)) posted = true;
    }

    // A combo box is looked up with list set and a top-level window without it, so the flag is
    // part of the key.
    Shown* Find(Window* w, bool list) {
        for (auto& s : shown)
            if (s->window == w && s->list == list) return s.get();
        return nullptr;
    }

    Shown* OpenList() {
        for (auto& s : shown)
            if (s->list) return s.get();
        return nullptr;
    }

    // Clears the pointers it releases, so a second call does nothing. Destroying the GTK window
    // takes the drawing area and its handlers with it, so this has to happen before the Shown is
    // freed.
    static void Destroy(Shown& s) {
        if (s.im) g_object_unref(s.im);
        if (s.gtk) gtk_widget_destroy(s.gtk);
        s.im = nullptr;
        s.gtk = nullptr;
    }

    // Where a top-level window or combo list goes on the display, in pixels.
    Rect Placement(Window* window, bool list) {
        if (list) {
            Rect lr;
            // The combo box gives its list's rectangle in its own client coordinates. An answer of
            // 0 means there is none, and the placement is then empty.
            if (SendMessage(window, msg::kGetListRect, 0, reinterpret_cast<intptr_t>(&lr)) == 0) return {};
            Window* top = GetTopLevel(window);
            const Rect t = GetRect(top);
            const Point o = OriginInTop(window);
            // Adds up display offset, top-level position, combo box origin and list position. With
            // offset 0, a window at 100, a box at 20 and a list at 0, the list starts at x = 120.
            const int x = offset.x + t.left + o.x + lr.left, y = offset.y + t.top + o.y + lr.top;
            return {x, y, x + lr.Width(), y + lr.Height()};
        }
        const Rect r = GetRect(window);
        return {r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
    }

    // Accepts any window and finds the GTK window of its top-level one. Null when given null or
    // when that window is not on the display; the callers then go without a parent.
    GtkWindow* GtkOf(Window* w) {
        if (!w) return nullptr;
        Shown* s = Find(GetTopLevel(w), false);
        return s ? GTK_WINDOW(s->gtk) : nullptr;
    }

    void Make(Window* window, bool list) {
        auto s = std::make_unique<Shown>();
        s->window = window;
        s->list = list;
        s->owner = this;
        // A popup is not handled by the window manager and takes no keyboard focus. Keys keep
        // arriving at the top-level window, which is why key handlers are connected for those
        // alone.
        s->gtk = gtk_window_new(list ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        GtkWindow* gw = GTK_WINDOW(s->gtk);
        // The window system decides sizes; a window that cannot be resized follows the size
        // request that Place gives its area.
        gtk_window_set_resizable(gw, FALSE);
        if (list) {
            gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_COMBO);
            if (GtkWindow* parent = GtkOf(window)) gtk_window_set_transient_for(gw, parent);
        } else {
            // For a top-level window this is the owner. If the owner has no GTK window yet, the
            // new one is made as an independent window.
            Window* ownerWindow = GetParent(window);
            if (GtkWindow* parent = GtkOf(ownerWindow)) {
                gtk_window_set_transient_for(gw, parent);
                gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_DIALOG);
                gtk_window_set_skip_taskbar_hint(gw, TRUE);
            }
            s->title = GetTitle(window);
            gtk_window_set_title(gw, Utf8(s->title).c_str());
        }
        s->area = gtk_drawing_area_new();
        // A drawing area does not ask for pointer events by itself; without this the button,
        // motion and scroll handlers would stay silent.
        gtk_widget_add_events(s->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                           GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
        gtk_widget_set_can_focus(s->area, TRUE);
        gtk_container_add(GTK_CONTAINER(s->gtk), s->area);
        Shown* raw = s.get();
        g_signal_connect(s->area, "draw", G_CALLBACK(OnDraw), raw);
        g_signal_connect(s->area, "button-press-event", G_CALLBACK(OnButton), raw);
        g_signal_connect(s->area, "button-release-event", G_CALLBACK(OnButton), raw);
        g_signal_connect(s->area, "motion-notify-event", G_CALLBACK(OnMotion), raw);
        g_signal_connect(s->area, "scroll-event", G_CALLBACK(OnScroll), raw);
        if (!list) {
            s->im = gtk_im_context_simple_new();
            g_signal_connect(s->im, "commit", G_CALLBACK(OnCommit), raw);
            g_signal_connect(s->gtk, "key-press-event", G_CALLBACK(OnKey), raw);
            g_signal_connect(s->gtk, "key-release-event", G_CALLBACK(OnKey), raw);
            g_signal_connect(s->gtk, "delete-event", G_CALLBACK(OnDelete), raw);
            g_signal_connect(s->gtk, "focus-out-event", G_CALLBACK(OnFocusOut), raw);
        }
        // Placed before it is shown, so the window first appears with its right size and position.
        Place(*s);
        gtk_widget_show_all(s->gtk);
        // The GDK window exists only once the widget is realized, so this has to follow
        // gtk_widget_show_all.
        if (s->im) gtk_im_context_set_client_window(s->im, gtk_widget_get_window(s->gtk));
        if (!list) gtk_window_present(gw);
        shown.push_back(std::move(s));
    }

    void Place(Shown& s) {
        const Rect r = Placement(s.window, s.list);
        // An unchanged rectangle asks nothing of GTK. A window the person has dragged elsewhere
        // therefore stays there until the window system itself moves or resizes it.
        if (r.Width() == s.placed.Width() && r.Height() == s.placed.Height() && r.left == s.placed.left &&
            r.top == s.placed.top)
            return;
        s.placed = r;
        // Pixels become GTK units, at least 1 because GTK refuses an empty size. At scale 2, 301
        // pixels give lround(150.5) = 151 units.
        const int w = std::max(1, static_cast<int>(std::lround(r.Width() / scale)));
        const int h = std::max(1, static_cast<int>(std::lround(r.Height() / scale)));
        gtk_widget_set_size_request(s.area, w, h);
        gtk_window_resize(GTK_WINDOW(s.gtk), w, h);
        gtk_window_move(GTK_WINDOW(s.gtk), static_cast<int>(std::lround(r.left / scale)),
                        static_cast<int>(std::lround(r.top / scale)));
    }

    // Brings the display's windows in line with the window system's.
    void Sync() {
        // Stale entries go first, so the code below meets live windows only. IsWindow is asked
        // before the other questions because the window may already be destroyed.
        std::erase_if(shown, [](const std::unique_ptr<Shown>& s) {
            const bool keep = IsWindow(s->window) && IsWindowVisible(s->window) &&
                              (!s->list || SendMessage(s->window, msg::kIsListOpen) == 1);
            if (!keep) Destroy(*s);
            return !keep;
        });
        if (capture && !IsWindow(capture)) capture = nullptr;
        for (Window* top : TopLevelWindows()) {
            if (!IsWindowVisible(top)) continue;
            Shown* s = Find(top, false);
            if (!s) {
                Make(top, false);
                continue;
            }
            Place(*s);
            const std::u16string title = GetTitle(top);
            if (title != s->title) {
                s->title = title;
                gtk_window_set_title(GTK_WINDOW(s->gtk), Utf8(title).c_str());
            }
        }
        // Open item lists of combo boxes are windows of their own.
        for (Window* top : TopLevelWindows()) {
            if (!IsWindowVisible(top)) continue;
            // Searches the visible windows below each top-level one with a stack of its own. This
            // is a second pass so that the top-level GTK windows already exist when Make looks for
            // a list's parent.
            std::vector<Window*> pending = GetChildren(top);
            while (!pending.empty()) {
                Window* w = pending.back();
                pending.pop_back();
                if (!IsWindowVisible(w)) continue;
                for (Window* c : GetChildren(w)) pending.push_back(c);
                Rect lr;
                if (SendMessage(w, msg::kGetListRect, 0, reinterpret_cast<intptr_t>(&lr)) == 0) continue;
                if (Shown* s = Find(w, true)) Place(*s);
                else Make(w, true);
            }
        }
        // No GTK modality: it would hold the combo boxes' lists off too. The
        // window system disables a dialog's owner, and disabled windows take no input.
        if (dirty)
            for (auto& s : shown) gtk_widget_queue_draw(s->area);
        dirty = false;
    }

    Point ToPixels(const Shown& s, double x, double y) const {
        (void)s;
        // Rounds down to the pixel that holds the point: at scale 2, x = 10.6 gives 21.
        return {static_cast<int32_t>(std::floor(x * scale)), static_cast<int32_t>(std::floor(y * scale))};
    }

    // Input is for enabled windows only: a dialog's owner waits while it runs.
    bool TakesInput(Window* top) const { return !busy && IsWindow(top) && IsWindowEnabled(top); }

    // The window a system dialog belongs to: its owner's, else the innermost dialog's.
    GtkWindow* ParentFor(Window* owner) {
        if (GtkWindow* w = GtkOf(owner)) return w;
        return GtkOf(ModalDialog());
    }

    // Runs a dialog of the desktop's own while the window system's windows stay drawn.
    int Run(GtkWidget* dialog) {
        // NextInput is not running while the dialog is open, so the windows are brought up to date
        // here.
        Sync();
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
        const int response = gtk_dialog_run(GTK_DIALOG(dialog));
        // Hidden but not destroyed: the caller still reads the file or colour from it and then
        // destroys it. Handling the pending events afterwards lets the dialog leave the display
        // before the program goes on.
        gtk_widget_hide(dialog);
        dirty = true;
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return response;
    }

    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        // The window may be destroyed before Sync removes its GTK window, and a draw can come in
        // between.
        if (!IsWindow(s.window)) return TRUE;
        // GTK draws in its own units while the windows paint in display pixels. At scale 2
        // everything is drawn at half size, and GTK's scaling brings it back to full resolution.
        cairo_scale(cr, 1 / s.owner->scale, 1 / s.owner->scale);
        CairoPainter painter(cr);
        if (s.list) {
            Rect lr;
            if (SendMessage(s.window, msg::kGetListRect, 0, reinterpret_cast<intptr_t>(&lr)) == 0) return TRUE;
            // The list paints in the combo box's coordinates; the shift moves its top left corner
            // to that of the popup.
            cairo_translate(cr, -lr.left, -lr.top);
            // A wParam of 1 asks for the open list; PaintTree sends 0 for the window itself.
            SendMessage(s.window, msg::kPaintOn, 1, reinterpret_cast<intptr_t>(&painter));
        } else {
            PaintTree(cr, painter, s.window, {0, 0});
        }
        return TRUE;
    }

    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        Impl& impl = *s.owner;
        if (e->button != 1 || e->type == GDK_3BUTTON_PRESS) return TRUE;
        if (!impl.TakesInput(GetTopLevel(s.window))) return TRUE;
        const Point p = impl.ToPixels(s, e->x, e->y);
        if (e->type == GDK_BUTTON_RELEASE) {
            // The release belongs to the window that was pressed, even when the pointer has left
            // it. It may have been destroyed since, and then nothing is posted.
            Window* to = impl.capture;
            impl.capture = nullptr;
            if (!to || !IsWindow(to)) return TRUE;
            const Point at = impl.Relative(s, p, to);
            impl.Post(to, msg::kLButtonUp, 0, MakePoint(at.x, at.y));
            return TRUE;
        }
        const uint32_t message = e->type == GDK_2BUTTON_PRESS ? msg::kLButtonDblClk : msg::kLButtonDown;
        if (s.list) {
            // A press in the popup goes to the combo box, in the box's own client coordinates
            // rather than the popup's.
            const Point at = impl.Relative(s, p, s.window);
            impl.capture = s.window;
            impl.Post(s.window, message, 0, MakePoint(at.x, at.y));
            return TRUE;
        }
        // A press outside an open list closes it, and does nothing else.
        if (Shown* open = impl.OpenList(); open && GetTopLevel(open->window) == s.window) {
            const Point at = impl.Relative(s, p, open->window);
            impl.capture = open->window;
            impl.Post(open->window, message, 0, MakePoint(at.x, at.y));
            return TRUE;
        }
        Point local;
        Window* hit = HitTest(s.window, p, local);
        // A disabled control swallows the press; neither its parent nor a window behind it
        // receives it.
        if (!IsWindowEnabled(hit)) return TRUE;
        impl.capture = hit;
        impl.Post(hit, message, 0, MakePoint(local.x, local.y));
        return TRUE;
    }

    // A point of the shown window in the client coordinates of another window.
    Point Relative(const Shown& from, Point p, Window* to) {
        // Uses the recorded rectangle, not the real position of the GTK window. For a point in the
        // target's own top-level window the position cancels out, so clicks stay right after the
        // person drags the window. Example: placed at 100, offset 0, target origin 20 and a point
        // at 25 give 100 + 25 - (0 + 100 + 20) = 5.
        const Rect fromRect = from.placed;
        Window* top = GetTopLevel(to);
        const Rect t = GetRect(top);
        const Point o = OriginInTop(to);
        return ToClient(
            to, {fromRect.left + p.x - (offset.x + t.left + o.x), fromRect.top + p.y - (offset.y + t.top + o.y)});
    }

    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        Impl& impl = *s.owner;
        // Moves are passed on only during a press, which is why wParam can always report the left
        // button as down.
        if (!impl.capture || !IsWindow(impl.capture)) return TRUE;
        const Point at = impl.Relative(s, impl.ToPixels(s, e->x, e->y), impl.capture);
        impl.Post(impl.capture, kMouseMove, 1 /* MK_LBUTTON */, MakePoint(at.x, at.y));
        return TRUE;
    }

    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        Impl& impl = *s.owner;
        if (!impl.TakesInput(GetTopLevel(s.window))) return TRUE;
        int delta = 0;
        // One notch is 120, positive away from the user. Smooth scrolling counts downwards as
        // positive, so its sign is turned: delta_y = 0.5 gives -60. A movement that rounds to 0 is
        // dropped.
        if (e->direction == GDK_SCROLL_UP) delta = 120;
        else if (e->direction == GDK_SCROLL_DOWN) delta = -120;
        else if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(std::lround(-e->delta_y * 120));
        if (delta == 0) return TRUE;
        // The wheel goes to the window with the focus, not the one under the pointer, and only if
        // it lies in the top-level window being scrolled.
        Window* to = GetFocus();
        if (!to || GetTopLevel(to) != GetTopLevel(s.window)) return TRUE;
        const Point at = impl.Relative(s, impl.ToPixels(s, e->x, e->y), to);
        // The turn sits in the high word as a 16-bit two's complement number: -120 is 0xFF88,
        // giving 0xFF880000.
        impl.Post(to, kMouseWheel, static_cast<uintptr_t>(static_cast<uint32_t>(delta & 0xFFFF) << 16),
                  MakePoint(at.x, at.y));
        return TRUE;
    }

    // The focused window when it lies inside this top-level window, otherwise the top-level window
    // itself, so keys never reach a control in another window.
    static Window* KeyTarget(Shown& s) {
        Window* focus = GetFocus();
        return focus && GetTopLevel(focus) == s.window ? focus : s.window;
    }

    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        Impl& impl = *s.owner;
        if (!impl.TakesInput(s.window)) return TRUE;
        const bool press = e->type == GDK_KEY_PRESS;
        const bool alt = (e->state & GDK_MOD1_MASK) != 0;
        const bool control = (e->state & GDK_CONTROL_MASK) != 0;
        const uint32_t code = VirtualKey(e->keyval);
        Window* target = KeyTarget(s);
        if (code != 0) {
            // With Alt held, a key goes out as a system key. Alt itself keeps the ordinary
            // messages, the same kind OnFocusOut posts to release it.
            const bool system = alt && code != kKeyMenu;
            impl.Post(target, press ? (system ? kSysKeyDown : msg::kKeyDown) : (system ? kSysKeyUp : msg::kKeyUp), code,
                      0);
        }
        if (press && alt && !control && code >= 'A' && code <= 'Z') {
            // Alt with a letter is a mnemonic.
            const guint32 c = gdk_keyval_to_unicode(e->keyval);
            // A character message carries one UTF-16 unit, so anything beyond 0xFFFF is left out.
            // The return keeps the letter from the input method, which would otherwise type it as
            // well.
            if (c > 0 && c < 0x10000) impl.Post(target, kSysChar, c, 0);
            return TRUE;
        }
        if (press && code == kKeyF4 && alt) {
            impl.Post(s.window, msg::kClose, 0, 0);
            return TRUE;
        }
        // Text comes back through OnCommit, after the key message posted above. Keys held with
        // Control or Alt skip this step and so type nothing.
        if (!control && !alt && s.im) gtk_im_context_filter_keypress(s.im, e);
        return TRUE;
    }

    static void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        Window* target = KeyTarget(s);
        // One key press may commit several characters, and each UTF-16 unit is posted by itself;
        // U+1F600 goes out as 0xD83D and then 0xDE00. Control characters are left out.
        for (char16_t unit : Utf16(text))
            if (unit >= 0x20 && unit != 0x7F) s.owner->Post(target, msg::kChar, unit, 0);
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        // The window system decides whether the window goes. During long work
        // no loop reads messages: the window hears of it at once.
        if (s.owner->busy) SendMessage(s.window, msg::kClose, 0, 0);
        else if (s.owner->TakesInput(s.window)) s.owner->Post(s.window, msg::kClose, 0, 0);
        // TRUE stops GTK from destroying the window itself. Its GTK window goes in a later Sync,
        // if the window system closes or hides it.
        return TRUE;
    }

    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
        Shown& s = *static_cast<Shown*>(data);
        // Keys let go elsewhere must not stay held here.
        for (uint32_t k : {key::kShift, key::kControl, kKeyMenu})
            if (IsKeyDown(k)) s.owner->Post(KeyTarget(s), msg::kKeyUp, k, 0);
        // FALSE lets GTK go on with its own handling of the lost focus.
        return FALSE;
    }
};

DesktopBackend::DesktopBackend() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because destroying the unique_ptr needs the whole type.
DesktopBackend::~DesktopBackend() = default;

std::unique_ptr<DesktopBackend> DesktopBackend::Open(std::string& error) {
    // Reports failure instead of ending the program, so the caller gets null and a reason.
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "no display to show windows on (DISPLAY is not set or cannot be opened)";
        return nullptr;
    }
    std::unique_ptr<DesktopBackend> backend(new DesktopBackend);
    Impl& impl = *backend->impl_;
    GdkDisplay* display = gdk_display_get_default();
    // Some displays name no primary monitor; the first one serves then. With no monitor at all the
    // scale is 1 and the offset is left as it was.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    if (scale < 1) scale = 1;
    impl.scale = scale;
    // The platform's pixels per inch and the UI library's scale follow the display's.
    SetDisplayScale(scale);
    if (monitor) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        // Centres the window system's 1920 by 1080 screen in the work area, which GDK gives in GTK
        // units. At scale 1, an area of 2560 by 1400 at (0, 40) gives (320, 200). A smaller area
        // gives a shift to the left or upwards.
        impl.offset = {static_cast<int32_t>(area.x * scale + (area.width * scale - kVirtualWidth) / 2),
                       static_cast<int32_t>(area.y * scale + (area.height * scale - kVirtualHeight) / 2)};
    }
    // Takes the screen's font options, so that measured widths agree with text drawn under the
    // same settings.
    impl.measuring = pango_font_map_create_context(pango_cairo_font_map_get_default());
    if (const cairo_font_options_t* options = gdk_screen_get_font_options(gdk_screen_get_default()))
        pango_cairo_context_set_font_options(impl.measuring, options);
    return backend;
}

bool DesktopBackend::NextInput(Window* dialog) {
    // Choices given beforehand (command-line flags) are played first.
    HeadlessBackend& presets = HeadlessBackend::Instance();
    if (presets.NextInput(dialog)) {
        impl_->dirty = true;
        return true;
    }
    // Whatever ran since the last wait may have changed how windows look.
    impl_->dirty = true;
    impl_->Sync();
    // Cleared just before the wait, which ends when a handler posts a message, or when the dialog
    // is destroyed or is no longer the innermost modal one.
    impl_->posted = false;
    while (!impl_->posted && IsWindow(dialog) && ModalDialog() == dialog) gtk_main_iteration_do(TRUE);
    return true;
}

void DesktopBackend::Refresh() {
    // The close message that OnDelete sends during long work can lead back here; busy makes the
    // inner call return at once. The same flag makes the handlers refuse input.
    if (impl_->busy) return;
    impl_->busy = true;
    impl_->dirty = true;
    impl_->Sync();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // No loop may run for a while after this, so the buffered drawing is sent to the display now.
    gdk_display_flush(gdk_display_get_default());
    impl_->busy = false;
}

void DesktopBackend::DialogEnded(Window*) {
    // Takes the ended dialog off the display at once, even when the program goes straight on to
    // long work.
    impl_->Sync();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

int32_t DesktopBackend::ShowMessageBox(const MessageBoxRequest& request) {
    HeadlessBackend& presets = HeadlessBackend::Instance();
    if (presets.AnswerPending()) return presets.ShowMessageBox(request);
    GtkMessageType type = GTK_MESSAGE_OTHER;
    switch (request.type & 0xF0) {
        case box::kIconError: type = GTK_MESSAGE_ERROR; break;
        case box::kIconQuestion: type = GTK_MESSAGE_QUESTION; break;
        case box::kIconWarning: type = GTK_MESSAGE_WARNING; break;
        case box::kIconInformation: type = GTK_MESSAGE_INFO; break;
        default: break;
    }
    // The text is passed through a %s format, so percent signs in it are shown as they are.
    GtkWidget* dialog = gtk_message_dialog_new(impl_->ParentFor(request.owner), GTK_DIALOG_MODAL, type,
                                               GTK_BUTTONS_NONE, "%s", Utf8(request.text).c_str());
    // A box without a caption is the program's, as the desktop names it.
    const std::string caption = request.caption.empty() && g_get_prgname() ? g_get_prgname() : Utf8(request.caption);
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    struct Button {
        const char* label;
        int32_t answer;
    };
    std::vector<Button> buttons;
    switch (request.type & box::kButtonsMask) {
        case box::kOkCancel: buttons = {{"_OK", box::kAnswerOk}, {"_Cancel", box::kAnswerCancel}}; break;
        case 2: buttons = {{"_Abort", 3}, {"_Retry", 4}, {"_Ignore", 5}}; break;
        case box::kYesNoCancel:
            buttons = {{"_Yes", box::kAnswerYes}, {"_No", box::kAnswerNo}, {"_Cancel", box::kAnswerCancel}};
            break;
        case box::kYesNo: buttons = {{"_Yes", box::kAnswerYes}, {"_No", box::kAnswerNo}}; break;
        case 5: buttons = {{"_Retry", 4}, {"_Cancel", box::kAnswerCancel}}; break;
        default: buttons = {{"_OK", box::kAnswerOk}}; break;
    }
    // The answers double as GTK response ids. They are positive and GTK's own ids are negative, so
    // closing the box cannot be taken for a button.
    for (const Button& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.answer);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().answer);
    const int response = impl_->Run(dialog);
    gtk_widget_destroy(dialog);
    // Starts with the last button, is replaced by Cancel where there is one, and finally by the
    // button really pressed. Closing a Yes/No box thus gives No, and closing Yes/No/Cancel gives
    // Cancel.
    int32_t answer = buttons.back().answer;
    // Closed without a button: Cancel where there is one, else the box's only
    // or last answer (No), as closing a box means "no" to it.
    for (const Button& b : buttons)
        if (b.answer == box::kAnswerCancel) answer = b.answer;
    for (const Button& b : buttons)
        if (b.answer == response) answer = b.answer;
    presets.Note({ShownBox::Kind::kMessage, request.text, request.caption, answer});
    return answer;
}

namespace {

// "Name (*.a;*.b) |*.a;*.b" pairs become the chooser's filters.
void AddFilters(GtkFileChooser* chooser, const std::u16string& filter) {
    // Splits at each bar: "Text|*.txt;*.log|All|*.*" gives four parts and so two filters. Empty
    // parts between bars are kept, or names and patterns would slip out of step. A name left
    // without patterns at the end is ignored.
    std::vector<std::string> parts;
    std::string all = Utf8(filter), part;
    for (char c : all) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    auto trim = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string name = trim(parts[i]), patterns = trim(parts[i + 1]);
        if (name.empty() || patterns.empty()) continue;
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, name.c_str());
        size_t start = 0;
        while (start <= patterns.size()) {
            // Without a further semicolon, end becomes the length of the string, and start then
            // steps past it and ends the loop.
            const size_t end = std::min(patterns.find(';', start), patterns.size());
            const std::string pattern = trim(patterns.substr(start, end - start));
            // On Windows *.* means every file, but as a GTK pattern it would demand a dot in the
            // name, so it becomes a plain star.
            if (!pattern.empty()) gtk_file_filter_add_pattern(f, pattern == "*.*" ? "*" : pattern.c_str());
            start = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, f);
    }
}

}  // namespace

std::optional<std::u16string> DesktopBackend::ShowFileDialog(const FileDialogRequest& request) {
    HeadlessBackend& presets = HeadlessBackend::Instance();
    if (presets.AnswerPending()) return presets.ShowFileDialog(request);
    const GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    // Without a title of its own the dialog says what it does, as the desktop's do.
    const std::string title = request.title.empty() ? (request.save ? "Save As" : "Open") : Utf8(request.title);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), impl_->ParentFor(request.owner), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, request.save ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Only local files can be chosen, because the result is handed back as a path.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.save);
    AddFilters(chooser, request.filter);
    const std::string proposed = Utf8(request.proposedPath);
    if (!proposed.empty()) {
        gchar* folder = g_path_get_dirname(proposed.c_str());
        gchar* name = g_path_get_basename(proposed.c_str());
        // A bare file name has the folder ".", which says nothing about where to start; the
        // chooser then keeps its own folder.
        if (folder && g_file_test(folder, G_FILE_TEST_IS_DIR) && std::string(folder) != ".")
            gtk_file_chooser_set_current_folder(chooser, folder);
        // When saving, the file need not exist yet, so only its name is filled in. When opening,
        // the existing file itself is selected.
        if (request.save && name) gtk_file_chooser_set_current_name(chooser, name);
        else if (!request.save) gtk_file_chooser_set_filename(chooser, proposed.c_str());
        g_free(folder);
        g_free(name);
    }
    std::optional<std::u16string> chosen;
    const int response = impl_->Run(dialog);
    if (response == GTK_RESPONSE_ACCEPT) {
        // GTK may have no path to give even after an accept; the result then stays empty, as if
        // cancelled.
        if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
            chosen = Utf16(file);
            g_free(file);
        }
    }
    gtk_widget_destroy(dialog);
    presets.Note({ShownBox::Kind::kFile, request.proposedPath, request.title, chosen ? 1 : 0, 0, chosen.value_or(u"")});
    return chosen;
}

namespace {
// Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128/255 and blue 1.
// Colour is the inverse, and its rounding brings every byte back unchanged.
GdkRGBA Rgba(uint32_t c) { return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0}; }
uint32_t Colour(const GdkRGBA& c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16;
}
}  // namespace

std::optional<uint32_t> DesktopBackend::ShowColourDialog(ColourDialogRequest& request) {
    HeadlessBackend& presets = HeadlessBackend::Instance();
    if (presets.AnswerPending()) return presets.ShowColourDialog(request);
    GtkWidget* dialog = gtk_color_chooser_dialog_new("Select a Colour", impl_->ParentFor(request.owner));
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    // The basic colours, then the custom colours as a palette of their own.
    static const uint32_t kBasic[] = {0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF,
                                      0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF,
                                      0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF,
                                      0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080,
                                      0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
                                      0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF};
    std::vector<GdkRGBA> basic;
    for (uint32_t c : kBasic) basic.push_back(Rgba(c));
    // The first palette added replaces GTK's built-in ones, so both palettes have to be given
    // here. Each line holds eight colours.
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, static_cast<gint>(basic.size()),
                                  basic.data());
    std::vector<GdkRGBA> custom;
    for (uint32_t c : request.customColours) custom.push_back(Rgba(c));
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, static_cast<gint>(custom.size()),
                                  custom.data());
    const GdkRGBA initial = Rgba(request.initial);
    gtk_color_chooser_set_rgba(chooser, &initial);
    std::optional<uint32_t> chosen;
    if (impl_->Run(dialog) == GTK_RESPONSE_OK) {
        GdkRGBA rgba;
        gtk_color_chooser_get_rgba(chooser, &rgba);
        chosen = Colour(rgba);
        // A colour mixed in the dialog joins the custom colours, in the first
        // one still white, as adding it to the custom colours does.
        auto& colours = request.customColours;
        // Only the custom colours are searched, so a colour picked from the basic ones takes a
        // slot too. One that is already there takes none, and with no white slot left the list
        // stays as it is.
        if (std::find(colours.begin(), colours.end(), *chosen) == colours.end()) {
            auto slot = std::find(colours.begin(), colours.end(), 0xFFFFFFu);
            if (slot != colours.end()) *slot = *chosen;
        }
    }
    gtk_widget_destroy(dialog);
    presets.Note({ShownBox::Kind::kColour, {}, {}, chosen ? 1 : 0});
    return chosen;
}

std::optional<int32_t> DesktopBackend::TextWidth(const std::u16string& text, const Font& font) {
    // Empty text has no width, so no layout is made for it.
    if (text.empty()) return 0;
    PangoLayout* layout = LayoutOf(impl_->measuring, text, font, true, true);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // The layout belongs to this call and is released once it has been measured.
    g_object_unref(layout);
    return width;
}

}  // namespace winsys::desktop

winsys::Backend* WinsysOpenDesktop(std::string* error) {
    std::string reason;
    auto backend = winsys::desktop::DesktopBackend::Open(reason);
    if (!backend && error) *error = reason;
    // Ownership passes to the caller. After a failure this is null, and the reason has been stored
    // if the caller gave a place for it.
    return backend.release();
}
