// Dialog templates: the text format, dialog units in pixels, and where
// CDialog finds its template.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mfc/afxwin.h"
#include "win32/dialog_template.h"

namespace {

using win32::DialogTemplate;
using win32::ParseDialogTemplate;

// Parses one text that uses every kind of line and then checks the result field by field. The
// input mixes what a hand-edited file may hold: a byte order mark, whole-line and trailing
// comments, a blank line, one CRLF among LF endings, and a class name both bare and quoted.
TEST(DialogTemplate, ReadsTheDialogAndItsControls) {
    const std::string text =
        "\xEF\xBB\xBF# a comment line\n"
        "DIALOG 391 248   # trailing comment\n"
        "CAPTION \"PDF \\\"Summary\\\"\"\r\n"
        "FONT 9 \"Segoe UI\"\n"
        "STYLE DS_MODALFRAME|WS_POPUP|0x10\n"
        "\n"
        "CONTROL 8000 Button BS_AUTORADIOBUTTON|WS_GROUP \"pa&ges \xC3\xA9\" 128 18 230 10\n"
        "CONTROL -1 \"msctls_trackbar32\" 0 \"\" 0 0 32767 1\n";
    DialogTemplate t;
    std::string error;
    // The parse has to succeed before the fields mean anything, so this is an ASSERT and prints
    // the parser's own message.
    ASSERT_TRUE(ParseDialogTemplate(text, t, &error)) << error;
    EXPECT_EQ(t.cx, 391);
    EXPECT_EQ(t.cy, 248);
    EXPECT_EQ(t.caption, u"PDF \"Summary\"");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.fontFace, u"Segoe UI");
    // The dialog's style is exactly what the text gives, names and hexadecimal parts ORed
    // together. Nothing is added, unlike for a control, which gains WS_CHILD and WS_VISIBLE.
    EXPECT_EQ(t.style, DS_MODALFRAME | WS_POPUP | 0x10u);
    // Also an ASSERT, because the lines below index the vector.
    ASSERT_EQ(t.controls.size(), 2u);
    const win32::DialogControl& radio = t.controls[0];
    EXPECT_EQ(radio.id, 8000);
    EXPECT_EQ(radio.className, u"Button");
    EXPECT_EQ(radio.style, BS_AUTORADIOBUTTON | WS_GROUP | WS_CHILD | WS_VISIBLE) << "children are always shown";
    EXPECT_EQ(radio.text, u"pa&ges \u00E9");
    EXPECT_EQ(radio.x, 128);
    EXPECT_EQ(radio.cy, 10);
    // An id is kept as 16 bits, so the -1 of the text reads back as 65535.
    EXPECT_EQ(t.controls[1].id, 0xFFFF) << "IDC_STATIC";
    EXPECT_EQ(t.controls[1].className, u"msctls_trackbar32");
    // 32767 is the largest coordinate accepted; the next test has 32768 refused.
    EXPECT_EQ(t.controls[1].cx, 32767);
}

// Each case breaks one rule, covering order, repetition, ranges, quoting, escapes and encoding.
// Where a line is at fault the message starts with its number, counted from 1; for a line that is
// absent altogether there is no number to give.
TEST(DialogTemplate, RefusesMalformedTextNamingTheLine) {
    const std::string font = "DIALOG 10 10\nFONT 9 \"Segoe UI\"\n";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"FONT 9 \"Segoe UI\"\nDIALOG 1 1\n", "line 1: the template starts with DIALOG"},
        {"DIALOG 1 1\nDIALOG 1 1\n", "line 2: DIALOG is given twice"},
        {"DIALOG 1\n", "line 1: DIALOG takes a width and a height"},
        {"DIALOG 1 1\nCAPTION \"x\"\n", "there is no FONT line"},
        {"DIALOG 1 1\nCONTROL 1 Button 0 \"\" 0 0 1 1\n", "line 2: FONT comes before the controls"},
        {font + "CONTROL 1 Button 0 \"\" 0 0 1 1\nSTYLE 0\n", "line 4: STYLE comes before the controls"},
        {font + "FONT 8 \"Tahoma\"\n", "line 3: FONT is given twice"},
        {"DIALOG 1 1\nFONT 0 \"Segoe UI\"\n", "line 2: the point size"},
        {"DIALOG 1 1\nFONT 9 \"\"\n", "line 2: the face has 1 to 31 characters"},
        {font + "control 1 Button 0 \"\" 0 0 1 1\n", "line 3: unknown keyword 'control'"},
        {font + "CONTROL 1 Button 0 \"\" 0 0 1\n", "line 3: CONTROL takes an id"},
        {font + "CONTROL 65536 Button 0 \"\" 0 0 1 1\n", "line 3: the id is -1 or a number"},
        {font + "CONTROL 1 Button BS_NOSUCH \"\" 0 0 1 1\n", "line 3: unknown style 'BS_NOSUCH'"},
        {font + "CONTROL 1 Button WS_TABSTOP||WS_GROUP \"\" 0 0 1 1\n", "line 3: a style has an empty part"},
        {font + "CONTROL 1 Button 0x100000000 \"\" 0 0 1 1\n", "line 3: unknown style"},
        {font + "CONTROL 1 Button 0 OK 0 0 1 1\n", "line 3: the control's text is quoted"},
        {font + "CONTROL 1 Button 0 \"OK 0 0 1 1\n", "line 3: a text is not closed"},
        {font + "CONTROL 1 Button 0 \"O\\K\" 0 0 1 1\n", "line 3: unknown escape '\\K'"},
        {font + "CONTROL 1 Button 0 \"OK\"0 0 1 1\n", "line 3: a blank must follow a text"},
        {font + "CONTROL 1 Button 0 \"\" 0 32768 1 1\n", "line 3: '32768' is not a coordinate"},
        {font + "CONTROL 1 Button 0 \"\xC3(\" 0 0 1 1\n", "line 3: a text is not valid UTF-8"},
        {"# only a comment\n", "there is no DIALOG line"},
    };
    for (const auto& c : cases) {
        DialogTemplate t;
        std::string error;
        EXPECT_FALSE(ParseDialogTemplate(c.text, t, &error)) << c.text;
        // rfind with position 0 matches only at the start, so the expected text is a prefix and
        // the parser's message may go on after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "got: " << error;
    }
}

// A dialog made from the parsed template, as CreateDialogIndirectParamW makes it.
HWND Build(const std::string& text) {
    // The template is a local that ends with this function, while the callers go on using the
    // window. The check is an EXPECT because gtest's ASSERT macros need a function returning void.
    // The caller destroys the window.
    DialogTemplate t;
    std::string error;
    EXPECT_TRUE(ParseDialogTemplate(text, t, &error)) << error;
    return CreateDialogIndirectParamW(nullptr, &t, nullptr, nullptr, 0);
}

// For a control the rectangle is relative to the dialog's client area, not the screen: the picture
// is expected at 26, 34 although the dialog itself starts at x = 618.
RECT RectOf(HWND window) {
    const winsys::Rect r = winsys::GetRect(window);
    return {r.left, r.top, r.right, r.bottom};
}

// Four separate checks, so that one run shows every edge that is off, labelled with the name in
// what.
void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom, const char* what) {
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

class DialogUnits : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so a changed resolution does not reach
    // later tests in the same process.
    void TearDown() override { unsetenv("WIN32_LOGPIXELS"); }
};

// Segoe UI 9 at 96 pixels per inch has base units 7 by 15: a dialog unit is
// 1.75 pixels across and 1.875 down, rounded half away from zero.
TEST_F(DialogUnits, FollowTheFontAtTheScreensResolution) {
    const std::string text =
        "DIALOG 391 248\nFONT 9 \"Segoe UI\"\n"
        "CONTROL 8012 Static 0 \"\" 15 18 96 70\n"
        "CONTROL 22647 ComboBox CBS_DROPDOWNLIST \"\" 93 127 91 83\n";
    // Worked out for this text: 391 * 1.75 = 684.25 gives 684, and 248 * 1.875 = 465. The
    // picture's edges are 15 * 1.75 = 26.25, 18 * 1.875 = 33.75, 111 * 1.75 = 194.25 and 88 *
    // 1.875 = 165, so 26, 34, 194 and 165.
    HWND dialog = Build(text);
    ASSERT_NE(dialog, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    ExpectRect(client, 0, 0, 684, 465, "the dialog");
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_EQ(window.left, (1920 - 684) / 2) << "centred on the screen";
    ExpectRect(RectOf(GetDlgItem(dialog, 8012)), 26, 34, 194, 165, "the picture");
    // A combo box's template height is that of its open list; its own height
    // is the field's: the font's height and 8.
    HWND combo = GetDlgItem(dialog, 22647);
    ExpectRect(RectOf(combo), 163, 238, 322, 238 + 23, "the combo box");
    RECT dropped;
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The open list spans the template's height, taken as the difference of two scaled edges: 127
    // + 83 = 210 units down is 394 pixels, the top is 238, so 156.
    EXPECT_EQ(dropped.bottom - dropped.top, MulDiv(210, 15, 8) - MulDiv(127, 15, 8));
    // By definition a base unit is 4 dialog units wide and 8 high, so mapping this rectangle gives
    // back the base units themselves.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    ExpectRect(units, 0, 0, 7, 15, "one base unit");
    winsys::DestroyWindow(dialog);

    // Set before the dialog is built again from the same text, with the first one already
    // destroyed, so only the resolution differs. The client area becomes 1075 by 713.
    setenv("WIN32_LOGPIXELS", "144", 1);
    dialog = Build(text);
    GetClientRect(dialog, &client);
    // 9 points are 18 pixels at 144 per inch: base units 11 (10.5) by 23 (22.5).
    ExpectRect(client, 0, 0, MulDiv(391, 11, 4), MulDiv(248, 23, 8), "the dialog at 144 pixels per inch");
    winsys::DestroyWindow(dialog);

    unsetenv("WIN32_LOGPIXELS");
    dialog = Build("DIALOG 100 100\nFONT 8 \"Tahoma\"\n");
    // MapDialogRect overwrote the rectangle with pixels, so it is filled with dialog units again.
    units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    ExpectRect(units, 0, 0, 6, 13, "Tahoma 8 at 96 pixels per inch");
    winsys::DestroyWindow(dialog);
}

// The constructor only takes the id; a template that cannot be used shows up in DoModal, which
// returns -1 instead of a button's id and leaves no window attached.
TEST(DialogTemplateResource, MissingMalformedOrUnbuildableTemplatesMakeNoDialog) {
    for (UINT id : {999u, 101u, 102u}) {
        CDialog dialog(id);
        EXPECT_EQ(dialog.DoModal(), -1) << "template " << id;
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

class CaptionDialog : public CDialog {
public:
    using CDialog::CDialog;
    // Copied while the window exists, since the test reads it after DoModal has returned.
    std::u16string caption;

protected:
    BOOL OnInitDialog() override {
        GetWindowText(caption);
        return CDialog::OnInitDialog();
    }
};

// A module of resources made here rather than by the resource compiler: the
// record is plain data that any binary can read.
const char kElsewhere[] =
    "DIALOG 100 40\nFONT 9 \"Segoe UI\"\nCAPTION \"Elsewhere\"\n"
    "CONTROL 1 Button BS_DEFPUSHBUTTON|WS_TABSTOP \"OK\" 10 10 40 14\n";
// The size leaves out the terminating zero of the string literal, so the resource is the text
// alone.
const win32::ResourceEntry kElsewhereEntries[] = {
    {{nullptr, 5}, {nullptr, 300}, 1033, sizeof(kElsewhere) - 1, kElsewhere}};
const win32::ResourceModule kElsewhereModule = {win32::kResourceModuleMagic, 1, u"Elsewhere", kElsewhereEntries};

// Asks for the same id twice, first with the default search and then with the other module set, so
// the handle alone accounts for the difference.
TEST(DialogTemplateResource, IsFoundThroughTheCurrentResourceHandle) {
    CaptionDialog own(300);
    EXPECT_EQ(own.DoModal(), -1) << "this binary has no template 300";

    AfxSetResourceHandle(&kElsewhereModule);
    // Queued before DoModal, which returns only once the dialog has ended.
    winsys::HeadlessBackend::Instance().QueueScript(winsys::Script().Ok());
    CaptionDialog elsewhere(300);
    const INT_PTR result = elsewhere.DoModal();
    // The handle is global state. It is put back before the results are checked, so later tests
    // search the default place again.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(elsewhere.caption, u"Elsewhere");
}

}  // namespace
