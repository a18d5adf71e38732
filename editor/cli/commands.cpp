#include "cli/commands.h"

#include <cstdio>
#include <string>

#include "cli/arguments.h"
#include "cli/comments_command.h"
#include "cli/print_summary_command.h"
#include "cli/session.h"

#ifndef ANNOTIX_EDITOR_VERSION
#define ANNOTIX_EDITOR_VERSION "0.0.0"
#endif

namespace cli {
namespace {

const char* const kHelp =
    "Usage: annotix [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Opens a PDF file in the editor, loads the comment module and runs one of\n"
    "its commands. The input file is never written.\n"
    "\n"
    "Commands:\n"
    "  comments FILE.pdf [--pages FROM-TO]\n"
    "                        print every comment, one JSON object per top-level\n"
    "                        comment and line, replies and review states nested\n"
    "                        (see below); --pages limits the pages (1-based, N or N-M)\n"
    "  commands FILE.pdf     list the ribbon buttons the module binds, with whether\n"
    "                        each is enabled for FILE\n"
    "  print-summary FILE.pdf [-o OUT.pdf]\n"
    "                        write the comment summary that is printed with FILE:\n"
    "                        each page of FILE followed by a page listing its\n"
    "                        comments; OUT defaults to \"<FILE's base name>\n"
    "                        comments.pdf\" in the current folder, and \"-o -\"\n"
    "                        writes to standard output; nothing is written on failure\n"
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
    "  --plugins DIR         load libannotix.so from DIR instead of beside annotix\n"
    "\n"
    "Output of 'comments', one object per line:\n"
    "  page (1-based), pageLabel, kind (Text, FreeText, ... Projection), subtype (as\n"
    "  written), author, subject, modified, created (display texts in the interface\n"
    "  language's layout), contents, label, layer, rect [left, bottom, right, top]\n"
    "  (top-level comments), rotation, textColor (#RRGGBB), locked, checked,\n"
    "  attachments, counts, riseDrop, riseDropText, slope, position [x1, y1, x2, y2]\n"
    "  (centimetres from the displayed page's left and top edges, when known),\n"
    "  replies [...] and reviewStates [...] with the same fields.\n"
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
    "  8  print-summary: the document has no comments\n"
    "  10 print-summary: the summary could not be built or written\n";

int RunVersion(const Arguments& args) {
    std::printf("annotix %s (Annotix editor)\n", ANNOTIX_EDITOR_VERSION);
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
    return UsageError("unknown command " + args.command);
}

}  // namespace cli
