#include <cstdio>
#include <deque>
#include <string>

#include "base/utf8.h"
#include "winsys/internal.h"

namespace winsys {
namespace {

// A message is one line however many the text has.
std::u16string OneLine(std::u16string text) {
  for (char16_t& c : text)
    if (c < 0x20 || c == 0x7F) c = u' ';
  return text;
}

std::u16string DescribeDialog(Window* dialog) {
  std::u16string title = GetTitle(dialog);
  if (title.empty()) title = GetName(dialog);
  if (title.empty()) title = GetClassName(dialog);
  return u"\"" + title + u"\"";
}

int32_t FirstButton(uint32_t type) {
  switch (type & box::kButtonsMask) {
    case 2: return 3;  // Abort, Retry, Ignore
    case box::kYesNoCancel:
    case box::kYesNo: return box::kAnswerYes;
    case 5: return 4;  // Retry, Cancel
    default: return box::kAnswerOk;
  }
}

bool IsAnswer(Script::Kind k) {
  using K = Script::Kind;
  return k == K::kAnswerFile || k == K::kAcceptFile || k == K::kCancelFile || k == K::kAnswerColour || k == K::kCancelColour ||
         k == K::kAnswerMessage;
}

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

}  // namespace

std::u16string Target::Describe() const {
  if (!name.empty()) return u"\"" + name + u"\"";
  const std::string digits = std::to_string(id);
  return u"#" + std::u16string(digits.begin(), digits.end());
}

Script& Script::Click(Target t) {
  actions_.push_back({Kind::kClick, std::move(t), {}, 0});
  return *this;
}
Script& Script::Select(Target t, std::u16string itemText) {
  actions_.push_back({Kind::kSelect, std::move(t), std::move(itemText), 0});
  return *this;
}
Script& Script::Type(Target t, std::u16string text) {
  actions_.push_back({Kind::kType, std::move(t), std::move(text), 0});
  return *this;
}
Script& Script::SetCheck(Target t, bool checked) {
  actions_.push_back({Kind::kSetCheck, std::move(t), {}, checked ? 1u : 0u});
  return *this;
}
Script& Script::CheckItem(Target t, std::u16string itemText, bool checked) {
  actions_.push_back({Kind::kCheckItem, std::move(t), std::move(itemText), checked ? 1u : 0u});
  return *this;
}
Script& Script::Key(Target t, uint32_t keyCode) {
  actions_.push_back({Kind::kKey, std::move(t), {}, keyCode});
  return *this;
}
Script& Script::KeyWith(Target t, uint32_t modifier, uint32_t keyCode) {
  actions_.push_back({Kind::kKey, std::move(t), {}, keyCode, -1, modifier});
  return *this;
}
Script& Script::AnswerFile(std::u16string path) {
  actions_.push_back({Kind::kAnswerFile, {}, std::move(path), 0});
  return *this;
}
Script& Script::AcceptFile() {
  actions_.push_back({Kind::kAcceptFile, {}, {}, 0});
  return *this;
}
Script& Script::CancelFile() {
  actions_.push_back({Kind::kCancelFile, {}, {}, 0});
  return *this;
}
Script& Script::AnswerColour(uint32_t colour, int32_t customSlot) {
  actions_.push_back({Kind::kAnswerColour, {}, {}, colour, customSlot});
  return *this;
}
Script& Script::CancelColour() {
  actions_.push_back({Kind::kCancelColour, {}, {}, 0});
  return *this;
}
Script& Script::AnswerMessage(int32_t answer) {
  actions_.push_back({Kind::kAnswerMessage, {}, {}, static_cast<uint32_t>(answer)});
  return *this;
}
Script& Script::Ok() {
  actions_.push_back({Kind::kOk, {}, {}, 0});
  return *this;
}
Script& Script::Cancel() {
  actions_.push_back({Kind::kCancel, {}, {}, 0});
  return *this;
}

struct HeadlessBackend::Impl {
  struct Playing {
    Window* dialog = nullptr;
    Script script;
    size_t next = 0;
    int phase = 0;
    bool stopped = false;
  };
  std::deque<Script> queued;
  std::vector<Playing> playing;
  std::u16string prefix;
  bool print = true;
  std::vector<ShownBox> shown;
  std::u16string lastFailure;

  void Forget() {
    std::erase_if(playing, [](const Playing& p) { return !IsWindow(p.dialog); });
  }

  Playing* Find(Window* dialog) {
    for (Playing& p : playing)
      if (p.dialog == dialog) return &p;
    return nullptr;
  }

  void Say(const std::u16string& line) {
    if (!print) return;
    const std::string text = base::Utf16ToUtf8(prefix + OneLine(line)) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }

  bool Fail(Playing& p, const std::u16string& why) {
    p.stopped = true;
    lastFailure = u"in " + DescribeDialog(p.dialog) + u": " + why;
    Say(u"the scripted user stopped " + lastFailure);
    return false;
  }

  // The next action when it answers a system dialog of that kind; consumed.
  const Script::Action* TakeAnswer(std::initializer_list<Script::Kind> kinds) {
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
    const Script::Action& a = p.script.Actions()[p.next];
    auto done = [&] {
      ++p.next;
      p.phase = 0;
      return true;
    };
    auto again = [&] {
      ++p.phase;
      return true;
    };
    using K = Script::Kind;

    // What is left answers dialogs that never opened (an error message came
    // instead, say): the person has nothing more to do here.
    if (IsAnswer(a.kind)) {
      p.stopped = true;
      return false;
    }
    if (a.kind == K::kOk || a.kind == K::kCancel) {
      Window* focus = GetFocus();
      Window* to = focus && GetTopLevel(focus) == p.dialog ? focus : p.dialog;
      PostKey(to, a.kind == K::kOk ? key::kReturn : key::kEscape);
      return done();
    }

    Window* target = a.target.id != 0 ? FindChild(p.dialog, a.target.id) : FindChild(p.dialog, a.target.name);
    if (!target) return Fail(p, u"there is no control " + a.target.Describe());
    if (!IsWindowVisible(target)) return Fail(p, u"the control " + a.target.Describe() + u" is hidden");
    if (!IsWindowEnabled(target)) return Fail(p, u"the control " + a.target.Describe() + u" is disabled");

    switch (a.kind) {
      case K::kClick:
        PostClick(target, Middle(target));
        return done();
      case K::kKey:
        SetFocus(target);
        if (a.modifier != 0) PostMessage(target, msg::kKeyDown, a.modifier);
        PostKey(target, a.value);
        if (a.modifier != 0) PostMessage(target, msg::kKeyUp, a.modifier);
        return done();
      case K::kType:
        if (p.phase == 0) {
          PostClick(target, Middle(target));
          return again();
        }
        PostMessage(target, msg::kKeyDown, key::kControl);
        PostKey(target, 'A');
        PostMessage(target, msg::kKeyUp, key::kControl);
        if (a.text.empty()) PostKey(target, key::kBack);
        for (char16_t c : a.text) PostMessage(target, msg::kChar, c);
        return done();
      case K::kSelect: {
        const intptr_t item = SendMessage(target, msg::kFindItem, 0, reinterpret_cast<intptr_t>(a.text.c_str()));
        if (item < 0) return Fail(p, u"the control " + a.target.Describe() + u" has no item \"" + a.text + u"\"");
        Rect r;
        if (p.phase == 0 && SendMessage(target, msg::kIsListOpen) == 0 &&
            SendMessage(target, msg::kGetOpenRect, 0, reinterpret_cast<intptr_t>(&r)) != 0) {
          PostClick(target, r.Centre());
          return again();
        }
        if (SendMessage(target, msg::kGetItemRect, static_cast<uintptr_t>(item), reinterpret_cast<intptr_t>(&r)) == 0)
          return Fail(p, u"the item \"" + a.text + u"\" of " + a.target.Describe() + u" cannot be reached");
        PostClick(target, r.Centre());
        return done();
      }
      case K::kSetCheck: {
        const intptr_t state = SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(-1));
        if (state < 0) return Fail(p, u"the control " + a.target.Describe() + u" cannot be checked");
        if (static_cast<uint32_t>(state) == a.value) return done();
        if (p.phase >= 2) return Fail(p, u"the control " + a.target.Describe() + u" does not take that state");
        PostClick(target, Middle(target));
        return again();
      }
      case K::kCheckItem: {
        const intptr_t item = SendMessage(target, msg::kFindItem, 0, reinterpret_cast<intptr_t>(a.text.c_str()));
        if (item < 0) return Fail(p, u"the control " + a.target.Describe() + u" has no item \"" + a.text + u"\"");
        const intptr_t state = SendMessage(target, msg::kGetCheck, static_cast<uintptr_t>(item));
        if (state < 0) return Fail(p, u"the item \"" + a.text + u"\" of " + a.target.Describe() + u" has no check box");
        if (static_cast<uint32_t>(state) == a.value) return done();
        Rect r;
        if (p.phase >= 2 ||
            SendMessage(target, msg::kGetItemCheckRect, static_cast<uintptr_t>(item), reinterpret_cast<intptr_t>(&r)) == 0)
          return Fail(p, u"the item \"" + a.text + u"\" of " + a.target.Describe() + u" does not take that state");
        PostClick(target, r.Centre());
        return again();
      }
      default:
        return Fail(p, u"the action cannot be played");
    }
  }
};

HeadlessBackend& HeadlessBackend::Instance() {
  static HeadlessBackend* instance = new HeadlessBackend;
  return *instance;
}

HeadlessBackend::HeadlessBackend() : impl_(std::make_unique<Impl>()) {}
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::QueueScript(Script script) { impl_->queued.push_back(std::move(script)); }
void HeadlessBackend::ClearScripts() {
  impl_->queued.clear();
  impl_->playing.clear();
}
size_t HeadlessBackend::PendingScripts() const { return impl_->queued.size(); }
void HeadlessBackend::SetMessagePrefix(std::u16string prefix) { impl_->prefix = std::move(prefix); }
void HeadlessBackend::SetPrinting(bool print) { impl_->print = print; }
const std::vector<ShownBox>& HeadlessBackend::Shown() const { return impl_->shown; }
void HeadlessBackend::ClearShown() { impl_->shown.clear(); }
void HeadlessBackend::Note(const ShownBox& box) { impl_->shown.push_back(box); }
const std::u16string& HeadlessBackend::LastFailure() const { return impl_->lastFailure; }

bool HeadlessBackend::AnswerPending() const {
  Impl::Playing* p = impl_->Find(internal::InnermostModal());
  return p && !p->stopped && p->next < p->script.Actions().size() && IsAnswer(p->script.Actions()[p->next].kind);
}

bool HeadlessBackend::NextInput(Window* dialog) {
  impl_->Forget();
  Impl::Playing* p = impl_->Find(dialog);
  if (!p) {
    if (impl_->queued.empty()) return false;
    impl_->playing.push_back({dialog, std::move(impl_->queued.front())});
    impl_->queued.pop_front();
    impl_->lastFailure.clear();
    p = &impl_->playing.back();
  }
  if (p->stopped || p->next >= p->script.Actions().size()) return false;
  return impl_->Play(*p);
}

int32_t HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  impl_->Say(request.caption.empty() ? request.text : request.caption + u": " + request.text);
  int32_t answer = FirstButton(request.type);
  if (const Script::Action* a = impl_->TakeAnswer({Script::Kind::kAnswerMessage}))
    answer = static_cast<int32_t>(a->value);
  impl_->shown.push_back({ShownBox::Kind::kMessage, request.text, request.caption, answer});
  return answer;
}

std::optional<std::u16string> HeadlessBackend::ShowFileDialog(const FileDialogRequest& request) {
  std::optional<std::u16string> chosen;
  if (const Script::Action* a =
          impl_->TakeAnswer({Script::Kind::kAnswerFile, Script::Kind::kAcceptFile, Script::Kind::kCancelFile})) {
    if (a->kind == Script::Kind::kAnswerFile) chosen = a->text;
    if (a->kind == Script::Kind::kAcceptFile) chosen = request.proposedPath;
  }
  impl_->shown.push_back({ShownBox::Kind::kFile, request.proposedPath, request.title, chosen ? 1 : 0});
  return chosen;
}

std::optional<uint32_t> HeadlessBackend::ShowColourDialog(ColourDialogRequest& request) {
  std::optional<uint32_t> chosen;
  if (const Script::Action* a = impl_->TakeAnswer({Script::Kind::kAnswerColour, Script::Kind::kCancelColour})) {
    if (a->kind == Script::Kind::kAnswerColour) {
      chosen = a->value;
      if (a->slot >= 0 && static_cast<size_t>(a->slot) < request.customColours.size())
        request.customColours[static_cast<size_t>(a->slot)] = a->value;
    }
  }
  impl_->shown.push_back({ShownBox::Kind::kColour, {}, {}, chosen ? 1 : 0});
  return chosen;
}

}  // namespace winsys
