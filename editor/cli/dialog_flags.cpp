#include "cli/dialog_flags.h"

#include <cctype>
#include <charconv>

#include "cli/session.h"
#include "text/unicode.h"
#include "win32/windows.h"

namespace cli {
namespace {

using editor::Utf16ToUtf8;
using editor::Utf8ToUtf16;

std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// Lines "KEY<TAB>text" with the escapes \n, \t and \\.
void ParseTranslations(std::string_view bytes, std::map<std::string, std::u16string>& texts) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos || tab == 0) continue;
        std::string text;
        for (std::size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                text += line[i];
            }
        }
        texts.emplace(std::string(line.substr(0, tab)), Utf8ToUtf16(text));
    }
}

bool ReadModuleUiFile(const std::u16string& name, std::string& bytes) {
    HMODULE module = GetModuleHandleW(u"Annotix");
    if (module == nullptr) return false;
    HRSRC found = FindResourceW(module, name.c_str(), u"WEXELUI");
    if (found == nullptr) return false;
    const void* data = LockResource(LoadResource(module, found));
    if (data == nullptr) return false;
    bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
    return true;
}

}  // namespace

std::optional<PageRange> ParsePageRange(const std::string& text) {
    const std::size_t dash = text.find('-');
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
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(names[i]);
    return out;
}

std::u16string ModuleString(int id, uint16_t language) {
    HMODULE module = GetModuleHandleW(u"Annotix");
    char16_t buffer[512];
    const int n = module ? LoadStringExW(module, static_cast<UINT>(id), language, buffer, 512) : 0;
    return std::u16string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string NormalName(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c != ' ' && c != '-' && c != '_' && c != '\t') out += static_cast<char>(std::tolower(c));
    return out;
}

std::map<std::string, std::u16string> ModuleUiTexts(const std::string& languageCode) {
    std::map<std::string, std::u16string> texts;
    std::string bytes;
    std::vector<std::string> names;
    names.push_back(languageCode);
    if (const std::size_t us = languageCode.find('_'); us != std::string::npos) names.push_back(languageCode.substr(0, us));
    for (const std::string& name : names)
        if (ReadModuleUiFile(u"translations/" + Utf8ToUtf16(name) + u".tr", bytes)) ParseTranslations(bytes, texts);
    // What the language lacks comes from English, as the translator does it.
    if (ReadModuleUiFile(u"translations/en.tr", bytes)) ParseTranslations(bytes, texts);
    return texts;
}

const std::vector<KindName>& KindNames() {
    static const std::vector<KindName> kinds = {
        {"all", "IDS_STR_ALL", 53},          {"Text", "IDS_STR_TEXT", 54},
        {"FreeText", "IDS_STR_FREE_TEXT", 55}, {"Line", "IDS_STR_LINE", 56},
        {"Square", "IDS_STR_SQUARE", 57},    {"Circle", "IDS_STR_CIRCLE", 58},
        {"Polygon", "IDS_STR_POLYGON", 59},  {"PolyLine", "IDS_STR_POLYLINE", 60},
        {"Highlight", "IDS_STR_HIGHLIGHT", 61}, {"Underline", "IDS_STR_UNDERLINE", 62},
        {"Squiggly", "IDS_STR_SQUIGGLY", 63}, {"StrikeOut", "IDS_STR_STRIKEOUT", 64},
        {"Stamp", "IDS_STR_STAMP", 65},      {"Caret", "IDS_STR_CARET", 66},
        {"Ink", "IDS_STR_INK", 67},          {"FileAttachment", "IDS_STR_FILE_ATTACHMENT", 68},
    };
    return kinds;
}

const KindName* FindKind(const std::string& name, const std::map<std::string, std::u16string>& texts) {
    const std::string wanted = NormalName(name);
    for (const KindName& kind : KindNames()) {
        if (NormalName(kind.name) == wanted) return &kind;
        if (auto t = texts.find(kind.key); t != texts.end() && NormalName(Utf16ToUtf8(t->second)) == wanted)
            return &kind;
    }
    return nullptr;
}

std::string KindChoices() {
    std::string out;
    for (const KindName& kind : KindNames()) out += (out.empty() ? "" : ", ") + std::string(kind.name);
    return out;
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
    if (flags.output && !flags.toStdout && std::filesystem::equivalent(flags.input, *flags.output, ec))
        return UsageError(command + ": the output would overwrite the input");
    flags.pagesFlag = OptionValue(operands, "--pages");
    if (flags.pagesFlag && *flags.pagesFlag != "all" && *flags.pagesFlag != "visible" &&
        !(flags.pages = ParsePageRange(*flags.pagesFlag)))
        return UsageError(command + ": --pages takes all, visible, N or FROM-TO (pages count from 1)");
    if (auto v = OptionValue(operands, "--visible-pages"); v && !(flags.visible = ParsePageRange(*v)))
        return UsageError(command + ": --visible-pages takes N or FROM-TO (pages count from 1)");
    return std::nullopt;
}

void AddPageChoice(const DialogCommandFlags& flags, const PageControls& controls, winsys::Script& script) {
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
    if (flags.visible) session.Document()->Pages().SetVisible(flags.visible->first - 1, flags.visible->last - 1);
    winsys::HeadlessBackend& backend = winsys::HeadlessBackend::Instance();
    backend.ClearScripts();
    backend.ClearShown();
    // The command reports what the dialogs said, with the file they were about.
    backend.SetPrinting(false);
    backend.QueueScript(std::move(script));
    bool clicked = false;
    for (const char* button : buttons) clicked = clicked || session.App().ClickRibbon(button);
    session.ShowNewWarnings();
    backend.ClearScripts();
    return clicked;
}

DialogOutcome ReadOutcome(const winsys::HeadlessBackend& backend) {
    DialogOutcome outcome;
    for (const winsys::ShownBox& box : backend.Shown()) {
        if (box.kind == winsys::ShownBox::Kind::kFile) {
            if (!outcome.fileDialogShown) outcome.proposedFile = box.text;
            outcome.fileDialogShown = true;
            outcome.fileChosen = outcome.fileChosen || box.answer != 0;
        }
        if (box.kind != winsys::ShownBox::Kind::kMessage) continue;
        auto& slot = outcome.fileDialogShown ? outcome.messageAfter : outcome.messageBefore;
        if (!slot) slot = box.text;
    }
    outcome.scriptFailure = backend.LastFailure();
    return outcome;
}

}  // namespace cli
