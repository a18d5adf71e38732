// MFC dialogs on the Windows controls, driven only as a person drives them:
// a script of the headless window system plays clicks, keys and typing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace {

using winsys::HeadlessBackend;
using winsys::Script;
using winsys::Target;

// A COLORREF holds red in its lowest byte, so this blue is 0xFF0000. The grey has three equal
// bytes and reads the same in either order.
constexpr COLORREF kSwatchColour = RGB(0, 0, 255);
constexpr COLORREF kGrey = 0x7D7D7D;

// Converts unit by unit, which is right for ASCII only. The texts logged by these tests stay
// within that.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// An owner-drawn button that shows a colour, grey while disabled, and takes
// Return as a click while it has the focus.
class CSwatch : public CButton {
public:
    std::vector<UINT> states;  // itemState of each paint

protected:
    // Runs when DDX_Control attaches the object to the template's button, so the style is added to
    // a window that already exists. ModifyStyle with 0 first removes nothing.
    void PreSubclassWindow() override {
        CButton::PreSubclassWindow();
        ModifyStyle(0, BS_OWNERDRAW);
    }
    // MFC offers a message to the target window before its parents, so the button acts before the
    // dialog sees the key. Returning TRUE ends the handling there; otherwise Return would go on to
    // the dialog's keyboard handling. BM_CLICK is sent, not posted, so the parent's click handler
    // has run by the time this returns.
    BOOL PreTranslateMessage(MSG* m) override {
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && m->hwnd == m_hWnd && ::GetFocus() == m_hWnd) {
            SendMessage(BM_CLICK);
            return TRUE;
        }
        return CButton::PreTranslateMessage(m);
    }
    // Draws the frame over the whole item and then the colour inside its edges; in the other order
    // the frame would cover the colour. The saved state undoes what drawing changes in a device
    // context that belongs to the caller. The CDC from FromHandle is temporary and must not be
    // kept.
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        states.push_back(item->itemState);
        CDC* dc = CDC::FromHandle(item->hDC);
        const int saved = dc->SaveDC();
        CRect r(item->rcItem);
        dc->DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH);
        r.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
        dc->FillSolidRect(r, (item->itemState & ODS_DISABLED) ? kGrey : kSwatchColour);
        dc->RestoreDC(saved);
    }
};

// Template 100: radios 10-12, check box 20, a number edit 30, an edit 31, a
// drop-down list 40, a combo box 41, a track bar 50, the swatch 60, the
// picture 70 (bitmap 200), buttons 80 (disables the swatch) and 81 (colour
// dialog), OK and Cancel.
class CTestDlg : public CDialog {
public:
    // Every custom colour starts white, so a test can tell a slot that was written to from one
    // left alone.
    CTestDlg() : CDialog(100u) {
        for (COLORREF& c : custom) c = 0xFFFFFF;
    }

    // The values exchanged with the controls. The radio value is an index into the group, not an
    // id: 0 is button 10 and 2 is button 12. The tests rely on these defaults to see that a
    // cancelled dialog stored nothing.
    int radio = 0;
    int check = 1;
    int number = 7;
    std::u16string text = u"abc";
    // These objects have no window until the first data exchange attaches them, and none again
    // once the dialog has gone.
    CComboBox list, combo;
    CSliderCtrl slider;
    CSwatch swatch;
    CStatic picture;

    std::vector<std::string> log;      // what the message map saw, after OnInitDialog
    std::vector<std::string> initLog;  // what it saw during OnInitDialog
    // Hooks through which a test looks at the live dialog. Each may be empty and is checked before
    // the call.
    std::function<void(CTestDlg&)> atInit, atOk, atDisable;
    bool logKeys = false;
    bool swallowEscape = false;
    // Stays 0 when OnOK does not run, which the keyboard cases use to show that OK was not
    // pressed.
    int focusAtOk = 0;
    COLORREF initialColour = 0;
    COLORREF chosen = 0;
    COLORREF custom[16];

protected:
    // One routine serves both directions: it fills the controls when the dialog opens and reads
    // them back on OK. The DDX_Control lines attach the objects on the first pass. DDX_Radio is
    // given the first button of the group and finds the others from there.
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, 40, list);
        DDX_Control(dx, 41, combo);
        DDX_Control(dx, 50, slider);
        DDX_Control(dx, 60, swatch);
        DDX_Control(dx, 70, picture);
        DDX_Radio(dx, 10, radio);
        DDX_Check(dx, 20, check);
        DDX_Text(dx, 30, number);
        DDX_Text(dx, 31, text);
    }

    BOOL OnInitDialog() override {
        // Has to come first: the base class runs the exchange that attaches list, combo and
        // slider, and the calls below need their windows.
        CDialog::OnInitDialog();
        for (const char16_t* item : {u"Alpha", u"Beta", u"Gamma"}) {
            list.AddString(item);
            combo.AddString(item);
        }
        list.SetCurSel(0);
        slider.SetRange(0, 100);
        // Starting in the middle leaves room in both directions, and puts the thumb under a click
        // at the track bar's centre.
        slider.SetPos(50);
        if (atInit) atInit(*this);
        // Filling the edits has already logged two changes. They are set apart here so that log
        // holds only what the script causes. The clear is needed because a moved-from vector has
        // no guaranteed contents.
        initLog = std::move(log);
        log.clear();
        // TRUE leaves the initial focus to the dialog manager, which puts it on the first tab
        // stop, here radio button 10.
        return TRUE;
    }

    // The focus and the hook come before the base class, which reads the controls back and may end
    // the dialog. A refused OK comes through here as well, so focusAtOk holds the focus at the
    // last attempt.
    void OnOK() override {
        CWnd* focus = GetFocus();
        focusAtOk = focus ? focus->GetDlgCtrlID() : 0;
        if (atOk) atOk(*this);
        CDialog::OnOK();
    }

    // Logs the key and the id of the control it was meant for: Escape with the focus on button 10
    // gives "key 27 10". The swallowing sits inside the logging branch, so swallowEscape has no
    // effect unless logKeys is set too.
    BOOL PreTranslateMessage(MSG* m) override {
        if (logKeys && m->message == WM_KEYDOWN) {
            log.push_back("key " + std::to_string(m->wParam) + " " + std::to_string(::GetDlgCtrlID(m->hwnd)));
            if (swallowEscape && m->wParam == VK_ESCAPE) return TRUE;
        }
        return CDialog::PreTranslateMessage(m);
    }

    void Note(const std::string& what, int id) { log.push_back(what + " " + std::to_string(id)); }
    void OnRadio(UINT id) { Note("clicked", static_cast<int>(id)); }
    void OnCheck() { Note("clicked", 20); }
    void OnSwatch() { Note("clicked", 60); }
    void OnDisable() {
        Note("clicked", 80);
        // Called while the swatch is still enabled, so a test can read its colour before the
        // change.
        if (atDisable) atDisable(*this);
        swatch.EnableWindow(FALSE);
    }
    void OnColour() {
        CColorDialog dialog(initialColour, 0, this);
        // The dialog works on this array directly, so a custom colour picked there is in it
        // afterwards. The API expects 16 entries that outlive the call.
        dialog.m_cc.lpCustColors = custom;
        if (dialog.DoModal() == IDOK) {
            chosen = dialog.GetColor();
            log.push_back("colour ok");
        } else {
            log.push_back("colour cancel");
        }
    }
    // Reads the text when the notification arrives, so the log shows the contents after each
    // single change: typing 25x0 gives 2, 25 and 250.
    void OnEdit(int id) {
        std::u16string t;
        GetDlgItemText(id, t);
        log.push_back("change " + std::to_string(id) + " " + Narrow(t));
    }
    void OnNumberChange() { OnEdit(30); }
    void OnTextChange() { OnEdit(31); }
    // Takes the text from the list by index, so an item must be selected, as it is whenever this
    // notification is logged here.
    void OnSelection(CComboBox& box, int id) {
        std::u16string t;
        box.GetLBText(box.GetCurSel(), t);
        log.push_back("selchange " + std::to_string(id) + " " + std::to_string(box.GetCurSel()) + " " + Narrow(t));
    }
    void OnListSelection() { OnSelection(list, 40); }
    void OnComboSelection() { OnSelection(combo, 41); }
    void OnListDrop() { Note("dropdown", 40); }
    void OnListClose() { Note("closeup", 40); }
    void OnComboDrop() { Note("dropdown", 41); }
    void OnComboClose() { Note("closeup", 41); }
    // The selection is logged beside the text to show when typing matches an item: "bet" gives -1,
    // while "beta" gives 1, the index of Beta, whatever the case.
    void OnComboEdit() {
        std::u16string t;
        combo.GetWindowText(t);
        log.push_back("editchange 41 " + Narrow(t) + " " + std::to_string(combo.GetCurSel()));
    }
    // The position is read from the slider because the message's own position means something only
    // for some codes. The bar is set because the message comes from a control; it would be null
    // for a window's own scroll bar.
    void OnHScroll(UINT code, UINT, CScrollBar* bar) {
        log.push_back("hscroll " + std::to_string(code) + " " + std::to_string(bar->GetDlgCtrlID()) + " " +
                      std::to_string(slider.GetPos()));
    }
    void OnReleased(NMHDR* header, LRESULT* result) {
        Note("released", static_cast<int>(header->idFrom));
        *result = 0;
    }

    DECLARE_MESSAGE_MAP()
};

// Only the radio range passes the id on to its handler. The other handlers name their ids
// themselves, so renumbering a control means changing both this map and the handler.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_COMMAND_RANGE(10, 12, OnRadio)
ON_BN_CLICKED(20, OnCheck)
ON_BN_CLICKED(60, OnSwatch)
ON_BN_CLICKED(80, OnDisable)
ON_BN_CLICKED(81, OnColour)
ON_EN_CHANGE(30, OnNumberChange)
ON_EN_CHANGE(31, OnTextChange)
ON_CBN_SELCHANGE(40, OnListSelection)
ON_CBN_DROPDOWN(40, OnListDrop)
ON_CBN_CLOSEUP(40, OnListClose)
ON_CBN_SELCHANGE(41, OnComboSelection)
ON_CBN_DROPDOWN(41, OnComboDrop)
ON_CBN_CLOSEUP(41, OnComboClose)
ON_CBN_EDITCHANGE(41, OnComboEdit)
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, 50, OnReleased)
END_MESSAGE_MAP()

class Dialogs : public ::testing::Test {
protected:
    // The back end is one object shared by all tests, so scripts and message boxes left by an
    // earlier test are dropped first. Printing is off only while a test of this fixture runs.
    void SetUp() override {
        HeadlessBackend::Instance().ClearScripts();
        HeadlessBackend::Instance().ClearShown();
        HeadlessBackend::Instance().SetPrinting(false);
    }
    void TearDown() override { HeadlessBackend::Instance().SetPrinting(true); }

    // The script must be queued first, because DoModal returns only when the dialog has ended. A
    // script that runs out without ending the dialog closes it, and the result is IDCANCEL.
    static INT_PTR Run(CTestDlg& dialog, Script script) {
        HeadlessBackend::Instance().QueueScript(std::move(script));
        return dialog.DoModal();
    }
};

Target Id(uint32_t id) { return Target::WithId(id); }

TEST_F(Dialogs, DataExchangeFillsTheControlsAndReadsThemBackOnOk) {
    CTestDlg dialog;
    dialog.radio = 1;
    dialog.number = 7;
    std::vector<UINT> checks;
    std::u16string numberText, text;
    // Looks at the controls after the first exchange and before the script starts. The captured
    // locals outlive the dialog, so references are enough.
    dialog.atInit = [&](CTestDlg& d) {
        checks = {d.IsDlgButtonChecked(10), d.IsDlgButtonChecked(11), d.IsDlgButtonChecked(12),
                  d.IsDlgButtonChecked(20)};
        d.GetDlgItemText(30, numberText);
        d.GetDlgItemText(31, text);
    };
    // Typing replaces what the edit held: "4a2" turns 7 into 42, with the letter dropped, not into
    // 742.
    const INT_PTR result =
        Run(dialog, Script().Click(Id(12)).SetCheck(Id(20), false).Type(Id(30), u"4a2").Type(Id(31), u"xyz").Ok());
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), u"");
    EXPECT_EQ(checks, (std::vector<UINT>{0, 1, 0, 1}));
    EXPECT_EQ(numberText, u"7");
    EXPECT_EQ(text, u"abc");
    EXPECT_EQ(dialog.initLog, (std::vector<std::string>{"change 30 7", "change 31 abc"}))
        << "setting an edit's text notifies its parent";
    EXPECT_EQ(dialog.radio, 2);
    EXPECT_EQ(dialog.check, 0);
    EXPECT_EQ(dialog.number, 42) << "a number edit takes digits only";
    EXPECT_EQ(dialog.text, u"xyz");
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window is gone";
    EXPECT_EQ(dialog.list.m_hWnd, nullptr) << "and so are the controls' windows";
}

// Each ending follows real changes to a radio button and the number, so the old values 0 and 7
// show that nothing was read back. The last ending adds no step at all and relies on the script
// running out.
TEST_F(Dialogs, CancellingOrClosingStoresNothing) {
    const struct {
        const char* name;
        std::function<void(Script&)> end;
    } endings[] = {
        {"Escape", [](Script& s) { s.Cancel(); }},
        {"the Cancel button", [](Script& s) { s.Click(Id(IDCANCEL)); }},
        {"closing the window", [](Script&) {}},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        CTestDlg dialog;
        Script script = Script().Click(Id(12)).Type(Id(30), u"99");
        ending.end(script);
        EXPECT_EQ(Run(dialog, std::move(script)), IDCANCEL);
        EXPECT_EQ(dialog.radio, 0);
        EXPECT_EQ(dialog.number, 7);
    }
}

TEST_F(Dialogs, ARefusedNumberKeepsTheDialogOpenAndSaysWhy) {
    CTestDlg dialog;
    // The first OK is refused and gives the edit the focus back, so the
    // second Return goes to the edit, and is refused as well.
    EXPECT_EQ(Run(dialog, Script().Type(Id(30), u"").Key(Id(31), VK_TAB).Ok().Ok()), IDCANCEL);
    EXPECT_EQ(dialog.focusAtOk, 30);
    const auto& shown = HeadlessBackend::Instance().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, winsys::ShownBox::Kind::kMessage);
    EXPECT_EQ(shown[0].text, u"Please enter an integer.");
    EXPECT_EQ(dialog.number, 7);

    HeadlessBackend::Instance().ClearShown();
    CTestDlg corrected;
    // The same refusal once, followed by a valid number, shows that the dialog can still be
    // completed.
    EXPECT_EQ(Run(corrected, Script().Type(Id(30), u"").Ok().Type(Id(30), u"5").Ok()), IDOK);
    EXPECT_EQ(HeadlessBackend::Instance().Shown().size(), 1u);
    EXPECT_EQ(corrected.number, 5);
}

// Each case performs one action and compares the whole log, so a missing, extra or misplaced
// notification fails it. The optional atOk looks at the control's state before the dialog goes.
TEST_F(Dialogs, ControlsReportWhatAPersonDoes) {
    struct Case {
        const char* name;
        std::function<void(Script&)> act;
        std::vector<std::string> log;
        std::function<void(CTestDlg&)> atOk;
    };
    // Builds an atOk hook for one button; the id is captured by value because the hook runs long
    // after this call.
    auto checked = [](int id) { return [id](CTestDlg& d) { EXPECT_EQ(d.IsDlgButtonChecked(id), 1u) << id; }; };
    // On the track bar every movement is followed by a code 8 with the same position. A page is
    // 20, a fifth of the range: 50 goes to 30. A click lands on the centre, so it meets the thumb
    // at 50, but after End the thumb is at 100 and the click pages back to 80. Typing into the
    // combo box twice starts again from "b", since the old text is replaced.
    const Case cases[] = {
        {"a radio button", [](Script& s) { s.Click(Id(11)); }, {"clicked 11"}, checked(11)},
        {"arrows move within the radio group and check",
         [](Script& s) { s.Key(Id(10), VK_DOWN); },
         {"clicked 11"},
         checked(11)},
        {"and wrap round", [](Script& s) { s.Key(Id(10), VK_UP); }, {"clicked 12"}, checked(12)},
        {"a check box",
         [](Script& s) { s.SetCheck(Id(20), false); },
         {"clicked 20"},
         [](CTestDlg& d) { EXPECT_EQ(d.IsDlgButtonChecked(20), 0u); }},
        {"Space presses a push button", [](Script& s) { s.Key(Id(80), VK_SPACE); }, {"clicked 80"}, {}},
        {"picking from a drop-down list",
         [](Script& s) { s.Select(Id(40), u"Gamma"); },
         {"dropdown 40", "closeup 40", "selchange 40 2 Gamma"},
         [](CTestDlg& d) {
             std::u16string t;
             d.list.GetWindowText(t);
             EXPECT_EQ(t, u"Gamma");
         }},
        {"arrows in a closed drop-down list",
         [](Script& s) { s.Key(Id(40), VK_DOWN).Key(Id(40), VK_END); },
         {"selchange 40 1 Beta", "selchange 40 2 Gamma"},
         {}},
        {"typing into a combo box",
         [](Script& s) { s.Type(Id(41), u"bet").Type(Id(41), u"beta"); },
         {"editchange 41 b -1", "editchange 41 be -1", "editchange 41 bet -1", "editchange 41 b -1",
          "editchange 41 be -1", "editchange 41 bet -1", "editchange 41 beta 1"},
         {}},
        {"picking from a combo box's list",
         [](Script& s) { s.Type(Id(41), u"x").Select(Id(41), u"Alpha"); },
         {"editchange 41 x -1", "dropdown 41", "closeup 41", "selchange 41 0 Alpha"},
         [](CTestDlg& d) {
             std::u16string t;
             d.combo.GetWindowText(t);
             EXPECT_EQ(t, u"Alpha");
         }},
        {"typing into a number edit",
         [](Script& s) { s.Type(Id(30), u"25x0"); },
         {"change 30 2", "change 30 25", "change 30 250"},
         {}},
        {"arrow keys on the track bar",
         [](Script& s) { s.Key(Id(50), VK_RIGHT).Key(Id(50), VK_LEFT).Key(Id(50), VK_UP); },
         {"hscroll 1 50 51", "hscroll 8 50 51", "hscroll 0 50 50", "hscroll 8 50 50", "hscroll 0 50 49",
          "hscroll 8 50 49"},
         {}},
        {"page and end keys on the track bar",
         [](Script& s) { s.Key(Id(50), VK_PRIOR).Key(Id(50), VK_HOME); },
         {"hscroll 2 50 30", "hscroll 8 50 30", "hscroll 6 50 0", "hscroll 8 50 0"},
         {}},
        {"a click on the thumb",
         [](Script& s) { s.Click(Id(50)); },
         {"hscroll 4 50 50", "hscroll 8 50 50", "released 50"},
         {}},
        {"a click on the channel pages towards it",
         [](Script& s) { s.Key(Id(50), VK_END).Click(Id(50)); },
         {"hscroll 7 50 100", "hscroll 8 50 100", "hscroll 2 50 80", "hscroll 8 50 80", "released 50"},
         {}},
        {"Return on the swatch is its own click", [](Script& s) { s.Key(Id(60), VK_RETURN); }, {"clicked 60"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDlg dialog;
        dialog.atOk = c.atOk;
        Script script;
        c.act(script);
        // A click rather than Return, because Return would press the swatch or push button that a
        // case has left focused.
        script.Click(Id(IDOK));
        EXPECT_EQ(Run(dialog, std::move(script)), IDOK);
        EXPECT_EQ(HeadlessBackend::Instance().LastFailure(), u"");
        EXPECT_EQ(dialog.log, c.log);
    }
}

TEST_F(Dialogs, KeyboardInterface) {
    struct Case {
        const char* name;
        Script script;
        INT_PTR result;
        int focusAtOk;
        std::function<void(CTestDlg&)> atInit;
    };
    // A focus of 0 marks the cases in which OnOK did not run. With the default button disabled,
    // Return does nothing, the script runs out and the dialog is cancelled. With the list open,
    // the first Escape only closes it, so the Return that follows still finds the dialog there and
    // the focus on 40.
    Case cases[] = {
        {"Return presses the default button", Script().Ok(), IDOK, 10, {}},
        {"Escape cancels", Script().Cancel(), IDCANCEL, 0, {}},
        {"Return presses the focused push button", Script().Key(Id(IDCANCEL), VK_RETURN), IDCANCEL, 0, {}},
        {"Tab moves to the next tab stop", Script().Key(Id(30), VK_TAB).Ok(), IDOK, 31, {}},
        {"and wraps round", Script().Key(Id(IDCANCEL), VK_TAB).Ok(), IDOK, 10, {}},
        {"Shift+Tab moves back", Script().KeyWith(Id(31), winsys::key::kShift, VK_TAB).Ok(), IDOK, 30, {}},
        {"Escape closes an open list first", Script().Click(Id(40)).Cancel().Ok(), IDOK, 40, {}},
        {"a disabled default button is not pressed", Script().Ok(), IDCANCEL, 0,
         [](CTestDlg& d) { d.GetDlgItem(IDOK)->EnableWindow(FALSE); }},
    };
    // Not const, because each script is moved out of its case.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDlg dialog;
        dialog.atInit = c.atInit;
        EXPECT_EQ(Run(dialog, std::move(c.script)), c.result);
        EXPECT_EQ(dialog.focusAtOk, c.focusAtOk);
    }
}

TEST_F(Dialogs, PreTranslateMessageSeesKeysFirst) {
    CTestDlg dialog;
    dialog.logKeys = true;
    dialog.swallowEscape = true;
    // Escape arrives at button 10 and stops there. Return on the swatch is logged as a click and
    // not as a key. Return in edit 31 is logged and then presses the default button, which ends
    // the dialog with IDOK.
    EXPECT_EQ(Run(dialog, Script().Cancel().Key(Id(60), VK_RETURN).Key(Id(31), VK_RETURN)), IDOK)
        << "Escape never reaches the dialog's keyboard handling";
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"key 27 10", "clicked 60", "key 13 31"}))
        << "the swatch took its Return before the dialog saw it";
}

TEST_F(Dialogs, AnOwnerDrawnButtonPaintsThroughItsObject) {
    CTestDlg dialog;
    COLORREF before = 0, after = 0, corner = 0;
    std::vector<win32::DrawOp> drawn;
    RECT client{};
    // Painting is normally put off until the queue is idle, so UpdateWindow forces it before the
    // pixel is read. The centre lies well inside the frame and shows the fill.
    auto centre = [](CWnd& w, COLORREF& out) {
        w.UpdateWindow();
        CRect r;
        w.GetClientRect(r);
        CDC* dc = w.GetDC();
        out = dc->GetPixel(r.Width() / 2, r.Height() / 2);
        w.ReleaseDC(dc);
    };
    // Both readings are taken inside the dialog's own handlers, one just before the swatch is
    // disabled and one after, since the window is gone once Run returns.
    dialog.atDisable = [&](CTestDlg& d) { centre(d.swatch, before); };
    dialog.atOk = [&](CTestDlg& d) {
        centre(d.swatch, after);
        // The list of drawing operations is copied out here for the same reason; it is examined
        // after the dialog has ended.
        drawn = win32::WindowDrawing(d.swatch.m_hWnd);
        d.swatch.GetClientRect(&client);
        CClientDC dc(&d.swatch);
        corner = dc.GetPixel(0, 0);
    };
    EXPECT_EQ(Run(dialog, Script().Click(Id(80)).Click(Id(IDOK))), IDOK);
    EXPECT_EQ(before, kSwatchColour);
    EXPECT_EQ(after, kGrey);
    EXPECT_EQ(corner, GetSysColor(COLOR_3DLIGHT)) << "the push-button frame";
    // At least one paint before and one after disabling; the first and last states are compared
    // because the number in between does not matter.
    ASSERT_GE(dialog.swatch.states.size(), 2u);
    EXPECT_EQ(dialog.swatch.states.front() & ODS_DISABLED, 0u);
    EXPECT_EQ(dialog.swatch.states.back() & ODS_DISABLED, ODS_DISABLED);
    // The latest paint: the frame over the item, then the grey inside it.
    const RECT inside{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
    bool frame = false, grey = false;
    for (const win32::DrawOp& op : drawn) {
        if (op.kind == win32::DrawOp::Kind::kFrameControl && same(op.rect, client) && op.type == DFC_BUTTON &&
            op.flags == DFCS_BUTTONPUSH)
            frame = true;
        // Takes the value of frame, so a grey fill counts only if the frame was drawn before it.
        if (op.kind == win32::DrawOp::Kind::kFill && same(op.rect, inside) && op.colour == kGrey) grey = frame;
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(grey);
}

TEST_F(Dialogs, APictureShowsItsBitmapAtItsSize) {
    CTestDlg dialog;
    BITMAP shown{}, replaced{};
    SIZE sizeBefore{}, sizeAfter{};
    COLORREF pixel = 0;
    bool oldOneFreed = false;
    HBITMAP second = nullptr;
    dialog.atOk = [&](CTestDlg& d) {
        HBITMAP image = d.picture.GetBitmap();
        GetObjectW(image, sizeof shown, &shown);
        const winsys::Rect r = winsys::GetRect(d.picture.m_hWnd);
        sizeBefore = {r.Width(), r.Height()};
        // The picture has to be painted before its pixel can be read. Column 4 of row 2 is the
        // last pixel of a 5 by 3 bitmap, so a picture that is cut short or shifted would show.
        d.picture.UpdateWindow();
        CClientDC dc(&d.picture);
        pixel = dc.GetPixel(4, 2);
        CBitmap other;
        other.LoadBitmap(201);
        // Detach takes the handle from the CBitmap, whose destructor would otherwise delete the
        // bitmap while the picture shows it.
        second = static_cast<HBITMAP>(other.Detach());
        HBITMAP previous = d.picture.SetBitmap(second);
        // SetBitmap hands back the bitmap it replaces. It is deleted only if it is the one seen at
        // the start, so the flag covers both facts.
        oldOneFreed = previous == image && DeleteObject(previous);
        GetObjectW(d.picture.GetBitmap(), sizeof replaced, &replaced);
        const winsys::Rect now = winsys::GetRect(d.picture.m_hWnd);
        sizeAfter = {now.Width(), now.Height()};
    };
    EXPECT_EQ(Run(dialog, Script().Ok()), IDOK);
    EXPECT_EQ(shown.bmWidth, 5);
    EXPECT_EQ(shown.bmHeight, 3);
    EXPECT_EQ(sizeBefore.cx, 5) << "the control takes the bitmap's size";
    EXPECT_EQ(sizeBefore.cy, 3);
    EXPECT_EQ(pixel, RGB(170, 140, 80)) << "the bitmap's pixel (4, 2) on the control";
    EXPECT_TRUE(oldOneFreed) << "the replaced bitmap is the caller's to delete";
    EXPECT_EQ(replaced.bmWidth, 4);
    EXPECT_EQ(sizeAfter.cx, 4);
    EXPECT_EQ(sizeAfter.cy, 2);
    // Deleting succeeds only while the handle is still valid, so this shows that destroying the
    // dialog left the bitmap alone.
    EXPECT_TRUE(DeleteObject(second)) << "a picture does not keep a bitmap it was given";
}

// Sees each colour dialog the window system is asked for, then lets the
// headless back end answer it from the script.
class RecordingBackend : public winsys::Backend {
public:
    std::vector<winsys::ColourDialogRequest> requests;

    bool NextInput(winsys::Window* dialog) override { return HeadlessBackend::Instance().NextInput(dialog); }
    int32_t ShowMessageBox(const winsys::MessageBoxRequest& r) override {
        return HeadlessBackend::Instance().ShowMessageBox(r);
    }
    std::optional<std::u16string> ShowFileDialog(const winsys::FileDialogRequest& r) override {
        return HeadlessBackend::Instance().ShowFileDialog(r);
    }
    std::optional<uint32_t> ShowColourDialog(winsys::ColourDialogRequest& r) override {
        // Copied before the request is passed on, because it goes by non-const reference and the
        // back end may write its answer into it.
        requests.push_back(r);
        return HeadlessBackend::Instance().ShowColourDialog(r);
    }
};

TEST_F(Dialogs, TheColourDialogIsAnsweredOrCancelled) {
    struct Case {
        const char* name;
        COLORREF initial;
        Script script;
        COLORREF chosen;
        const char* outcome;
        int slot;  // the custom colour the answer also went to, or -1
    };
    // In the last case the step after opening the colour dialog is a click meant for the main
    // dialog. The colour dialog then counts as cancelled, and the click is still played, so the
    // main dialog ends with IDOK.
    Case cases[] = {
        {"answered", 0, Script().Click(Id(81)).AnswerColour(0x0000FF, 3).Click(Id(IDOK)), 0x0000FF, "colour ok", 3},
        {"cancelled", 0x123456, Script().Click(Id(81)).CancelColour().Click(Id(IDOK)), 0, "colour cancel", -1},
        {"not answered by the script", 0x123456, Script().Click(Id(81)).Click(Id(IDOK)), 0, "colour cancel", -1},
    };
    RecordingBackend recorder;
    // The scripts are still queued in the headless back end, which plays them because the recorder
    // forwards every call to it.
    winsys::SetBackend(&recorder);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that requests[0] is the request of this one.
        recorder.requests.clear();
        CTestDlg dialog;
        dialog.initialColour = c.initial;
        // One slot that differs from white shows that the array reaches the request in the right
        // order and keeps its entry afterwards.
        dialog.custom[5] = 0xABCDEF;
        EXPECT_EQ(Run(dialog, std::move(c.script)), IDOK);
        EXPECT_EQ(dialog.chosen, c.chosen);
        EXPECT_EQ(dialog.log, std::vector<std::string>{c.outcome});
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].initial, c.initial);
        ASSERT_EQ(recorder.requests[0].customColours.size(), 16u);
        EXPECT_EQ(recorder.requests[0].customColours[5], 0xABCDEFu) << "the dialog's custom colours go in";
        // All 16 slots are checked: the answered one holds the chosen colour, slot 5 keeps its
        // mark and the rest stay white. With slot -1 no index matches, so a cancelled dialog must
        // leave the array as it was.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(dialog.custom[i], i == c.slot ? c.chosen : i == 5 ? 0xABCDEF : 0xFFFFFF) << "slot " << i;
    }
    winsys::SetBackend(nullptr);
}

}  // namespace
