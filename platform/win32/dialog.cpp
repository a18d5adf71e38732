// Dialogs: the template format, building a dialog from it, the dialog
// class's default handling and the dialog keyboard interface.
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "win32/dialog_template.h"
#include "win32/gdi_impl.h"
#include "win32/resources.h"
#include "win32/stringapi.h"
#include "win32/window_impl.h"
#include "win32/winerror.h"

namespace win32 {
namespace {

// ---- The template format --------------------------------------------------------

struct Token {
    // Set for a text in quotes, even an empty one, so that the parser can demand quotes in one
    // place and refuse them in another. The text itself is stored without its quotes and with the
    // escapes resolved.
    bool quoted = false;
    std::string text;
};

// The names a template may use in a style; anything else has to be a number. A name may stand for
// 0, as TBS_HORZ does, and then sets no bit.
const std::map<std::string, DWORD, std::less<>>& StyleNames() {
    static const std::map<std::string, DWORD, std::less<>> names = {
        {"WS_OVERLAPPED", WS_OVERLAPPED},
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
        {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
        {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        {"WS_EX_LAYOUTRTL", WS_EX_LAYOUTRTL},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_CENTER", DS_CENTER},
        {"DS_SHELLFONT", DS_SHELLFONT},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_3STATE", BS_3STATE},
        {"BS_AUTO3STATE", BS_AUTO3STATE},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"BS_LEFTTEXT", BS_LEFTTEXT},
        {"BS_NOTIFY", BS_NOTIFY},
        {"ES_LEFT", ES_LEFT},
        {"ES_CENTER", ES_CENTER},
        {"ES_RIGHT", ES_RIGHT},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_READONLY", ES_READONLY},
        {"ES_NUMBER", ES_NUMBER},
        {"CBS_SIMPLE", CBS_SIMPLE},
        {"CBS_DROPDOWN", CBS_DROPDOWN},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
        {"CBS_SORT", CBS_SORT},
        {"CBS_HASSTRINGS", CBS_HASSTRINGS},
        {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_BITMAP", SS_BITMAP},
        {"SS_NOTIFY", SS_NOTIFY},
        {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"SS_REALSIZECONTROL", SS_REALSIZECONTROL},
        {"TBS_AUTOTICKS", TBS_AUTOTICKS},
        {"TBS_VERT", TBS_VERT},
        {"TBS_HORZ", TBS_HORZ},
        {"TBS_BOTH", TBS_BOTH},
        {"TBS_NOTICKS", TBS_NOTICKS},
    };
    return names;
}

// Turns template text into a DialogTemplate. Run walks the lines, Tokenise cuts each into words
// and texts, and the small converters fill the fields. A helper that fails through Error leaves
// its reason in what_, and Run puts the line number in front of it with Fail. Number leaves no
// reason, so its callers supply one.
class Parser {
public:
    // The result is cleared first and filled while reading, so after a false return it may hold
    // part of a template. DIALOG has to be the first keyword and FONT has to precede the first
    // CONTROL; `error` may be null.
    bool Run(std::string_view text, DialogTemplate& out, std::string* error) {
        out = DialogTemplate{};
        // The UTF-8 byte order mark would otherwise stick to the first word, and DIALOG would not
        // be recognised.
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        std::vector<std::string_view> lines;
        for (size_t start = 0;;) {
            // min turns "not found" into the end of the text, so a last line without a line end is
            // kept. A text that does end in one yields an extra empty line, which has no tokens
            // and is skipped.
            const size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            if (end == text.size()) break;
            start = end + 1;
        }
        int number = 0;
        bool sawDialog = false, sawFont = false, sawCaption = false, sawStyle = false, sawExStyle = false;
        bool sawControl = false;
        for (std::string_view line : lines) {
            ++number;
            // Files with CR LF line ends leave the CR here. Tokenise does not take it for a blank,
            // so it would join the last word or be refused after a closing quote.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            std::vector<Token> tokens;
            if (!Tokenise(line, tokens)) return Fail(error, number, what_);
            if (tokens.empty()) continue;
            const Token& keyword = tokens[0];
            if (keyword.quoted) return Fail(error, number, "a line starts with a keyword, not a text");
            const std::string& k = keyword.text;
            if (!sawDialog && k != "DIALOG") return Fail(error, number, "the template starts with DIALOG");
            // Shared by the keywords that may appear once and before any control. It has reported
            // the error by the time it returns false, so callers just pass the false on.
            auto header = [&](bool& seen) {
                if (seen) return Fail(error, number, k + " is given twice");
                if (sawControl) return Fail(error, number, k + " comes before the controls");
                seen = true;
                return true;
            };
            if (k == "DIALOG") {
                if (sawDialog) return Fail(error, number, "DIALOG is given twice");
                sawDialog = true;
                if (tokens.size() != 3) return Fail(error, number, "DIALOG takes a width and a height");
                if (!Coordinate(tokens[1], out.cx) || !Coordinate(tokens[2], out.cy)) return Fail(error, number, what_);
            } else if (k == "CAPTION") {
                if (!header(sawCaption)) return false;
                if (tokens.size() != 2 || !tokens[1].quoted)
                    return Fail(error, number, "CAPTION takes one quoted text");
                if (!Text(tokens[1], out.caption)) return Fail(error, number, what_);
            } else if (k == "FONT") {
                if (!header(sawFont)) return false;
                if (tokens.size() != 3 || !tokens[2].quoted)
                    return Fail(error, number, "FONT takes a point size and a quoted face");
                int points = 0;
                if (!Number(tokens[1], 1, 72, points))
                    return Fail(error, number, "the point size is a number from 1 to 72");
                out.pointSize = static_cast<WORD>(points);
                if (!Text(tokens[2], out.fontFace)) return Fail(error, number, what_);
                // The limit leaves room for the terminating zero in lfFaceName. It counts UTF-16
                // units, so a character outside the basic plane takes two.
                if (out.fontFace.empty() || out.fontFace.size() >= LF_FACESIZE)
                    return Fail(error, number, "the face has 1 to 31 characters");
            } else if (k == "STYLE" || k == "EXSTYLE") {
                if (!header(k == "STYLE" ? sawStyle : sawExStyle)) return false;
                if (tokens.size() != 2) return Fail(error, number, k + " takes one style");
                if (!Style(tokens[1], k == "STYLE" ? out.style : out.exStyle)) return Fail(error, number, what_);
            } else if (k == "CONTROL") {
                if (!sawFont) return Fail(error, number, "FONT comes before the controls");
                sawControl = true;
                if (tokens.size() != 9)
                    return Fail(error, number,
                                "CONTROL takes an id, a class, a style, a quoted text, x, y, width and height");
                DialogControl c;
                int id = 0;
                // Number accepts digits alone, so -1 is compared as text. It is stored as 0xFFFF,
                // the same id that 65535 gives.
                if (tokens[1].quoted || !(tokens[1].text == "-1" || Number(tokens[1], 0, 0xFFFF, id)))
                    return Fail(error, number, "the id is -1 or a number from 0 to 65535");
                c.id = tokens[1].text == "-1" ? 0xFFFF : static_cast<WORD>(id);
                if (!Text(tokens[2], c.className) || c.className.empty())
                    return Fail(error, number, "the class is missing");
                if (!Style(tokens[3], c.style)) return Fail(error, number, what_);
                // This has to follow Style, which starts by clearing its output. Since WS_VISIBLE
                // is added to every control, a template cannot hide one; that is left to the
                // dialog procedure, for example in WM_INITDIALOG.
                c.style |= WS_CHILD | WS_VISIBLE;
                if (!tokens[4].quoted) return Fail(error, number, "the control's text is quoted");
                if (!Text(tokens[4], c.text)) return Fail(error, number, what_);
                if (!Coordinate(tokens[5], c.x) || !Coordinate(tokens[6], c.y) || !Coordinate(tokens[7], c.cx) ||
                    !Coordinate(tokens[8], c.cy))
                    return Fail(error, number, what_);
                out.controls.push_back(std::move(c));
            } else {
                return Fail(error, number, "unknown keyword '" + k + "' (keywords are in capitals)");
            }
        }
        // Reached when every line was accepted, so what is left to complain of is a line that
        // never came, and there is no line number to give.
        if (error && (!sawDialog || !sawFont))
            *error = !sawDialog ? "there is no DIALOG line" : "there is no FONT line";
        return sawDialog && sawFont;
    }

private:
    static bool Fail(std::string* error, int line, const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Blanks and tabs separate tokens. A '#' starts a comment only where a token could start: in
    // a#b it belongs to the word, and within quotes it is ordinary text. A blank or comment line
    // succeeds with no tokens.
    bool Tokenise(std::string_view line, std::vector<Token>& tokens) {
        size_t i = 0;
        while (true) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size() || line[i] == '#') return true;
            Token t;
            if (line[i] == '"') {
                t.quoted = true;
                // The loop is left by the closing quote or by an error; the index then still
                // stands on the quote and is moved past it below. A text cannot run on to the next
                // line, but \n puts a line end into it.
                for (++i;; ++i) {
                    if (i >= line.size()) return Error("a text is not closed with '\"'");
                    const char c = line[i];
                    if (c == '"') break;
                    if (c != '\\') {
                        t.text += c;
                        continue;
                    }
                    if (++i >= line.size()) return Error("a text is not closed with '\"'");
                    switch (line[i]) {
                        case '"': t.text += '"'; break;
                        case '\\': t.text += '\\'; break;
                        case 'n': t.text += '\n'; break;
                        case 't': t.text += '\t'; break;
                        default: return Error(std::string("unknown escape '\\") + line[i] + "'");
                    }
                }
                ++i;
                // Without this, "a"b would read as two tokens and a slip in the quoting would show
                // up as a wrong token count.
                if (i < line.size() && line[i] != ' ' && line[i] != '\t') return Error("a blank must follow a text");
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                    if (line[i] == '"') return Error("a '\"' inside a word");
                    t.text += line[i++];
                }
            }
            tokens.push_back(std::move(t));
        }
    }

    bool Error(std::string what) {
        what_ = std::move(what);
        return false;
    }

    // Takes unsigned decimal digits only. Ten digits at most keep the sum far within 64 bits, so
    // the range test sees the true value; `max` must fit an int. `out` is left alone on failure.
    static bool Number(const Token& t, int64_t min, int64_t max, int& out) {
        if (t.quoted || t.text.empty() || t.text.size() > 10) return false;
        int64_t value = 0;
        for (char c : t.text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value < min || value > max) return false;
        out = static_cast<int>(value);
        return true;
    }

    bool Coordinate(const Token& t, short& out) {
        int value = 0;
        if (!Number(t, 0, 32767, value)) return Error("'" + t.text + "' is not a coordinate from 0 to 32767");
        out = static_cast<short>(value);
        return true;
    }

    // The conversion gives no sign of bad bytes here, so the result is converted back and
    // compared: whatever was replaced or dropped on the way makes the two differ.
    bool Text(const Token& t, std::u16string& out) {
        out = FromUtf8(t.text);
        if (ToUtf8(out) != t.text) return Error("a text is not valid UTF-8");
        return true;
    }

    // Combines names and numbers joined by '|'. TBS_VERT|TBS_NOTICKS|0x1 gives 0x2 | 0x10 | 0x1 =
    // 0x13. No blanks may stand around the bar, because Tokenise would end the word there.
    bool Style(const Token& t, DWORD& out) {
        if (t.quoted) return Error("a style is not quoted");
        out = 0;
        size_t start = 0;
        while (true) {
            const size_t bar = t.text.find('|', start);
            const std::string part = t.text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // Catches a leading, doubled or trailing bar. After a trailing one, start equals the
            // length of the text, for which substr returns an empty string.
            if (part.empty()) return Error("a style has an empty part: '" + t.text + "'");
            if (auto it = StyleNames().find(part); it != StyleNames().end()) {
                out |= it->second;
            } else {
                uint64_t value = 0;
                const bool hex = part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X');
                const std::string digits = hex ? part.substr(2) : part;
                // Eight hex digits always fit in 32 bits. Ten decimal digits may not: 4294967296
                // passes here and is refused by the range check below, which is why the sum is
                // kept in 64 bits.
                if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return Error("unknown style '" + part + "'");
                for (char c : digits) {
                    int d = -1;
                    if (c >= '0' && c <= '9') d = c - '0';
                    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                    if (d < 0) return Error("unknown style '" + part + "'");
                    value = value * (hex ? 16 : 10) + uint64_t(d);
                }
                if (value > 0xFFFFFFFFull) return Error("the style '" + part + "' is out of range");
                out |= static_cast<DWORD>(value);
            }
            if (bar == std::string::npos) return true;
            start = bar + 1;
        }
    }

    // Reason of the latest failure in a helper; meaningful only right after that helper returned
    // false.
    std::string what_;
};

// ---- Dialog windows -----------------------------------------------------------------------

struct DialogState : internal::ControlState {
    // May be null; DefDlgProcW then goes straight to its default handling.
    DLGPROC proc = nullptr;
    // What DefDlgProcW returns for a message the procedure has handled. It is not reset between
    // messages, so a procedure whose answer matters has to set it each time.
    LONG_PTR msgResult = 0;
    LONG_PTR user = 0;
    // Set by DM_SETDEFID; 0 means that none was set and the button styles decide.
    WORD defId = 0;
    // Pixels that make up 4 horizontal and 8 vertical dialog units in the dialog's font. Kept so
    // that MapDialogRect converts later rectangles just as the controls were placed.
    SIZE base{1, 1};
};

// Template fonts live as long as the process, one per face and height: a
// dialog's controls keep using the font while the dialog is destroyed.
HFONT DialogFont(const std::u16string& face, LONG height) {
    static std::mutex mutex;
    // The map is allocated and not deleted, so no static destructor takes the fonts away while the
    // process is ending.
    static auto* fonts = new std::map<std::pair<std::u16string, LONG>, HFONT>;
    std::lock_guard lock(mutex);
    // Indexing adds a null entry for a new face and height; the reference lets the new font be
    // stored straight into it.
    HFONT& font = (*fonts)[{face, height}];
    if (!font) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        // copy writes no terminating zero; the cleared structure supplies it, as at most 31 units
        // are copied.
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
        font = CreateFontIndirectW(&lf);
        font->stock = true;
    }
    return font;
}

// With a base of 7 by 15, x = 10 becomes 70 / 4 = 17.5, rounded to 18, and y = 10 becomes 150 / 8
// = 18.75, rounded to 19. Edges are rounded rather than sizes, so controls that touch in units
// also touch in pixels.
void MapWithUnits(RECT& r, SIZE base) {
    r.left = MulDiv(r.left, base.cx, 4);
    r.right = MulDiv(r.right, base.cx, 4);
    r.top = MulDiv(r.top, base.cy, 8);
    r.bottom = MulDiv(r.bottom, base.cy, 8);
}

// Climbs from the window through its parents, but goes on only from child windows. A popup opened
// from the dialog therefore does not count as part of it, and its keys are left alone.
bool IsInDialog(HWND dialog, HWND window) {
    for (HWND w = window; w; w = (winsys::GetStyle(w) & WS_CHILD) ? winsys::GetParent(w) : nullptr)
        if (w == dialog) return true;
    return false;
}

// Looks at the control's own style bits and not at its parents. GetNextDlgTabItem depends on this
// while the dialog is being built, when the dialog itself is still hidden.
bool Usable(HWND control) {
    const DWORD style = winsys::GetStyle(control);
    return (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

// Controls that say they have a selectable text get all of it selected (0 to -1), so that typing
// after a Tab replaces the old content.
void SetDialogFocus(HWND control) {
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
    winsys::SetFocus(control);
}

// WM_COMMAND for a button of the dialog, as pressing it would send; nothing
// (but a beep) when that button exists and is disabled.
void PressButton(HWND dialog, int id, HWND button) {
    // A null button is looked up by id. If the dialog has none with that id, the command is still
    // sent, with a zero lParam, so Escape and Enter reach the procedure even in a dialog without
    // those buttons.
    if (!button) button = ::GetDlgItem(dialog, id);
    if (button && !winsys::IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The mnemonic of a control's text: the character after a single '&'.
char16_t MnemonicOf(const std::u16string& text) {
    // In "Save && E&xit" the doubled '&' is skipped as a pair and the result is 'x'. A '&' at the
    // very end marks nothing, and 0 means no mnemonic.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1];
        ++i;
    }
    return 0;
}

// Folds ASCII letters only; other characters have to match exactly.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// Alt with a letter: the control whose text marks it acts as a click does;
// a label or group box hands the focus to the control after it.
bool Mnemonic(HWND dialog, char16_t key) {
    const std::vector<HWND> children = winsys::GetChildren(dialog);
    for (size_t i = 0; i < children.size(); ++i) {
        HWND c = children[i];
        const DWORD style = winsys::GetStyle(c);
        // Hidden controls are passed over, and the first visible match decides: each path below
        // returns, so a second control with the same letter is not reached.
        if (!(style & WS_VISIBLE) || Upper(MnemonicOf(winsys::GetTitle(c))) != Upper(key)) continue;
        const std::u16string kind = winsys::GetClassName(c);
        const DWORD type = style & BS_TYPEMASK;
        if (kind == u"Button" && type != BS_GROUPBOX) {
            // A disabled button still uses up the key, so that it is not passed on to the focused
            // window.
            if (!Usable(c)) return true;
            // Push buttons are clicked with the focus left where it is; other kinds, such as check
            // boxes and radio buttons, take the focus first.
            if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) winsys::SetFocus(c);
            SendMessageW(c, BM_CLICK, 0, 0);
            return true;
        }
        // For a label "&Name" followed by an edit field, Alt+N lands in the field. The search runs
        // forward without wrapping round, and the key counts as used even if no later control can
        // take the focus.
        for (size_t j = i + 1; j < children.size(); ++j) {
            if (!Usable(children[j]) || !(winsys::GetStyle(children[j]) & WS_TABSTOP)) continue;
            SetDialogFocus(children[j]);
            return true;
        }
        return true;
    }
    return false;
}

// Goes by the button style alone, so a disabled button can be the answer; PressButton then beeps
// instead of pressing it. 0 means there is none.
WORD FirstDefaultButton(HWND dialog) {
    for (HWND child : winsys::GetChildren(dialog))
        if (winsys::GetClassName(child) == u"Button" && (winsys::GetStyle(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return static_cast<WORD>(winsys::GetId(child));
    return 0;
}

}  // namespace

bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, std::string* error) {
    return Parser().Run(text, out, error);
}

namespace internal {

// No value means that the window has no dialog state or the index is not one of the dialog's own,
// which a caller can tell from a stored 0.
std::optional<LONG_PTR> GetDialogLong(HWND window, int index) {
    DialogState* s = State<DialogState>(window);
    if (!s) return std::nullopt;
    switch (index) {
        case DWLP_MSGRESULT: return s->msgResult;
        case DWLP_DLGPROC: return reinterpret_cast<LONG_PTR>(s->proc);
        case DWLP_USER: return s->user;
        default: return std::nullopt;
    }
}

// A new procedure takes effect with the next message, because DefDlgProcW reads it afresh each
// time. False leaves everything unchanged.
bool SetDialogLong(HWND window, int index, LONG_PTR value) {
    DialogState* s = State<DialogState>(window);
    if (!s) return false;
    switch (index) {
        case DWLP_MSGRESULT: s->msgResult = value; return true;
        case DWLP_DLGPROC: s->proc = reinterpret_cast<DLGPROC>(value); return true;
        case DWLP_USER: s->user = value; return true;
        default: return false;
    }
}

}  // namespace internal
}  // namespace win32

using namespace win32;
using win32::internal::State;

// Builds the dialog in a fixed order: font and base units, the hidden window, the controls in
// template order, WM_INITDIALOG, and last the display. The procedure thus finds all controls
// present and can change them before the user sees anything.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DialogTemplate& t = *dialogTemplate;
    // Points become pixels: 9 points at 96 dpi are 9 * 96 / 72 = 12. The minus sign asks for a
    // character height rather than a cell height.
    HFONT font = DialogFont(t.fontFace, -MulDiv(t.pointSize, ScreenDpi(), 72));
    auto state = std::make_unique<DialogState>();
    // The state is filled before the window exists, so that messages sent during creation already
    // find the procedure and the units. Its ownership then moves to the window, hence the local
    // copy of the base.
    state->proc = proc;
    state->base = FontBaseUnits(font);
    const SIZE base = state->base;
    RECT size{0, 0, t.cx, t.cy};
    MapWithUnits(size, base);
    // Centres the dialog: 400 pixels on a 1920 wide screen start at 760. One larger than the
    // screen starts at 0, which keeps its top left corner in view.
    const int x = std::max<LONG>(0, (GetSystemMetrics(SM_CXSCREEN) - size.right) / 2);
    const int y = std::max<LONG>(0, (GetSystemMetrics(SM_CYSCREEN) - size.bottom) / 2);
    HWND dialog =
        internal::CreateWindowWithState(t.exStyle, u"#32770", t.caption.c_str(), t.style & ~WS_VISIBLE, x, y,
                                        size.right, size.bottom, parent, nullptr, instance, nullptr, std::move(state));
    if (!dialog) return nullptr;
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogControl& c : t.controls) {
        RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
        MapWithUnits(r, base);
        HWND control =
            CreateWindowExW(0, c.className.c_str(), c.text.c_str(), c.style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, dialog, reinterpret_cast<HMENU>(UINT_PTR(c.id)), instance, nullptr);
        if (!control) {
            // Destroying the half-built dialog may change the last error, so the cause of the
            // failure is saved and put back.
            const DWORD error = GetLastError();
            winsys::DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks for the default focus; a procedure that has set the focus itself
    // returns 0. It may also have destroyed the control or the whole dialog, which is why both are
    // checked before further use.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && winsys::IsWindow(first))
        SetDialogFocus(first);
    if (!winsys::IsWindow(dialog)) return nullptr;
    if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
    HRSRC resource = FindResourceW(instance, templateName, RT_DIALOG);
    if (!resource) return nullptr;
    // The resource is template text and not a binary record. It needs no terminating zero, since
    // its length comes from SizeofResource.
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(instance, resource)));
    DialogTemplate parsed;
    std::string error;
    if (!ParseDialogTemplate(std::string_view(bytes, SizeofResource(instance, resource)), parsed, &error)) {
        // A resource name may be a small number in place of a pointer, and reading that as a
        // string would access an invalid address.
        const std::string name = IS_INTRESOURCE(templateName) ? std::to_string(reinterpret_cast<UINT_PTR>(templateName))
                                                              : ToUtf8(templateName);
        std::fprintf(stderr, "win32: dialog template %s: %s\n", name.c_str(), error.c_str());
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParamW(instance, &parsed, parent, proc, param);
}

// Does not destroy the window; it tells the modal loop to end with `result`. FALSE when the window
// is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!State<DialogState>(dialog)) return FALSE;
    winsys::EndModalLoop(dialog, result);
    return TRUE;
}

// The dialog procedure sees each message first, and a nonzero return means that it has dealt with
// it. Otherwise the dialog's own defaults apply, and what they do not know goes to DefWindowProcW.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* s = State<DialogState>(dialog);
    if (s && s->proc) {
        const INT_PTR handled = s->proc(dialog, message, wParam, lParam);
        if (handled) {
            // For this message the procedure's return value is itself the answer, on which the
            // default focus depends.
            if (message == WM_INITDIALOG) return handled;
            // The state is looked up again because the procedure may have destroyed the dialog,
            // and its state with it; the answer is then 0.
            DialogState* now = State<DialogState>(dialog);
            return now ? now->msgResult : 0;
        }
    }
    switch (message) {
        case WM_CLOSE: {
            // Closing is turned into the Cancel command, and the procedure decides what follows. A
            // disabled Cancel button blocks it; a dialog without one still gets the command.
            HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
            if (!cancel || winsys::IsWindowEnabled(cancel))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            // The high word marks the id as valid. A plain 0 says there is no default button, and
            // IsDialogMessageW then falls back to IDOK.
            const WORD id = s && s->defId ? s->defId : FirstDefaultButton(dialog);
            return id ? MAKELONG(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (s) s->defId = static_cast<WORD>(wParam);
            return TRUE;
        case WM_NEXTDLGCTL: {
            // The low word of lParam selects the meaning of wParam: nonzero makes it the window to
            // focus, zero makes it a direction, with nonzero for backwards.
            HWND next = LOWORD(static_cast<DWORD_PTR>(lParam))
                            ? reinterpret_cast<HWND>(wParam)
                            : GetNextDlgTabItem(dialog, winsys::GetFocus(), wParam != 0);
            if (next) SetDialogFocus(next);
            return 0;
        }
        default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// TRUE means that the message has been used up or already delivered, so the caller's loop must not
// dispatch it again. Keys with a meaning in dialogs are acted on here; other keyboard messages go
// on to their window at the end, and all else is left to the caller.
BOOL IsDialogMessageW(HWND dialog, LPMSG message) {
    if (!message || !dialog || !IsInDialog(dialog, message->hwnd)) return FALSE;
    HWND target = message->hwnd;
    switch (message->message) {
        case WM_KEYDOWN: {
            // The control is shown the key itself, so it can claim this one. A claimed key breaks
            // out of the switches and is delivered to the control as usual.
            const LRESULT code =
                SendMessageW(target, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
            if (code & DLGC_WANTALLKEYS) break;
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (message->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    // With the focus on the dialog itself there is no control to start from, so
                    // Tab takes the first stop and Shift+Tab the last.
                    if (HWND next = GetNextDlgTabItem(dialog, target == dialog ? nullptr : target, shift))
                        SetDialogFocus(next);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    if (target == dialog) return TRUE;
                    const bool back = message->wParam == VK_LEFT || message->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, target, back);
                    // The same control comes back when its group has no other usable one; it is
                    // then neither refocused nor clicked. A radio button is clicked as well, so
                    // that the choice follows the focus.
                    if (next && next != target) {
                        SetDialogFocus(next);
                        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                            SendMessageW(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                case VK_RETURN:
                    // A focused push button is pressed itself, whichever button is the default.
                    // From any other control Enter presses the default button.
                    if (target != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                        PressButton(dialog, GetDlgCtrlID(target), target);
                    } else {
                        const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                        PressButton(dialog,
                                    HIWORD(static_cast<DWORD_PTR>(def)) == DC_HASDEFID
                                        ? LOWORD(static_cast<DWORD_PTR>(def))
                                        : IDOK,
                                    nullptr);
                    }
                    return TRUE;
                case VK_ESCAPE: PressButton(dialog, IDCANCEL, nullptr); return TRUE;
                default: break;
            }
            break;
        }
        case WM_SYSCHAR:
            if (Mnemonic(dialog, static_cast<char16_t>(message->wParam))) return TRUE;
            break;
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: break;
        default: return FALSE;
    }
    // The control may have gone while it was being asked about the key. The message is sent
    // straight to its window procedure.
    if (winsys::IsWindow(target)) SendMessageW(target, message->message, message->wParam, message->lParam);
    return TRUE;
}

// Moves among the visible, enabled tab stops and wraps round at both ends: of three stops, going
// back from index 0 gives (0 + 3 - 1) % 3 = 2. Null when the dialog has none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND child : winsys::GetChildren(dialog))
        if ((winsys::GetStyle(child) & WS_TABSTOP) && Usable(child)) stops.push_back(child);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // Also the case for a null control, and for one that is not a stop itself.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(it - stops.begin()), n = stops.size();
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

// A group runs from the nearest WS_GROUP control at or before this one up to the next that has the
// style. With A and D marked among A B C D, C lies in A to C: first = 0, last = 3, at = 2, and the
// next item is (2 + 1) % 3 = 0, which is A.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> children = winsys::GetChildren(dialog);
    auto it = std::find(children.begin(), children.end(), control);
    if (it == children.end()) return nullptr;
    size_t first = static_cast<size_t>(it - children.begin());
    while (first > 0 && !(winsys::GetStyle(children[first]) & WS_GROUP)) --first;
    size_t last = first + 1;
    while (last < children.size() && !(winsys::GetStyle(children[last]) & WS_GROUP)) ++last;
    const size_t n = last - first;
    const size_t at = static_cast<size_t>(it - children.begin()) - first;
    // Stops one short of a full round, so the control itself is not tried; it is the result when
    // no other is usable.
    for (size_t step = 1; step < n; ++step) {
        HWND candidate = children[first + (previous ? (at + n - step) % n : (at + step) % n)];
        if (Usable(candidate)) return candidate;
    }
    return control;
}

// Converts dialog units to pixels in place, with the base stored when the dialog was created.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* s = State<DialogState>(dialog);
    if (!s || !rect) return FALSE;
    MapWithUnits(*rect, s->base);
    return TRUE;
}
