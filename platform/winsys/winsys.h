// The window system shared by every binary of the process: loaded resource
// modules, per-thread state that must be visible across binaries, windows
// with their messages, focus and modal loops, and the system's own dialogs
// (message boxes, file and colour dialogs), all drawn by a back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define WINSYS_API __attribute__((visibility("default")))

namespace winsys {

// ---- Loaded modules -------------------------------------------------------
// A binary that carries resources registers its resource record here while it
// is loaded. Several records may share a name (a static and a shared copy of
// the same module); the most recently registered one is found first.
WINSYS_API void RegisterModule(const std::u16string& name, const void* instance);
WINSYS_API void UnregisterModule(const void* instance);
// Name comparison ignores ASCII case. Null when no module of that name is loaded.
WINSYS_API const void* FindModule(const std::u16string& name);

// ---- Per-thread module state ---------------------------------------------
// Every binary links its own copy of the MFC layer, yet switching the current
// module state on a thread must be seen by all of them, so the pointers live here.
WINSYS_API void* GetThreadModuleState();
WINSYS_API void SetThreadModuleState(void* state);
// The state used on threads that never switched: the main program's.
WINSYS_API void* GetProcessModuleState();
WINSYS_API void SetProcessModuleState(void* state);

// ---- The display -----------------------------------------------------------
// Display pixels per unit of the desktop a back end opened (1 until one opens
// with more). The platform's pixels per inch and the UI library's scale follow
// it unless their own variables say otherwise. It is kept here rather than in
// the environment: the desktop's threads read the environment, and changing
// it under them is not safe.
WINSYS_API void SetDisplayScale(int scale);
WINSYS_API int DisplayScale();

// ---- Output files under way -------------------------------------------------
// Every binary links its own copy of the win32 layer's output writer; the
// temporary files a signal must remove, and the last failure, are one for
// the process and live here.
// Registers a temporary file; false (it is removed) once outputs were abandoned.
WINSYS_API bool AddPendingOutput(const std::string& temp);
WINSYS_API void RemovePendingOutput(const std::string& temp);
// Renames the temporary file over the target unless outputs were
// abandoned; 0 or the errno of the failure. The temporary file is
// unregistered (and, unless told to keep it, removed when it was not renamed).
WINSYS_API int CommitPendingOutput(const std::string& temp, const std::string& target, bool keepOnFailure = false);
// Removes every registered temporary file; later ones are refused.
WINSYS_API void AbandonPendingOutputs();
WINSYS_API void NoteOutputFailure(const std::string& text);
WINSYS_API std::string LastOutputFailure();
// How many output failures were noted in this process.
WINSYS_API std::size_t OutputFailureCount();
// What went wrong with PATH the first time an output to it failed in this
// process; empty when none did.
WINSYS_API std::string OutputFailureFor(const std::string& path);

// ---- Files open as documents -------------------------------------------------
// A host holds the file of every document it has open, shared for reading
// only, as the Windows hosts of the module do: an output to it (a CSV file
// named in a file dialog, say) is refused as a sharing violation instead of
// writing over the document. By device and inode, so that links and other
// names of the file count too; a file opened twice is held until both go.
WINSYS_API void HoldFile(uint64_t device, uint64_t inode);
WINSYS_API void ReleaseFile(uint64_t device, uint64_t inode);
WINSYS_API bool IsFileHeld(uint64_t device, uint64_t inode);

// ---- Messages ---------------------------------------------------------------
// Numbers as Windows has them, so the Windows and MFC layers pass them through.
namespace msg {
inline constexpr uint32_t kCreate = 0x0001;
inline constexpr uint32_t kDestroy = 0x0002;
inline constexpr uint32_t kSetFocus = 0x0007;   // wParam: the window losing focus
inline constexpr uint32_t kKillFocus = 0x0008;  // wParam: the window getting focus
inline constexpr uint32_t kEnable = 0x000A;     // wParam: 1 enabled, 0 disabled
inline constexpr uint32_t kSetText = 0x000C;    // lParam: const char16_t*
inline constexpr uint32_t kClose = 0x0010;
inline constexpr uint32_t kShowWindow = 0x0018;  // wParam: 1 shown, 0 hidden
inline constexpr uint32_t kNotify = 0x004E;      // lParam: const NotifyHeader*
inline constexpr uint32_t kKeyDown = 0x0100;     // wParam: key code (key::)
inline constexpr uint32_t kKeyUp = 0x0101;
inline constexpr uint32_t kChar = 0x0102;  // wParam: one UTF-16 unit
inline constexpr uint32_t kInitDialog = 0x0110;
inline constexpr uint32_t kCommand = 0x0111;  // wParam: id | code << 16; lParam: control
inline constexpr uint32_t kHScroll = 0x0114;
inline constexpr uint32_t kVScroll = 0x0115;
inline constexpr uint32_t kLButtonDown = 0x0201;  // lParam: MakePoint(x, y), client coordinates
inline constexpr uint32_t kLButtonUp = 0x0202;
inline constexpr uint32_t kLButtonDblClk = 0x0203;
inline constexpr uint32_t kUser = 0x0400;

// Questions the scripted user asks of a control so that it can aim its
// clicks as a person aims by looking. A control that has items answers them.
// Item index of the item whose text is lParam (const char16_t*), exact match
// with leading and trailing blanks ignored; -1 when there is none.
inline constexpr uint32_t kFindItem = 0x7F00;
// Rectangle of item wParam (client coordinates) into lParam (Rect*): where a
// person clicks to select it. A combo box answers for its list as shown while
// open (below the control). 0 when there is no such item.
inline constexpr uint32_t kGetItemRect = 0x7F01;
// Rectangle of item wParam's check box into lParam (Rect*); 0 when it has none.
inline constexpr uint32_t kGetItemCheckRect = 0x7F02;
// Whether item wParam is checked (1) or not (0); -1 when it cannot be checked.
// With wParam -1 (as uintptr_t): the control's own check state (check boxes, radios).
inline constexpr uint32_t kGetCheck = 0x7F03;
// The text of item wParam into lParam (std::u16string*) as the control shows
// it; 0 when there is no such item.
inline constexpr uint32_t kGetItemText = 0x7F07;
// Whether the control's item list is open (combo boxes): 1 or 0.
inline constexpr uint32_t kIsListOpen = 0x7F04;
// Where a person clicks to open the item list (combo boxes), into lParam (Rect*).
inline constexpr uint32_t kGetOpenRect = 0x7F05;
// The rectangle of the control's open item list (combo boxes) into lParam
// (Rect*), in client coordinates; 0 while no list is open.
inline constexpr uint32_t kGetListRect = 0x7F06;

// A back end that shows windows asks each window to draw itself: wParam 0
// the window's client area, 1 its open item list (kGetListRect); lParam a
// Painter*, in the window's client coordinates. Answered 1 when drawn.
inline constexpr uint32_t kPaintOn = 0x7F10;
}  // namespace msg

// Key codes as Windows' virtual keys.
namespace key {
inline constexpr uint32_t kBack = 0x08;
inline constexpr uint32_t kTab = 0x09;
inline constexpr uint32_t kReturn = 0x0D;
inline constexpr uint32_t kShift = 0x10;
inline constexpr uint32_t kControl = 0x11;
inline constexpr uint32_t kEscape = 0x1B;
inline constexpr uint32_t kSpace = 0x20;
inline constexpr uint32_t kPageUp = 0x21;
inline constexpr uint32_t kPageDown = 0x22;
inline constexpr uint32_t kEnd = 0x23;
inline constexpr uint32_t kHome = 0x24;
inline constexpr uint32_t kLeft = 0x25;
inline constexpr uint32_t kUp = 0x26;
inline constexpr uint32_t kRight = 0x27;
inline constexpr uint32_t kDown = 0x28;
inline constexpr uint32_t kDelete = 0x2E;
// Letters and digits are their ASCII capitals: 'A' .. 'Z', '0' .. '9'.
}  // namespace key

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Point Centre() const { return {left + Width() / 2, top + Height() / 2}; }
};

// Mouse positions travel in lParam as Windows packs them.
inline intptr_t MakePoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
inline Point PointFrom(intptr_t lParam) {
    return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}
inline uintptr_t MakeCommand(uint32_t id, uint32_t code) {
    return static_cast<uintptr_t>((id & 0xFFFF) | (code & 0xFFFF) << 16);
}

class Window;

struct NotifyHeader {
    Window* from = nullptr;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

// The window procedure: what a window does with a message. Anything it does
// not handle goes to DefWindowProc.
using WindowProc = std::function<intptr_t(Window*, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

struct Message {
    Window* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// ---- Windows --------------------------------------------------------------
// Opaque handle. Handles are never reused within a process, so a handle of a
// destroyed window stays invalid.

// Style bits winsys itself reads (Windows' values).
inline constexpr uint32_t kStyleChild = 0x40000000;
inline constexpr uint32_t kStyleVisible = 0x10000000;
inline constexpr uint32_t kStyleDisabled = 0x08000000;
inline constexpr uint32_t kStyleTabStop = 0x00010000;

struct WindowSpec {
    Window* parent = nullptr;  // for a child, its parent; for a top-level window, its owner
    std::u16string className;  // what kind of control: "Button", "ComboBox", ...
    std::u16string name;       // a name to find it by (layout element names); may be empty
    std::u16string text;       // title or caption
    uint32_t id = 0;           // control id; 0 for none
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;        // in the parent's client coordinates
    WindowProc proc;  // empty: DefWindowProc only
};

// Sends kCreate before returning. Null when parent is given but is not a live
// window, or when the procedure answers kCreate with -1.
WINSYS_API Window* CreateWindow(const WindowSpec& spec);
WINSYS_API Window* CreateWindow(Window* parent, const std::u16string& title, uint32_t style, uint32_t exStyle);
// Sends kDestroy to the window and all its descendants (parents first) and
// destroys them. False for a handle that is not live.
WINSYS_API bool DestroyWindow(Window* window);
WINSYS_API bool IsWindow(Window* window);

// Accessors return null / empty / 0 and setters return false for a handle that
// is not live.
WINSYS_API Window* GetParent(Window* window);
WINSYS_API std::vector<Window*> GetChildren(Window* window);
// The top-level window the window belongs to (itself when it has no parent).
WINSYS_API Window* GetTopLevel(Window* window);
// The direct or deeper child of root with that name or that id, in creation order.
WINSYS_API Window* FindChild(Window* root, const std::u16string& name);
WINSYS_API Window* FindChild(Window* root, uint32_t id);
WINSYS_API std::u16string GetTitle(Window* window);
WINSYS_API bool SetTitle(Window* window, const std::u16string& title);  // stores, sends nothing
// Sends kSetText; DefWindowProc stores the text.
WINSYS_API bool SetWindowText(Window* window, const std::u16string& text);
WINSYS_API std::u16string GetClassName(Window* window);
WINSYS_API std::u16string GetName(Window* window);
WINSYS_API uint32_t GetId(Window* window);
WINSYS_API uint32_t GetStyle(Window* window);
WINSYS_API bool SetStyle(Window* window, uint32_t style);
WINSYS_API uint32_t GetExStyle(Window* window);
WINSYS_API bool SetExStyle(Window* window, uint32_t exStyle);
WINSYS_API Rect GetRect(Window* window);
WINSYS_API bool SetRect(Window* window, const Rect& rect);
WINSYS_API bool SetWindowProc(Window* window, WindowProc proc);
WINSYS_API void* GetUserData(Window* window);
WINSYS_API bool SetUserData(Window* window, void* data);

// Enabling sends kEnable when the state changes. A window counts as enabled
// for input only when it and all its ancestors are.
WINSYS_API bool EnableWindow(Window* window, bool enable);
WINSYS_API bool IsWindowEnabled(Window* window);
WINSYS_API bool ShowWindow(Window* window, bool show);
WINSYS_API bool IsWindowVisible(Window* window);

// ---- Focus ------------------------------------------------------------------
// Sends kKillFocus to the old and kSetFocus to the new window. Returns the
// window that had the focus. A disabled or dead window does not take it.
WINSYS_API Window* SetFocus(Window* window);
WINSYS_API Window* GetFocus();
// The control after (or before) the given one among the enabled, visible
// descendants of dialog with kStyleTabStop, wrapping round.
WINSYS_API Window* NextTabStop(Window* dialog, Window* from, bool backwards);

// ---- Message delivery ---------------------------------------------------------
// Calls the window's procedure now. 0 for a dead window.
WINSYS_API intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Queues the message for the running message loop of this thread.
WINSYS_API bool PostMessage(Window* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// What a window does with messages it leaves: stores kSetText, answers kClose
// by nothing (dialogs decide), passes kCommand and kNotify nowhere.
WINSYS_API intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// (kFindItem and kGetCheck are answered with -1: no such item, no check box.)
// Keys currently held down (kShift, kControl), as the input seen so far says.
WINSYS_API bool IsKeyDown(uint32_t keyCode);

// ---- Modal loops ---------------------------------------------------------------
// Runs messages for dialog until EndModalLoop is called for it, with the
// dialog's owner disabled meanwhile. preTranslate sees every queued message
// first (MFC's PreTranslateMessage, a dialog's keyboard handling) and returns
// true when it dealt with it. Returns the value given to EndModalLoop, or
// kModalAbandoned when the back end could not get an answer for the dialog
// and closing it did not end it.
inline constexpr intptr_t kModalAbandoned = -1;
using PreTranslate = std::function<bool(const Message&)>;
WINSYS_API intptr_t RunModalLoop(Window* dialog, PreTranslate preTranslate);
WINSYS_API bool EndModalLoop(Window* dialog, intptr_t result);
// The innermost dialog running modally; null when none is.
WINSYS_API Window* ModalDialog();

// ---- The system's own dialogs ----------------------------------------------------
// Message box buttons and answers as Windows numbers them.
namespace box {
inline constexpr uint32_t kOk = 0x0;
inline constexpr uint32_t kOkCancel = 0x1;
inline constexpr uint32_t kYesNoCancel = 0x3;
inline constexpr uint32_t kYesNo = 0x4;
inline constexpr uint32_t kButtonsMask = 0xF;
inline constexpr uint32_t kIconError = 0x10;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconWarning = 0x30;
inline constexpr uint32_t kIconInformation = 0x40;
inline constexpr int32_t kAnswerOk = 1;
inline constexpr int32_t kAnswerCancel = 2;
inline constexpr int32_t kAnswerYes = 6;
inline constexpr int32_t kAnswerNo = 7;
}  // namespace box

struct MessageBoxRequest {
    Window* owner = nullptr;
    std::u16string text;
    std::u16string caption;
    uint32_t type = 0;  // buttons | icon
};
// Shows the box modally and returns the answer (box::kAnswer*).
WINSYS_API int32_t MessageBox(const MessageBoxRequest& request);

struct FileDialogRequest {
    Window* owner = nullptr;
    bool save = true;  // a save dialog, else an open dialog
    std::u16string title;
    std::u16string proposedPath;  // the name (and folder) offered
    std::u16string filter;        // "Name(*.ext) |*.ext" pairs
};
// The path chosen, or nothing when the user cancelled.
WINSYS_API std::optional<std::u16string> FileDialog(const FileDialogRequest& request);

struct ColourDialogRequest {
    Window* owner = nullptr;
    uint32_t initial = 0;                 // 0x00BBGGRR
    std::vector<uint32_t> customColours;  // 16 values, kept or changed by the dialog
};
// The colour chosen, or nothing when the user cancelled. customColours
// comes back as the dialog left it.
WINSYS_API std::optional<uint32_t> ColourDialog(ColourDialogRequest& request);

// ---- Drawing on a back end's surface --------------------------------------------
// What a window draws with; a face of the dialog fonts' kind ("Segoe UI",
// "MS Shell Dlg") stands for the desktop's interface font.
struct Font {
    std::u16string face;
    int32_t height = 12;   // pixels of the character height (the em)
    int32_t weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
};

// Text formats as Windows' DrawText numbers them.
namespace text {
inline constexpr uint32_t kLeft = 0x0;
inline constexpr uint32_t kCentre = 0x1;
inline constexpr uint32_t kRight = 0x2;
inline constexpr uint32_t kVCentre = 0x4;
inline constexpr uint32_t kBottom = 0x8;
inline constexpr uint32_t kWordBreak = 0x10;
inline constexpr uint32_t kSingleLine = 0x20;
inline constexpr uint32_t kNoPrefix = 0x800;       // '&' is shown, not a mnemonic
inline constexpr uint32_t kHidePrefix = 0x100000;  // mnemonics not underlined
inline constexpr uint32_t kEndEllipsis = 0x8000;
}  // namespace text

// The surface a back end lends a window for kPaintOn. Colours are
// 0x00BBGGRR, coordinates the window's client coordinates.
class WINSYS_API Painter {
public:
    // Parts of controls the desktop's theme draws.
    enum class Part {
        kPushButton,  // a push button's face and frame
        kCheckBox,    // the box of a check box
        kRadio,       // the circle of a radio button
        kField,       // the frame and ground of an edit field or closed combo box
        kDropButton,  // the arrow of a combo box
        kGroupFrame,  // the frame of a group box
        kFocus,       // the focus mark inside a control
        kChannel,     // a track bar's channel
        kThumb,       // a track bar's thumb
        kListRow,     // a highlighted row of a list
        kList,        // the frame and ground of an item list
    };
    // States of a part.
    static constexpr uint32_t kPressed = 0x1;
    static constexpr uint32_t kChecked = 0x2;
    static constexpr uint32_t kDisabled = 0x4;
    static constexpr uint32_t kFocused = 0x8;
    static constexpr uint32_t kDefault = 0x10;
    static constexpr uint32_t kIndeterminate = 0x20;
    static constexpr uint32_t kOpen = 0x40;

    virtual ~Painter();
    virtual void Fill(const Rect& rect, uint32_t colour) = 0;
    // An outline of that width inside the rectangle.
    virtual void Frame(const Rect& rect, uint32_t colour, int32_t width) = 0;
    virtual void Line(Point from, Point to, uint32_t colour, int32_t width) = 0;
    // Text laid out in the rectangle by a text:: format.
    virtual void Text(const Rect& rect, const std::u16string& text, const Font& font, uint32_t colour,
                      uint32_t format) = 0;
    // Pixels 0x00RRGGBB, rows top-down, scaled into the rectangle.
    virtual void Image(const Rect& rect, int32_t width, int32_t height, const uint32_t* pixels) = 0;
    virtual void Control(Part part, const Rect& rect, uint32_t state) = 0;
    // The colour the theme gives text on a highlighted row (Part::kListRow).
    virtual uint32_t SelectedTextColour() const = 0;
};

// How wide text is as the current back end draws it in that font; nothing
// when the back end leaves measuring to the caller (the headless one does).
WINSYS_API std::optional<int32_t> MeasureText(const std::u16string& text, const Font& font);

// Every top-level window (no kStyleChild), in the order they were made.
WINSYS_API std::vector<Window*> TopLevelWindows();

// ---- The desktop shell ---------------------------------------------------------
// What the desktop offers beyond windows; the program that hosts the session
// installs it. Paths are the system's own ('/'-separated).
class WINSYS_API Shell {
public:
    virtual ~Shell();
    // The user's desktop folder; empty when there is none.
    virtual std::u16string DesktopFolder() = 0;
    // Opens the file with the desktop's preferred program; false when that failed.
    virtual bool Open(const std::u16string& path) = 0;
};
// Null until one is installed. The shell must outlive its use.
WINSYS_API Shell* CurrentShell();
WINSYS_API void SetShell(Shell* shell);

// ---- Back ends ------------------------------------------------------------------
// What shows windows to a person (or stands in for one).
class WINSYS_API Backend {
public:
    virtual ~Backend();
    // The modal loop of dialog has no message left: give it input. False when
    // there is none to give (the loop then closes the dialog).
    virtual bool NextInput(Window* dialog) = 0;
    virtual int32_t ShowMessageBox(const MessageBoxRequest& request) = 0;
    virtual std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<uint32_t> ShowColourDialog(ColourDialogRequest& request) = 0;
    // See MeasureText; the default measures nothing.
    virtual std::optional<int32_t> TextWidth(const std::u16string& text, const Font& font);
    // A modal loop has ended and hidden its dialog; the default does nothing.
    virtual void DialogEnded(Window* dialog);
    // Whether a person sees the windows (the default, and the headless one: no).
    virtual bool ShowsWindows() const;
    // Long work outside a modal loop (a progress window) has changed how
    // windows look: show them as they are now. A person's input meanwhile is
    // not taken, except closing a window, which is sent to it at once. The
    // default does nothing.
    virtual void Refresh();
};

// The back end in use; the headless one until another is set. Setting null
// restores the headless one. The back end must outlive its use.
WINSYS_API Backend& CurrentBackend();
WINSYS_API void SetBackend(Backend* backend);

// ---- The headless back end and its scripted user --------------------------------
// A control of the dialog the script plays in, by element name or control id.
struct Target {
    std::u16string name;
    uint32_t id = 0;
    static Target Named(std::u16string n) { return {std::move(n), 0}; }
    static Target WithId(uint32_t i) { return {{}, i}; }
    std::u16string Describe() const;
};

// An item of a list, tree or combo box as a person aims at it: by the text
// it shows, by its place (0 is the first), or by a name as typed on a
// command line, where case, blanks, '-' and '_' do not count.
struct Item {
    enum class By { kText, kIndex, kName };
    By by = By::kText;
    std::u16string text;
    int32_t index = -1;
    static Item Text(std::u16string t) { return {By::kText, std::move(t), -1}; }
    static Item At(int32_t i) { return {By::kIndex, {}, i}; }
    static Item Named(std::u16string n) { return {By::kName, std::move(n), -1}; }
    std::u16string Describe() const;
};

// What one person does in one dialog, in order. Every action is played as
// the input messages a person's mouse and keyboard would give.
class WINSYS_API Script {
public:
    enum class Kind {
        kClick,          // press and release the mouse in the middle of the control
        kSelect,         // pick the item with that text (opening a combo box's list first)
        kType,           // focus the control, select all it holds, type the text
        kSetCheck,       // click a check box or radio until it is in that state
        kCheckItem,      // click an item's check box until it is in that state
        kCheckOnly,      // tick exactly these items' check boxes, untick every other (ticks first)
        kKey,            // press and release a key with the control focused
        kAnswerFile,     // answer the next file dialog with a path
        kAcceptFile,     // answer the next file dialog with the path it proposes
        kCancelFile,     // cancel the next file dialog
        kAnswerColour,   // answer the next colour dialog with a colour
        kCancelColour,   // cancel the next colour dialog
        kAnswerMessage,  // answer the next message box with a button
        kOk,             // press Return in the dialog
        kCancel,         // press Escape in the dialog
    };
    struct Action {
        Kind kind = Kind::kClick;
        Target target;
        std::u16string text;        // item text (as item.text), typed text, path
        uint32_t value = 0;         // key, colour, answer, check state
        int32_t slot = -1;          // kAnswerColour: the custom colour slot it is also stored in
        uint32_t modifier = 0;      // kKey: a key held down meanwhile (key::kShift, key::kControl), or 0
        Item item{};                // kSelect, kCheckItem: the item
        std::vector<Item> items{};  // kCheckOnly: the items to tick
    };

    Script& Click(Target t);
    Script& Select(Target t, std::u16string itemText);
    Script& Type(Target t, std::u16string text);
    Script& SetCheck(Target t, bool checked);
    Script& CheckItem(Target t, std::u16string itemText, bool checked);
    Script& Select(Target t, Item item);
    Script& CheckItem(Target t, Item item, bool checked);
    Script& CheckOnly(Target t, std::vector<Item> items);
    Script& Key(Target t, uint32_t keyCode);
    // The key pressed while modifier (key::kShift or key::kControl) is held.
    Script& KeyWith(Target t, uint32_t modifier, uint32_t keyCode);
    Script& AnswerFile(std::u16string path);
    Script& AcceptFile();
    Script& CancelFile();
    // With a slot from 0 to 15, the colour is also put into that custom
    // colour, as a person adding it to the custom colours does.
    Script& AnswerColour(uint32_t colour, int32_t customSlot = -1);
    Script& CancelColour();
    Script& AnswerMessage(int32_t answer);
    Script& Ok();
    Script& Cancel();

    const std::vector<Action>& Actions() const { return actions_; }

private:
    std::vector<Action> actions_;
};

// A system dialog or message box as the headless back end showed it.
struct ShownBox {
    enum class Kind { kMessage, kFile, kColour } kind = Kind::kMessage;
    std::u16string text;     // message text; for a file dialog, the proposed path
    std::u16string caption;  // caption; for a file dialog, its title
    int32_t answer = 0;      // message box answer; 1 when a file or colour was chosen, else 0
    // OutputFailureCount() when it was answered: whether an output failed after it.
    std::size_t outputFailures = 0;
    std::u16string chosenPath{};  // for a file dialog, the path it was answered with
};

// Without a person: each modal dialog that starts takes the next queued
// script and plays it. Message boxes are printed on standard error as
// "<prefix><caption>: <text>" and answered by the script when its next action
// is kAnswerMessage, else with their first button. File and colour dialogs
// take the script's next action when it answers them, else are cancelled.
// When a script is used up with its dialog still open, or what is left of it
// answers system dialogs that never opened, the dialog is closed as a window
// manager closes it (kClose). An action that cannot be played (a
// missing or disabled control, an item that is not there) ends the script;
// the failure is kept (LastFailure) and printed.
class WINSYS_API HeadlessBackend : public Backend {
public:
    static HeadlessBackend& Instance();

    void QueueScript(Script script);
    void ClearScripts();
    size_t PendingScripts() const;

    // "annotix: " for the command line; empty by default.
    void SetMessagePrefix(std::u16string prefix);
    // Off: nothing is printed (tests that expect boxes).
    void SetPrinting(bool print);

    const std::vector<ShownBox>& Shown() const;
    void ClearShown();
    // A box another back end showed a person, kept with the rest.
    void Note(const ShownBox& box);
    // Why the last script stopped early; empty when every action played.
    const std::u16string& LastFailure() const;
    // The place in its script of the action that could not be played, and
    // when it aimed at an item the control lacks, the items the control
    // showed; nothing and empty after a script that played to the end.
    std::optional<size_t> LastFailedAction() const;
    const std::vector<std::u16string>& LastFailureItems() const;
    // Whether the script playing in the innermost modal dialog answers a
    // system dialog next (a back end for a person lets it, for presets).
    bool AnswerPending() const;

    bool NextInput(Window* dialog) override;
    int32_t ShowMessageBox(const MessageBoxRequest& request) override;
    std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<uint32_t> ShowColourDialog(ColourDialogRequest& request) override;

    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

private:
    HeadlessBackend();
    ~HeadlessBackend() override;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace winsys
