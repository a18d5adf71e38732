/*
 * Turns flag values into choices in a module's dialog and reads back what came of them.
 * ReadDialogCommandFlags checks the operands first, AddPageChoice adds the page choice to a
 * script, and RunDialogCommand queues that script and clicks a ribbon button; ReadOutcome and
 * ChoiceFlags::Failed then read what the headless back end recorded. The kind functions walk one
 * table and skip the same entries, so their row numbers agree.
 */
#include "cli/dialog_flags.h"

#include <cctype>
#include <charconv>

#include "annotix_ui/choices.h"
#include "annotix_ui/comment_kinds.h"
#include "cli/session.h"
#include "text/unicode.h"

namespace cli {
namespace {

using editor::Utf16ToUtf8;
using editor::Utf8ToUtf16;

std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" fails the end test; a
    // number too large for int sets ec, and 0 fails the last test.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<PageRange> ParsePageRange(const std::string& text) {
    const std::size_t dash = text.find('-');
    // Without a dash the count is npos and the whole text is read: "5" gives 5 to 5. "3-" and "-3"
    // fail on their empty half. The order is not checked, so "7-3" comes out as first 7, last 3.
    const auto first = PositiveNumber(std::string_view(text).substr(0, dash));
    const auto last = dash == std::string::npos ? first : PositiveNumber(std::string_view(text).substr(dash + 1));
    if (!first || !last) return std::nullopt;
    return PageRange{*first, *last};
}

int IndexOf(const std::string& value, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (NormalName(value) == NormalName(names[i])) return i;
    return -1;
}

std::string Joined(const char* const* names, int count) {
    std::string out;
    // For three names the separators are none, ", " and " or "; for two they are none and " or ".
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(names[i]);
    return out;
}

std::string NormalName(const std::string& text) {
    std::string out;
    // Read as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    for (unsigned char c : text)
        if (c != ' ' && c != '-' && c != '_' && c != '\t') out += static_cast<char>(std::tolower(c));
    return out;
}

int KindRow(const std::string& name) {
    if (NormalName(name) == annotix_ui::kAllKindsName) return 0;
    int row = 0;
    for (const annotix_ui::CommentKind& kind : annotix_ui::kCommentKinds) {
        // A kind without a string id has no row in the list; it is skipped before the count goes
        // up.
        if (kind.stringId == 0) continue;
        ++row;
        if (NormalName(kind.name) == NormalName(name)) return row;
    }
    return -1;
}

std::string KindRowName(int row) {
    if (row == 0) return annotix_ui::kAllKindsName;
    // Counts the row down over the listed kinds: row 2 becomes 1 at the first and 0 at the second,
    // whose name is returned. A negative row does not reach 0.
    for (const annotix_ui::CommentKind& kind : annotix_ui::kCommentKinds)
        if (kind.stringId != 0 && --row == 0) return kind.name;
    return "unknown";
}

std::string KindChoices() {
    std::string out = annotix_ui::kAllKindsName;
    for (const annotix_ui::CommentKind& kind : annotix_ui::kCommentKinds)
        if (kind.stringId != 0) out += ", " + std::string(kind.name);
    return out;
}

winsys::Item KindItem(const std::string& name) {
    const int row = KindRow(name);
    return row >= 0 ? winsys::Item::At(row) : winsys::Item::Named(Utf8ToUtf16(name));
}

int PaperRow(const std::string& name) {
    for (int row = 0; row < annotix_ui::kPaperRowCount; ++row)
        if (NormalName(annotix_ui::kPaperRows[row].name) == NormalName(name)) return row;
    return -1;
}

std::string PaperChoices() {
    std::string out;
    for (const annotix_ui::PaperRow& paper : annotix_ui::kPaperRows)
        out += (out.empty() ? "" : ", ") + std::string(paper.name);
    return out;
}

std::optional<ChoiceFlags::Missing> ChoiceFlags::Failed(const winsys::HeadlessBackend& backend) const {
    const std::optional<std::size_t> action = backend.LastFailedAction();
    // A failure without recorded items is not a missing choice, so no flag is blamed for it.
    if (!action || backend.LastFailureItems().empty()) return std::nullopt;
    for (const auto& [at, flag] : flags_) {
        // Next stored the script's length before the action was added, which is that action's
        // index: with three actions queued, the next one is number 3.
        if (at != *action) continue;
        Missing missing{flag, {}};
        for (const std::u16string& text : backend.LastFailureItems())
            missing.shown.push_back(Trimmed(Utf16ToUtf8(text)));
        return missing;
    }
    return std::nullopt;
}

std::optional<int> ReadDialogCommandFlags(const std::string& command, const CommandOperands& operands,
                                          DialogCommandFlags& flags) {
    if (!operands.error.empty()) return UsageError(command + ": " + operands.error);
    if (operands.files.size() != 1) return UsageError(command + " takes one PDF file");
    flags.input = operands.files[0];
    flags.output = OptionValue(operands, "-o", "--output");
    if (flags.output && flags.output->empty()) return UsageError(command + ": -o needs a file name or -");
    flags.toStdout = flags.output && *flags.output == "-";
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a link to the input is
    // caught too. An output that does not exist yet sets ec and compares as different.
    if (flags.output && !flags.toStdout && std::filesystem::equivalent(flags.input, *flags.output, ec))
        return UsageError(command + ": the output would overwrite the input");
    flags.pagesFlag = OptionValue(operands, "--pages");
    // The two words are tested first, so the range is parsed, and flags.pages filled, for other
    // values alone.
    if (flags.pagesFlag && *flags.pagesFlag != "all" && *flags.pagesFlag != "visible" &&
        !(flags.pages = ParsePageRange(*flags.pagesFlag)))
        return UsageError(command + ": --pages takes all, visible, N or FROM-TO (pages count from 1)");
    if (auto v = OptionValue(operands, "--visible-pages"); v && !(flags.visible = ParsePageRange(*v)))
        return UsageError(command + ": --visible-pages takes N or FROM-TO (pages count from 1)");
    return std::nullopt;
}

void AddPageChoice(const DialogCommandFlags& flags, const PageControls& controls, winsys::Script& script) {
    // Without --pages nothing is added, and the dialog keeps the choice it opens with.
    if (flags.pagesFlag && *flags.pagesFlag == "all") script.Click(controls.all);
    if (flags.pagesFlag && *flags.pagesFlag == "visible") script.Click(controls.visible);
    if (flags.pages) {
        script.Click(controls.from)
            .Type(controls.fromList, Utf8ToUtf16(std::to_string(flags.pages->first)))
            .Type(controls.toList, Utf8ToUtf16(std::to_string(flags.pages->last)));
    }
}

bool RunDialogCommand(Session& session, const DialogCommandFlags& flags, winsys::Script script,
                      const std::vector<const char*>& buttons) {
    // Flags count pages from 1, the view from 0: "3-5" becomes 2 to 4.
    if (flags.visible) session.Document()->Pages().SetVisible(flags.visible->first - 1, flags.visible->last - 1);
    winsys::HeadlessBackend& backend = winsys::HeadlessBackend::Instance();
    // Scripts and boxes left from an earlier run would otherwise mix with this one's.
    backend.ClearScripts();
    backend.ClearShown();
    // The command reports what the dialogs said, with the file they were about.
    backend.SetPrinting(false);
    backend.QueueScript(std::move(script));
    bool clicked = false;
    // Once a click succeeds, the remaining buttons are not tried.
    for (const char* button : buttons) clicked = clicked || session.App().ClickRibbon(button);
    session.ShowNewWarnings();
    // Drops a script that no dialog took up, before another dialog can.
    backend.ClearScripts();
    return clicked;
}

DialogOutcome ReadOutcome(const winsys::HeadlessBackend& backend) {
    DialogOutcome outcome;
    for (const winsys::ShownBox& box : backend.Shown()) {
        if (box.kind == winsys::ShownBox::Kind::kFile) {
            // The first proposal is kept, while the chosen file below is replaced by each later
            // answer.
            if (!outcome.fileDialogShown) outcome.proposedFile = box.text;
            outcome.fileDialogShown = true;
            outcome.fileChosen = outcome.fileChosen || box.answer != 0;
            if (box.answer != 0) {
                // The box holds the failure count from its own time; a higher count now means an
                // output failed since. With 2 in the box and 3 now, this is true.
                outcome.failedAfterChoice = winsys::OutputFailureCount() > box.outputFailures;
                outcome.chosenFile = box.chosenPath;
            }
        }
        if (box.kind != winsys::ShownBox::Kind::kMessage) continue;
        // Boxes are taken in the order of the record, so a message counts as "after" once a file
        // dialog has come before it.
        auto& slot = outcome.fileDialogShown ? outcome.messageAfter : outcome.messageBefore;
        if (!slot) slot = box.text;
    }
    outcome.scriptFailure = backend.LastFailure();
    return outcome;
}

}  // namespace cli
