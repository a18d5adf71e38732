// The dialog layout parsers: the UI library's layout files and the dialog
// templates of the resource compiler and the MFC dialogs.
#include <string>
#include <string_view>

#include "wexel/layout.h"
#include "win32/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Wexel::LayoutFile layout;
    Wexel::LayoutError layoutError;
    Wexel::ParseLayout(text, layout, layoutError);
    win32::DialogTemplate dialog;
    std::string dialogError;
    win32::ParseDialogTemplate(text, dialog, &dialogError);
    return 0;
}
