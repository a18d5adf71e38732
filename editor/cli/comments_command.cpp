#include "cli/comments_command.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "annotix/docprocess_hft.h"
#include "annotix/extension_hft.h"
#include "app/marked_text.h"
#include "app/sibling_modules.h"
#include "cli/json.h"
#include "cli/session.h"
#include "pdf/object_table.h"
#include "pdf/pdf_handles.h"
#include "text/host_strings.h"

namespace cli {
namespace {

// Deeper reply chains than this are cut (the module bounds them too).
constexpr int kMaxDepth = 256;

const char* const kKinds[] = {"Text",      "FreeText",  "Line",     "Square", "Circle",    "Polygon",
                              "PolyLine",  "Highlight", "Underline", "Squiggly", "StrikeOut", "Stamp",
                              "Caret",     "Ink",       "FileAttachment", "Projection"};

// Valid while the module's result is held.
std::u16string_view TextOf(WStr handle) {
    const std::u16string* text = handle ? editor::WideStringOf(handle) : nullptr;
    return text ? std::u16string_view(*text) : std::u16string_view();
}

// "#RRGGBB" of a COLORREF, red in the low byte.
std::string_view ColourText(int32_t colorref, char (&hex)[7]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t c = static_cast<uint32_t>(colorref);
    hex[0] = '#';
    for (int i = 0; i < 3; ++i) {
        const uint32_t channel = (c >> (8 * i)) & 0xFF;
        hex[1 + 2 * i] = kDigits[channel >> 4];
        hex[2 + 2 * i] = kDigits[channel & 0xF];
    }
    return std::string_view(hex, sizeof hex);
}

// Labels of pages as the editor's page-label module gives them: the
// module's records carry them only for its CSV export.
class PageLabels {
public:
    PageLabels(editor::Application& app, PDDoc doc) : doc_(doc) {
        using namespace annotix_sdk;
        const editor::SiblingModule* sibling = editor::FindSiblingModule(kDocProcessModuleName);
        if (sibling != nullptr && app.FindModule(kDocProcessModuleName) == nullptr)
            app.LoadModule(sibling->plugInMain, sibling->sdkVersion, sibling->internalName);
        if (editor::HftTable* table = app.Hfts().Find(kDocProcessHftName, kDocProcessHftVersion))
            label_ = reinterpret_cast<DocProcessGetPageLabelProc>(table->Get(kDocProcessEntryPageLabel));
    }
    ~PageLabels() { editor::FreeWideString(text_); }
    PageLabels(const PageLabels&) = delete;
    PageLabels& operator=(const PageLabels&) = delete;

    std::u16string_view Of(int32_t pageIndex) {
        auto known = labels_.find(pageIndex);
        if (known != labels_.end()) return known->second;
        std::u16string label;
        if (label_ != nullptr) {
            label_(doc_, pageIndex, &text_);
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

struct Context {
    PageLabels& labels;
    editor::PdfDocument& doc;
};

void WriteComment(JsonLine& json, const ExportedComment& c, bool topLevel, int depth, Context& context) {
    PageLabels& labels = context.labels;
    json.BeginObject();
    json.Integer("page", c.pageIndex + 1);
    const std::u16string_view label = TextOf(c.pageLabel);
    json.Text("pageLabel", label.empty() ? labels.Of(c.pageIndex) : label);
    json.Text("kind", std::string_view(c.type >= 0 && c.type < 16 ? kKinds[c.type] : "Unknown"));
    json.Text("subtype", TextOf(c.subtypeName));
    json.Text("author", TextOf(c.author));
    json.Text("subject", TextOf(c.subject));
    json.Text("modified", TextOf(c.modDate));
    json.Text("created", TextOf(c.creationDate));
    json.Text("contents", TextOf(c.contents));
    if (MarksText(c.type))
        json.Text("markedText",
                  editor::MarkedTextOf(context.doc, c.pageIndex, editor::objects::Live(c.annotDict)).value_or(u""));
    json.Text("label", TextOf(c.label));
    json.Text("layer", TextOf(c.layerName));
    if (topLevel) {
        // Stored as left, right, top, bottom; shown in PDF order.
        json.BeginArray("rect").Number(c.rect[0]).Number(c.rect[3]).Number(c.rect[1]).Number(c.rect[2]).EndArray();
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
    const auto writeList = [&](const char* key, ExportedComment** items, int32_t count) {
        json.BeginArray(key);
        if (depth < kMaxDepth)
            for (int32_t i = 0; items && i < count; ++i)
                if (items[i]) WriteComment(json, *items[i], false, depth + 1, context);
        json.EndArray();
    };
    writeList("replies", c.replies, c.replyCount);
    writeList("reviewStates", c.reviewStates, c.reviewStateCount);
    json.EndObject();
}

// "N" or "N-M", 1-based and ascending.
bool ParsePages(const std::string& text, int& from, int& to) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterFrom, ec] = std::from_chars(begin, end, from);
    if (ec != std::errc() || from < 1) return false;
    if (afterFrom == end) {
        to = from;
        return true;
    }
    if (*afterFrom != '-') return false;
    auto [afterTo, ec2] = std::from_chars(afterFrom + 1, end, to);
    return ec2 == std::errc() && afterTo == end && to >= from;
}

}  // namespace

int RunComments(const Arguments& args) {
    CommandOperands operands = ParseCommandOperands(args.operands, {"--pages"});
    if (!operands.error.empty()) return UsageError("comments: " + operands.error);
    if (operands.files.size() != 1) return UsageError("comments takes one PDF file");
    int from = 1, to = INT32_MAX;
    if (auto pages = operands.options.find("--pages"); pages != operands.options.end() &&
                                                       !ParsePages(pages->second, from, to))
        return UsageError("--pages takes FROM-TO or N, 1-based, for example 2-5");

    Session session(args);
    if (auto failed = session.LoadModule()) return *failed;
    if (auto failed = session.OpenDocument(operands.files[0])) return *failed;

    editor::HftTable* table =
        session.App().Hfts().Find(annotix_sdk::kExtensionHftName, annotix_sdk::kExtensionHftVersion);
    auto get = table ? reinterpret_cast<GetDocumentCommentsProc>(table->Get(annotix_sdk::kEntryGetDocumentComments))
                     : nullptr;
    auto release = table ? reinterpret_cast<FreeDocumentCommentsProc>(
                               table->Get(annotix_sdk::kEntryFreeDocumentComments))
                         : nullptr;
    if (!get || !release) {
        Error("the comment module offers no comment table");
        return kExitModule;
    }

    // Lines are gathered and written in large pieces.
    constexpr std::size_t kFlushSize = 1 << 16;
    std::string out;
    out.reserve(2 * kFlushSize);
    const auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    DocumentComments* all = get(editor::ToHandle(session.Document()->Pdf()));
    PageLabels labels(session.App(), editor::ToHandle(session.Document()->Pdf()));
    session.OfferMarkedText();
    Context context{labels, *session.Document()->Pdf()};
    for (int32_t p = 0; all && p < all->pageCount; ++p) {
        const PageComments& page = all->pages[p];
        if (page.pageIndex + 1 < from || page.pageIndex + 1 > to || !page.comments) continue;
        for (int32_t i = 0; i < page.comments->count; ++i) {
            if (!page.comments->items[i]) continue;
            JsonLine json(out);
            WriteComment(json, *page.comments->items[i], true, 0, context);
            json.EndLine();
            if (out.size() >= kFlushSize) flush();
        }
    }
    flush();
    release(all);
    std::fflush(stdout);
    session.ShowNewWarnings();
    return kExitOk;
}

}  // namespace cli
