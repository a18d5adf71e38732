/*
 * Makes a window through winsys, then reads, changes and destroys it through the Windows
 * functions, showing that both work on the same window.
 */
#include <gtest/gtest.h>

#include "win32/windows.h"

namespace {

TEST(WindowFunctions, StylesAndTextThroughWindowsNames) {
    HWND w = winsys::CreateWindow(nullptr, u"Settings", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME);
    ASSERT_TRUE(IsWindow(w));

    // WS_POPUP is the top bit, so the LONG is negative until cast back to DWORD.
    EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_STYLE)), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(DWORD(SetWindowLongW(w, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE))), WS_POPUP | WS_CAPTION)
        << "returns the previous value";
    EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_EXSTYLE)), WS_EX_DLGMODALFRAME);

    EXPECT_EQ(GetWindowTextLengthW(w), 8);
    WCHAR buffer[5];
    // Five units hold four letters and the terminator, which cuts the eight-letter title.
    EXPECT_EQ(GetWindowTextW(w, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"Sett");
    EXPECT_TRUE(SetWindowTextW(w, u"Export"));
    EXPECT_EQ(winsys::GetTitle(w), u"Export");

    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    // The old handle value is refused once its window is gone.
    EXPECT_FALSE(SetWindowTextW(w, u"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
