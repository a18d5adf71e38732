// Dialogs built from layout files and the elements they hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "wexel/wexel_export.h"
#include "winsys/winsys.h"

namespace Wexel {

// ---- Events ------------------------------------------------------------------
// The library's event types.
enum EventType : int32_t {
    kEventClick = 1,
    kEventCheckChanged = 2,
    kEventSelectionChanged = 3,
    kEventTextChanged = 4,
    kEventFocusGained = 5,
    kEventDoubleClick = 6,
    kEventKeyDown = 7,
    kEventKeyUp = 8,
    kEventFocusLost = 9,
};

// The library's key values (not the window system's key codes).
enum Key : uint32_t {
    kKeyNone = 0,
    kKeyReturn = 13,
    kKeyTab = 15,
    kKeySpace = 16,
    kKeyEscape = 17,
    kKeyBackspace = 18,
    kKeyDelete = 19,
    kKeyLeft = 20,
    kKeyUp = 21,
    kKeyRight = 22,
    kKeyDown = 23,
    kKeyHome = 24,
    kKeyEnd = 25,
    kKeyPageUp = 26,
    kKeyPageDown = 27,
    kKeyOther = 99,  // letters, digits and the rest: see Event::code
};

class WEXEL_API Event {
public:
    Event(EventType type, int32_t item = -1, Key key = kKeyNone, uint32_t code = 0)
        : type_(type), item_(item), key_(key), code_(code) {}
    EventType GetType() const { return type_; }
    // The item concerned (check and selection changes); -1 for none.
    int32_t GetItem() const { return item_; }
    // Key events: the library's key value, and the window system's key code.
    Key GetKey() const { return key_; }
    uint32_t GetKeyCode() const { return code_; }

private:
    EventType type_;
    int32_t item_;
    Key key_;
    uint32_t code_;
};

class BaseGUIObject;
// Sees every event of its element before the element acts on it; true
// consumes the event.
using EventProcedure = std::function<bool(BaseGUIObject* element, const Event& event)>;

// ---- Typed item values ---------------------------------------------------------
// A value of any trivially copyable type that remembers its type: reading
// it as another type is an error (GetAs fails and the library reports it on
// standard error).
class WEXEL_API ItemValue {
public:
    ItemValue() = default;
    template <typename T>
    static ItemValue Of(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "item values are plain data");
        ItemValue v;
        v.type_ = typeid(T).name();
        v.bytes_.resize(sizeof(T));
        std::memcpy(v.bytes_.data(), &value, sizeof(T));
        return v;
    }
    template <typename T>
    bool GetAs(T& out) const {
        static_assert(std::is_trivially_copyable_v<T>, "item values are plain data");
        if (!Check(typeid(T).name(), sizeof(T))) return false;
        std::memcpy(&out, bytes_.data(), sizeof(T));
        return true;
    }
    bool IsEmpty() const { return type_.empty(); }

private:
    bool Check(const char* typeName, size_t size) const;
    std::string type_;
    std::vector<unsigned char> bytes_;
};

// ---- Elements --------------------------------------------------------------------
class Dialog;

class WEXEL_API BaseGUIObject {
public:
    virtual ~BaseGUIObject();
    const std::u16string& GetName() const { return name_; }
    winsys::Window* GetHandle() const { return window_; }
    Dialog* GetDialog() const { return dialog_; }

    void SetEventProcedure(EventProcedure procedure) { procedure_ = std::move(procedure); }
    void Enable(bool enable);
    bool IsEnabled() const;
    void Show(bool show);
    bool IsVisible() const;
    virtual std::u16string GetText() const;
    virtual void SetText(const std::u16string& text);

    BaseGUIObject(const BaseGUIObject&) = delete;
    BaseGUIObject& operator=(const BaseGUIObject&) = delete;

protected:
    BaseGUIObject() = default;
    // The event procedure first; false when it consumed the event.
    bool Offer(const Event& event);
    // What the element does with its window's messages; unhandled ones go to
    // winsys::DefWindowProc.
    virtual intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // A key message as kEventKeyDown / kEventKeyUp for the event procedure,
    // unless the dialog offered this key press already; false when consumed.
    bool OfferKey(uint32_t message, uintptr_t keyCode);
    // Focuses the element as a click does.
    void TakeFocus();
    // Draws the element for a back end that shows it (winsys::msg::kPaintOn):
    // part 0 is the element, 1 its open item list.
    virtual void Paint(winsys::Painter& painter, uintptr_t part) const;

private:
    friend class Dialog;
    std::u16string name_;
    winsys::Window* window_ = nullptr;
    Dialog* dialog_ = nullptr;
    EventProcedure procedure_;
};

class WEXEL_API Label : public BaseGUIObject {
protected:
    void Paint(winsys::Painter& painter, uintptr_t part) const override;
};

class WEXEL_API Button : public BaseGUIObject {
public:
    void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
    bool IsDefault() const { return default_; }
    bool IsPressed() const { return pressed_; }
    // Clicks as a person would: nothing when disabled.
    void Click();

protected:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Paint(winsys::Painter& painter, uintptr_t part) const override;
    virtual void OnClicked();
    std::function<void()> onClick_;

private:
    friend class Dialog;
    bool default_ = false;
    bool pressed_ = false;
};

class WEXEL_API CheckBox : public Button {
public:
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }

protected:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Paint(winsys::Painter& painter, uintptr_t part) const override;
    void OnClicked() override;  // toggles, then the click handler
    bool checked_ = false;
};

// Clicking checks it (never unchecks); the click handler then runs.
class WEXEL_API RadioButton : public CheckBox {
protected:
    void OnClicked() override;
};

class WEXEL_API TreeView : public BaseGUIObject {
public:
    // Style bits.
    static constexpr uint32_t kStyleCheckBoxes = 0x1;
    static constexpr uint32_t kStyleFullRowSelect = 0x2;
    static constexpr uint32_t kStyleNoLines = 0x4;

    void SetStyle(uint32_t style) { style_ = style; }
    uint32_t GetStyle() const { return style_; }
    void SetItemHeight(int32_t height);
    int32_t GetItemHeight() const { return itemHeight_; }
    void SetSelectionColors(uint32_t text, uint32_t background);
    void SetBackgroundColor(uint32_t colour) { background_ = colour; }
    uint32_t GetBackgroundColor() const { return background_; }

    // Returns the new item's index; items are a flat list in the order added.
    int32_t AddItem(const std::u16string& text, bool hasCheckBox, ItemValue value);
    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    // The first item's index; -1 when there is none.
    int32_t GetFirstItem() const { return items_.empty() ? -1 : 0; }
    std::u16string GetItemText(int32_t item) const;
    template <typename T>
    bool GetItemValue(int32_t item, T& out) const {
        return ItemAt(item) != nullptr && ItemAt(item)->value.GetAs(out);
    }
    bool IsItemChecked(int32_t item) const;
    // Programmatic: reports nothing.
    void SetItemChecked(int32_t item, bool checked);
    std::vector<int32_t> GetCheckedItems() const;
    void SelectItem(int32_t item);
    int32_t GetSelectedItem() const { return selected_; }
    void ClearSelection() { selected_ = -1; }
    // Called after a person changed an item's check, with the item.
    void SetCheckChangedHandler(std::function<void(int32_t item)> handler) { onCheck_ = std::move(handler); }

protected:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Paint(winsys::Painter& painter, uintptr_t part) const override;

private:
    struct Item {
        std::u16string text;
        bool hasCheckBox = false;
        bool checked = false;
        ItemValue value;
    };
    const Item* ItemAt(int32_t item) const;
    // Rows shown at once; the list scrolls by whole rows.
    int32_t VisibleRows() const;
    void ScrollIntoView(int32_t item);
    int32_t ItemAtPoint(winsys::Point point) const;
    winsys::Rect ItemRect(int32_t item) const;
    winsys::Rect CheckRect(int32_t item) const;
    void ToggleByUser(int32_t item);
    void SelectByUser(int32_t item);

    std::vector<Item> items_;
    uint32_t style_ = 0;
    int32_t itemHeight_ = 20;
    uint32_t selectionText_ = 0;
    uint32_t selectionBackground_ = 0xFFE1CD;
    uint32_t background_ = 0xFFFFFF;
    int32_t selected_ = -1;
    int32_t firstShown_ = 0;
    std::function<void(int32_t)> onCheck_;
};

class WEXEL_API ComboBox : public BaseGUIObject {
public:
    void SetEditable(bool editable) { editable_ = editable; }
    bool IsEditable() const { return editable_; }
    void SetBorderRadius(int32_t radius) { borderRadius_ = radius; }
    int32_t GetBorderRadius() const { return borderRadius_; }
    void SetBackgroundColor(uint32_t colour) { background_ = colour; }
    uint32_t GetBackgroundColor() const { return background_; }
    // A number field: Up and Down step the number by step within [minimum, maximum].
    void SetNumberInput(int32_t step, int32_t minimum, int32_t maximum);

    int32_t AddItem(const std::u16string& text, ItemValue value);
    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    std::u16string GetItemText(int32_t item) const;
    template <typename T>
    bool GetItemValue(int32_t item, T& out) const {
        return item >= 0 && item < GetItemCount() && items_[static_cast<size_t>(item)].value.GetAs(out);
    }
    // -1: none. Selecting shows the item's text; programmatic, reports nothing.
    void SetCurSel(int32_t item);
    int32_t GetCurSel() const { return selected_; }
    // The shown text (for an editable box, what is typed); setting it reports nothing.
    std::u16string GetText() const override { return text_; }
    void SetText(const std::u16string& text) override;

    void SetSelectionChangedHandler(std::function<void()> handler) { onSelect_ = std::move(handler); }
    // Called after a person changed the text (typing or picking an item).
    void SetTextChangedHandler(std::function<void()> handler) { onText_ = std::move(handler); }

protected:
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Paint(winsys::Painter& painter, uintptr_t part) const override;

private:
    struct Item {
        std::u16string text;
        ItemValue value;
    };
    winsys::Rect ListItemRect(int32_t item) const;
    winsys::Rect ListRect() const;
    winsys::Rect OpenRect() const;
    winsys::Rect ClientRect() const;
    void PickByUser(int32_t item);
    void TextChangedByUser();
    void OnButtonDown(winsys::Point point);
    void OnKeyDown(uint32_t keyCode);
    void OnChar(char16_t unit);
    void StepNumber(int32_t direction);
    // Keeps the window's own text equal to the shown text.
    void MirrorText();

    std::vector<Item> items_;
    bool editable_ = false;
    bool open_ = false;
    bool allSelected_ = false;
    int32_t borderRadius_ = 0;
    uint32_t background_ = 0xFFFFFF;
    int32_t selected_ = -1;
    std::u16string text_;
    bool numberInput_ = false;
    int32_t step_ = 1, minimum_ = 0, maximum_ = 0;
    std::function<void()> onSelect_;
    std::function<void()> onText_;
};

// ---- Dialogs ------------------------------------------------------------------------
struct LayoutFile;  // a parsed layout (layout.h, inside the library)

// A dialog window whose elements come from a layout file (see
// platform/README.md for the format). Created on the first DoModal (or
// Create): the layout is read and parsed, its elements made, and then
// InitializeControls runs; a missing or malformed layout, or
// InitializeControls returning false, fails the creation and DoModal returns
// -1 without showing anything.
class WEXEL_API Dialog {
public:
    // Style bits.
    static constexpr uint32_t kStyleModalFrame = 0x1;  // owner disabled while shown
    static constexpr uint32_t kStyleTitleBar = 0x2;
    static constexpr uint32_t kStyleCloseBox = 0x4;
    static constexpr uint32_t kStyleResizable = 0x8;
    static uint32_t GetDefaultDialogStyle() { return kStyleTitleBar | kStyleCloseBox; }

    // maxScreenShare: the largest share of the screen the dialog may cover
    // (its layout is scaled down to fit). An empty title takes the layout's.
    Dialog(const std::u16string& layoutPath, winsys::Window* parent, uint32_t style, double maxScreenShare,
           const std::u16string& title);
    virtual ~Dialog();

    bool Create();
    bool IsCreated() const { return window_ != nullptr; }
    uint32_t GetStyle() const { return style_; }
    // Why creation failed (layout path and line); empty otherwise.
    const std::u16string& GetCreateError() const { return createError_; }

    // Runs the dialog until Done; returns Done's value, -1 when it could not be
    // created, winsys::kModalAbandoned when the window system gave up on it.
    intptr_t DoModal();
    void Done(int32_t result);

    BaseGUIObject* GetElementByName(const std::u16string& name) const;
    template <typename T>
    T* GetElement(const std::u16string& name) const {
        return dynamic_cast<T*>(GetElementByName(name));
    }
    winsys::Window* GetHandle() const { return window_; }
    uint32_t GetBackgroundColor() const;
    void SetFocusToCtrl(BaseGUIObject* element);
    std::u16string GetTitle() const;

    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

protected:
    // Runs once the elements exist; false fails the creation.
    virtual bool InitializeControls() { return true; }

private:
    friend class BaseGUIObject;
    bool PreTranslate(const winsys::Message& message);
    BaseGUIObject* ElementOf(winsys::Window* window) const;
    void Destroy();
    bool Fail(const std::u16string& reason);
    bool CreateElements(const LayoutFile& layout, double scale, const std::u16string& context);
    // True once for the key press PreTranslate has just offered to the
    // element's event procedure, so the element does not offer it again.
    bool TakeOfferedKey(winsys::Window* window, uintptr_t keyCode);

    std::u16string layoutPath_;
    winsys::Window* parent_ = nullptr;
    uint32_t style_ = 0;
    double maxScreenShare_ = 1.0;
    std::u16string title_;
    std::u16string createError_;
    winsys::Window* window_ = nullptr;
    std::vector<std::unique_ptr<BaseGUIObject>> elements_;
    bool modal_ = false;
    winsys::Window* offeredKeyWindow_ = nullptr;
    uintptr_t offeredKey_ = 0;
};

// ---- The system's file dialog ---------------------------------------------------------
inline constexpr int32_t kFileDialogOpen = 0;
inline constexpr int32_t kFileDialogSave = 1;
// The chosen path; empty when the user cancelled. filter: "Name(*.ext) |*.ext" pairs.
WEXEL_API std::u16string FileDialog(winsys::Window* parent, int32_t kind, const std::u16string& title,
                                    const std::u16string& proposedPath, const std::u16string& filter);

}  // namespace Wexel
