// The elements every layout kind shares, buttons and their variants, and
// typed item values.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include "wexel/keys.h"
#include "wexel/widgets.h"

namespace Wexel {
namespace {

// Used for messages only: a name the demangler rejects comes back as it was given, so there is
// still something to print.
std::string Readable(const std::string& mangled) {
    if (mangled.empty()) return "(none)";
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, hence the copy into a
    // string and std::free rather than delete.
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain) return mangled;
    std::string out = plain;
    std::free(plain);
    return out;
}

// Only the window's size is used. The rectangle is moved to the origin because the point is
// compared in client coordinates.
bool ContainsClientPoint(winsys::Window* window, intptr_t lParam) {
    const winsys::Rect r = winsys::GetRect(window);
    return winsys::Rect{0, 0, r.Width(), r.Height()}.Contains(winsys::PointFrom(lParam));
}

}  // namespace

Key KeyFromCode(uint32_t keyCode) {
    switch (keyCode) {
        case winsys::key::kReturn: return kKeyReturn;
        case winsys::key::kTab: return kKeyTab;
        case winsys::key::kSpace: return kKeySpace;
        case winsys::key::kEscape: return kKeyEscape;
        case winsys::key::kBack: return kKeyBackspace;
        case winsys::key::kDelete: return kKeyDelete;
        case winsys::key::kLeft: return kKeyLeft;
        case winsys::key::kUp: return kKeyUp;
        case winsys::key::kRight: return kKeyRight;
        case winsys::key::kDown: return kKeyDown;
        case winsys::key::kHome: return kKeyHome;
        case winsys::key::kEnd: return kKeyEnd;
        case winsys::key::kPageUp: return kKeyPageUp;
        case winsys::key::kPageDown: return kKeyPageDown;
        default: return kKeyOther;
    }
}

// Both the type name and the stored byte count must match, and nothing is converted. A mismatch is
// printed to stderr and answered with false.
bool ItemValue::Check(const char* typeName, size_t size) const {
    if (type_ == typeName && bytes_.size() == size) return true;
    std::fprintf(stderr, "wexel: item value of type %s read as %s\n", Readable(type_).c_str(),
                 Readable(typeName).c_str());
    return false;
}

// ---- BaseGUIObject ----------------------------------------------------------------

BaseGUIObject::~BaseGUIObject() = default;

void BaseGUIObject::Enable(bool enable) { winsys::EnableWindow(window_, enable); }
bool BaseGUIObject::IsEnabled() const { return window_ && winsys::IsWindowEnabled(window_); }
void BaseGUIObject::Show(bool show) { winsys::ShowWindow(window_, show); }
bool BaseGUIObject::IsVisible() const { return window_ && winsys::IsWindowVisible(window_); }
std::u16string BaseGUIObject::GetText() const { return winsys::GetTitle(window_); }
void BaseGUIObject::SetText(const std::u16string& text) { winsys::SetWindowText(window_, text); }

// True means the event is still open and the element may act on it: there is no procedure, or the
// procedure returned false. A procedure that returns true has consumed the event.
bool BaseGUIObject::Offer(const Event& event) {
    if (!procedure_) return true;
    // A copy: the procedure may replace itself.
    const EventProcedure procedure = procedure_;
    return !procedure(this, event);
}

// Key-down goes to the dialog first and key-up does not. If TakeOfferedKey returns true, the
// element's own procedure is not asked and the result is true, as for a key nobody consumed.
bool BaseGUIObject::OfferKey(uint32_t message, uintptr_t keyCode) {
    if (message == winsys::msg::kKeyDown && dialog_ && dialog_->TakeOfferedKey(window_, keyCode)) return true;
    return Offer(KeyEvent(message, keyCode));
}

void BaseGUIObject::TakeFocus() {
    if (winsys::GetFocus() != window_) winsys::SetFocus(window_);
}

// The results of the offers are ignored here, so focus, double-click and key messages reach
// DefWindowProc even when the procedure consumes them.
intptr_t BaseGUIObject::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case winsys::msg::kSetFocus: Offer(Event(kEventFocusGained)); break;
        case winsys::msg::kKillFocus: Offer(Event(kEventFocusLost)); break;
        case winsys::msg::kLButtonDblClk: Offer(Event(kEventDoubleClick)); break;
        case winsys::msg::kKeyDown:
        case winsys::msg::kKeyUp: OfferKey(message, wParam); break;
        // -1 says the element has no check state; CheckBox answers this message itself.
        case winsys::msg::kGetCheck: return -1;
        case winsys::msg::kPaintOn:
            // lParam carries the painter's address and wParam the part to draw. The result tells
            // the sender whether Paint was called.
            if (!lParam) return 0;
            Paint(*reinterpret_cast<winsys::Painter*>(lParam), wParam);
            return 1;
        default: break;
    }
    return winsys::DefWindowProc(window_, message, wParam, lParam);
}

// ---- Buttons ------------------------------------------------------------------------

void Button::Click() {
    // The procedure is asked before OnClicked, so consuming the click also keeps a check box from
    // changing its state.
    if (!IsEnabled() || !Offer(Event(kEventClick))) return;
    OnClicked();
}

void Button::OnClicked() {
    if (!onClick_) return;
    // The copy keeps the running function alive if the handler assigns a new onClick_.
    const std::function<void()> handler = onClick_;
    handler();
}

intptr_t Button::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case winsys::msg::kLButtonDown:
            if (!IsEnabled()) return 0;
            TakeFocus();
            pressed_ = true;
            return 0;
        case winsys::msg::kLButtonUp: {
            const bool wasPressed = pressed_;
            // Cleared before Click, so code run by the click already finds the button released. A
            // release outside the button clicks nothing.
            pressed_ = false;
            if (wasPressed && ContainsClientPoint(GetHandle(), lParam)) Click();
            return 0;
        }
        case winsys::msg::kKeyDown:
            // A key the procedure consumes does not click. Returning 0 here also keeps the base
            // class from offering the same key twice.
            if (OfferKey(message, wParam) && (wParam == winsys::key::kSpace || wParam == winsys::key::kReturn)) Click();
            return 0;
        // Losing the focus drops a press in progress, so a later button-up does not click. The
        // base class still offers the focus event.
        case winsys::msg::kKillFocus: pressed_ = false; break;
        default: break;
    }
    return BaseGUIObject::HandleMessage(message, wParam, lParam);
}

intptr_t CheckBox::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Only a wParam of -1 asks for the element's own state, 1 or 0; other values get -1.
    if (message == winsys::msg::kGetCheck) return wParam == static_cast<uintptr_t>(-1) ? (checked_ ? 1 : 0) : -1;
    return Button::HandleMessage(message, wParam, lParam);
}

void CheckBox::OnClicked() {
    // Changed before the handler runs, so the handler sees the new state.
    checked_ = !checked_;
    Button::OnClicked();
}

void RadioButton::OnClicked() {
    // Clicking a checked radio button leaves it checked and still runs the handler.
    checked_ = true;
    Button::OnClicked();
}

// ---- The system's file dialog -----------------------------------------------------------

std::u16string FileDialog(winsys::Window* parent, int32_t kind, const std::u16string& title,
                          const std::u16string& proposedPath, const std::u16string& filter) {
    winsys::FileDialogRequest request;
    request.owner = parent;
    request.save = kind == kFileDialogSave;
    request.title = title;
    request.proposedPath = proposedPath;
    request.filter = filter;
    // No result becomes an empty path, which callers must test for.
    return winsys::FileDialog(request).value_or(std::u16string());
}

}  // namespace Wexel
