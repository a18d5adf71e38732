#include "model/comment_collect.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annotix/docprocess_hft.h"
#include "host/host_strings.h"
#include "host/module_strings.h"
#include "model/date_text.h"
#include "model/measurement.h"
#include "model/rich_text.h"
#include "host/module_state.h"
#include "model/summary_options.h"

namespace annotix {
namespace {

using host::ScopedBStr;
using host::ScopedWStr;

bool NameIs(PDObj dict, const char* key, const char* value) {
    auto name = ScopedBStr::New();
    host::DictGetName(dict, key, name.out());
    return host::BStrEqual(name.get(), value) != 0;
}

// Starts from zeros, so a rectangle the host does not fill reads as four zeros.
FloatRect ReadRect(PDObj dict, const char* key) {
    FloatRect r{};
    host::DictGetRect(&r, dict, key);
    return r;
}

// RD insets: left, bottom, right, top.
void ReadInsets(PDObj dict, float insets[4]) {
    PDObj rd = host::DictGetArray(dict, "RD");
    for (int32_t i = 0; i < 4; ++i) insets[i] = rd ? host::ArrayGetNumber(rd, i) : 0.0f;
}

bool IsFreeTextCallout(PDObj dict) { return host::DictKeyExists(dict, "IT") && NameIs(dict, "IT", "FreeTextCallout"); }

std::u16string PageLabel(PDDoc doc, int32_t pageIndex) {
    HFT hft = GetModuleState().docProcessHft;
    if (!hft) return {};
    auto getLabel =
        reinterpret_cast<DocProcessGetPageLabelProc>(host::HftGetEntry(hft, annotix_sdk::kDocProcessEntryPageLabel));
    if (getLabel) {
        auto label = ScopedWStr::New();
        getLabel(doc, pageIndex, label.out());
        if (!host::WStrIsEmpty(label.get())) return label.Text();
    }
    auto hasNoLabels = reinterpret_cast<DocProcessHasNoPageLabelsProc>(
        host::HftGetEntry(hft, annotix_sdk::kDocProcessEntryHasNoPageLabels));
    if (hasNoLabels && hasNoLabels(doc)) return {};
    return Decimal(pageIndex + 1);
}

bool IsDimensionDict(PDObj dict) {
    if (!dict || !host::DictKeyExists(dict, "IT")) return false;
    for (const char* intent : {"LineDimension", "PolyLineDimension", "PolygonDimension", "CircleDimension"})
        if (NameIs(dict, "IT", intent)) return true;
    return false;
}

// The first line of a measurement's /Contents is its label, which the CSV
// export shows in a column of its own.
void SplitLabelLine(CommentRecord* record, PDObj dict) {
    std::u16string& contents = record->contents;
    if (!record->label.empty()) {
        if (contents.find(record->label) == 0 && contents.size() >= record->label.size() + 2)
            contents.erase(0, record->label.size() + 1);
        return;
    }
    const size_t lineFeed = contents.find(u'\n');
    if (lineFeed != std::u16string::npos && IsDimensionDict(dict)) {
        record->label = contents.substr(0, lineFeed);
        contents.erase(0, lineFeed + 1);
    }
}

// `text` is any host string, reused for every read: a new host string for
// each field would cost a registration and a release on the host's side.
std::u16string ReadText(ScopedWStr& text, PDObj dict, const char* key, bool isDate) {
    // The string still holds the field read before; without clearing, a key the host leaves
    // unwritten could pass for that earlier text.
    host::WStrClear(text.get());
    host::DictGetText(dict, key, text.out());
    const char16_t* chars = host::WStrGetChars(text.get());
    // Only a text that reads as "" can be empty; one that starts with a
    // zero is not.
    if (!(chars && *chars) && host::WStrIsEmpty(text.get())) return {};
    // Copied here because chars points into the shared host string, which the next read clears.
    const std::u16string value = chars ? chars : u"";
    return isDate ? PdfDateToDisplay(value) : value;
}

// An /OC that yields no dictionary counts as no layer, just like a missing key.
std::u16string ReadLayerName(ScopedWStr& text, PDObj dict) {
    if (!host::DictKeyExists(dict, "OC")) return {};
    PDObj oc = host::ObjGetDict(host::DictGetElement(dict, "OC"));
    return oc ? ReadText(text, oc, "Name", false) : std::u16string();
}

// The bounds of every point of the strokes; zeros without any.
FloatRect InkBounds(PDObj dict) {
    FloatRect box{};
    bool first = true;
    PDObj paths = host::DictGetArray(dict, "InkList");
    const int32_t count = paths ? host::ArrayGetCount(paths) : 0;
    for (int32_t i = 0; i < count; ++i) {
        PDObj path = host::ArrayGetArray(paths, i);
        const int32_t numbers = path ? host::ArrayGetCount(path) : 0;
        for (int32_t k = 0; k + 1 < numbers; k += 2) {
            const float x = host::ArrayGetNumber(path, k);
            const float y = host::ArrayGetNumber(path, k + 1);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            if (first) {
                box = {x, y, x, y};
                first = false;
                continue;
            }
            box = {std::fmin(box.left, x), std::fmin(box.bottom, y), std::fmax(box.right, x), std::fmax(box.top, y)};
        }
    }
    return box;
}

// /Rect as stored; an Ink annotation without one is where its strokes are.
FloatRect ReadCommentRect(PDObj dict, CommentType type) {
    if (type == kCommentInk && !host::DictKeyExists(dict, "Rect")) return InkBounds(dict);
    return ReadRect(dict, "Rect");
}

// The record's order is left, right, top, bottom, unlike FloatRect's left, bottom, right, top. The
// angle is tested as stored: 360 is not 0, so it takes the second path, where GetRotatedAnnotBox
// hands /Rect back and rotation keeps 360.
void ComputeRect(CommentRecord* record, PDObj dict, const FloatRect& stored) {
    const int32_t angle = GetAnnotRotation(dict);
    if (angle == 0) {
        record->rect[0] = stored.left;
        record->rect[1] = stored.right;
        record->rect[2] = stored.top;
        record->rect[3] = stored.bottom;
        return;
    }
    FloatRect box = GetRotatedAnnotBox(dict);
    if (IsFreeTextCallout(dict) && host::DictKeyExists(dict, "RD")) {
        float rd[4];
        ReadInsets(dict, rd);
        // Each edge moves inwards: a box of 0, 0, 100, 50 with insets 10, 5, 10, 5 becomes 10, 5,
        // 90, 45. Insets wider than the box push left past right, hence the call to RectNormalize.
        box = {box.left + rd[0], box.bottom + rd[1], box.right - rd[2], box.top - rd[3]};
        host::RectNormalize(&box);
    }
    record->storedRectTop = stored.top;
    record->rotation = angle;
    record->rect[0] = box.left;
    record->rect[1] = box.right;
    record->rect[2] = box.top;
    record->rect[3] = box.bottom;
}

// All the conditions must hold: a mark without /IRT answers nothing, and another State such as
// "Unmarked" does not count.
bool IsCheckMark(PDObj dict) {
    return host::DictKeyExists(dict, "IRT") && host::DictKeyExists(dict, "State") &&
           NameIs(dict, "StateModel", "Marked") && NameIs(dict, "State", "Marked");
}

// A state of the check-mark model, whichever way it is set.
bool IsMarkState(PDObj dict) {
    return host::DictKeyExists(dict, "IRT") && host::DictKeyExists(dict, "State") &&
           NameIs(dict, "StateModel", "Marked");
}

// Whether the latest check-mark state of the annotation itself is "Marked":
// later by "M", then later on the page. The other replies are not looked at.
bool LatestMarkIsSet(Annot annot, ScopedWStr& text) {
    const int32_t replies = host::AnnotCountReplies(annot);
    bool found = false, marked = false;
    int64_t latest = INT64_MIN;
    for (int32_t i = 0; i < replies; ++i) {
        Annot reply = host::AnnotGetReply(annot, i);
        PDObj dict = reply ? host::AnnotGetDict(reply) : nullptr;
        if (!dict || !IsMarkState(dict)) continue;
        host::WStrClear(text.get());
        host::DictGetText(dict, "M", text.out());
        const int64_t date = PdfDateSortKey(text.Text());
        if (found && date < latest) continue;
        found = true;
        latest = date;
        marked = NameIs(dict, "State", "Marked");
    }
    return marked;
}

// Whether annotations are checked: by their own latest check-mark state or
// through their replies, depth first. What one annotation gives is kept, so
// a page is searched once however deep its threads are.
class CheckMarks {
public:
    CheckMarks() : text_(ScopedWStr::New()) {}

    bool Checked(Annot annot) {
        PDObj dict = annot ? host::AnnotGetDict(annot) : nullptr;
        if (!dict) return false;
        if (IsCheckMark(dict)) return true;
        if (auto known = known_.find(dict); known != known_.end()) return known->second;
        // Without recursion; an annotation taken up again before it is done (a
        // loop of replies) counts as not checked there.
        std::vector<Step> pending;
        Push(pending, annot, dict);
        while (!pending.empty()) {
            Step& top = pending.back();
            if (top.checked || top.next >= top.count) {
                const bool checked = top.checked;
                known_[top.dict] = checked;
                pending.pop_back();
                if (!pending.empty()) pending.back().checked = pending.back().checked || checked;
                continue;
            }
            Annot reply = host::AnnotGetReply(top.annot, top.next++);
            PDObj replyDict = reply ? host::AnnotGetDict(reply) : nullptr;
            // Check-mark states count only through the latest of those of
            // the annotation they answer.
            if (!replyDict || IsMarkState(replyDict)) continue;
            if (auto known = known_.find(replyDict); known != known_.end()) {
                top.checked = top.checked || known->second;
                continue;
            }
            Push(pending, reply, replyDict);
        }
        return known_[dict];
    }

private:
    struct Step {
        Annot annot;
        PDObj dict;
        int32_t next;
        int32_t count;
        bool checked;
    };

    void Push(std::vector<Step>& pending, Annot annot, PDObj dict) {
        known_[dict] = false;
        pending.push_back({annot, dict, 0, host::AnnotCountReplies(annot), LatestMarkIsSet(annot, text_)});
    }

    ScopedWStr text_;
    std::unordered_map<PDObj, bool> known_;
};

// The fields every record has.
void ReadCommonFields(CommentRecord* record, PDObj dict, CommentType type, ScopedWStr& text) {
    record->annotDict = dict;
    record->type = type;
    // The subtype matched the name of its kind byte for byte.
    record->subtypeName = CommentTypeName(type);
    record->author = ReadText(text, dict, "T", false);
    record->subject = ReadText(text, dict, "Subj", false);
    record->contents = ReadText(text, dict, "Contents", false);
    // Some tools keep the text in the rich text alone; viewers show it.
    if (record->contents.empty()) record->contents = ReadRichTextPlain(dict, text);
    record->modDate = ReadText(text, dict, "M", true);
    record->textColor = GetTextColor(dict);
}

// `rect`: the annotation's /Rect when it has been read. `annot` is null for
// a comment read from another page: its check marks are not listed on this
// page, and its position is not on it.
void FillCsvFields(CommentRecord* record, Annot annot, PDObj dict, const PageGeometry& page, const FloatRect* rect,
                   int32_t pageIndex, const std::u16string& pageLabel, ScopedWStr& text, CheckMarks& marks) {
    record->pageIndex = pageIndex;
    record->pageLabel = pageLabel;
    record->creationDate = ReadText(text, dict, "CreationDate", true);
    record->label = ReadText(text, dict, "Label", false);
    SplitLabelLine(record, dict);
    record->layerName = ReadLayerName(text, dict);
    record->attachments = host::DictKeyExists(dict, "Attachments") ? u"Yes" : u"No";
    // Bit 8 of /F: the annotation is locked.
    record->lockState = (GetAnnotFlags(dict) & 0x80) ? u"Locked" : u"Unlocked";
    record->numCounts = host::DictGetIntegerOr(dict, "NumCounts", 0);
    ReadSlopeAndRiseDrop(record, dict, text);
    record->checkState = marks.Checked(annot) ? u"Checked" : u"Unchecked";
    if (annot) {
        ComputePositionBox(record, page, dict, rect);
    } else {
        record->hasPosition = false;
    }
}

CommentType TypeOf(PDObj dict) {
    auto subtype = ScopedBStr::New();
    host::DictGetName(dict, "Subtype", subtype.out());
    return CommentTypeFromSubtype(host::BStrGetText(subtype.get()), host::BStrGetLength(subtype.get()));
}

// What an annotation that a reply names must be to stand for its comment:
// of a comment kind, no check mark, and no member of a group.
bool IsCommentAnnotation(PDObj dict) {
    if (TypeOf(dict) == kCommentNone) return false;
    if (NameIs(dict, "StateModel", "Marked")) return false;
    if (!host::DictGetDict(dict, "IRT")) return true;
    auto rt = ScopedBStr::New();
    host::DictGetName(dict, "RT", rt.out());
    const std::string relation = rt.Text();
    return relation.empty() || relation == "R";
}

// Runs from the end down, so a removal shifts only entries already looked at.
void RemoveFrom(CommentList& list, const CommentRecord* record, INT_PTR from = 0) {
    for (INT_PTR i = list.GetSize() - 1; i >= from; --i)
        if (list.GetAt(i) == record) list.RemoveAt(i);
}

bool Contains(const CommentList& list, const CommentRecord* record) {
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list.GetAt(i) == record) return true;
    return false;
}

// The records of one page, keyed by annotation dictionary, with the
// links between them. It owns no record: each is reachable from `out`,
// from a parent, or is freed when it leaves.
class PageCollector {
public:
    // The list may already hold records of earlier pages. The size at this moment marks where this
    // page begins, and later removals do not reach below it, so the collector must be built before
    // the page adds anything.
    explicit PageCollector(CommentList* out) : out_(out), base_(out->GetSize()) {}

    // The record of the dictionary; null when none was made or it was dropped.
    CommentRecord* Find(PDObj dict) const {
        auto it = records_.find(dict);
        return it == records_.end() ? nullptr : it->second;
    }

    // Fills both maps together, since Drop has to find the dictionary from the record. A
    // dictionary whose record was dropped can come here again; its null entry is then replaced.
    CommentRecord* Enter(PDObj dict) {
        CommentRecord* record = NewCommentRecord();
        records_[dict] = record;
        dictOf_[record] = dict;
        return record;
    }

    // The record's own annotation was reached on the page.
    void MarkRead(CommentRecord* record) { unread_.erase(record); }
    bool WasRead(CommentRecord* record) const { return !unread_.count(record); }
    // Its rectangle is known: it was read without /IRT.
    void MarkPlaced(CommentRecord* record) { placed_.insert(record); }

    // A record with a parent, or one already at the top, is left alone, so that no record enters
    // the list twice.
    void AddTopLevel(CommentRecord* record) {
        if (record->parent || !topLevel_.insert(record).second) return;
        out_->Add(record);
    }

    // Links the record under the comment its /IRT names, making records for
    // the comments of the chain that are not read yet.
    void LinkUpwards(CommentRecord* record, PDObj parentDict, bool isReview) {
        // Linked before (the dictionary is listed twice): a second link would
        // put it in two lists.
        if (record->parent) return;
        CommentRecord* child = record;
        bool review = isReview;
        for (PDObj p = parentDict; p;) {
            if (CommentRecord* target = Find(p)) {
                // A chain of /IRT that comes back to itself: the record whose
                // link would close the loop stands at the top instead.
                if (WouldLoop(child, target)) AddTopLevel(child);
                else Link(child, target, review);
                return;
            }
            CommentRecord* placeholder = Enter(p);
            unread_.insert(placeholder);
            order_.push_back(placeholder);
            Link(child, placeholder, review);
            child = placeholder;
            // What a comment not read yet is, is not known: it answers as a
            // reply until its own annotation says otherwise.
            review = false;
            p = host::DictGetDict(p, "IRT");
            if (!p) AddTopLevel(placeholder);
        }
    }

    // A record already linked sits in the list its own state model names.
    void PlaceByState(CommentRecord* record, bool isReview) {
        CommentRecord* parent = record->parent;
        if (!parent) return;
        // A placeholder was linked as a reply before its state model was known. LinkUpwards
        // returns at once for a linked record, so the move to reviewStates has to happen here. A
        // record already in the right list keeps its position.
        CommentList& wrong = isReview ? parent->replies : parent->reviewStates;
        if (!Contains(wrong, record)) return;
        RemoveFrom(wrong, record);
        (isReview ? parent->reviewStates : parent->replies).Add(record);
    }

    // The annotation is no comment of its own: its record goes, with any
    // records already linked under it, and no entry refers to them again.
    // A record at the top leaves the page's list when all have gone
    // (RemoveGone): taking each out on its own searched the list again for
    // every one. One under another leaves its parent's list at once, which
    // frees what it holds when it goes too.
    void Drop(PDObj dict, CommentRecord* record, std::unordered_set<const void*>& gone) {
        if (CommentRecord* parent = record->parent) {
            RemoveFrom(parent->replies, record);
            RemoveFrom(parent->reviewStates, record);
        } else if (topLevel_.erase(record)) {
            gone.insert(record);
        }
        std::vector<CommentRecord*> pending{record};
        while (!pending.empty()) {
            CommentRecord* r = pending.back();
            pending.pop_back();
            Forget(r);
            for (const CommentList* list : {&r->replies, &r->reviewStates})
                for (INT_PTR i = 0; i < list->GetSize(); ++i)
                    if (auto* child = RecordAt(*list, i)) pending.push_back(child);
        }
        FreeCommentRecord(record);
        records_[dict] = nullptr;
    }

    // A member of a group (/RT other than R) is no comment of its own. What
    // answers it answers the group's comment, whether it was read before
    // the member or after: the member stands under that comment until the
    // page is done and then leaves its replies there.
    void Ungroup(CommentRecord* record, PDObj parentDict) {
        LinkUpwards(record, parentDict, false);
        grouped_.push_back(record);
    }

    // What the page walk left open: comments that replies of this page
    // answer but whose annotations were not read here, and the rectangles
    // of records that came to the top without being read as top-level ones.
    // `fill` (record, dictionary, whether a record read under it is checked)
    // reads a record from its dictionary. Linear in the page's records.
    template <typename Fill>
    void Finish(Fill fill) {
        // An annotation that is no comment leaves its replies to its own
        // parent, or at the top.
        for (CommentRecord* r : order_)
            if (unread_.count(r) && !IsCommentAnnotation(dictOf_.at(r))) Dissolve(r);
        for (CommentRecord* r : grouped_) Dissolve(r);
        RemoveDissolved();

        const Below below = Survey();
        std::unordered_set<const void*> gone;  // from the top
        for (CommentRecord* r : order_) {
            // Nothing of this page is left under it.
            if (unread_.count(r) && !below.firstRead.count(r)) Drop(dictOf_.at(r), r, gone);
        }
        RemoveGone(gone);
        std::unordered_set<CommentRecord*> reviews;
        for (CommentRecord* r : order_) {
            if (!unread_.count(r)) continue;
            PDObj dict = dictOf_.at(r);
            r->fromOtherPage = true;
            fill(r, dict, below.checked.count(r) != 0);
            r->annotIndex = below.firstRead.at(r)->annotIndex;
            // Made as a reply; a review state goes where review states go.
            if (r->parent && NameIs(dict, "StateModel", "Review")) reviews.insert(r);
        }
        MoveToReviewStates(reviews);
        for (INT_PTR i = base_; i < out_->GetSize(); ++i) {
            CommentRecord* r = RecordAt(*out_, i);
            if (!r || placed_.count(r)) continue;
            auto first = below.firstRead.find(r);
            const CommentRecord* place = !r->fromOtherPage                ? r
                                         : first != below.firstRead.end() ? first->second
                                                                          : nullptr;
            r->placedBy = r->fromOtherPage ? place : nullptr;
            if (place) ComputeRect(r, place->annotDict, ReadCommentRect(place->annotDict, place->type));
        }
    }

private:
    void Link(CommentRecord* child, CommentRecord* parent, bool isReview) {
        if (topLevel_.erase(child)) RemoveFrom(*out_, child, base_);
        // The child heads its tree (it had no parent): the trees join.
        above_[child] = parent;
        child->parent = parent;
        (isReview ? parent->reviewStates : parent->replies).Add(child);
    }

    // The page's part of `out_` loses the records that went from it (compared
    // by address only: they are freed).
    void RemoveGone(const std::unordered_set<const void*>& gone) {
        if (gone.empty()) return;
        INT_PTR kept = base_;
        for (INT_PTR i = base_; i < out_->GetSize(); ++i)
            if (!gone.count(out_->GetAt(i))) out_->SetAt(kept++, out_->GetAt(i));
        out_->SetSize(kept);
    }

    void Forget(CommentRecord* record) {
        auto it = dictOf_.find(record);
        if (it != dictOf_.end()) {
            records_[it->second] = nullptr;
            dictOf_.erase(it);
        }
        unread_.erase(record);
    }

    // The record goes; what answers it moves up to its parent, or takes its
    // place at the top. It leaves the lists that hold it in RemoveDissolved.
    void Dissolve(CommentRecord* record) {
        CommentRecord* parent = record->parent;
        if (parent) {
            touched_.insert(&parent->replies);
            touched_.insert(&parent->reviewStates);
        }
        std::vector<CommentRecord*>& moved = movedUp_[record];
        for (CommentList* list : {&record->replies, &record->reviewStates}) {
            const bool review = list == &record->reviewStates;
            for (INT_PTR i = 0; i < list->GetSize(); ++i) {
                CommentRecord* child = RecordAt(*list, i);
                if (!child) continue;
                child->parent = parent;
                if (parent) {
                    (review ? parent->reviewStates : parent->replies).Add(child);
                } else {
                    topLevel_.insert(child);
                    moved.push_back(child);
                }
            }
            list->RemoveAll();
        }
        if (!parent) topLevel_.erase(record);
        Forget(record);
    }

    void RemoveDissolved() {
        if (movedUp_.empty()) return;
        const auto dissolved = [&](void* p) { return movedUp_.count(static_cast<CommentRecord*>(p)) != 0; };
        for (CommentList* list : touched_) {
            INT_PTR kept = 0;
            for (INT_PTR i = 0; i < list->GetSize(); ++i)
                if (!dissolved(list->GetAt(i))) list->SetAt(kept++, list->GetAt(i));
            list->SetSize(kept);
        }
        // At the top, what answered a dissolved record takes its place.
        std::vector<void*> top;
        for (INT_PTR i = base_; i < out_->GetSize(); ++i) {
            std::vector<void*> pending{out_->GetAt(i)};
            while (!pending.empty()) {
                void* p = pending.back();
                pending.pop_back();
                auto it = movedUp_.find(static_cast<CommentRecord*>(p));
                if (it == movedUp_.end()) {
                    top.push_back(p);
                    continue;
                }
                for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) pending.push_back(*c);
            }
        }
        out_->SetSize(base_);
        for (void* p : top) out_->Add(p);
        for (auto& [record, moved] : movedUp_) {
            topLevel_.erase(record);
            delete record;
        }
        movedUp_.clear();
        touched_.clear();
    }

    struct Below {
        // The first record read on this page under each record, replies
        // before review states, depth first; none when nothing was read.
        std::unordered_map<const CommentRecord*, const CommentRecord*> firstRead;
        // Records under which a record read on this page is checked.
        std::unordered_set<const CommentRecord*> checked;
    };

    // One walk over the page's trees, children before their parent.
    Below Survey() const {
        Below below;
        struct Step {
            const CommentRecord* record;
            bool childrenDone;
        };
        std::vector<Step> pending;
        std::unordered_set<const CommentRecord*> seen;
        for (INT_PTR i = out_->GetSize() - 1; i >= base_; --i)
            if (const CommentRecord* r = RecordAt(*out_, i)) pending.push_back({r, false});
        while (!pending.empty()) {
            const Step step = pending.back();
            pending.pop_back();
            const CommentRecord* r = step.record;
            if (!step.childrenDone) {
                if (!seen.insert(r).second) continue;
                pending.push_back({r, true});
                for (const CommentList* list : {&r->reviewStates, &r->replies})
                    for (INT_PTR i = list->GetSize() - 1; i >= 0; --i)
                        if (const CommentRecord* child = RecordAt(*list, i)) pending.push_back({child, false});
                continue;
            }
            const CommentRecord* first = nullptr;
            bool checked = false;
            for (const CommentList* list : {&r->replies, &r->reviewStates})
                for (INT_PTR i = 0; i < list->GetSize(); ++i) {
                    const CommentRecord* child = RecordAt(*list, i);
                    if (!child) continue;
                    const bool read = !unread_.count(const_cast<CommentRecord*>(child));
                    auto below_child = below.firstRead.find(child);
                    if (!first)
                        first = read ? child : below_child != below.firstRead.end() ? below_child->second : nullptr;
                    checked = checked || (read && child->checkState == u"Checked") || below.checked.count(child);
                }
            if (first) below.firstRead[r] = first;
            if (checked) below.checked.insert(r);
        }
        return below;
    }

    // Placeholders are made as replies; these are review states.
    void MoveToReviewStates(const std::unordered_set<CommentRecord*>& reviews) {
        if (reviews.empty()) return;
        std::unordered_set<CommentRecord*> parents;
        for (CommentRecord* r : reviews) parents.insert(r->parent);
        for (CommentRecord* parent : parents) {
            INT_PTR kept = 0;
            for (INT_PTR i = 0; i < parent->replies.GetSize(); ++i) {
                auto* child = static_cast<CommentRecord*>(parent->replies.GetAt(i));
                if (reviews.count(child)) parent->reviewStates.Add(child);
                else parent->replies.SetAt(kept++, child);
            }
            parent->replies.SetSize(kept);
        }
    }

    // Whether linking the child, which heads its tree, under the target
    // would close a loop: whether the target's tree is the child's. The
    // head is found through `above_`, shortened on the way, not by walking
    // up the parents: a file listing a long chain of replies every other
    // one, top down, walked the chain for each of them.
    bool WouldLoop(const CommentRecord* child, const CommentRecord* target) {
        if (child == target) return true;
        // Only a record with replies can be above the target.
        if (child->replies.IsEmpty() && child->reviewStates.IsEmpty()) return false;
        return HeadOf(target) == child;
    }

    const CommentRecord* HeadOf(const CommentRecord* record) {
        const CommentRecord* head = record;
        for (auto it = above_.find(head); it != above_.end(); it = above_.find(head)) head = it->second;
        while (record != head) {
            auto it = above_.find(record);
            record = it->second;
            it->second = head;
        }
        return head;
    }

    CommentList* out_;
    INT_PTR base_;
    std::map<PDObj, CommentRecord*> records_;
    std::unordered_map<CommentRecord*, PDObj> dictOf_;
    std::unordered_set<CommentRecord*> topLevel_;  // added to out_ by this page
    std::unordered_set<CommentRecord*> unread_;    // placeholders whose annotation was not reached
    std::unordered_set<CommentRecord*> placed_;    // top-level records whose rect is computed
    std::vector<CommentRecord*> order_;            // placeholders as they were made
    std::vector<CommentRecord*> grouped_;          // group members read on this page
    // Towards the head of each record's tree while the page is walked, when
    // links are only ever added (records linked under another one).
    std::unordered_map<const CommentRecord*, const CommentRecord*> above_;
    // Dissolved records, with what moved from them to the top.
    std::unordered_map<CommentRecord*, std::vector<CommentRecord*>> movedUp_;
    std::unordered_set<CommentList*> touched_;  // lists that hold dissolved records
};

// Judges top-level records only: a reply stays or goes with its parent, whatever its own type. The
// whole list is covered, earlier pages included, from the end down so that a removal does not
// shift entries still to be checked. A placeholder whose own annotation never filled it is judged
// by its default type, kCommentText.
void ApplyTypeFilter(CommentList* out, const SummaryOptions* options) {
    if (!options || options->commentTypeFilter == kCommentAll) return;
    for (INT_PTR i = out->GetSize() - 1; i >= 0; --i) {
        CommentRecord* record = RecordAt(*out, i);
        if (record && record->type != options->commentTypeFilter) {
            FreeCommentRecord(record);
            out->RemoveAt(i);
        }
    }
}

}  // namespace

// The angle comes back as stored, neither reduced nor checked: 450 stays 450, and
// GetRotatedAnnotBox takes the remainder itself.
int32_t GetAnnotRotation(PDObj dict) {
    for (const char* key : {"Rotate", "Rotation"})
        if (host::DictKeyExists(dict, key))
            if (const int32_t angle = host::DictGetInteger(dict, key)) return angle;
    return 0;
}

FloatRect GetRotatedAnnotBox(PDObj dict) {
    const FloatRect r = ReadRect(dict, "Rect");
    const int32_t angle = GetAnnotRotation(dict) % 360;
    if (angle == 0) return r;

    FloatRect b = r;
    if (PDObj ap = host::DictGetDict(dict, "AP"))
        if (PDObj normal = host::DictGetStream(ap, "N"))
            if (PDObj streamDict = host::StreamGetDict(normal); streamDict && host::DictKeyExists(streamDict, "BBox"))
                b = ReadRect(streamDict, "BBox");
    // The appearance box of a callout is in the form's own space; centred on
    // /Rect it is in the page's (as it already is when it equals /Rect).
    if (IsFreeTextCallout(dict)) {
        const float dx = (r.left + r.right - b.left - b.right) * 0.5f;
        const float dy = (r.bottom + r.top - b.bottom - b.top) * 0.5f;
        return {b.left + dx, b.bottom + dy, b.right + dx, b.top + dy};
    }

    int32_t theta = angle;
    if (theta <= -181) theta += 360;
    if (theta >= 181) theta -= 360;
    const float kHalfPi = 1.5707964f;
    const float kPi = 3.1415927f;
    const float a = static_cast<float>(std::abs(theta)) * 3.1415926f / 180.0f;
    const float hh = std::fabs(b.top - b.bottom) * 0.5f;
    const float hw = (b.right - b.left) * 0.5f;
    const float alpha = std::atan(hh / hw);
    const float beta = std::atan(hw / hh);
    const float L = r.left, B = r.bottom, R = r.right, T = r.top;
    const float cx = (R - L) * 0.5f + L;
    const float cy = std::fabs(T - B) * 0.5f + B;

    float px[4], py[4];
    auto set = [&](int i, float x, float y) {
        px[i] = x;
        py[i] = y;
    };
    if (theta >= -89 && theta <= -1) {
        set(0, R, cy - (R - cx) * std::tan(a - alpha));
        set(1, cx - (cy - B) * std::tan(a - beta), B);
        set(2, L, cy + (cx - L) * std::tan(a - alpha));
        set(3, cx + (T - cy) * std::tan(a - beta), T);
    } else if (theta == -90) {
        set(0, R, B);
        set(1, L, B);
        set(2, L, T);
        set(3, R, T);
    } else if (theta >= -179 && theta <= -91) {
        set(0, cx - (cy - B) * std::tan(a - alpha - kHalfPi), B);
        set(1, L, cy + (cx - L) * std::tan(a - beta - kHalfPi));
        set(2, cx + (T - cy) * std::tan(a - alpha - kHalfPi), T);
        set(3, R, cy - (R - cx) * std::tan(a - beta - kHalfPi));
    } else if (theta == 90 || theta == 180 || theta == -180) {
        set(0, L, B);
        set(1, L, T);
        set(2, R, T);
        set(3, R, B);
    } else if (theta >= 1 && theta <= 89) {
        set(0, cx + (T - cy) * std::tan(beta - a), T);
        set(1, R, cy + (R - cx) * std::tan(a - alpha));
        set(2, cx - (cy - B) * std::tan(beta - a), B);
        set(3, L, cy - (cx - L) * std::tan(a - alpha));
    } else {  // 91 to 179
        set(0, L, cy + (cx - L) * std::tan(kPi - a - alpha));
        set(1, cx - (T - cy) * std::tan(a + beta - kPi), T);
        set(2, R, cy - (R - cx) * std::tan(kPi - a - alpha));
        set(3, cx + (cy - B) * std::tan(a + beta - kPi), B);
    }

    const Matrix toOrigin{1, 0, 0, 1, -cx, -cy};
    const Matrix back{1, 0, 0, 1, cx, cy};
    Matrix rotated{}, m{};
    host::MatrixRotate(&rotated, &toOrigin, -static_cast<float>(angle) * 3.1415927f / 180.0f, 0);
    host::MatrixConcat(&m, &rotated, &back);

    FloatRect box{};
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        host::MatrixTransformPoint(&m, px[i], py[i], &x, &y);
        if (i == 0 || x < box.left) box.left = x;
        if (i == 0 || x > box.right) box.right = x;
        if (i == 0 || y < box.bottom) box.bottom = y;
        if (i == 0 || y > box.top) box.top = y;
    }
    // An appearance box without width or height has no angles to turn by.
    if (!std::isfinite(box.left) || !std::isfinite(box.right) || !std::isfinite(box.bottom) || !std::isfinite(box.top))
        return r;
    return box;
}

// Makes a host string for this one read; the collecting loop calls ReadText with its shared string
// instead.
std::u16string ReadTextField(PDObj dict, const char* key, bool isDate) {
    auto text = ScopedWStr::New();
    return ReadText(text, dict, key, isDate);
}

int32_t GetAnnotFlags(PDObj dict) {
    // Both getters saturate: a value is beyond 2^31 - 1 when the unsigned
    // one reads more, and one below -2^31 reads as -2^31 (which sets only a
    // bit no reader tests, so that value gives 0 too).
    const int32_t flags = host::DictGetInteger(dict, "F");
    if (flags == INT32_MAX && host::DictGetUInt(dict, "F") != static_cast<uint32_t>(INT32_MAX)) return 0;
    return flags == INT32_MIN ? 0 : flags;
}

int32_t GetTextColor(PDObj dict) {
    auto da = ScopedBStr::New();
    host::DictGetName(dict, "DA", da.out());
    DAParser parser = host::DefaultAppearanceNew(host::BStrGetText(da.get()));
    // No parser means there is nothing to destroy, so returning here is enough.
    if (!parser) return 0;
    uint32_t colour = 0;
    if (host::DefaultAppearanceHasColor(parser, 0)) {
        int32_t rgb = 0, space = 0;
        host::DefaultAppearanceGetColor(parser, &rgb, &space, 0);
        const uint32_t c = static_cast<uint32_t>(rgb);
        // Swaps the red and blue bytes and drops the top one: 0x112233 becomes 0x11 + 0x2200 +
        // 0x330000 = 0x332211.
        colour = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
    }
    host::DefaultAppearanceDestroy(parser);
    return static_cast<int32_t>(colour);
}

std::u16string GetLayerName(PDObj dict) {
    auto text = ScopedWStr::New();
    return ReadLayerName(text, dict);
}

bool IsDimensionMeasure(Annot annot) { return IsDimensionDict(annot ? host::AnnotGetDict(annot) : nullptr); }

bool HasMarkedReply(Annot annot) {
    CheckMarks marks;
    return marks.Checked(annot);
}

void MergeCommentCopies(CommentList* list) {
    if (!list) return;
    std::unordered_map<PDObj, CommentRecord*> originals;
    bool anyCopy = false;
    std::vector<CommentRecord*> pending;
    for (INT_PTR i = 0; i < list->GetSize(); ++i)
        if (CommentRecord* r = RecordAt(*list, i)) pending.push_back(r);
    std::unordered_set<const CommentRecord*> seen;
    while (!pending.empty()) {
        CommentRecord* r = pending.back();
        pending.pop_back();
        if (!seen.insert(r).second) continue;
        if (r->fromOtherPage) anyCopy = true;
        else originals.emplace(r->annotDict, r);
        for (const CommentList* children : {&r->replies, &r->reviewStates})
            for (INT_PTR i = 0; i < children->GetSize(); ++i)
                if (CommentRecord* child = RecordAt(*children, i)) pending.push_back(child);
    }
    if (!anyCopy) return;

    const auto originalOf = [&](const CommentRecord* r) {
        auto it = r->fromOtherPage ? originals.find(r->annotDict) : originals.end();
        return it == originals.end() ? nullptr : it->second;
    };
    INT_PTR kept = 0;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
        CommentRecord* top = RecordAt(*list, i);
        if (!top || !originalOf(top)) {
            list->SetAt(kept++, top);
            continue;
        }
        // Copies under a copy are copies of replies that the original
        // thread holds too: their own replies move, they go.
        std::vector<CommentRecord*> copies{top};
        while (!copies.empty()) {
            CommentRecord* copy = copies.back();
            copies.pop_back();
            CommentRecord* target = originalOf(copy);
            for (CommentList* children : {&copy->replies, &copy->reviewStates}) {
                const bool review = children == &copy->reviewStates;
                for (INT_PTR k = 0; k < children->GetSize(); ++k) {
                    CommentRecord* child = RecordAt(*children, k);
                    if (!child) continue;
                    if (originalOf(child)) {
                        copies.push_back(child);
                        continue;
                    }
                    child->parent = target;
                    (review ? target->reviewStates : target->replies).Add(child);
                }
                children->RemoveAll();
            }
            delete copy;
        }
    }
    list->SetSize(kept);
}

bool CollectPageComments(PDDoc doc, int32_t pageIndex, CommentList* out, const SummaryOptions* options, bool forCsv) {
    if (!out) return false;
    PDObj pageDict = host::PDDocGetPage(doc, pageIndex);
    if (!pageDict) return false;
    PageObj page = host::PageObjNew();
    host::PageObjLoad(page, doc, pageDict, 0);
    AnnotList annots = host::AnnotListNew(page);
    const int32_t count = host::AnnotListCount(annots);

    PageCollector collector(out);
    auto text = ScopedWStr::New();
    CheckMarks marks;
    bool pageRead = false;
    std::u16string pageLabel;
    PageGeometry geometry;
    const auto readPage = [&] {
        if (pageRead) return;
        pageLabel = PageLabel(doc, pageIndex);
        geometry = ReadPageGeometry(page);
        pageRead = true;
    };
    for (int32_t i = 0; i < count; ++i) {
        Annot annot = host::AnnotListGet(annots, i);
        if (!annot) continue;
        auto subtype = ScopedBStr::New();
        host::AnnotGetSubtype(annot, subtype.out());
        const CommentType type =
            CommentTypeFromSubtype(host::BStrGetText(subtype.get()), host::BStrGetLength(subtype.get()));
        if (type == kCommentNone) continue;

        PDObj dict = host::AnnotGetDict(annot);
        // The same dictionary listed again is the comment read before: its
        // texts are not read again for every listing.
        if (CommentRecord* listed = collector.Find(dict); listed && collector.WasRead(listed)) {
            listed->annotIndex = i;
            continue;
        }
        host::WStrClear(text.get());
        host::DictGetText(dict, "StateModel", text.out());
        // Check marks count only through the checkState of what they answer.
        if (host::WStrCompare(text.get(), u"Marked") == 0) continue;
        const bool isReview = text.Text() == u"Review";

        CommentRecord* record = collector.Find(dict);
        const bool isNew = record == nullptr;
        if (isNew) record = collector.Enter(dict);
        collector.MarkRead(record);

        ReadCommonFields(record, dict, type, text);
        record->annotIndex = i;
        PDObj parentDict = host::DictGetDict(dict, "IRT");
        // Top-level comments need /Rect in any case; it is read once.
        FloatRect rect{};
        if (!parentDict) rect = ReadCommentRect(dict, type);
        if (forCsv) {
            readPage();
            FillCsvFields(record, annot, dict, geometry, parentDict ? nullptr : &rect, pageIndex, pageLabel, text,
                          marks);
        }

        if (!parentDict) {
            ComputeRect(record, dict, rect);
            collector.MarkPlaced(record);
            if (isNew) collector.AddTopLevel(record);
            continue;
        }
        auto rt = ScopedBStr::New();
        host::DictGetName(dict, "RT", rt.out());
        const std::string relation = rt.Text();
        if (!relation.empty() && relation != "R") {
            collector.Ungroup(record, parentDict);
            continue;
        }
        collector.PlaceByState(record, isReview);
        collector.LinkUpwards(record, parentDict, isReview);
    }

    collector.Finish([&](CommentRecord* record, PDObj dict, bool checkedBelow) {
        ReadCommonFields(record, dict, TypeOf(dict), text);
        if (!forCsv) return;
        readPage();
        FillCsvFields(record, nullptr, dict, geometry, nullptr, pageIndex, pageLabel, text, marks);
        // Its own check marks are on its own page; those of its thread here count.
        record->checkState = checkedBelow ? u"Checked" : u"Unchecked";
    });
    host::AnnotListDestroy(annots);
    host::PageObjDestroy(page);
    ApplyTypeFilter(out, options);
    return out->GetSize() > 0;
}

}  // namespace annotix
