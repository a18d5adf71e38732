/*
 * Answers page-label questions for other modules through a function table published with the host.
 * The host enters through DocProcessPlugInMain, which hands out ConnectToHost; that stores the
 * host's function manager and sets Handshake, which registers ExportHfts and Unload. Both
 * published functions read labels through LabelRanges, which walks the document's number tree and
 * keeps the last result in a static cache. Every host operation goes through Call or CallVoid, so
 * an operation that is not served yields a fallback value instead of a crash.
 */
#include "docprocess/docprocess_module.h"

#include <map>
#include <set>
#include <string>

#include "annotix/docprocess_hft.h"
#include "annotix/handshake.h"
#include "annotix/host_catalog.h"
#include "annotix/version.h"
#include "docprocess/page_label_format.h"

namespace editor::docprocess {
namespace {

namespace cat = annotix_sdk::catalog;

constexpr const char* kSdkVersionText = ANNOTIX_VERSION_TEXT;
// Entries 0 to 7; only 1 and 7 are set.
constexpr int32_t kEntryCount = 8;
// A number tree deeper than this is taken as broken.
constexpr int kMaxTreeDepth = 64;

// Set by ConnectToHost and cleared by Unload. While it is null, every Call returns its fallback
// and CallVoid does nothing.
HFTManager* gManager = nullptr;
uint64_t gPluginId = 0;

// Null once the host stops serving this module (or never did).
template <typename Op>
typename Op::Fn Host() {
    // The entry is looked up on each call and not kept, so clearing gManager takes effect at once.
    // The cast relies on Op::Fn matching the function that the host has at that table and entry.
    if (gManager == nullptr || gManager->GetEntry == nullptr) return nullptr;
    return reinterpret_cast<typename Op::Fn>(gManager->GetEntry(gManager, Op::table, Op::entry, gPluginId));
}

// Calls the operation, or gives `fallback` when it is not served.
template <typename Op, typename R, typename... Args>
R Call(R fallback, Args... args) {
    // R is deduced from the fallback as well as used for the result, which is why callers spell
    // out types such as int32_t{0} and PDObj{nullptr}.
    auto fn = Host<Op>();
    return fn != nullptr ? fn(args...) : fallback;
}

template <typename Op, typename... Args>
void CallVoid(Args... args) {
    if (auto fn = Host<Op>()) fn(args...);
}

// The host fills a string handle made here; its characters are copied before the handle is freed,
// because the pointer belongs to the handle. A missing string or operation gives empty text.
std::u16string TextOf(PDObj dict, const char* key) {
    WStr s = Call<cat::WStrNew>(WStr{nullptr});
    if (s == nullptr) return {};
    CallVoid<cat::DictGetText>(dict, key, &s);
    const char16_t* chars = Call<cat::WStrGetChars>(static_cast<const char16_t*>(nullptr), s);
    std::u16string text = chars != nullptr ? chars : u"";
    CallVoid<cat::WStrFree>(s);
    return text;
}

// Works as TextOf does, with a byte string. LabelOf takes an empty name to mean that the range has
// no numbering style.
std::string NameOf(PDObj dict, const char* key) {
    BStr s = Call<cat::BStrNew>(BStr{nullptr});
    if (s == nullptr) return {};
    CallVoid<cat::DictGetName>(dict, key, &s);
    const char* chars = Call<cat::BStrGetText>(static_cast<const char*>(nullptr), s);
    std::string text = chars != nullptr ? chars : "";
    CallVoid<cat::BStrFree>(s);
    return text;
}

int32_t TypeOf(PDObj object) { return Call<cat::ObjGetType>(int32_t{0}, object); }
PDObj Direct(PDObj object) { return Call<cat::ObjGetDirect>(PDObj{nullptr}, object); }

// First page index of each label range -> its label dictionary.
using Ranges = std::map<int32_t, PDObj>;

// A node's Nums array holds alternating keys and values, and Kids holds further nodes. [0 A 4 B]
// records A for pages from index 0 and B from index 4. `seen` is shared by the whole walk, while
// `depth` limits nesting that has no object numbers to recognise.
void CollectRanges(PDObj node, int depth, std::set<uint32_t>& seen, Ranges& ranges) {
    if (depth > kMaxTreeDepth) return;
    if (PDObj nums = Call<cat::DictGetArray>(PDObj{nullptr}, node, "Nums")) {
        const int32_t count = Call<cat::ArrayGetCount>(int32_t{0}, nums);
        // Requiring i + 1 keeps the pair whole: with five elements, indexes 0 and 2 start pairs
        // and the last key is ignored.
        for (int32_t i = 0; i + 1 < count; i += 2) {
            PDObj key = Direct(Call<cat::ArrayGetElement>(PDObj{nullptr}, nums, i));
            PDObj value = Direct(Call<cat::ArrayGetElement>(PDObj{nullptr}, nums, i + 1));
            // A malformed pair is skipped and the remaining pairs still count.
            if (TypeOf(key) != annotix_sdk::kObjNumber || TypeOf(value) != annotix_sdk::kObjDictionary) continue;
            const float start = Call<cat::ArrayGetNumber>(0.0f, nums, i);
            // 2147483520 is the largest float below 2^31, so the cast to int32_t cannot overflow.
            // When a key occurs twice, the later value replaces the earlier one.
            if (start < 0 || start > 2147483520.0f) continue;
            ranges[static_cast<int32_t>(start)] = value;
        }
    }
    if (PDObj kids = Call<cat::DictGetArray>(PDObj{nullptr}, node, "Kids")) {
        const int32_t count = Call<cat::ArrayGetCount>(int32_t{0}, kids);
        for (int32_t i = 0; i < count; ++i) {
            PDObj element = Call<cat::ArrayGetElement>(PDObj{nullptr}, kids, i);
            // Only indirect kids can lead back up the tree.
            const uint32_t number = Call<cat::ObjGetObjNum>(uint32_t{0}, element);
            // Numbers stay in the set after the visit, so a kid reached from two parents is read
            // once. Direct kids have number 0 and are bounded by the depth limit.
            if (number != 0 && !seen.insert(number).second) continue;
            PDObj kid = Direct(element);
            if (TypeOf(kid) == annotix_sdk::kObjDictionary) CollectRanges(kid, depth + 1, seen, ranges);
        }
    }
}

// What a range's dictionary says, read once.
struct LabelRange {
    std::u16string prefix;  // /P
    std::string style;      // /S
    int64_t start = 1;      // /St
};

// The label ranges of the document asked about last, by their first page
// index. A CSV export asks for every page in turn; reading the whole tree
// again for each made a document of many pages and ranges cost their
// product. The ranges are held as read, never as handles, and are read
// again when the document, its tree, the tree's arrays or the page count
// are not the ones they were read from.
struct LabelCache {
    // In the stored copy these handles serve only for comparison and are never passed to the host
    // again.
    PDDoc doc = nullptr;
    PDObj tree = nullptr;
    PDObj nums = nullptr;
    PDObj kids = nullptr;
    int32_t numsCount = 0;
    int32_t kidsCount = 0;
    int32_t pages = 0;
    std::map<int32_t, LabelRange> ranges;

    // `ranges` is left out because the caller compares before it has read any.
    bool Holds(const LabelCache& other) const {
        return doc == other.doc && tree == other.tree && nums == other.nums && kids == other.kids &&
               numsCount == other.numsCount && kidsCount == other.kidsCount && pages == other.pages;
    }
};

const std::map<int32_t, LabelRange>& LabelRanges(PDDoc doc) {
    // Allocated once and never destroyed, so no destructor runs at exit. There is one entry:
    // switching between two documents reads the tree again each time, and a returned reference is
    // good only until the next call that refills it.
    static LabelCache* last = new LabelCache;
    LabelCache now;
    now.doc = doc;
    now.pages = Call<cat::PDDocGetPageCount>(int32_t{0}, doc);
    PDObj root = Call<cat::PDDocGetRoot>(PDObj{nullptr}, doc);
    now.tree = root != nullptr ? Call<cat::DictGetDict>(PDObj{nullptr}, root, "PageLabels") : nullptr;
    if (now.tree != nullptr) {
        now.nums = Call<cat::DictGetArray>(PDObj{nullptr}, now.tree, "Nums");
        now.kids = Call<cat::DictGetArray>(PDObj{nullptr}, now.tree, "Kids");
        now.numsCount = Call<cat::ArrayGetCount>(int32_t{0}, now.nums);
        now.kidsCount = Call<cat::ArrayGetCount>(int32_t{0}, now.kids);
    }
    if (last->Holds(now)) return last->ranges;
    // Everything is read into `now` before it replaces the entry, so an exception on the way
    // leaves the old entry whole. A document without a tree is cached too, with no ranges.
    if (now.tree != nullptr) {
        Ranges found;
        std::set<uint32_t> seen;
        CollectRanges(now.tree, 0, seen, found);
        for (const auto& [first, dict] : found) {
            LabelRange& range = now.ranges[first];
            range.prefix = TextOf(dict, "P");
            range.style = NameOf(dict, "S");
            range.start = Call<cat::DictGetIntegerOr>(int32_t{1}, dict, "St", int32_t{1});
            // A missing /St counts as 1, and a smaller value is raised to 1, so numbers passed to
            // the formatter start at 1 or above.
            if (range.start < 1) range.start = 1;
        }
    }
    *last = std::move(now);
    return last->ranges;
}

std::u16string LabelOf(PDDoc doc, int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= Call<cat::PDDocGetPageCount>(int32_t{0}, doc)) return {};
    const std::map<int32_t, LabelRange>& ranges = LabelRanges(doc);
    // upper_bound finds the first range after the page, and the one before it applies. With ranges
    // at 0 (style r) and 4 (style D), both starting at 1, page index 2 gives "iii" and index 6
    // gives 1 + (6 - 4), "3".
    auto it = ranges.upper_bound(pageIndex);
    if (it == ranges.begin()) return {};  // before the first range: no label
    --it;
    const LabelRange& range = it->second;
    std::u16string label = range.prefix;
    // A range without a style labels its pages with the prefix alone. The sum is 64-bit, so a
    // large /St cannot overflow it.
    if (!range.style.empty()) label += FormatPageNumber(range.style, range.start + (pageIndex - it->first));
    return label;
}

// Entry 1.
void GetPageLabel(PDDoc doc, int32_t pageIndex, WStr* label) {
    // No exception may cross into the host, so all are swallowed here. A null *label receives a
    // new string; otherwise the caller's string is overwritten, with empty text when the page has
    // no label.
    try {
        if (label == nullptr) return;
        const std::u16string text = LabelOf(doc, pageIndex);
        const auto length = static_cast<int32_t>(text.size());
        if (*label == nullptr) *label = Call<cat::WStrNewFromBuffer>(WStr{nullptr}, text.c_str(), length);
        else CallVoid<cat::WStrSetFromBuffer>(*label, text.c_str(), length);
    } catch (...) {}
}

// Entry 7: a /PageLabels tree without a single range labels nothing either.
bool HasNoPageLabels(PDDoc doc) {
    try {
        return LabelRanges(doc).empty();
    } catch (...) {
        return true;
    }
}

// The table must exist and be registered before its entries are set, and any step that fails makes
// the export fail.
bool ExportHfts() {
    HFT table = Call<cat::HftNew>(HFT{nullptr}, kEntryCount);
    if (table == nullptr) return false;
    if (Call<cat::HftRegister>(int32_t{0}, annotix_sdk::kDocProcessHftName, annotix_sdk::kDocProcessHftVersion,
                               table) == 0)
        return false;
    // Assigning to the typed pointers lets the compiler check the signatures before
    // reinterpret_cast erases them.
    const DocProcessGetPageLabelProc label = &GetPageLabel;
    const DocProcessHasNoPageLabelsProc none = &HasNoPageLabels;
    return Call<cat::HftSetEntry>(int32_t{0}, table, annotix_sdk::kDocProcessEntryPageLabel,
                                  reinterpret_cast<HostProc>(label)) != 0 &&
           Call<cat::HftSetEntry>(int32_t{0}, table, annotix_sdk::kDocProcessEntryHasNoPageLabels,
                                  reinterpret_cast<HostProc>(none)) != 0;
}

// The host takes the table back itself.
bool Unload() {
    gManager = nullptr;
    gPluginId = 0;
    return true;
}

// Second step of the connection, called through the callback set in ConnectToHost. Refusing
// another version comes first, since the layout of `data` is tied to it.
bool Handshake(uint32_t version, PluginHandshakeData* data) {
    if (version != annotix_sdk::kHandshakeVersion || data == nullptr) return false;
    data->RegisterNames(data->hostContext, annotix_sdk::kDocProcessModuleName, u"Page labels");
    data->RegisterExportHftsProc(data->hostContext, &ExportHfts);
    data->RegisterUnloadProc(data->hostContext, &Unload);
    return true;
}

// First step. The manager and plug-in id are stored here because every later host call needs both.
bool ConnectToHost(uint32_t version, HostHandshakeData* data) {
    if (version != annotix_sdk::kHandshakeVersion || data == nullptr || data->hftManager == nullptr) return false;
    gManager = data->hftManager;
    gPluginId = data->pluginId;
    data->SetHandshakeCallback(data->hostContext, &Handshake);
    data->SetSdkVersion(data->hostContext, annotix_sdk::kSdkVersion);
    data->SetSdkVersionText(data->hostContext, kSdkVersionText);
    return true;
}

}  // namespace

// Only hands out the version and the function to call next; nothing is connected yet.
bool DocProcessPlugInMain(uint32_t* handshakeVersion, void** handshakeFunction) {
    if (handshakeVersion == nullptr || handshakeFunction == nullptr) return false;
    *handshakeVersion = annotix_sdk::kHandshakeVersion;
    const ConnectToHostProc connect = &ConnectToHost;
    *handshakeFunction = reinterpret_cast<void*>(connect);
    return true;
}

const char* DocProcessSdkVersion() { return kSdkVersionText; }

}  // namespace editor::docprocess
