/*
 * Assembles the help from fixed blocks of text and returns it as strings; printing is left to the
 * caller. The command table feeds the whole help, the help of one command and the list of names,
 * so the three agree in order and spelling. HelpText joins all the blocks, while CommandHelpText
 * picks one command's part and the blocks that concern it. Both end with the exit statuses, which
 * are formatted from the shared table at each call. The blocks are constants, so the functions can
 * be called in any order.
 */
#include "cli/help.h"

#include <cstdio>

#include "cli/exit_status.h"

namespace cli {
namespace {

// Opens both kinds of help. It ends with a single newline; the blank line below it comes from what
// follows, either kIntro's leading newline or the one CommandHelpText adds.
constexpr const char* kUsage = "Usage: annotix [OPTIONS] COMMAND [ARGUMENTS]\n";

// Belongs to the whole help alone. Like most blocks below, it starts with a newline and ends with
// one, so that blocks can be joined without separators and still stand a blank line apart.
constexpr const char* kIntro =
    "\n"
    "Opens a PDF file in the editor, loads the comment module and runs one of\n"
    "its commands. The input file is never written; FILE.pdf \"-\" reads the PDF\n"
    "from standard input, and \"--\" ends the options (for a file named \"-x.pdf\").\n";

struct CommandPart {
    // Compared exactly with what was typed, case included: "csv" is found, "CSV" is not.
    const char* name;
    // Printed as it stands, so it carries its own indentation and must end with a newline, or the
    // next part would continue on its last line. Descriptions start after 24 characters; a
    // synopsis too long for that has its description on the next line.
    const char* text;
};

// The order here is the order of the help and of CommandNames. A new entry shows up in both, and
// in CommandHelpText, without further changes. The values named in the texts are typed by hand:
// the layouts, sizes and sort keys repeat the arrays in dialog_flags.h, and the kinds and the
// number of paper sizes repeat the annotix_ui tables. A change in those tables has to be made here
// too.
constexpr CommandPart kCommands[] = {
    {"comments",
     "  comments FILE.pdf [--pages all|visible|FROM-TO] [--visible-pages FROM-TO]\n"
     "      [--format json|md] [--sort KEY]\n"
     "                        print every comment, one JSON object per top-level\n"
     "                        comment and line, replies and review states nested\n"
     "                        (fields below); --pages and --visible-pages choose the\n"
     "                        pages as for csv; --format md writes a Markdown report\n"
     "                        instead: a title, then per page each comment as\n"
     "                        \"**Kind** by Author (date):\", the marked text quoted,\n"
     "                        its text, replies and review states beneath; --sort\n"
     "                        orders each page's comments by author, date (the\n"
     "                        moment of the last change, in any language), page (top\n"
     "                        to bottom; the report's default) or type (the lines\n"
     "                        keep the file's order); without comments nothing is\n"
     "                        listed (the report says so) and the status is 0\n"},
    {"commands",
     "  commands FILE.pdf     list the ribbon buttons the module binds, with whether\n"
     "                        each is enabled for FILE\n"},
    {"open",
     "  open FILE.pdf [--visible-pages FROM-TO]\n"
     "                        show the editor's window for FILE on the desktop: its\n"
     "                        review ribbon with the module's buttons, which run the\n"
     "                        commands with their dialogs; a summary is written to the\n"
     "                        current folder under the title the dialog gives it and\n"
     "                        opened with the desktop's PDF viewer\n"},
    {"print-summary",
     "  print-summary FILE.pdf [-o OUT.pdf]\n"
     "                        write the comment summary that is printed with FILE:\n"
     "                        each page of FILE followed by a page listing its\n"
     "                        comments; OUT defaults to \"<FILE's base name>\n"
     "                        comments.pdf\" in the current folder; -o - writes to\n"
     "                        standard output (not onto a terminal)\n"},
    {"summarize",
     "  summarize FILE.pdf [-o OUT.pdf] [FLAGS]\n"
     "                        build the comment summary of FILE through the module's\n"
     "                        \"PDF Summary\" dialog; each flag is a choice made in the\n"
     "                        dialog, the rest keep its remembered choices:\n"
     "      -o OUT.pdf        where the summary goes (default: the title the dialog\n"
     "                        gives it, \"Summary of Comments on FILE.pdf\", in the\n"
     "                        current folder); -o - writes to standard output (not\n"
     "                        onto a terminal)\n"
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
     "      --gui             show the dialog on the desktop with the flags' choices\n"
     "                        made, for a person to finish\n"
     "                        Progress is shown on standard error when it is a\n"
     "                        terminal.\n"},
    {"csv",
     "  csv FILE.pdf [-o OUT.csv] [--columns LIST|all] [--type KIND]\n"
     "      [--sort author|date|page|type] [--pages all|visible|FROM-TO]\n"
     "      [--visible-pages FROM-TO] [--open|--no-open] [--defaults]\n"
     "                        export the comments to a CSV file through the module's\n"
     "                        CSV dialog; each flag is a choice made in the dialog,\n"
     "                        the rest keep the dialog's remembered settings:\n"
     "      -o OUT.csv        the name given in the file dialog (default: the one the\n"
     "                        dialog proposes, FILE.csv beside FILE); -o - writes to\n"
     "                        standard output\n"
     "      --columns LIST    column names as the dialog shows them, comma-separated,\n"
     "                        any case: Subject, Page Label, Comments, Page, Author,\n"
     "                        Creation Date, Modification Date, Layer, Label, Capture,\n"
     "                        Count, Rise/Drop, Slope, Lock, Checkmark; or all\n"
     "      --type KIND       only comments of one kind: all, Text, FreeText, Line,\n"
     "                        Square, Circle, Polygon, PolyLine, Highlight, Underline,\n"
     "                        Squiggly, StrikeOut, Stamp, Caret, Ink, FileAttachment\n"
     "      --sort KEY        the order of the rows\n"
     "      --pages RANGE     all pages, the pages the view shows, or FROM-TO (from 1;\n"
     "                        numbers beyond the document are cut to its last page,\n"
     "                        a reversed range is turned round)\n"
     "      --visible-pages FROM-TO\n"
     "                        the pages the document's view shows (default: page 1)\n"
     "      --open            open the written file with the desktop's program; a run\n"
     "                        without it never starts a program (--no-open: the same)\n"
     "      --gui             show the dialog on the desktop with the flags' choices\n"
     "                        made; the file is named in the desktop's file dialog\n"
     "                        (so -o is not taken)\n"
     "      --marked-text     not a dialog choice: a column \"Marked Text\" after\n"
     "                        \"Comments\" with the words each text markup marks\n"
     "      --defaults        run with the dialog's first-use choices and remember\n"
     "                        nothing\n"},
    {"settings",
     "  settings [show|reset] print the remembered choices of both dialogs in words,\n"
     "                        with the folder they live in (show, the default), or\n"
     "                        remove them (reset)\n"},
    {"help",
     "  help [COMMAND]        print this text, or the part of one command (as\n"
     "                        \"annotix COMMAND --help\" does)\n"},
};

// Has no leading newline, unlike its neighbours: the two lines continue the command list, directly
// under its last part.
constexpr const char* kVersionAndHelp =
    "  --version             print the editor's version and the module's SDK version\n"
    "  --help                print this text\n";

// Shared by the whole help and the help of single commands. The status rule in it is a ranking,
// not the largest number: a file without comments gives 8 and a damaged one 5, yet the damaged one
// counts as worse. Keep that in mind when the statuses or this text change.
constexpr const char* kBatch =
    "\n"
    "Many files at once (comments, commands, print-summary, summarize, csv):\n"
    "  FILE.pdf may be several files and folders; a folder gives its PDF files.\n"
    "  Each file runs on its own: one that fails never stops the others, a line\n"
    "  names each that failed (in the inputs' order), a last line counts them,\n"
    "  and the status is the worst one (a file without comments counts least).\n"
    "  Options wrong for every file are said once and stop the batch.\n"
    "  --recursive, -r       look into the folders of folders too\n"
    "  --output-dir DIR      write each output into DIR, named after its input as\n"
    "                        one run would name it (comments: NAME.jsonl or\n"
    "                        NAME.md; csv: NAME.csv), below DIR as below the folder\n"
    "                        it was found in; without it comments prints the\n"
    "                        outputs one after another in the inputs' order\n"
    "  --jobs N, -j N        run up to N files at a time (default: the number of\n"
    "                        processors)\n";

// Part of both kinds of help, since these options go with any command. The leading newline sets it
// off from whatever comes before, which is the batch block or, for settings and help, the
// command's own part.
constexpr const char* kOptions =
    "\n"
    "Options (before or after the command):\n"
    "  --lang CODE           interface language: en, de, fr, es, it, nl, da, ja, ko,\n"
    "                        zh_CN, zh_TW, or a locale name of one of them (default:\n"
    "                        from the locale); it also sets the layout of dates\n"
    "  --config-dir DIR      where remembered choices live (default:\n"
    "                        $XDG_CONFIG_HOME/annotix)\n"
    "  --old-ribbon          the editor's older ribbon layout (one summary button)\n"
    "  --rtl                 a right-to-left interface layout\n"
    "  --password PW         password of an encrypted input (other local users can\n"
    "                        see it in the process list; prefer the two below)\n"
    "  --password-file FILE  read the password from the first line of FILE (\"-\":\n"
    "                        standard input); without either, $ANNOTIX_PASSWORD\n"
    "                        is used when set\n"
    "  --plugins DIR         load libannotix.so from DIR instead of the plug-in folder\n"
    "  -q, --quiet           no warnings about damaged input and no success line;\n"
    "                        errors are always shown\n"
    "  -v, --verbose         also name each editor operation that failed while the\n"
    "                        module ran, and why (the module was given the\n"
    "                        operation's failure result and went on)\n";

// Appears in the whole help but not in the help of one command. The statuses 9, 130 and 11 are
// plain digits in the text and stand for kExitCannotWrite, kExitInterrupted and kExitNotPermitted;
// renumbering the enum would change the table at the end of the help but not these sentences.
constexpr const char* kRules =
    "\n"
    "Outputs, messages and remembered choices:\n"
    "  An output named with -o is replaced whole or not at all: the bytes go to a\n"
    "  temporary file in its folder, renamed over it at the end; an existing file\n"
    "  keeps its mode, a link's target is replaced and the link stays, and a\n"
    "  device or FIFO is written in place. A file the command may not write\n"
    "  (read-only) is refused with status 9. A default output name never replaces\n"
    "  anything: when a file, folder or link has it, it is numbered as the CSV\n"
    "  dialog numbers its proposal, \"NAME(1).ext\", \"NAME(2).ext\", ...\n"
    "  Each failure is one line on standard error, \"annotix: FILE: what went\n"
    "  wrong[: the fix]\"; after a success \"annotix: wrote PATH\" is printed when\n"
    "  standard error is a terminal. Ctrl-C and SIGTERM end every command with\n"
    "  status 130 and no file written (what went to standard output, a FIFO or\n"
    "  a device is said to be incomplete).\n"
    "  A run that fails remembers nothing. A document whose permissions forbid\n"
    "  extracting its content (opened without the owner password) gives status 11\n"
    "  in comments, print-summary, summarize and csv alike.\n";

// Goes into the whole help and the help of "comments". The last rule by example: a text of 1,500
// characters listed on two pages is given whole on one of them; on the other, contents holds the
// first 1,000 characters and an ellipsis, and contentsCut is true. The list is fixed text, so a
// field added to the output has to be described here by hand.
constexpr const char* kCommentFields =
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
    "  A text of more than 1,000 characters that is listed more than once (such a\n"
    "  copy, or an annotation that several pages list) is given whole once: on the\n"
    "  page its /P names when that page lists it and is listed, else where it comes\n"
    "  first. Elsewhere contents holds its first 1,000 characters and an ellipsis,\n"
    "  and contentsCut is true (the field is there only then).\n";

// Built from kExitStatusTable rather than typed, so the numbers and meanings in the help follow
// that table. The leading newline keeps it apart from the block before it, as with the constants
// above.
std::string StatusTable() {
    std::string out = "\nExit statuses:\n";
    // Holds one row. Indent, number, space, newline and terminator take 9 characters for a status
    // of up to four digits, which leaves 151 for the meaning. The present meanings are far
    // shorter; a longer one would be cut by snprintf, losing its newline, and the next row would
    // run on in the same line.
    char line[160];
    for (const ExitStatusText& entry : kExitStatusTable) {
        // The number is left-aligned in four places so that the meanings line up: 0 is followed by
        // four spaces, 130 by two. The cast gives the variadic call the plain int that %d expects.
        std::snprintf(line, sizeof line, "  %-4d %s\n", static_cast<int>(entry.status), entry.meaning);
        out += line;
    }
    return out;
}

}  // namespace

std::string HelpText() {
    // The first operand is made a std::string because two character pointers cannot be added; the
    // rest of the chain then appends to it.
    std::string out = std::string(kUsage) + kIntro + "\nCommands:\n";
    // No separator is put between the parts: each brings its own final newline.
    for (const CommandPart& part : kCommands) out += part.text;
    // kVersionAndHelp has to come first here, right after the command parts it continues. The
    // blocks after it bring their own blank lines, so their order is a matter of reading, not of
    // layout.
    return out + kVersionAndHelp + kBatch + kOptions + kRules + kCommentFields + StatusTable();
}

// Goes through the table until a name matches and builds the text from that entry alone. An
// unknown name gives nothing rather than a general text, so the caller can tell it from a real
// command and report it.
std::optional<std::string> CommandHelpText(const std::string& command) {
    for (const CommandPart& part : kCommands) {
        // Compares characters, not pointers, because the left side is a std::string.
        if (command != part.name) continue;
        // The added newline makes the blank line under the usage: command parts do not start with
        // one, since in the whole help they follow each other closely.
        std::string out = std::string(kUsage) + "\n" + part.text;
        // These two take no PDF file, so the rules for many files do not concern them. The test
        // lists the exceptions: a command added to the table gets the batch block unless it is
        // named here.
        if (command != "settings" && command != "help") out += kBatch;
        out += kOptions;
        // The field list describes the JSON lines that this command prints, and would be noise
        // under the others.
        if (command == "comments") out += kCommentFields;
        return out + StatusTable();
    }
    return std::nullopt;
}

// Gives copies of the names, so the result does not depend on the table. Coming from the same
// entries, each name returned here is one that CommandHelpText finds.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandPart& part : kCommands) names.push_back(part.name);
    return names;
}

}  // namespace cli
