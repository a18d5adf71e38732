// Dialog templates: the DIALOG resources of this platform, in a text format
// of its own, read when a dialog is created.
//
//   # A comment runs from a '#' that starts a word to the end of the line.
//   DIALOG 391 248                       # width and height in dialog units
//   CAPTION "PDF Summary"
//   FONT 9 "Segoe UI"                    # point size and face
//   STYLE DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
//   EXSTYLE 0
//   #       id    class    style                       text     x    y   cx  cy
//   CONTROL 8000  Button   BS_AUTORADIOBUTTON|WS_GROUP "&First" 128  18  230 10
//   CONTROL 8012  Static   SS_BITMAP                   "#8011"  15   18  96  70
//
// DIALOG comes first and FONT is required; CAPTION, STYLE and EXSTYLE are
// optional, each at most once, before the controls. A style is names and
// numbers (decimal or 0x hex) joined by '|' without blanks; every control
// also gets WS_CHILD | WS_VISIBLE. An id is 0..65535 or -1 (IDC_STATIC,
// stored as 65535). The class is a word or a quoted text. Texts are
// double-quoted with the escapes \" \\ \n \t; "#123" names a resource by id
// (the bitmap of an SS_BITMAP static). Coordinates are 0..32767. Keywords
// are in capitals. The text is UTF-8; a byte-order mark is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/wintypes.h"

WIN32_HIDDEN_BEGIN

namespace win32 {

struct DialogControl {
    WORD id = 0;
    std::u16string className;
    DWORD style = 0;
    std::u16string text;
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short cx = 0, cy = 0;
    std::u16string caption;
    WORD pointSize = 0;
    std::u16string fontFace;
    std::vector<DialogControl> controls;
};

// False when the text is malformed, with "line N: what went wrong" in *error
// (or only what, when it concerns the whole text: a missing line).
bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, std::string* error);

}  // namespace win32

WIN32_HIDDEN_END
