#include "cli/comments_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <qpdf/QPDF.hh>

#include "annotix/docprocess_hft.h"
#include "annotix/extension_hft.h"
#include "annotix_ui/comment_kinds.h"
#include "annotix_ui/resource.h"
#include "app/marked_text.h"
#include "app/sibling_modules.h"
#include "cli/batch.h"
#include "cli/dialog_flags.h"
#include "cli/json.h"
#include "cli/markdown.h"
#include "cli/session.h"
#include "pdf/annotations.h"
#include "pdf/document_state.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_values.h"
#include "text/host_strings.h"
#include "text/unicode.h"
#include "win32/output_file.h"
#include "win32/resources.h"

namespace cli {
namespace {

// Deeper reply chains than this are cut (the module bounds them too).
constexpr int kMaxDepth = 256;

bool KnownKind(int32_t type) { return type >= 0 && type < annotix_ui::kCommentKindCount; }

// Valid while the module's result is held.
std::u16string_view TextOf(WStr handle) {
    // A null handle, or one without a string behind it, gives an empty view, so callers can pass
    // record fields unchecked.
    const std::u16string* text = handle ? editor::WideStringOf(handle) : nullptr;
    return text ? std::u16string_view(*text) : std::u16string_view();
}

// "#RRGGBB" of a COLORREF, red in the low byte.
std::string_view ColourText(int32_t colorref, char (&hex)[7]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t c = static_cast<uint32_t>(colorref);
    hex[0] = '#';
    // Takes the bytes from the low end up: 0x000080FF gives FF, 80 and 00, thus "#FF8000".
    for (int i = 0; i < 3; ++i) {
        const uint32_t channel = (c >> (8 * i)) & 0xFF;
        hex[1 + 2 * i] = kDigits[channel >> 4];
        hex[2 + 2 * i] = kDigits[channel & 0xF];
    }
    // The array has no room for a closing zero, so the text is bounded by the view's length of 7
    // and lives only as long as the caller's array.
    return std::string_view(hex, sizeof hex);
}

// Labels of pages as the editor's page-label module gives them: the
// module's records carry them only for its CSV export.
class PageLabels {
public:
    PageLabels(editor::Application& app, PDDoc doc) : doc_(doc) {
        using namespace annotix_sdk;
        const editor::SiblingModule* sibling = editor::FindSiblingModule(kDocProcessModuleName);
        // The sibling is loaded only if it was found and is not loaded yet. When the table cannot
        // be had afterwards, label_ stays null and Of answers with empty labels instead of
        // failing.
        if (sibling != nullptr && app.FindModule(kDocProcessModuleName) == nullptr)
            app.LoadModule(sibling->plugInMain, sibling->sdkVersion, sibling->internalName);
        if (editor::HftTable* table = app.Hfts().Find(kDocProcessHftName, kDocProcessHftVersion))
            label_ = reinterpret_cast<DocProcessGetPageLabelProc>(table->Get(kDocProcessEntryPageLabel));
    }
    // One handle is passed to every label_ call and freed once here; a copied object would free it
    // a second time, hence the deleted copies.
    ~PageLabels() { editor::FreeWideString(text_); }
    PageLabels(const PageLabels&) = delete;
    PageLabels& operator=(const PageLabels&) = delete;

    // Asks the module once per page and remembers empty answers too. The returned view points into
    // the map's value, which stays in place when the map grows, so it is valid as long as this
    // object.
    std::u16string_view Of(int32_t pageIndex) {
        auto known = labels_.find(pageIndex);
        if (known != labels_.end()) return known->second;
        std::u16string label;
        if (label_ != nullptr) {
            label_(doc_, pageIndex, &text_);
            // Copied, because the next call passes the same handle again.
            label = std::u16string(TextOf(text_));
        }
        return labels_.emplace(pageIndex, std::move(label)).first->second;
    }

private:
    PDDoc doc_;
    DocProcessGetPageLabelProc label_ = nullptr;
    WStr text_ = nullptr;
    std::unordered_map<int32_t, std::u16string> labels_;
};

// Text markups and carets.
bool MarksText(int32_t type) { return (type >= 7 && type <= 10) || type == 12; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// ISO 8601 of a PDF date ("D:YYYYMMDDHHmmSSOHH'mm'"), with the offset when
// the text gives one; a missing month or day is 01 and a missing time
// 00:00:00. Nothing for a text that is no date or names an impossible one.
// A value of 0 to 10^width - 1 with leading zeros (every date has two
// and the listing many comments: no formatted printing).
void AppendDigits(std::string& out, int value, int width) {
    char digits[4];
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

std::optional<std::string> IsoDate(std::string_view text) {
    size_t p = text.substr(0, 2) == "D:" ? 2 : 0;
    const auto read = [&](size_t count, int& value) {
        if (p + count > text.size()) return false;
        value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!IsDigit(text[p + i])) return false;
            value = value * 10 + (text[p + i] - '0');
        }
        p += count;
        return true;
    };
    int year = 0;
    if (!read(4, year)) return std::nullopt;
    int fields[5] = {1, 1, 0, 0, 0};  // month, day, hour, minute, second
    for (int& field : fields) {
        if (p >= text.size() || !IsDigit(text[p])) break;
        if (!read(2, field)) return std::nullopt;
    }
    const auto [month, day, hour, minute, second] = fields;
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::string offset;
    if (p < text.size() && text[p] == 'Z') {
        offset = "Z";
    } else if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        const char sign = text[p++];
        int hours = 0, minutes = 0;
        if (!read(2, hours)) return std::nullopt;
        if (p < text.size() && text[p] == '\'') ++p;
        if (p < text.size() && IsDigit(text[p]) && !read(2, minutes)) return std::nullopt;
        if (hours > 23 || minutes > 59) return std::nullopt;
        offset += sign;
        AppendDigits(offset, hours, 2);
        offset += ':';
        AppendDigits(offset, minutes, 2);
    } else if (p < text.size() && text[p] != '\'') {
        return std::nullopt;
    }
    std::string iso;
    iso.reserve(25);
    AppendDigits(iso, year, 4);
    for (const auto& [separator, value] :
         {std::pair{'-', month}, {'-', day}, {'T', hour}, {':', minute}, {':', second}}) {
        iso += separator;
        AppendDigits(iso, value, 2);
    }
    return iso + offset;
}

// "N G R" of an indirect annotation; nothing for one written in place.
std::optional<std::string> IdOf(const ExportedComment& c) {
    const editor::PdfObject* object = editor::objects::Target(editor::objects::Live(c.annotDict));
    if (object == nullptr) return std::nullopt;
    // The editor's records of a source's file are all of generation 0.
    if (object->Compact())
        return object->body->number != 0 ? std::optional<std::string>(std::to_string(object->body->number) + " 0 R")
                                         : std::nullopt;
    QPDFObjectHandle annot = object->object;
    if (!annot.isInitialized() || !annot.isIndirect()) return std::nullopt;
    return std::to_string(annot.getObjectID()) + " " + std::to_string(annot.getGeneration()) + " R";
}

// A string's text in UTF-8 as qpdf reads it: bytes that PDFDocEncoding
// keeps as they are (ASCII but for the eight accents below the space and
// DEL), when no byte-order mark can begin them, are their own UTF-8.
std::string Utf8OfString(std::string_view bytes) {
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x7F && (b < 0x18 || b > 0x1F);
    });
    if (plain) return std::string(bytes);
    return QPDFObjectHandle::newString(std::string(bytes)).getUTF8Value();
}

// A text or name entry of the comment's annotation as written; nothing
// when it is neither.
std::optional<std::string> EntryText(const ExportedComment& c, const char* key) {
    const editor::PdfObject* object = editor::objects::Live(c.annotDict);
    try {
        QPDFObjectHandle value;
        if (editor::compact::DictBody* d = editor::objects::CompactDict(object)) {
            uint32_t atom = 0;
            if (!editor::compact::Find(key, atom)) return std::nullopt;
            const editor::compact::Resolved r = editor::compact::Resolve(d->Get(atom));
            if (r.scalar != nullptr && r.scalar->tag() == editor::compact::Value::Tag::String)
                return Utf8OfString(r.scalar->AsText());
            if (r.scalar != nullptr && r.scalar->tag() == editor::compact::Value::Tag::Name)
                return editor::compact::NameOf(r.scalar->AsAtom()).substr(1);
            value = r.qpdf;
        } else {
            QPDFObjectHandle annot = editor::DictOf(object);
            if (!annot.isInitialized() || !annot.isDictionary()) return std::nullopt;
            value = annot.getKey(key);
        }
        if (!value.isInitialized()) return std::nullopt;
        if (value.isString()) return value.getUTF8Value();
        if (value.isName()) return value.getName().substr(1);
    } catch (...) {}
    return std::nullopt;
}

std::optional<std::string> IsoDateOf(const ExportedComment& c, const char* key) {
    const std::optional<std::string> text = EntryText(c, key);
    return text ? IsoDate(*text) : std::nullopt;
}

// Where the listed annotations are listed. A comment answered on other
// pages is listed on each of them, above its replies there, and an
// annotation that several pages list is listed on each; a long text is
// given whole once and its beginning elsewhere, as the summary shows it: n
// such pages would cost n times its length. A listed annotation is whole
// on the page its /P names when that page lists it and is listed, else on
// the first page that lists it; a copy on a page of its replies is whole
// while no page gave the text.
class Listings {
public:
    static constexpr std::size_t kWholeLength = 1000;

    Listings(editor::PdfDocument& doc, int from, int to) : doc_(doc), from_(from), to_(to) {}

    // The text to list for the comment: whole, or its beginning and an
    // ellipsis (`cut` set).
    std::u16string_view Text(const ExportedComment& c, bool& cut) {
        std::u16string_view text = TextOf(c.contents);
        cut = false;
        if (text.size() <= kWholeLength || WholeHere(c)) return text;
        std::size_t end = kWholeLength;
        if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;  // not half a pair
        shortened_.assign(text.substr(0, end)).append(u"\u2026");
        cut = true;
        return shortened_;
    }

    // The page (from 0) whose words the comment's markup marks: its own;
    // for a copy on a page of its replies, the page /P names when it lists
    // the annotation, else the first that does; -1 when none does.
    int MarkedPage(const ExportedComment& c) {
        const editor::PdfObject* dict = editor::objects::Live(c.annotDict);
        if (Lists(c.pageIndex, dict)) return c.pageIndex;
        try {
            QPDFObjectHandle page = editor::ValueOf(editor::ReadableDictOf(dict), "/P");
            if (page.isIndirect() && page.isDictionary()) {
                const int index = doc_.Qpdf().findPage(page.getObjGen());
                if (Lists(index, dict)) return index;
            }
        } catch (...) {}  // no page of the document
        if (firstListing_.empty()) {
            // One pass over every page, the first time a copy needs it.
            const int count = static_cast<int>(doc_.Qpdf().getAllPages().size());
            for (int i = count; i-- > 0;) {
                Lists(i, nullptr);
                for (const editor::PdfObject* listed : listedBy_[i]) firstListing_[listed] = i;
            }
            firstListing_.emplace(nullptr, -1);  // done, whatever the pages hold
        }
        auto first = firstListing_.find(dict);
        return first != firstListing_.end() ? first->second : -1;
    }

private:
    bool WholeHere(const ExportedComment& c) {
        const editor::PdfObject* dict = editor::objects::Live(c.annotDict);
        if (!Lists(c.pageIndex, dict)) return shown_.insert(dict).second;
        const int home = HomePage(dict);
        const bool whole = (home < 0 || home == c.pageIndex) && listedShown_.insert(dict).second;
        if (whole) shown_.insert(dict);
        return whole;
    }

    // The listed page (from 0) that /P names when it lists the annotation;
    // -1 otherwise.
    int HomePage(const editor::PdfObject* dict) {
        auto known = home_.find(dict);
        if (known != home_.end()) return known->second;
        int home = -1;
        try {
            QPDFObjectHandle page = editor::ValueOf(editor::ReadableDictOf(dict), "/P");
            if (page.isIndirect() && page.isDictionary()) {
                const int index = doc_.Qpdf().findPage(page.getObjGen());
                if (index + 1 >= from_ && index + 1 <= to_ && Lists(index, dict)) home = index;
            }
        } catch (...) {}  // no page of the document
        return home_.emplace(dict, home).first->second;
    }

    bool Lists(int pageIndex, const editor::PdfObject* dict) {
        auto listed = listedBy_.find(pageIndex);
        if (listed == listedBy_.end()) {
            listed = listedBy_.emplace(pageIndex, std::unordered_set<const editor::PdfObject*>()).first;
            const std::vector<QPDFObjectHandle>& pages = doc_.Qpdf().getAllPages();
            if (pageIndex >= 0 && static_cast<std::size_t>(pageIndex) < pages.size())
                for (const editor::AnnotObject* annot :
                     doc_.State().annotations.Annotations(&doc_, pages[static_cast<std::size_t>(pageIndex)]))
                    if (annot) listed->second.insert(annot->dict);
        }
        return listed->second.count(dict) != 0;
    }

    editor::PdfDocument& doc_;
    int from_, to_;                                             // the listed pages, from 1
    std::unordered_set<const editor::PdfObject*> shown_;        // annotations whose whole text was given
    std::unordered_set<const editor::PdfObject*> listedShown_;  // those given whole on a page that lists them
    std::unordered_map<const editor::PdfObject*, int> home_;
    std::unordered_map<int, std::unordered_set<const editor::PdfObject*>> listedBy_;
    std::unordered_map<const editor::PdfObject*, int> firstListing_;  // by the first page listing it
    std::u16string shortened_;
};

// The name the module's resources are registered under (its resource script's NAME).
constexpr char16_t kModuleResources[] = u"Annotix";

// The report's own words in the interface language, from the module's
// string table (English where it has none); the kinds stay English.
class ReportWords {
public:
    explicit ReportWords(const editor::HostLanguage& language)
        : module_(GetModuleHandleW(kModuleResources)), language_(language.langId) {}

    std::u16string Text(UINT id, std::u16string_view english) const {
        char16_t buffer[256];
        const int n = module_ ? LoadStringExW(module_, id, language_, buffer, 256) : 0;
        return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n)) : std::u16string(english);
    }
    // The text with its %s made `escaped`.
    std::string Format(UINT id, std::u16string_view english, const std::string& escaped) const;
    // A review state's name as written (/State), in the interface language
    // when it is one of the standard ones.
    std::u16string StateName(const std::string& name) const;

private:
    HMODULE module_;
    LANGID language_;
};

struct Context {
    PageLabels& labels;
    editor::PdfDocument& doc;
    Listings& listings;
    const ReportWords& words;
    bool cut = false;  // replies deeper than kMaxDepth were left out
};

bool AnyReply(const ExportedComment& c) {
    for (int32_t i = 0; c.replies && i < c.replyCount; ++i)
        if (c.replies[i]) return true;
    for (int32_t i = 0; c.reviewStates && i < c.reviewStateCount; ++i)
        if (c.reviewStates[i]) return true;
    return false;
}

void WriteComment(JsonLine& json, const ExportedComment& c, const std::optional<std::string>& parentId, int depth,
                  Context& context) {
    const bool topLevel = depth == 0;
    PageLabels& labels = context.labels;
    const std::optional<std::string> id = IdOf(c);
    json.BeginObject();
    json.TextOrNull("id", id);
    json.TextOrNull("inReplyTo", parentId);
    json.Integer("page", c.pageIndex + 1);
    const std::u16string_view label = TextOf(c.pageLabel);
    json.Text("pageLabel", label.empty() ? labels.Of(c.pageIndex) : label);
    json.Text("kind", std::string_view(KnownKind(c.type) ? annotix_ui::kCommentKinds[c.type].name : "Unknown"));
    json.Text("subtype", TextOf(c.subtypeName));
    json.Text("author", TextOf(c.author));
    json.Text("subject", TextOf(c.subject));
    json.Text("modified", TextOf(c.modDate));
    json.TextOrNull("modifiedIso", IsoDateOf(c, "/M"));
    json.Text("created", TextOf(c.creationDate));
    json.TextOrNull("createdIso", IsoDateOf(c, "/CreationDate"));
    bool shortened = false;
    json.Text("contents", context.listings.Text(c, shortened));
    if (shortened) json.Bool("contentsCut", true);
    if (MarksText(c.type))
        json.Text("markedText",
                  editor::MarkedTextOf(context.doc, context.listings.MarkedPage(c), editor::objects::Live(c.annotDict))
                      .value_or(u""));
    json.Text("label", TextOf(c.label));
    json.Text("layer", TextOf(c.layerName));
    if (topLevel) {
        // Stored as left, right, top, bottom, with the corners the file gave
        // (any two opposite ones); shown in PDF order, left below right.
        json.BeginArray("rect")
            .Number(std::min(c.rect[0], c.rect[1]))
            .Number(std::min(c.rect[2], c.rect[3]))
            .Number(std::max(c.rect[0], c.rect[1]))
            .Number(std::max(c.rect[2], c.rect[3]))
            .EndArray();
        json.Integer("rotation", c.rotation);
    }
    char hex[7];
    json.Text("textColor", ColourText(c.textColor, hex));
    json.Bool("locked", TextOf(c.lockState) == u"Locked");
    json.Bool("checked", TextOf(c.checkState) == u"Checked");
    json.Bool("attachments", TextOf(c.attachments) == u"Yes");
    json.Integer("counts", c.numCounts);
    json.Number("riseDrop", c.riseDrop);
    json.Text("riseDropText", TextOf(c.riseDropText));
    json.Text("slope", TextOf(c.slopeText));
    if (c.hasPosition) {
        json.BeginArray("position");
        for (float v : c.positionBox) json.Number(v);
        json.EndArray();
    }
    if (depth >= kMaxDepth && AnyReply(c)) context.cut = true;
    const auto writeList = [&](const char* key, ExportedComment** items, int32_t count) {
        json.BeginArray(key);
        if (depth < kMaxDepth)
            for (int32_t i = 0; items && i < count; ++i)
                if (items[i]) WriteComment(json, *items[i], id, depth + 1, context);
        json.EndArray();
    };
    if (const std::optional<std::string> model = EntryText(c, "/StateModel")) {
        json.TextOrNull("state", EntryText(c, "/State"));
        json.Text("stateModel", std::string_view(*model));
    }
    writeList("replies", c.replies, c.replyCount);
    writeList("reviewStates", c.reviewStates, c.reviewStateCount);
    json.EndObject();
}

// A one-line field of a Markdown line: line breaks become blanks.
std::string InlineMarkdown(std::u16string_view text) {
    std::u16string flat(text);
    std::replace_if(
        flat.begin(), flat.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    return MarkdownText(flat);
}

std::string ReportWords::Format(UINT id, std::u16string_view english, const std::string& escaped) const {
    const std::u16string format = Text(id, english);
    const std::size_t at = format.find(u"%s");
    // The table's own texts hold nothing Markdown takes as markup.
    if (at == std::u16string::npos) return editor::Utf16ToUtf8(format) + " " + escaped;
    return editor::Utf16ToUtf8(format.substr(0, at)) + escaped + editor::Utf16ToUtf8(format.substr(at + 2));
}

std::u16string ReportWords::StateName(const std::string& name) const {
    static const struct {
        const char* name;
        UINT id;
    } kStates[] = {{"Accepted", IDS_STATE_ACCEPTED},   {"Rejected", IDS_STATE_REJECTED},
                   {"Cancelled", IDS_STATE_CANCELLED}, {"Completed", IDS_STATE_COMPLETED},
                   {"None", IDS_STATE_NONE},           {"Marked", IDS_STATE_MARKED},
                   {"Unmarked", IDS_STATE_UNMARKED}};
    if (name.empty()) return Text(IDS_STATE_REVIEW, u"Review");
    for (const auto& state : kStates)
        if (name == state.name) return Text(state.id, editor::Utf8ToUtf16(name));
    return editor::Utf8ToUtf16(name);
}

// "**Kind** by Author (date)", each part only when known.
std::string MarkdownHeading(std::u16string_view kind, const ExportedComment& c, const ReportWords& words) {
    std::string line = "**" + InlineMarkdown(kind) + "**";
    if (!TextOf(c.author).empty())
        line += " " + words.Format(IDS_REPORT_BY_FORMAT, u"by %s", InlineMarkdown(TextOf(c.author)));
    std::u16string_view date = TextOf(c.modDate);
    if (date.empty()) date = TextOf(c.creationDate);
    if (!date.empty()) line += " (" + InlineMarkdown(date) + ")";
    return line;
}

// One comment at `indent` (its first line's prefix already written), with
// its marked text quoted, its text, and its replies and review states as
// a list beneath.
void WriteMarkdown(std::string& out, const ExportedComment& c, const std::string& indent, int depth, Context& context) {
    const std::u16string marked = MarksText(c.type) ? editor::MarkedTextOf(context.doc, context.listings.MarkedPage(c),
                                                                           editor::objects::Live(c.annotDict))
                                                          .value_or(u"")
                                                    : std::u16string();
    bool shortened = false;
    const std::u16string_view contents = context.listings.Text(c, shortened);
    // The kinds as English readers read them, in every interface language.
    out += MarkdownHeading(KnownKind(c.type) ? annotix_ui::kCommentKinds[c.type].englishName : u"Comment", c,
                           context.words);
    out += marked.empty() && contents.empty() ? "\n" : ":\n";
    const std::string body = MarkdownText(contents, indent);
    if (!marked.empty()) out += "\n" + indent + "> " + MarkdownText(marked, indent + "> ") + "\n";
    if (!body.empty()) out += "\n" + indent + body + "\n";
    if (depth >= kMaxDepth) {
        context.cut = context.cut || AnyReply(c);
        return;
    }
    for (int32_t i = 0; c.replies && i < c.replyCount; ++i) {
        if (!c.replies[i]) continue;
        out += "\n" + indent + "- ";
        WriteMarkdown(out, *c.replies[i], indent + "  ", depth + 1, context);
    }
    for (int32_t i = 0; c.reviewStates && i < c.reviewStateCount; ++i) {
        const ExportedComment* state = c.reviewStates[i];
        if (!state) continue;
        // The state's own name ("Accepted"); its text is the writer's summary of it.
        const std::u16string kind = context.words.StateName(editor::NameBytes(
            editor::ValueOf(editor::ReadableDictOf(editor::objects::Live(state->annotDict)), "/State")));
        out += "\n" + indent + "- " + MarkdownHeading(kind, *state, context.words) + "\n";
    }
}

// Seconds since 1970 (UTC) of an ISO date IsoDate gave.
long long UtcSeconds(const std::string& iso) {
    const auto number = [&](std::size_t at, std::size_t count) { return std::stoi(iso.substr(at, count)); };
    int year = number(0, 4);
    const int month = number(5, 2), day = number(8, 2);
    // Days from the civil date (the proleptic Gregorian calendar).
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yoe = year - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    long long seconds = days * 86400 + number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
    if (iso.size() >= 25 && (iso[19] == '+' || iso[19] == '-'))
        seconds -= (iso[19] == '-' ? -1 : 1) * (number(20, 2) * 3600LL + number(23, 2) * 60);
    return seconds;
}

// When the comment was last changed (else made), for sorting; nothing
// when the file gives no date that can be read.
std::optional<long long> ModifiedAt(const ExportedComment& c) {
    std::optional<std::string> iso = IsoDateOf(c, "/M");
    if (!iso) iso = IsoDateOf(c, "/CreationDate");
    return iso ? std::optional<long long>(UtcSeconds(*iso)) : std::nullopt;
}

// The top-level comments of a page in the order of a sort key (author,
// the moment of the last change, top edge downwards, kind), ties in the
// file's order; in the file's order without a key. Dates are compared as
// moments, not as the display texts of the interface language.
std::vector<const ExportedComment*> Ordered(const ExportedCommentArray& comments, std::optional<int> sortBy) {
    std::vector<const ExportedComment*> list;
    for (int32_t i = 0; comments.items && i < comments.count; ++i)
        if (comments.items[i]) list.push_back(comments.items[i]);
    if (!sortBy) return list;
    const auto top = [](const ExportedComment* c) {
        return c->rotation != 0 && c->storedRectTop != 0 ? c->storedRectTop : c->rect[2];
    };
    std::unordered_map<const ExportedComment*, std::optional<long long>> moments;
    if (*sortBy == 1)
        for (const ExportedComment* c : list) moments[c] = ModifiedAt(*c);
    const auto before = [&](const ExportedComment* a, const ExportedComment* b) {
        switch (*sortBy) {
            case 0:
                if (TextOf(a->author) != TextOf(b->author)) return TextOf(a->author) < TextOf(b->author);
                break;
            case 1: {
                // Undated comments last.
                const std::optional<long long>& x = moments[a];
                const std::optional<long long>& y = moments[b];
                if (x != y) return y ? (x && *x < *y) : true;
                break;
            }
            case 2:
                if (top(a) != top(b)) return top(a) > top(b);
                break;
            default:
                if (a->type != b->type) return a->type < b->type;
                break;
        }
        return a->annotIndex < b->annotIndex;
    };
    std::stable_sort(list.begin(), list.end(), before);
    return list;
}

}  // namespace

int RunComments(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(
        args.operands, WithBatchValued({"--pages", "--visible-pages", "--format", "--sort"}), WithBatchFlags({}));
    if (!operands.error.empty()) return UsageError("comments: " + operands.error);
    const std::optional<std::string> format = OptionValue(operands, "--format");
    if (auto batch = RunBatchIfMany(args, operands, WithBatchFlags({}),
                                    {BatchOutput::StandardOutput, format && *format == "md" ? ".md" : ".jsonl"}))
        return *batch;
    if (operands.files.size() != 1) return UsageError("comments takes one PDF file");
    // The page choice reads as csv's; the view shows page 1 unless told otherwise.
    const std::optional<std::string> pagesFlag = OptionValue(operands, "--pages");
    std::optional<PageRange> pages, visible;
    if (pagesFlag && *pagesFlag != "all" && *pagesFlag != "visible" && !(pages = ParsePageRange(*pagesFlag)))
        return UsageError("comments: --pages takes all, visible, N or FROM-TO (pages count from 1)");
    if (auto v = OptionValue(operands, "--visible-pages"); v && !(visible = ParsePageRange(*v)))
        return UsageError("comments: --visible-pages takes N or FROM-TO (pages count from 1)");
    if (pagesFlag && *pagesFlag == "visible") pages = visible.value_or(PageRange{1, 1});
    if (format && *format != "json" && *format != "md") return UsageError("comments: --format takes json or md");
    const bool markdown = format && *format == "md";
    // A report reads down each page; the lines keep the file's order.
    std::optional<int> sortBy = markdown ? std::optional<int>(2) : std::nullopt;
    if (auto sort = OptionValue(operands, "--sort")) {
        static const char* const kSortKeys[] = {"author", "date", "page", "type"};
        const auto key = std::find(std::begin(kSortKeys), std::end(kSortKeys), NormalName(*sort));
        if (key == std::end(kSortKeys)) return UsageError("comments: --sort takes author, date, page or type");
        sortBy = static_cast<int>(key - std::begin(kSortKeys));
    }

    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    const std::string& input = operands.files[0];
    if (auto failed = session.OpenDocument(input)) return *failed;
    if (!session.Document()->IsPermitted(annotix_sdk::kPermExtract)) {
        FileError(input, kNotPermitted, kNotPermittedFix);
        return kExitNotPermitted;
    }

    editor::HftTable* table =
        session.App().Hfts().Find(annotix_sdk::kExtensionHftName, annotix_sdk::kExtensionHftVersion);
    auto get =
        table ? reinterpret_cast<GetDocumentCommentsProc>(table->Get(annotix_sdk::kEntryGetDocumentComments)) : nullptr;
    auto release = table
                       ? reinterpret_cast<FreeDocumentCommentsProc>(table->Get(annotix_sdk::kEntryFreeDocumentComments))
                       : nullptr;
    if (!get || !release) {
        Error("the comment module offers no comment table");
        return kExitModule;
    }

    // Lines are gathered and written in large pieces; every write is checked.
    constexpr std::size_t kFlushSize = 1 << 16;
    win32::OutputFile stdoutFile;
    stdoutFile.Adopt(STDOUT_FILENO);
    std::string out;
    out.reserve(2 * kFlushSize);
    bool written = true;
    const auto flush = [&] {
        written = written && stdoutFile.Write(out);
        out.clear();
    };
    DocumentComments* all = get(editor::ToHandle(session.Document()->Pdf()));
    int from = 1, to = INT32_MAX;
    if (pages) {
        // Cut to the document and turned round, as the dialogs do.
        const int count = std::max(1, all ? static_cast<int>(all->pageCount) : 1);
        from = std::min(pages->first, count);
        to = std::min(pages->last, count);
        if (from > to) std::swap(from, to);
    }
    PageLabels labels(session.App(), editor::ToHandle(session.Document()->Pdf()));
    session.OfferMarkedText();
    Listings listings(*session.Document()->Pdf(), from, to);
    const ReportWords words(session.App().Language());
    Context context{labels, *session.Document()->Pdf(), listings, words};
    if (markdown) {
        const std::string& file = operands.files[0];
        const std::string name =
            InlineMarkdown(file == "-" ? words.Text(IDS_REPORT_STANDARD_INPUT, u"standard input")
                                       : editor::Utf8ToUtf16(std::filesystem::path(file).filename().string()));
        out += "# " + words.Format(IDS_REPORT_TITLE_FORMAT, u"Comments on %s", name) + "\n";
    }
    bool any = false;
    for (int32_t p = 0; written && all && p < all->pageCount; ++p) {
        const PageComments& page = all->pages[p];
        if (page.pageIndex + 1 < from || page.pageIndex + 1 > to || !page.comments) continue;
        const std::vector<const ExportedComment*> comments = Ordered(*page.comments, sortBy);
        if (markdown && !comments.empty()) {
            // The page as its label names it, and its place in the file when that differs.
            const std::string number = std::to_string(page.pageIndex + 1);
            const std::string label = InlineMarkdown(labels.Of(page.pageIndex));
            out += "\n## " +
                   words.Format(IDS_REPORT_PAGE_FORMAT, u"Page %s",
                                label.empty() || label == number ? number : label + " (" + number + ")") +
                   "\n";
        }
        for (const ExportedComment* c : comments) {
            any = true;
            if (markdown) {
                out += "\n";
                WriteMarkdown(out, *c, "", 0, context);
            } else {
                JsonLine json(out);
                WriteComment(json, *c, std::nullopt, 0, context);
                json.EndLine();
            }
            if (out.size() >= kFlushSize) flush();
        }
    }
    if (markdown && !any) out += "\n" + editor::Utf16ToUtf8(words.Text(IDS_REPORT_NO_COMMENTS, u"No comments.")) + "\n";
    flush();
    written = written && stdoutFile.Commit();
    release(all);
    session.ShowNewWarnings();
    if (context.cut)
        Warning(operands.files[0] + ": replies nested more than " + std::to_string(kMaxDepth) +
                " deep are left out of the listing");
    if (written) return kExitOk;
    // A reader that went away ends the output quietly, as SIGPIPE would.
    if (stdoutFile.ErrorNumber() == EPIPE) return kExitBrokenPipe;
    OutputError("-", stdoutFile.Error());
    return kExitCannotWrite;
}

}  // namespace cli
