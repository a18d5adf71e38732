/*
 * Plays scripted user input into dialogs and answers system dialogs without showing them.
 * NextInput binds the front queued script to the dialog that asks and hands one action at a time
 * to Play, which posts mouse and keyboard messages rather than changing the controls directly. An
 * action that needs several rounds returns with its phase raised and resumes on the next call.
 * Message boxes, file and colour dialogs take their answer from the script of the innermost modal
 * dialog, fall back to a default when its next action does not fit, and are recorded for later
 * inspection. The bindings, the queue and the last failure live in one shared Impl.
 */
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "winsys/internal.h"

namespace winsys {
namespace {

// A message is one line however many the text has.
std::u16string OneLine(std::u16string text) {
    // Each control character is replaced on its own, so the length stays the same and a CR LF pair
    // leaves two blanks.
    for (char16_t& c : text)
        if (c < 0x20 || c == 0x7F) c = u' ';
    return text;
}

// Falls back from title to name to class name, so that a failure message can still tell which
// dialog it means when the dialog has no title.
std::u16string DescribeDialog(Window* dialog) {
    std::u16string title = GetTitle(dialog);
    if (title.empty()) title = GetName(dialog);
    if (title.empty()) title = GetClassName(dialog);
    return u"\"" + title + u"\"";
}

// The answer a message box gets when no script supplies one. The type is masked first, so that
// bits outside the button set do not disturb the choice.
int32_t FirstButton(uint32_t type) {
    switch (type & box::kButtonsMask) {
        case 2: return 3;  // Abort, Retry, Ignore
        case box::kYesNoCancel:
        case box::kYesNo: return box::kAnswerYes;
        case 5: return 4;  // Retry, Cancel
        default: return box::kAnswerOk;
    }
}

// The kinds that TakeAnswer consumes when a system dialog opens. Play stops the script when it
// meets one, so a new answering kind must be added here as well.
bool IsAnswer(Script::Kind k) {
    using K = Script::Kind;
    return k == K::kAnswerFile || k == K::kAcceptFile || k == K::kCancelFile || k == K::kAnswerColour ||
           k == K::kCancelColour || k == K::kAnswerMessage;
}

// The messages are posted, not sent: the click takes effect once the message loop gets to it,
// after the caller has returned. The point is relative to the window's own corner, as Middle
// computes it.
void PostClick(Window* w, Point p) {
    PostMessage(w, msg::kLButtonDown, 0, MakePoint(p.x, p.y));
    PostMessage(w, msg::kLButtonUp, 0, MakePoint(p.x, p.y));
}

void PostKey(Window* w, uint32_t code) {
    PostMessage(w, msg::kKeyDown, code);
    PostMessage(w, msg::kKeyUp, code);
}

Point Middle(Window* w) {
    const Rect r = GetRect(w);
    return {r.Width() / 2, r.Height() / 2};
}

// A name as a person types it: case, blanks, '-' and '_' do not count.
// The interface languages write their capitals in Latin-1 (Ä, É, Å, ...),
// whose small letters lie 0x20 above them as ASCII's do.
std::u16string NameKey(std::u16string_view text) {
    // "Save-As", "save as" and "SAVE_AS" all yield "saveas".
    std::u16string key;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'-' || c == u'_') continue;
        // U+00D7 is the multiplication sign, which sits among the capitals but has no small form;
        // U+00C4 (Ä) becomes U+00E4 (ä).
        const bool capital = (c >= u'A' && c <= u'Z') || (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7');
        key += capital ? static_cast<char16_t>(c + 0x20) : c;
    }
    return key;
}

// The control writes into the local string through the pointer in the message, so this has to be a
// SendMessage, which returns after the text is filled in. A negative index or a zero result gives
// nullopt.
std::optional<std::u16string> ItemText(Window* control, int32_t index) {
    std::u16string text;
    if (index < 0 ||
        SendMessage(control, msg::kGetItemText, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(&text)) == 0)
        return std::nullopt;
    return text;
}

// Asks for index 0, 1, 2 and so on until the control has no such item; a control that does not
// answer the message therefore yields an empty list.
std::vector<std::u16string> ItemTexts(Window* control) {
    std::vector<std::u16string> texts;
    for (int32_t i = 0; auto text = ItemText(control, i); ++i) texts.push_back(std::move(*text));
    return texts;
}

// The index of the item the person aims at; -1 when the control has none such.
intptr_t FindItem(Window* control, const Item& item) {
    // Matching by text is left to the control's own search, while matching by name compares
    // NameKey forms here and takes the first of several equal ones. An index is confirmed by
    // fetching its text, so one past the end gives -1.
    switch (item.by) {
        case Item::By::kText:
            return SendMessage(control, msg::kFindItem, 0, reinterpret_cast<intptr_t>(item.text.c_str()));
        case Item::By::kIndex: return ItemText(control, item.index) ? item.index : -1;
        case Item::By::kName: {
            const std::u16string wanted = NameKey(item.text);
            const std::vector<std::u16string> texts = ItemTexts(control);
            for (size_t i = 0; i < texts.size(); ++i)
                if (NameKey(texts[i]) == wanted) return static_cast<intptr_t>(i);
            return -1;
        }
    }
    return -1;
}

// A slot of -1 means that no custom colour is stored, and a modifier of 0 that no key is held
// down.
Script::Action MakeAction(Script::Kind kind, Target target, std::u16string text, uint32_t value, int32_t slot = -1,
                          uint32_t modifier = 0) {
    Script::Action a;
    a.kind = kind;
    a.target = std::move(target);
    a.text = std::move(text);
    a.value = value;
    a.slot = slot;
    a.modifier = modifier;
    return a;
}

}  // namespace

std::u16string Item::Describe() const {
    if (by == By::kIndex) {
        const std::string digits = std::to_string(index);
        return u"number " + std::u16string(digits.begin(), digits.end());
    }
    return (by == By::kName ? u"named \"" : u"\"") + text + u"\"";
}

std::u16string Target::Describe() const {
    if (!name.empty()) return u"\"" + name + u"\"";
    const std::string digits = std::to_string(id);
    return u"#" + std::u16string(digits.begin(), digits.end());
}

Script& Script::Click(Target t) {
    actions_.push_back(MakeAction(Kind::kClick, std::move(t), {}, 0));
    return *this;
}
Script& Script::Select(Target t, std::u16string itemText) {
    return Select(std::move(t), Item::Text(std::move(itemText)));
}
Script& Script::Select(Target t, Item item) {
    // The item's text is copied into the action before the item itself is moved into it; the other
    // order would read a moved-from string.
    actions_.push_back(MakeAction(Kind::kSelect, std::move(t), item.text, 0));
    actions_.back().item = std::move(item);
    return *this;
}
Script& Script::Type(Target t, std::u16string text) {
    actions_.push_back(MakeAction(Kind::kType, std::move(t), std::move(text), 0));
    return *this;
}
Script& Script::SetCheck(Target t, bool checked) {
    actions_.push_back(MakeAction(Kind::kSetCheck, std::move(t), {}, checked ? 1u : 0u));
    return *this;
}
Script& Script::CheckItem(Target t, std::u16string itemText, bool checked) {
    return CheckItem(std::move(t), Item::Text(std::move(itemText)), checked);
}
Script& Script::CheckItem(Target t, Item item, bool checked) {
    actions_.push_back(MakeAction(Kind::kCheckItem, std::move(t), item.text, checked ? 1u : 0u));
    actions_.back().item = std::move(item);
    return *this;
}
Script& Script::CheckOnly(Target t, std::vector<Item> items) {
    actions_.push_back(MakeAction(Kind::kCheckOnly, std::move(t), {}, 0));
    actions_.back().items = std::move(items);
    return *this;
}
Script& Script::Key(Target t, uint32_t keyCode) {
    actions_.push_back(MakeAction(Kind::kKey, std::move(t), {}, keyCode));
    return *this;
}
Script& Script::KeyWith(Target t, uint32_t modifier, uint32_t keyCode) {
    // Shares its kind with Key; a nonzero modifier is what makes Play hold a second key down
    // around this one.
    actions_.push_back(MakeAction(Kind::kKey, std::move(t), {}, keyCode, -1, modifier));
    return *this;
}
Script& Script::AnswerFile(std::u16string path) {
    actions_.push_back(MakeAction(Kind::kAnswerFile, {}, std::move(path), 0));
    return *this;
}
Script& Script::AcceptFile() {
    actions_.push_back(MakeAction(Kind::kAcceptFile, {}, {}, 0));
    return *this;
}
Script& Script::CancelFile() {
    actions_.push_back(MakeAction(Kind::kCancelFile, {}, {}, 0));
    return *this;
}
Script& Script::AnswerColour(uint32_t colour, int32_t customSlot) {
    actions_.push_back(MakeAction(Kind::kAnswerColour, {}, {}, colour, customSlot));
    return *this;
}
Script& Script::CancelColour() {
    actions_.push_back(MakeAction(Kind::kCancelColour, {}, {}, 0));
    return *this;
}
Script& Script::AnswerMessage(int32_t answer) {
    // The answer travels in the unsigned value field and is cast back to int32_t in
    // ShowMessageBox.
    actions_.push_back(MakeAction(Kind::kAnswerMessage, {}, {}, static_cast<uint32_t>(answer)));
    return *this;
}
Script& Script::Ok() {
    actions_.push_back(MakeAction(Kind::kOk, {}, {}, 0));
    return *this;
}
Script& Script::Cancel() {
    actions_.push_back(MakeAction(Kind::kCancel, {}, {}, 0));
    return *this;
}

struct HeadlessBackend::Impl {
    // One script bound to one dialog. next is the index of the current action, phase counts the
    // rounds already spent on it, and stopped ends the script for good, whether or not a failure
    // was recorded.
    struct Playing {
        Window* dialog = nullptr;
        Script script;
        size_t next = 0;
        int phase = 0;
        bool stopped = false;
        // kCheckOnly: the items still to click into their state, and clicks on the first.
        std::vector<std::pair<int32_t, bool>> plan{};
        int clicks = 0;
    };
    // Scripts not yet bound to a dialog, used from the front.
    std::deque<Script> queued;
    std::vector<Playing> playing;
    std::u16string prefix;
    bool print = true;
    std::vector<ShownBox> shown;
    std::u16string lastFailure;
    // Index of the action that failed within its script; empty while the latest script has not
    // failed.
    std::optional<size_t> failedAction;
    std::vector<std::u16string> failureItems;

    // Drops the scripts of dialogs that no longer exist. NextInput runs it before searching, so
    // that the list holds live windows.
    void Forget() {
        std::erase_if(playing, [](const Playing& p) { return !IsWindow(p.dialog); });
    }

    // The pointer leads into the vector and is invalid once an entry is added or erased.
    Playing* Find(Window* dialog) {
        for (Playing& p : playing)
            if (p.dialog == dialog) return &p;
        return nullptr;
    }

    // Only the line is flattened; the prefix is printed as it was set. Flushing at once keeps the
    // output in order with what else the process writes.
    void Say(const std::u16string& line) {
        if (!print) return;
        const std::string text = base::Utf16ToUtf8(prefix + OneLine(line)) + "\n";
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }

    // Leaves next on the failing action, so failedAction names it, and returns false so that Play
    // can return the call directly. lastFailure must be set before Say, which prints it.
    bool Fail(Playing& p, const std::u16string& why) {
        p.stopped = true;
        failedAction = p.next;
        lastFailure = u"in " + DescribeDialog(p.dialog) + u": " + why;
        Say(u"the scripted user stopped " + lastFailure);
        return false;
    }

    // The next action when it answers a system dialog of that kind; consumed.
    const Script::Action* TakeAnswer(std::initializer_list<Script::Kind> kinds) {
        // The system dialog itself is not a window here, so the script is looked up by the dialog
        // that opened it, the innermost modal one. If the next action is of another kind nothing
        // is consumed and the caller uses its default. The result points into the bound script, so
        // it must be read before that script is dropped.
        Playing* p = Find(internal::InnermostModal());
        if (!p || p->stopped || p->next >= p->script.Actions().size()) return nullptr;
        const Script::Action& a = p->script.Actions()[p->next];
        for (Script::Kind k : kinds) {
            if (a.kind != k) continue;
            ++p->next;
            p->phase = 0;
            return &a;
        }
        return nullptr;
    }

    // Plays (part of) an action; true when something was done or is under way.
    bool Play(Playing& p) {
        // The reference stays on this action even after done() has moved next forward.
        const Script::Action& a = p.script.Actions()[p.next];
        // Advances before the posted input is handled. When a click then opens a message box, next
        // already stands on the answer that TakeAnswer looks for.
        auto done = [&] {
            ++p.next;
            p.phase = 0;
            p.plan.clear();
            p.clicks = 0;
            return true;
        };
        // Keeps the texts the control did offer, so that LastFailureItems can show what could have
        // been chosen.
        auto noItem = [&](Window* control, const Item& item) {
            failureItems = ItemTexts(control);
            return Fail(p, u"the control " + a.target.Describe() + u" has no item " + item.Describe());
        };
        // Stays on the same action; the next NextInput call resumes it with a higher phase, after
        // the control has had the chance to handle what was posted.
        auto again = [&] {
            ++p.phase;
            return true;
        };
        using K = Script::Kind;

        // What is left answers dialogs that never opened (an error message came
        // instead, say): the person has nothing more to do here.
        if (IsAnswer(a.kind)) {
            // Ends the script without Fail, so nothing is printed and the failure record is left
            // alone.
            p.stopped = true;
            return false;
        }
        if (a.kind == K::kOk || a.kind == K::kCancel) {
            // The key goes to the focused control when it belongs to this dialog, otherwise to the
            // dialog itself, so it cannot land in another top-level window.
            Window* focus = GetFocus();
            Window* to = focus && GetTopLevel(focus) == p.dialog ? focus : p.dialog;
            PostKey(to, a.kind == K::kOk ? key::kReturn : key::kEscape);
            return done();
        }

        // A nonzero id takes precedence; the name is used when the id is 0. The lookup and the
        // checks below run again in each round, so a control that gets hidden or disabled halfway
        // fails the action.
        Window* target = a.target.id != 0 ? FindChild(p.dialog, a.target.id) : FindChild(p.dialog, a.target.name);
        if (!target) return Fail(p, u"there is no control " + a.target.Describe());
        if (!IsWindowVisible(target)) return Fail(p, u"the control " + a.target.Describe() + u" is hidden");
        if (!IsWindowEnabled(target)) return Fail(p, u"the control " + a.target.Describe() + u" is disabled");

        switch (a.kind) {
            case K::kClick: PostClick(target, Middle(target)); return done();
            case K::kKey:
                SetFocus(target);
                if (a.modifier != 0) PostMessage(target, msg::kKeyDown, a.modifier);
                PostKey(target, a.value);
                if (a.modifier != 0) PostMessage(target, msg::kKeyUp, a.modifier);
                return done();
            case K::kType:
                // The first round clicks the control to give it the focus; typing follows in the
                // next one.
                if (p.phase == 0) {
                    PostClick(target, Middle(target));
                    return again();
                }
                // Ctrl+A selects the old content, so that the first typed character replaces it.
                PostMessage(target, msg::kKeyDown, key::kControl);
                PostKey(target, 'A');
                PostMessage(target, msg::kKeyUp, key::kControl);
                // With no character to replace the selection, Backspace has to delete it.
                if (a.text.empty()) PostKey(target, key::kBack);
                for (char16_t c : a.text) PostMessage(target, msg::kChar, c);
                return done();
            case K::kSelect: {
                const intptr_t item = FindItem(target, a.item);
                if (item < 0) return noItem(target, a.item);
                Rect r;
                // A control that reports a closed list and a rectangle to open it is clicked there
                // first, and its item in the next round. The phase test limits this to one try: a
                // list that stays closed goes on to the item rectangle and may fail there. A
                // control without such a rectangle has its item clicked at once.
                if (p.phase == 0 && SendMessage(target, msg::kIsListOpen) == 0 &&
                    SendMessage(target, msg::kGetOpenRect, 0, reinterpret_cast<intptr_t>(&r)) != 0) {
                    PostClick(target, r.Centre());
                    return again();
                }
                if (SendMessage(target, msg::kGetItemRect, static_cast<uintptr_t>(item),
                                reinterpret_cast<intptr_t>(&r)) == 0)
                    return Fail(
                        p, u"the item " + a.item.Describe() + u" of " + a.target.Describe() + u" cannot be reached");
                PostClick(target, r.Centre());
                return done();
            }
            case K::kSetCheck: {
                // Index -1 asks for the state of the control as a whole instead of one of its
                // items.
                const intptr_t state = SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(-1));
                if (state < 0) return Fail(p, u"the control " + a.target.Describe() + u" cannot be checked");
                if (static_cast<uint32_t>(state) == a.value) return done();
                // Two clicks are allowed, enough for a box that passes through a third state on
                // the way. The state is compared first, so a second click that worked still
                // counts: phase 0 clicks, phase 1 clicks, phase 2 succeeds or fails.
                if (p.phase >= 2) return Fail(p, u"the control " + a.target.Describe() + u" does not take that state");
                PostClick(target, Middle(target));
                return again();
            }
            case K::kCheckItem: {
                const intptr_t item = FindItem(target, a.item);
                if (item < 0) return noItem(target, a.item);
                // A negative state means that the item has no check box. The item is looked up
                // again in each round, so its index is current even if the list has changed since
                // the last click.
                const intptr_t state = SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(item));
                if (state < 0)
                    return Fail(
                        p, u"the item " + a.item.Describe() + u" of " + a.target.Describe() + u" has no check box");
                if (static_cast<uint32_t>(state) == a.value) return done();
                Rect r;
                // The same limit of two clicks as for kSetCheck; the rectangle is not asked for
                // once it is reached.
                if (p.phase >= 2 || SendMessage(target, msg::kGetItemCheckRect, static_cast<uintptr_t>(item),
                                                reinterpret_cast<intptr_t>(&r)) == 0)
                    return Fail(p, u"the item " + a.item.Describe() + u" of " + a.target.Describe() +
                                       u" does not take that state");
                PostClick(target, r.Centre());
                return again();
            }
            case K::kCheckOnly: {
                // The first round only builds the plan and posts nothing. All wanted items are
                // resolved before any click, so an unknown one fails the action with the list
                // untouched.
                if (p.phase == 0) {
                    std::vector<bool> wanted;
                    for (const Item& item : a.items) {
                        const intptr_t index = FindItem(target, item);
                        if (index < 0) return noItem(target, item);
                        // Grows just as far as the highest wanted index: index 3 makes the size 4,
                        // with the new entries false. Naming an item twice does no harm.
                        if (wanted.size() <= static_cast<size_t>(index)) wanted.resize(static_cast<size_t>(index) + 1);
                        wanted[static_cast<size_t>(index)] = true;
                    }
                    const int32_t count = static_cast<int32_t>(ItemTexts(target).size());
                    // The first pass collects the items to tick, the second those to clear, so
                    // nothing is cleared before the wanted ones are ticked. With four items and
                    // number 2 wanted the plan is 2 on, then 0, 1 and 3 off. Items without a check
                    // box are left out.
                    for (int pass = 0; pass < 2; ++pass)
                        for (int32_t i = 0; i < count; ++i) {
                            const bool tick = static_cast<size_t>(i) < wanted.size() && wanted[static_cast<size_t>(i)];
                            if (tick == (pass == 0) &&
                                SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(i)) >= 0)
                                p.plan.emplace_back(i, tick);
                        }
                    return again();
                }
                // Items already in their state are dropped without a click, and the round ends at
                // the first one that needs one. The plan holds indexes from the first round, so
                // the items must keep their places while it runs.
                while (!p.plan.empty()) {
                    const auto [item, tick] = p.plan.front();
                    const std::optional<std::u16string> text = ItemText(target, item);
                    if (SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(item)) == (tick ? 1 : 0)) {
                        p.plan.erase(p.plan.begin());
                        // The click count belongs to the front item, so the next one starts
                        // afresh.
                        p.clicks = 0;
                        continue;
                    }
                    Rect r;
                    // After two clicks without the wanted state, or when the box has no rectangle
                    // to click, the whole action fails.
                    if (p.clicks >= 2 || SendMessage(target, msg::kGetItemCheckRect, static_cast<uintptr_t>(item),
                                                     reinterpret_cast<intptr_t>(&r)) == 0)
                        return Fail(p, u"the item \"" + text.value_or(u"") + u"\" of " + a.target.Describe() +
                                           u" does not take that state");
                    ++p.clicks;
                    PostClick(target, r.Centre());
                    return again();
                }
                return done();
            }
            default: return Fail(p, u"the action cannot be played");
        }
    }
};

// The instance is created on first use and never deleted, so it can still be used while other
// static objects are being destroyed.
HeadlessBackend& HeadlessBackend::Instance() {
    static HeadlessBackend* instance = new HeadlessBackend;
    return *instance;
}

HeadlessBackend::HeadlessBackend() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the owning pointer needs in order to delete it.
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::QueueScript(Script script) { impl_->queued.push_back(std::move(script)); }
// Drops the bound scripts too. A dialog that is still open then counts as new and takes the next
// script queued after this.
void HeadlessBackend::ClearScripts() {
    impl_->queued.clear();
    impl_->playing.clear();
}
// Counts the scripts still waiting for a dialog, not those already bound to one.
size_t HeadlessBackend::PendingScripts() const { return impl_->queued.size(); }
void HeadlessBackend::SetMessagePrefix(std::u16string prefix) { impl_->prefix = std::move(prefix); }
void HeadlessBackend::SetPrinting(bool print) { impl_->print = print; }
const std::vector<ShownBox>& HeadlessBackend::Shown() const { return impl_->shown; }
void HeadlessBackend::ClearShown() { impl_->shown.clear(); }
void HeadlessBackend::Note(const ShownBox& box) {
    impl_->shown.push_back(box);
    // Stamps the stored copy with the output failures counted up to this moment; the value in the
    // caller's box is overwritten.
    impl_->shown.back().outputFailures = OutputFailureCount();
}
const std::u16string& HeadlessBackend::LastFailure() const { return impl_->lastFailure; }
std::optional<size_t> HeadlessBackend::LastFailedAction() const { return impl_->failedAction; }
const std::vector<std::u16string>& HeadlessBackend::LastFailureItems() const { return impl_->failureItems; }

// Tells whether TakeAnswer would find an answer of some kind now, without consuming it.
bool HeadlessBackend::AnswerPending() const {
    Impl::Playing* p = impl_->Find(internal::InnermostModal());
    return p && !p->stopped && p->next < p->script.Actions().size() && IsAnswer(p->script.Actions()[p->next].kind);
}

// Returns false when this dialog gets no further input: no script is queued for it, or its script
// has ended, stopped or failed. A finished script stays bound while its dialog lives, so the
// dialog does not take a second one from the queue.
bool HeadlessBackend::NextInput(Window* dialog) {
    impl_->Forget();
    Impl::Playing* p = impl_->Find(dialog);
    if (!p) {
        if (impl_->queued.empty()) return false;
        // A nested dialog gets its own entry while the outer one keeps its place in its script.
        // Adding an entry can move the others, so p is taken afterwards.
        impl_->playing.push_back({dialog, std::move(impl_->queued.front())});
        impl_->queued.pop_front();
        // The failure record describes the script started last, so starting one clears what an
        // earlier script left.
        impl_->lastFailure.clear();
        impl_->failedAction.reset();
        impl_->failureItems.clear();
        p = &impl_->playing.back();
    }
    if (p->stopped || p->next >= p->script.Actions().size()) return false;
    return impl_->Play(*p);
}

int32_t HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // The message is printed whether or not a script answers it.
    impl_->Say(request.caption.empty() ? request.text : request.caption + u": " + request.text);
    int32_t answer = FirstButton(request.type);
    if (const Script::Action* a = impl_->TakeAnswer({Script::Kind::kAnswerMessage}))
        answer = static_cast<int32_t>(a->value);
    Note({ShownBox::Kind::kMessage, request.text, request.caption, answer});
    return answer;
}

std::optional<std::u16string> HeadlessBackend::ShowFileDialog(const FileDialogRequest& request) {
    // Stays empty both for a scripted cancel and when no fitting action is next, so the caller
    // sees a cancelled dialog in either case.
    std::optional<std::u16string> chosen;
    if (const Script::Action* a =
            impl_->TakeAnswer({Script::Kind::kAnswerFile, Script::Kind::kAcceptFile, Script::Kind::kCancelFile})) {
        if (a->kind == Script::Kind::kAnswerFile) chosen = a->text;
        if (a->kind == Script::Kind::kAcceptFile) chosen = request.proposedPath;
    }
    Note({ShownBox::Kind::kFile, request.proposedPath, request.title, chosen ? 1 : 0, 0, chosen.value_or(u"")});
    return chosen;
}

std::optional<uint32_t> HeadlessBackend::ShowColourDialog(ColourDialogRequest& request) {
    std::optional<uint32_t> chosen;
    if (const Script::Action* a = impl_->TakeAnswer({Script::Kind::kAnswerColour, Script::Kind::kCancelColour})) {
        if (a->kind == Script::Kind::kAnswerColour) {
            chosen = a->value;
            // Stores the colour in the caller's custom colours as well, through the request
            // reference. A slot of -1 or one past the end changes nothing there, but the colour is
            // still chosen.
            if (a->slot >= 0 && static_cast<size_t>(a->slot) < request.customColours.size())
                request.customColours[static_cast<size_t>(a->slot)] = a->value;
        }
    }
    Note({ShownBox::Kind::kColour, {}, {}, chosen ? 1 : 0});
    return chosen;
}

}  // namespace winsys
