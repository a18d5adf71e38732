/*
 * Puts one document into the application's main window: a band of buttons taken from the ribbon, a
 * sheet with name and page count, and a status line. The constructor takes over the window's
 * messages, and Run then loops until a close message ends it. OnMessage turns clicks and keys into
 * Press, which runs the command, passes a document it made to the show callback and ends in
 * Refresh, which rebuilds the buttons. Paint only reads what these leave in buttons_, focus_,
 * pressed_ and status_. The application and the document are held by reference, so both must
 * outlive the window object.
 */
#include "app/editor_window.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/ribbon.h"
#include "app/settings_store.h"
#include "app/view_document.h"
#include "pdf/pdf_document.h"
#include "text/unicode.h"
#include "win32/stringapi.h"
#include "win32/windows.h"

namespace editor {
namespace {

using Part = winsys::Painter::Part;

// Windows' numbers of the messages only a person's input gives.
constexpr uint32_t kPaintMessage = 0x000F;
constexpr uint32_t kKeyMenu = 0x12;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBand = 0xF3F3F3;
constexpr uint32_t kLine = 0xDADADA;
constexpr uint32_t kText = 0x1A1A1A;
constexpr uint32_t kGrey = 0x6D6D6D;
constexpr uint32_t kAccent = 0xD77800;
constexpr uint32_t kWorkspace = 0xE6E6E6;

// Three commands have captions of their own; a module's other element names appear on the button
// unchanged.
std::u16string LabelOf(const std::string& element) {
    if (element == ribbon::names::kSummarizePdf) return u"PDF Summary";
    if (element == ribbon::names::kSummarizeCsv) return u"CSV Summary";
    if (element == ribbon::names::kSummarize) return u"Summarize Comments";
    return Utf8ToUtf16(element);
}

// The document's path as this system names it: the module's form carries a
// backslash within a name as a private-use character, which no font draws.
std::u16string ShownPath(const std::u16string& path) { return Utf8ToUtf16(win32::PosixPath(path)); }

// Cuts after the last slash of the converted path, so "/home/a/b.pdf" gives "b.pdf"; a path
// without a slash comes back whole.
std::u16string FileName(const std::u16string& path) {
    const std::u16string shown = ShownPath(path);
    const size_t slash = shown.find_last_of(u'/');
    return slash == std::u16string::npos ? shown : shown.substr(slash + 1);
}

}  // namespace

EditorWindow::EditorWindow(Application& app, ViewDocument& document, ShowDocument show)
    : app_(app), document_(document), show_(std::move(show)) {
    HDC screen = GetDC(nullptr);
    // Layout numbers are written for 96 dots per inch and multiplied by this. At 144 the scale is
    // 1.5, and the 640 by 360 window becomes 960 by 540. The lower bound of 1 keeps the scale
    // above zero whatever the device reports.
    scale_ = std::max(1, GetDeviceCaps(screen, LOGPIXELSY)) / 96.0;
    ReleaseDC(nullptr, screen);
    window_ = app_.MainWindow();
    pages_ = document_.Pdf() ? document_.Pdf()->PageCount() : 0;
    // Without a main window the object stays inert: no buttons, an empty status, and Run returns
    // at once.
    if (!window_) return;
    const int width = static_cast<int>(std::lround(640 * scale_)), height = static_cast<int>(std::lround(360 * scale_));
    // Centred on the window system's screen, as its dialogs are.
    const int left = (1920 - width) / 2, top = (1080 - height) / 2;
    winsys::SetRect(window_, {left, top, left + width, top + height});
    winsys::SetTitle(window_, FileName(document_.FilePath()) + u" - Annotix Editor");
    // The handler captures this, so it must be taken off again before the object goes; the
    // destructor does that.
    winsys::SetWindowProc(window_,
                          [this](winsys::Window*, uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
    Refresh();
    // The modules decide; a document that forbids what they do greys their buttons.
    const bool any = std::any_of(buttons_.begin(), buttons_.end(), [](const Button& b) { return b.enabled; });
    // Needs the buttons Refresh has just built. The refusal is shown only when there are buttons
    // and every one is disabled; a ribbon without buttons still says Ready.
    status_ = buttons_.empty() || any ? u"Ready" : u"The document does not permit extracting its comments";
}

// The window came from the application, so it is hidden and not destroyed. IsWindow covers the
// case that it has already gone.
EditorWindow::~EditorWindow() {
    if (window_ && winsys::IsWindow(window_)) {
        winsys::ShowWindow(window_, false);
        winsys::SetWindowProc(window_, nullptr);
    }
}

void EditorWindow::Run() {
    if (!window_) return;
    // OnMessage ends the modal loop only while this is set, so a close message outside Run does
    // nothing.
    running_ = true;
    winsys::RunModalLoop(window_, nullptr);
    running_ = false;
}

winsys::Rect EditorWindow::ButtonRect(const std::string& element) const {
    for (const Button& b : buttons_)
        if (b.element == element) return b.rect;
    return {};
}

// The buttons as the modules bound them, in ribbon order, enabled as their
// callbacks answer now.
void EditorWindow::Refresh() {
    // Rebuilt from scratch, so indices and rectangles taken before this call no longer count.
    buttons_.clear();
    auto px = [&](double v) { return static_cast<int32_t>(std::lround(v * scale_)); };
    int32_t x = px(12);
    for (const ribbon::Bar::Command& c : app_.RibbonCommands()) {
        if (c.category != ribbon::names::kReviewCategory) continue;
        Button b;
        b.element = c.name;
        b.label = LabelOf(c.name);
        b.enabled = c.enabled;
        // At scale 1 the first button spans 12 to 104 across, and the next starts 6 further on, at
        // 110.
        b.rect = {x, px(36), x + px(92), px(108)};
        x = b.rect.right + px(6);
        buttons_.push_back(std::move(b));
    }
    // The list may have become shorter: focus 2 with two buttons left becomes 1. With no buttons
    // it is 0, which is not a valid index, so users of focus_ must check for an empty list first.
    focus_ = std::clamp(focus_, 0, std::max(0, static_cast<int>(buttons_.size()) - 1));
}

// Finds disabled buttons too: a click moves the focus to one, and Press then refuses to run it.
// Gives -1 between and outside the buttons.
int EditorWindow::ButtonAt(winsys::Point p) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].rect.Contains(p)) return static_cast<int>(i);
    return -1;
}

void EditorWindow::Press(size_t index) {
    if (index >= buttons_.size() || !buttons_[index].enabled) return;
    // A command runs to its end before the window takes another.
    if (winsys::ModalDialog() != window_) return;
    const std::string element = buttons_[index].element;
    // The command acts on the active document: the one this window shows,
    // whatever an earlier command opened.
    app_.SetActiveDocument(&document_);
    // Clears failures of earlier runs, so that the check after the command reports only what this
    // one could not write.
    for (SettingsFile* file : {&Preferences(), &ProfileSettings()}) file->ForgetWriteFailure();
    // Documents from this index on count as made by the command, which relies on new ones being
    // added at the end: with one open before and two made, indices 1 and 2 are collected.
    const size_t before = app_.Documents().size();
    const size_t boxesBefore = winsys::HeadlessBackend::Instance().Shown().size();
    // Paint reads status_, so a paint that happens while the command runs shows this text.
    status_ = u"Running " + buttons_[index].label + u"...";
    if (!app_.ClickRibbon(element)) {
        status_ = buttons_[index].label + u" is not available for this document";
    } else {
        status_ = u"Ready";
        // Collected as pointers first, because closing documents while walking the application's
        // list would upset the indices.
        std::vector<ViewDocument*> made;
        const auto& documents = app_.Documents();
        for (size_t i = before; i < documents.size(); ++i)
            if (documents[i].get() != &document_) made.push_back(documents[i].get());
        // Of several new documents only the last is handed on, though all are closed below.
        // Without a show callback the status stays Ready.
        if (!made.empty() && show_) status_ = show_(*made.back());
        // A file the person named in the file dialog and the module failed
        // to write: the dialog stayed open without a word, and was cancelled.
        const auto& boxes = winsys::HeadlessBackend::Instance().Shown();
        // Looks back from the newest box to the first one this command opened, and only when no
        // document came out. Other kinds of box and file boxes with answer 0 are passed over; the
        // newest remaining file box decides alone.
        for (size_t i = boxes.size(); made.empty() && i > boxesBefore; --i) {
            const winsys::ShownBox& box = boxes[i - 1];
            if (box.kind != winsys::ShownBox::Kind::kFile || box.answer == 0) continue;
            // The box carries a failure count to compare with: 2 there and 3 now means an output
            // failed since, so the last failure is the one to report.
            if (winsys::OutputFailureCount() > box.outputFailures)
                status_ = u"Not written: " + Utf8ToUtf16(winsys::LastOutputFailure());
            break;
        }
        // Shown by the desktop's viewer now (or not written, and said so):
        // the editor keeps no copy of it.
        for (ViewDocument* document : made) app_.CloseDocument(document);
        // Later runs will not offer these choices again: the person is told.
        for (SettingsFile* file : {&Preferences(), &ProfileSettings()}) {
            // Added to the status rather than replacing it, so the command's own result stays
            // readable. If both files failed, only the first, the preferences, is named.
            if (file->WriteFailure().empty()) continue;
            status_ += u"; the choices made could not be remembered: " + Utf8ToUtf16(file->WriteFailure());
            break;
        }
    }
    // Repeated because the command may have made another document active, and Refresh is about to
    // ask again which buttons are enabled.
    app_.SetActiveDocument(&document_);
    Refresh();
}

intptr_t EditorWindow::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case winsys::msg::kPaintOn:
            // lParam carries the painter's address. A message with another wParam or no painter is
            // answered 0 and draws nothing.
            if (wParam != 0 || !lParam) return 0;
            Paint(*reinterpret_cast<winsys::Painter*>(lParam));
            return 1;
        case winsys::msg::kClose:
            // Only ends the loop, which makes Run return; the window itself is left for the
            // destructor to hide.
            if (running_) winsys::EndModalLoop(window_, 0);
            return 0;
        case winsys::msg::kLButtonDown:
            pressed_ = ButtonAt(winsys::PointFrom(lParam));
            if (pressed_ >= 0) focus_ = pressed_;
            return 0;
        case winsys::msg::kLButtonUp: {
            const int at = ButtonAt(winsys::PointFrom(lParam));
            // A click counts only when press and release hit the same button: down on 0 and up on
            // 1 runs nothing. Clearing pressed_ before Press also means the button is no longer
            // drawn lit while its command runs.
            const int was = std::exchange(pressed_, -1);
            if (at >= 0 && at == was) Press(static_cast<size_t>(at));
            return 0;
        }
        case winsys::msg::kKeyDown: {
            const int count = static_cast<int>(buttons_.size());
            // The modulo below would divide by zero without buttons.
            if (count == 0) return 0;
            const bool back =
                wParam == winsys::key::kLeft || (wParam == winsys::key::kTab && winsys::IsKeyDown(winsys::key::kShift));
            // Going back adds count - 1 instead of subtracting 1, so the value never turns
            // negative: with three buttons, 0 goes to (0 + 2) % 3 = 2. The focus also stops on
            // disabled buttons, where Paint draws no focus mark.
            if (wParam == winsys::key::kTab || wParam == winsys::key::kRight || wParam == winsys::key::kLeft)
                focus_ = (focus_ + (back ? count - 1 : 1)) % count;
            else if (wParam == winsys::key::kReturn || wParam == winsys::key::kSpace)
                Press(static_cast<size_t>(focus_));
            return 0;
        }
        case kPaintMessage:
        case kKeyMenu: return 0;
        default: return winsys::DefWindowProc(window_, message, wParam, lParam);
    }
}

// Later fills cover earlier ones, so the order of the drawing calls matters. All measures go
// through px except hairlines and small offsets, which stay at one or two pixels at any scale.
void EditorWindow::Paint(winsys::Painter& p) {
    const winsys::Rect client{0, 0, winsys::GetRect(window_).Width(), winsys::GetRect(window_).Height()};
    auto px = [&](double v) { return static_cast<int32_t>(std::lround(v * scale_)); };
    winsys::Font font{u"Segoe UI", px(12)};
    winsys::Font bold{u"Segoe UI", px(12), 700};
    winsys::Font small{u"Segoe UI", px(11)};
    constexpr uint32_t kOneLine = winsys::text::kSingleLine | winsys::text::kVCentre | winsys::text::kNoPrefix;

    // The ribbon: its review tab, then the band with the comment panel's buttons.
    p.Fill({0, 0, client.right, px(28)}, kBand);
    p.Text({px(12), 0, px(92), px(28)}, u"Review", bold, kText, kOneLine | winsys::text::kCentre);
    p.Fill({px(12), px(25), px(92), px(28)}, kAccent);
    p.Fill({0, px(28), client.right, px(130)}, kWhite);
    p.Fill({0, px(130), client.right, px(131)}, kLine);
    // The same test Press makes: while a command's dialog is up, the focus mark disappears because
    // the keys would run nothing.
    const bool idle = winsys::ModalDialog() == window_;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& b = buttons_[i];
        const bool lit = static_cast<int>(i) == pressed_;
        if (lit) p.Fill(b.rect, 0xF7E4CC);
        const uint32_t ink = b.enabled ? kText : 0xA0A0A0;
        // The icon: a page with lines of text, and for the CSV button a grid.
        const int32_t cx = b.rect.left + b.rect.Width() / 2;
        // At scale 1 the button runs from 36 to 108 down and the page from 40 to 72, which leaves
        // 74 to 108 for a label that may wrap.
        const winsys::Rect page{cx - px(12), b.rect.top + px(4), cx + px(12), b.rect.top + px(36)};
        p.Fill(page, kWhite);
        p.Frame(page, b.enabled ? 0x707070 : 0xC0C0C0, 1);
        if (b.element == ribbon::names::kSummarizeCsv) {
            // Lines at 8, 16 and 24 cut the page's height of 32 into four rows; the upright line
            // after the loop makes two columns.
            for (int r = 1; r < 4; ++r)
                p.Fill({page.left + 2, page.top + px(8 * r), page.right - 2, page.top + px(8 * r) + 1}, ink);
            p.Fill({cx - 1, page.top + 2, cx, page.bottom - 2}, ink);
        } else {
            // Lines start 6, 12, 18 and 24 below the top; every second one ends 4 units earlier,
            // like ragged text.
            for (int r = 0; r < 4; ++r)
                p.Fill({page.left + px(4), page.top + px(6 + 6 * r), page.right - px(r % 2 ? 8 : 4),
                        page.top + px(7 + 6 * r)},
                       ink);
            p.Fill({page.right - px(9), page.bottom - px(9), page.right - px(3), page.bottom - px(3)},
                   b.enabled ? 0x2020E0 : 0xC0C0C0);
        }
        p.Text({b.rect.left, page.bottom + px(2), b.rect.right, b.rect.bottom}, b.label, font, ink,
               winsys::text::kCentre | winsys::text::kWordBreak | winsys::text::kNoPrefix);
        if (static_cast<int>(i) == focus_ && idle && b.enabled) p.Control(Part::kFocus, b.rect, 0);
    }
    if (buttons_.empty())
        p.Text({px(12), px(36), client.right - px(12), px(108)}, u"No module has bound a button here.", font, kGrey,
               kOneLine);
    // Follows the last button, so the panel grows with their number: one button at scale 1 ends at
    // 104 and the panel at 110. Without buttons a fixed width leaves room for the message.
    const int32_t panelRight = buttons_.empty() ? px(300) : buttons_.back().rect.right + px(6);
    p.Text({px(6), px(108), panelRight, px(128)}, u"Comments", small, kGrey, kOneLine | winsys::text::kCentre);
    p.Fill({panelRight, px(36), panelRight + 1, px(124)}, kLine);

    // The document: a sheet with its name and pages.
    p.Fill({0, px(131), client.right, client.bottom - px(24)}, kWorkspace);
    const winsys::Rect sheet{px(24), px(150), client.right - px(24), client.bottom - px(44)};
    // The shadow goes first, two pixels down and right, so the sheet covers all but its right and
    // lower edge.
    p.Fill({sheet.left + 2, sheet.top + 2, sheet.right + 2, sheet.bottom + 2}, 0xC8C8C8);
    p.Fill(sheet, kWhite);
    p.Text({sheet.left + px(16), sheet.top + px(16), sheet.right - px(16), sheet.top + px(40)},
           FileName(document_.FilePath()), winsys::Font{u"Segoe UI", px(16), 700}, kText,
           kOneLine | winsys::text::kEndEllipsis);
    const std::u16string pages = Utf8ToUtf16(std::to_string(pages_)) + (pages_ == 1 ? u" page" : u" pages");
    p.Text({sheet.left + px(16), sheet.top + px(44), sheet.right - px(16), sheet.top + px(64)}, pages, font, kGrey,
           kOneLine);
    p.Text({sheet.left + px(16), sheet.top + px(72), sheet.right - px(16), sheet.bottom - px(8)},
           ShownPath(document_.FilePath()), small, kGrey, winsys::text::kWordBreak | winsys::text::kNoPrefix);

    // The status bar.
    p.Fill({0, client.bottom - px(24), client.right, client.bottom}, kBand);
    p.Fill({0, client.bottom - px(24), client.right, client.bottom - px(23)}, kLine);
    // The text can grow long when a write failure is appended; the ellipsis keeps it to the one
    // line the bar has.
    p.Text({px(8), client.bottom - px(23), client.right - px(8), client.bottom}, status_, small, kText,
           kOneLine | winsys::text::kEndEllipsis);
}

}  // namespace editor
