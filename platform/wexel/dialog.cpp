// Dialogs made from layout files, their modal run and their keyboard.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "wexel/keys.h"
#include "wexel/layout.h"
#include "wexel/translator.h"
#include "wexel/uifiles.h"
#include "wexel/utils.h"
#include "wexel/widgets.h"
#include "win32/stringapi.h"

namespace Wexel {
namespace {

// The headless screen; maxScreenShare is a share of it.
constexpr double kScreenWidth = 1920;
constexpr double kScreenHeight = 1080;
constexpr uint32_t kNormalBackground = 0xF0F0F0;
constexpr uint32_t kHighContrastBackground = 0x000000;  // the system's window colour

// What an element's handler or a key throws ends with its message: it must
// not unwind through the window system's modal loop. The user is told.
template <typename R, typename Handler>
R Contained(winsys::Window* window, R failure, Handler&& handler) noexcept {
    // The handler only notes the kind of failure; the message box is built after the exception has
    // been released.
    bool outOfMemory = false;
    try {
        return handler();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (...) {}
    // Building the strings or showing the box can throw as well, for instance when memory is
    // short. This function is noexcept, so an escaping exception would end the program.
    try {
        winsys::MessageBoxRequest box;
        box.owner = window ? winsys::GetTopLevel(window) : nullptr;
        box.text = outOfMemory ? u"Out of memory." : u"The command could not be completed: an internal error occurred.";
        box.caption = u"Error";
        box.type = 0x10;  // OK, error icon
        winsys::MessageBox(box);
    } catch (...) {
        // Telling the user failed as well; the message is still answered.
    }
    return failure;
}

// Layouts normally live in the UI folder (a file there, else the module's
// resource); a program may also name a layout file anywhere on disk.
bool ReadLayoutBytes(const std::u16string& path, std::string& bytes) {
    // The UI folder is asked first, so a path it can resolve wins over a file of the same path on
    // disk.
    if (ReadUiFile(path, bytes)) return true;
    const std::string file = win32::ToUtf8(path);
    struct stat st;
    // Directories and devices are refused before anything is opened.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The input stream is tested, not the output stream: copying an empty file sets the failure
    // bit on content only, so an empty file still counts as read and is left to the parser.
    if (!in || in.bad()) return false;
    bytes = std::move(content).str();
    return true;
}

// The name of the folder holding the layout: ".../ui/Annotix/X.ui.kz" gives "Annotix".
std::u16string ContextOf(std::u16string path) {
    // Both kinds of slash are accepted. A path such as "Annotix/X.ui.kz" gives "Annotix", and a
    // bare file name gives an empty context.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos) return {};
    path.resize(slash);
    const size_t parentSlash = path.rfind(u'/');
    return parentSlash == std::u16string::npos ? path : path.substr(parentSlash + 1);
}

// "<file>:<line>: " of messages about one line of the layout.
std::u16string At(const std::u16string& file, int line) {
    const std::string number = std::to_string(line);
    return file + u":" + std::u16string(number.begin(), number.end()) + u": ";
}

// "@KEY" is translated in the context, "@@" stands for a literal "@".
std::u16string Translated(const std::u16string& text, const std::u16string& context) {
    // The doubled sign must be tested first, otherwise "@@home" would be looked up as the key
    // "@home" when it should be shown as that text.
    if (text.starts_with(u"@@")) return text.substr(1);
    if (text.starts_with(u'@')) return TrString(context, text.substr(1), u"");
    return text;
}

// Halves are rounded away from zero, so 5 at a factor of 1.5 gives 8.
int32_t Scaled(int32_t value, double factor) { return static_cast<int32_t>(std::lround(value * factor)); }

// The layout's scale: the system's factor, reduced when the dialog would
// otherwise cover more than the share of the screen in either direction.
double LayoutScale(const LayoutFile& layout, double maxScreenShare) {
    // A share that is zero, negative, above 1 or not a number counts as the whole screen.
    const double share = maxScreenShare > 0 && maxScreenShare <= 1 ? maxScreenShare : 1.0;
    double factor = WexelUtils::GetScaleFactor();
    const double width = layout.width * factor;
    const double height = layout.height * factor;
    double fit = 1.0;
    // The tighter direction decides, and both sides shrink alike. A 1600 by 1000 layout at factor
    // 1.5 would be 2400 by 1500; the fits are 0.8 and 0.72, so the scale becomes 1.08 and the
    // dialog 1728 by 1080.
    if (width > share * kScreenWidth) fit = std::min(fit, share * kScreenWidth / width);
    if (height > share * kScreenHeight) fit = std::min(fit, share * kScreenHeight / height);
    return factor * fit;
}

std::u16string ClassName(ElementKind kind) {
    switch (kind) {
        case ElementKind::kLabel: return u"Wexel.Label";
        case ElementKind::kGroup: return u"Wexel.Group";
        case ElementKind::kButton: return u"Wexel.Button";
        case ElementKind::kCheckBox: return u"Wexel.CheckBox";
        case ElementKind::kRadio: return u"Wexel.RadioButton";
        case ElementKind::kTreeView: return u"Wexel.TreeView";
        case ElementKind::kComboBox: return u"Wexel.ComboBox";
    }
    return {};
}

std::unique_ptr<BaseGUIObject> MakeElement(ElementKind kind) {
    switch (kind) {
        case ElementKind::kLabel:
        case ElementKind::kGroup: return std::make_unique<Label>();
        case ElementKind::kButton: return std::make_unique<Button>();
        case ElementKind::kCheckBox: return std::make_unique<CheckBox>();
        case ElementKind::kRadio: return std::make_unique<RadioButton>();
        case ElementKind::kTreeView: return std::make_unique<TreeView>();
        case ElementKind::kComboBox: return std::make_unique<ComboBox>();
    }
    return nullptr;
}

// A check box can pass as a Button, so it is excluded explicitly; otherwise Enter would click a
// focused check box. A null element gives false.
bool IsPlainButton(BaseGUIObject* element) {
    return dynamic_cast<Button*>(element) && !dynamic_cast<CheckBox*>(element);
}

}  // namespace

// Only stores the arguments. The layout is read and the windows are made in Create, which DoModal
// calls when needed.
Dialog::Dialog(const std::u16string& layoutPath, winsys::Window* parent, uint32_t style, double maxScreenShare,
               const std::u16string& title)
    : layoutPath_(layoutPath), parent_(parent), style_(style), maxScreenShare_(maxScreenShare), title_(title) {}

Dialog::~Dialog() { Destroy(); }

// Takes down whatever has been built so far, so a failed Create leaves no half-made dialog and can
// be tried again. It returns false so that callers can report and leave in one statement.
bool Dialog::Fail(const std::u16string& reason) {
    Destroy();
    createError_ = reason;
    std::fprintf(stderr, "wexel: %s\n", win32::ToUtf8(reason).c_str());
    return false;
}

bool Dialog::Create() {
    // A dialog that already exists is left as it is and counts as success.
    if (window_) return true;
    createError_.clear();
    std::string bytes;
    if (!ReadLayoutBytes(layoutPath_, bytes)) return Fail(layoutPath_ + u": the layout file cannot be read");
    LayoutFile layout;
    LayoutError error;
    if (!ParseLayout(bytes, layout, error)) {
        return Fail(At(layoutPath_, error.line) + win32::FromUtf8(error.what));
    }
    const std::u16string context = ContextOf(layoutPath_);
    const double scale = LayoutScale(layout, maxScreenShare_);

    winsys::WindowSpec spec;
    spec.parent = parent_;
    spec.className = u"Wexel.Dialog";
    // A title given by the program is used literally, without the "@" translation that the
    // layout's title gets.
    spec.text = title_.empty() ? Translated(layout.title, context) : title_;
    spec.style = winsys::kStyleVisible;
    const int32_t width = Scaled(layout.width, scale);
    const int32_t height = Scaled(layout.height, scale);
    // Centres the dialog: a width of 1728 leaves 96 on each side of the 1920.
    const int32_t left = std::max(0, (static_cast<int32_t>(kScreenWidth) - width) / 2);
    const int32_t top = std::max(0, (static_cast<int32_t>(kScreenHeight) - height) / 2);
    spec.rect = {left, top, left + width, top + height};
    // The procedure holds a raw pointer to the dialog, so the window must not outlive it; the
    // destructor sees to that through Destroy.
    spec.proc = [this](winsys::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (message == winsys::msg::kClose) {
            // Closing only ends the modal loop with result 0. The window itself is destroyed by
            // DoModal once the loop has returned.
            Done(0);
            return 0;
        }
        if (message == winsys::msg::kPaintOn && lParam && wParam == 0) {
            const winsys::Rect r = winsys::GetRect(window);
            reinterpret_cast<winsys::Painter*>(lParam)->Fill({0, 0, r.Width(), r.Height()}, GetBackgroundColor());
            return 1;
        }
        return winsys::DefWindowProc(window, message, wParam, lParam);
    };
    window_ = winsys::CreateWindow(spec);
    if (!window_) return Fail(layoutPath_ + u": the dialog window cannot be made");
    // CreateElements has already called Fail with the offending layout line, so nothing more is
    // reported here.
    if (!CreateElements(layout, scale, context)) return false;
    // Runs after every element and its window exist, so an override can find them by name. An
    // exception is turned into false and treated like a refusal.
    if (!Contained(window_, false, [this] { return InitializeControls(); }))
        return Fail(layoutPath_ + u": the dialog's controls could not be initialised");

    winsys::Window* focus = winsys::GetFocus();
    // A focus that InitializeControls has placed inside this dialog is kept; otherwise the first
    // tab stop receives it.
    if (!focus || winsys::GetTopLevel(focus) != window_) {
        if (winsys::Window* first = winsys::NextTabStop(window_, nullptr, false)) winsys::SetFocus(first);
    }
    return true;
}

bool Dialog::CreateElements(const LayoutFile& layout, double scale, const std::u16string& context) {
    for (const LayoutElement& e : layout.elements) {
        // The element is stored before its window is made, so Destroy can release it if a later
        // step fails. The unique_ptr keeps its address fixed while the vector grows, which the
        // window procedure below relies on.
        elements_.push_back(MakeElement(e.kind));
        BaseGUIObject* element = elements_.back().get();
        element->name_ = e.name;
        element->dialog_ = this;
        // The cast is unchecked: isDefault may be set only on a kind for which MakeElement creates
        // a Button.
        if (e.isDefault) static_cast<Button*>(element)->default_ = true;

        const bool focusable = e.kind != ElementKind::kLabel && e.kind != ElementKind::kGroup;
        winsys::WindowSpec spec;
        spec.parent = window_;
        spec.className = ClassName(e.kind);
        spec.name = e.name;
        spec.text = Translated(e.text, context);
        spec.style = winsys::kStyleChild | (e.hidden ? 0 : winsys::kStyleVisible) |
                     (e.disabled ? winsys::kStyleDisabled : 0) | (focusable ? winsys::kStyleTabStop : 0);
        // The edges are scaled, not the width and height, so elements that touch in the layout
        // still touch. At 1.25, x 10 and width 10 give 13 to 25, and a neighbour at 20 starts at
        // 25; a separately scaled width of 13 would overlap it by one.
        spec.rect = {Scaled(e.x, scale), Scaled(e.y, scale), Scaled(e.x + e.width, scale),
                     Scaled(e.y + e.height, scale)};
        spec.proc = [element](winsys::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
            // kCreate arrives before CreateWindow has returned the handle.
            if (!element->window_) element->window_ = window;
            // An exception from the element's handling is reported to the user and the message is
            // answered with 0.
            return Contained(window, intptr_t{0}, [&] { return element->HandleMessage(message, wParam, lParam); });
        };
        element->window_ = winsys::CreateWindow(spec);
        if (!element->window_) return Fail(At(layoutPath_, e.line) + u"the element's window cannot be made");
        // The window text alone does not reach the combo box's own text and selection, so it is
        // handed over explicitly.
        if (auto* combo = dynamic_cast<ComboBox*>(element)) combo->SetText(spec.text);
    }
    return true;
}

void Dialog::Destroy() {
    // Nothing is reported while the dialog comes down: the focus moving off a
    // dying element is no event for its owner, who may be half destroyed.
    for (const auto& element : elements_) element->procedure_ = nullptr;
    if (winsys::Window* window = window_) {
        // Cleared before the window is destroyed, so a nested call of Destroy or Done during the
        // teardown finds nothing left to do.
        window_ = nullptr;
        winsys::DestroyWindow(window);
    }
    // The elements go last, because their window procedures point to them and may still be called
    // while DestroyWindow runs.
    elements_.clear();
    offeredKeyWindow_ = nullptr;
}

// Returns -1 when the dialog cannot be created, otherwise the value given to Done. The elements
// are gone on return, so pointers to them are dangling by then and their values must be read
// before the loop ends. A further call builds the dialog anew.
intptr_t Dialog::DoModal() {
    if (!window_ && !Create()) return -1;
    modal_ = true;
    const intptr_t result = winsys::RunModalLoop(window_, [this](const winsys::Message& message) {
        // True means the message is used up. A key whose handling throws is therefore not passed
        // on to the element as well.
        return Contained(message.window, true, [&] { return PreTranslate(message); });
    });
    modal_ = false;
    Destroy();
    return result;
}

void Dialog::Done(int32_t result) {
    // Has an effect only while DoModal is running.
    if (window_ && modal_) winsys::EndModalLoop(window_, result);
}

// Tells whether PreTranslate has already offered this very key press for this window, so that it
// need not be offered twice. The record is used up by a match; asking again gives false.
bool Dialog::TakeOfferedKey(winsys::Window* window, uintptr_t keyCode) {
    if (!offeredKeyWindow_ || offeredKeyWindow_ != window || offeredKey_ != keyCode) return false;
    offeredKeyWindow_ = nullptr;
    return true;
}

bool Dialog::PreTranslate(const winsys::Message& message) {
    // The record is valid for one message only. A key that was never collected must not be
    // mistaken for a later press of the same key.
    offeredKeyWindow_ = nullptr;
    if (message.message != winsys::msg::kKeyDown || !window_ || winsys::GetTopLevel(message.window) != window_)
        return false;
    if (BaseGUIObject* element = ElementOf(message.window)) {
        // The element's owner sees the key before the dialog acts on it. A refusal ends the key
        // here, so even Enter, Escape and Tab can be held back.
        if (!element->Offer(KeyEvent(message.message, message.wParam))) return true;
        offeredKeyWindow_ = message.window;
        offeredKey_ = message.wParam;
    }
    switch (message.wParam) {
        case winsys::key::kReturn: {
            offeredKeyWindow_ = nullptr;
            BaseGUIObject* focused = ElementOf(winsys::GetFocus());
            // A focused plain button takes precedence over the default button. From any other
            // focus the elements are searched, and the last one marked default is clicked.
            Button* target = IsPlainButton(focused) ? static_cast<Button*>(focused) : nullptr;
            if (!target) {
                for (const auto& element : elements_) {
                    if (auto* button = dynamic_cast<Button*>(element.get()); button && button->IsDefault())
                        target = button;
                }
            }
            if (target) target->Click();
            // Enter is used up even when there is no button to click.
            return true;
        }
        case winsys::key::kEscape:
            offeredKeyWindow_ = nullptr;
            Done(0);
            return true;
        case winsys::key::kTab: {
            offeredKeyWindow_ = nullptr;
            // With Shift held, the search for the next tab stop runs backwards.
            const bool backwards = winsys::IsKeyDown(winsys::key::kShift);
            if (winsys::Window* next = winsys::NextTabStop(window_, winsys::GetFocus(), backwards))
                winsys::SetFocus(next);
            return true;
        }
        // Other keys go on to the focused window; the record of the offer stays in place for its
        // handling.
        default: return false;
    }
}

BaseGUIObject* Dialog::ElementOf(winsys::Window* window) const {
    // Also gives null for a window that belongs to no element, such as the dialog's own.
    if (!window) return nullptr;
    for (const auto& element : elements_)
        if (element->window_ == window) return element.get();
    return nullptr;
}

BaseGUIObject* Dialog::GetElementByName(const std::u16string& name) const {
    // Unnamed elements carry an empty name, so without this test an empty request would return the
    // first of them. Among equal names the first in layout order is found.
    if (name.empty()) return nullptr;
    for (const auto& element : elements_)
        if (element->name_ == name) return element.get();
    return nullptr;
}

uint32_t Dialog::GetBackgroundColor() const {
    // Asked anew at each call, so a switch of the contrast mode shows at the next painting.
    return WexelUtils::IsSystemHighContrastMode() ? kHighContrastBackground : kNormalBackground;
}

void Dialog::SetFocusToCtrl(BaseGUIObject* element) {
    // A null element, or one without a window, leaves the focus where it is.
    if (element && element->window_) winsys::SetFocus(element->window_);
}

// While no window exists this is the title passed to the constructor, which may be empty even if
// the layout has one.
std::u16string Dialog::GetTitle() const { return window_ ? winsys::GetTitle(window_) : title_; }

}  // namespace Wexel
