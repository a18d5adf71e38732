#include "cli/open_command.h"

#include <filesystem>

#include "app/desktop.h"
#include "app/editor_window.h"
#include "app/view_document.h"
#include "cli/desktop_windows.h"
#include "cli/dialog_flags.h"
#include "cli/output_files.h"
#include "cli/session.h"
#include "pdf/pdf_saver.h"
#include "text/unicode.h"
#include "win32/output_file.h"
#include "win32/stringapi.h"

namespace cli {

namespace fs = std::filesystem;

int RunOpen(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, {"--visible-pages"});
    if (!operands.error.empty()) return UsageError("open: " + operands.error);
    if (operands.files.size() != 1) return UsageError("open takes one PDF file");
    std::optional<PageRange> visible;
    if (auto v = OptionValue(operands, "--visible-pages"); v && !(visible = ParsePageRange(*v)))
        return UsageError("open: --visible-pages takes N or FROM-TO (pages count from 1)");

    DesktopWindows desktop;
    if (auto failed = desktop.Open("open")) return *failed;
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(operands.files[0])) return *failed;
    if (visible) session.Document()->Pages().SetVisible(visible->first - 1, visible->last - 1);

    // A summary the module made goes where summarize puts it: the file the
    // module saved, moved to the title the dialog gave it in the current
    // folder, numbered rather than taking another file's place; then it is
    // opened in the desktop's PDF viewer, as the host shows it in a window of
    // its own.
    auto show = [&](editor::ViewDocument& made) -> std::u16string {
        fs::path target = fs::absolute(fs::path(win32::PosixPath(made.FilePath())).filename());
        if (target.extension() != ".pdf") target += ".pdf";
        target = UnusedName(target);
        const fs::path saved = made.Pdf() ? made.Pdf()->SavedFile() : fs::path();
        std::string why;
        if (!saved.empty()) {
            // MoveOutput has said why on standard error; the output writer keeps it.
            if (!MoveOutput(saved, target.string())) {
                why = win32::LastOutputFailure();
                if (why.empty()) why = target.string() + ": cannot be written";
            }
        } else if (!made.Pdf() || !editor::SavePdf(*made.Pdf(), target, &why)) {
            if (why.empty()) why = target.string() + ": cannot be written";
            Error(why);
        }
        if (!why.empty()) return editor::Utf8ToUtf16("The summary was not written: " + why);
        session.ShowNewWarnings();
        winsys::Shell* shell = winsys::CurrentShell();
        const std::u16string path = editor::Utf8ToUtf16(target.string());
        if (shell && !shell->Open(path)) return u"Summary written to " + path + u" (no PDF viewer could open it)";
        return u"Summary written to " + path;
    };
    // The window goes on while a viewer it started is open.
    winsys::Shell* before = winsys::CurrentShell();
    winsys::SetShell(&editor::DesktopShell(false));
    struct RestoreShell {
        winsys::Shell* shell;
        ~RestoreShell() { winsys::SetShell(shell); }
    } restore{before};
    editor::EditorWindow window(session.App(), *session.Document(), show);
    if (!window.Handle()) {
        Error("open: the editor's window cannot be made");
        return kExitFailure;
    }
    window.Run();
    return kExitOk;
}

}  // namespace cli
