#include "cli/commands.h"

#include <cstdio>
#include <string>

#include "annotix/version.h"
#include "cli/arguments.h"
#include "cli/comments_command.h"
#include "cli/csv_command.h"
#include "cli/open_command.h"
#include "cli/print_summary_command.h"
#include "cli/session.h"
#include "cli/summarize_command.h"

namespace cli {
namespace {

const char* const kHelp =
    "Usage: annotix [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Opens a PDF file in the editor, loads the comment module and runs one of\n"
    "its commands. The input file is never written.\n"
    "\n"
    "Commands:\n"
    "  comments FILE.pdf [--pages FROM-TO] [--format json|md] [--sort KEY]\n"
    "                        print every comment, one JSON object per top-level\n"
    "                        comment and line, replies and review states nested\n"
    "                        (see below); --pages limits the pages (1-based, N or N-M);\n"
    "                        --format md writes a Markdown report instead: a title,\n"
    "                        then per page each comment as \"**Kind** by Author\n"
    "                        (date):\", the marked text quoted, its text, replies\n"
    "                        and review states beneath; --sort orders each page's\n"
    "                        comments by author, date, page (top to bottom; the\n"
    "                        report's default) or type (the lines keep the file's order)\n"
    "  commands FILE.pdf     list the ribbon buttons the module binds, with whether\n"
    "                        each is enabled for FILE\n"
    "  print-summary FILE.pdf [-o OUT.pdf]\n"
    "                        write the comment summary that is printed with FILE:\n"
    "                        each page of FILE followed by a page listing its\n"
    "                        comments; OUT defaults to \"<FILE's base name>\n"
    "                        comments.pdf\" in the current folder, and \"-o -\"\n"
    "                        writes to standard output; nothing is written on failure\n"
    "  summarize FILE.pdf [-o OUT.pdf] [FLAGS]\n"
    "                        build the comment summary of FILE through the module's\n"
    "                        \"PDF Summary\" dialog; each flag is a choice made in the\n"
    "                        dialog, the rest keep its remembered choices:\n"
    "      -o OUT.pdf        where the summary goes (default: the title the dialog\n"
    "                        gives it, \"Summary of Comments on FILE.pdf\", in the\n"
    "                        current folder); -o - writes to standard output\n"
    "      --layout NAME     connectors-separate, connectors-single, comments-only,\n"
    "                        numbers-separate or numbers-single\n"
    "      --type KIND       as for csv\n"
    "      --paper NAME      one of the dialog's 44 paper sizes (A4, Letter, ANSI C,\n"
    "                        ...), any case\n"
    "      --font-size SIZE  small, medium or large\n"
    "      --sort KEY        author, date, page or type\n"
    "      --pages RANGE     all, visible or FROM-TO, as for csv\n"
    "      --visible-pages FROM-TO\n"
    "                        the pages the document's view shows (default: page 1)\n"
    "      --empty-pages, --no-empty-pages\n"
    "                        keep pages without comments, or leave them out\n"
    "      --line-color '#RRGGBB', --line-opacity 0-100\n"
    "                        the connector lines (connector-line layouts only;\n"
    "                        an opacity above 100 counts as 100)\n"
    "      --defaults        run with the dialog's first-use choices and remember\n"
    "                        nothing\n"
    "                        Progress is shown on standard error when it is a\n"
    "                        terminal; Ctrl-C cancels and leaves no file.\n"
    "  csv FILE.pdf [-o OUT.csv] [--columns LIST|all] [--type KIND]\n"
    "      [--sort author|date|page|type] [--pages all|visible|FROM-TO]\n"
    "      [--visible-pages FROM-TO] [--open|--no-open]\n"
    "                        export the comments to a CSV file through the module's\n"
    "                        CSV dialog; each flag is a choice made in the dialog,\n"
    "                        the rest keep the dialog's remembered settings:\n"
    "      -o OUT.csv        the name given in the file dialog (default: the one the\n"
    "                        dialog proposes, beside FILE); -o - writes to standard\n"
    "                        output\n"
    "      --columns LIST    column names as the dialog shows them, comma-separated,\n"
    "                        any case: Subject, Page Label, Comments, Page, Author,\n"
    "                        Creation Date, Modification Date, Layer, Label, Capture,\n"
    "                        Count, Rise/Drop, Slope, Lock, Checkmark; or all\n"
    "      --type KIND       only comments of one kind: all, Text, FreeText, Line,\n"
    "                        Square, Circle, Polygon, PolyLine, Highlight, Underline,\n"
    "                        Squiggly, StrikeOut, Stamp, Caret, Ink, FileAttachment\n"
    "      --sort KEY        the order of the rows\n"
    "      --pages RANGE     all pages, the pages the view shows, or FROM-TO (from 1;\n"
    "                        numbers beyond the document are cut to its last page)\n"
    "      --visible-pages FROM-TO\n"
    "                        the pages the document's view shows (default: page 1)\n"
    "      --open, --no-open open the file with the desktop's program afterwards (or\n"
    "                        print its path when there is none), or not\n"
    "      --marked-text     not a dialog choice: a column \"Marked Text\" after\n"
    "                        \"Comments\" with the words each text markup marks\n"
    "  --version             print the editor's version and the module's SDK version\n"
    "  --help                print this text\n"
    "\n"
    "Options (before or after the command):\n"
    "  --lang CODE           interface language: en, de, fr, es, it, nl, da, ja, ko,\n"
    "                        zh_CN, zh_TW (default: from the locale); it also sets the\n"
    "                        layout of dates\n"
    "  --config-dir DIR      where preferences live (default: $XDG_CONFIG_HOME/annotix)\n"
    "  --old-ribbon          the editor's older ribbon layout (one summary button)\n"
    "  --rtl                 a right-to-left interface layout\n"
    "  --password PW         password of an encrypted input (other local users can\n"
    "                        see it in the process list; prefer the two below)\n"
    "  --password-file FILE  read the password from the first line of FILE\n"
    "                        (without either, $ANNOTIX_PASSWORD is used when set)\n"
    "  --plugins DIR         load libannotix.so from DIR instead of the plug-in folder\n"
    "\n"
    "Output of 'comments', one object per line:\n"
    "  id (\"N G R\": the annotation's object number and generation; null for one\n"
    "  written in place), inReplyTo (the id of the comment it is listed under; null\n"
    "  at the top), page (1-based), pageLabel (from the document's page labels;\n"
    "  empty without them), kind (Text, FreeText, ... Projection), subtype (as\n"
    "  written), author, subject, modified, created (display texts in the interface\n"
    "  language's layout), modifiedIso, createdIso (ISO 8601, with the offset when\n"
    "  the file gives one, 2024-03-15T14:30:00+02:00; whatever the language; null\n"
    "  when the file gives no date or an impossible one), contents, markedText\n"
    "  (highlights, underlines, squiggly underlines, strike-outs and carets: the\n"
    "  words they mark), label, layer, rect [left, bottom, right, top]\n"
    "  (top-level comments), rotation, textColor (#RRGGBB), locked, checked,\n"
    "  attachments, counts, riseDrop, riseDropText, slope, position [x1, y1, x2, y2]\n"
    "  (centimetres from the displayed page's left and top edges, when known),\n"
    "  state and stateModel (\"Accepted\", \"Review\": review states and other\n"
    "  annotations with a state model), replies [...] and reviewStates [...] with\n"
    "  the same fields. A reply whose comment is on another page is listed on its\n"
    "  own page under a copy of that comment (same id, placed where the reply is).\n"
    "\n"
    "Exit statuses:\n"
    "  0  success\n"
    "  1  unexpected failure\n"
    "  2  wrong command line\n"
    "  3  the input file is missing or cannot be read\n"
    "  4  the input file is empty or not a PDF file\n"
    "  5  the input file is damaged beyond repair\n"
    "  6  the input file is encrypted and the password is missing or wrong\n"
    "  7  the comment module cannot be found or loaded\n"
    "  8  print-summary, summarize, csv: the document (or the chosen pages) has no comments\n"
    "  9  csv: the file cannot be written there\n"
    "  10 print-summary, summarize: the summary could not be built or written\n"
    "  11 the document does not permit extracting its comments\n";

int RunVersion(const Arguments& args) {
    std::printf("annotix %s (Annotix editor)\n", ANNOTIX_VERSION_TEXT);
    Session session(args);
    editor::LoadedModule* module = nullptr;
    if (auto failed = session.LoadModule(&module)) return *failed;
    std::printf("module %s: SDK version %s\n", module->InternalName().c_str(),
                module->ExportedSdkVersion().c_str());
    return kExitOk;
}

int RunCommands(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, {});
    if (!operands.error.empty()) return UsageError("commands: " + operands.error);
    if (operands.files.size() != 1) return UsageError("commands takes one PDF file");
    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(operands.files[0])) return *failed;
    for (const auto& command : session.App().RibbonCommands())
        std::printf("%s\t%s\n", command.name.c_str(), command.enabled ? "enabled" : "disabled");
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& words) {
    ParseResult parsed = ParseArguments(words);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const Arguments& args = parsed.arguments;
    if (args.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.version) return RunVersion(args);
    if (args.command.empty()) return UsageError("no command given");
    if (args.command == "commands") return RunCommands(args);
    if (args.command == "comments") return RunComments(args);
    if (args.command == "print-summary") return RunPrintSummary(args);
    if (args.command == "csv") return RunCsv(args);
    if (args.command == "summarize") return RunSummarize(args);
    if (args.command == "open") return RunOpen(args);
    return UsageError("unknown command " + args.command);
}

}  // namespace cli
