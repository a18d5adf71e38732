// Handles of the application's services and the editor objects behind
// them: each is the address of the object named beside it. Conversions
// only; whether a handle is live is its table's or its owner's to say.
#pragma once

#include "annotix/host_types.h"

namespace winsys {
// Only declared here: casting a pointer needs no definition, so a file that includes this header
// does not pull in the window system.
class Window;
}

namespace editor {

namespace ribbon {
class Bar;
class Category;
class Panel;
class Element;
}  // namespace ribbon

class HostBitmap;
class ProgressBar;
class ShownPage;
class ShownPages;
class ViewDocument;
struct LanguageModule;
struct MemoryStream;
struct PropertySet;
struct XmlElement;

// Host windows are the window system's own window handles.
inline HostWindow ToHandle(winsys::Window* w) { return reinterpret_cast<HostWindow>(w); }
// The cast tests nothing, so a stale handle becomes a dangling pointer; check that it is live
// before using the result.
inline winsys::Window* FromHandle(HostWindow h) { return reinterpret_cast<winsys::Window*>(h); }

// Null stays null both ways: with no document open, AppGetActiveDoc passes a null pointer here and
// the module gets a null handle.
inline ViewDoc ToHandle(ViewDocument* doc) { return reinterpret_cast<ViewDoc>(doc); }
inline ViewDocument* FromHandle(ViewDoc handle) { return reinterpret_cast<ViewDocument*>(handle); }

// A view's pages and a single page have separate handle types, so the overload is picked by type
// when compiling.
inline PageView ToHandle(ShownPages* pages) { return reinterpret_cast<PageView>(pages); }
inline ShownPages* FromHandle(PageView handle) { return reinterpret_cast<ShownPages*>(handle); }
inline ViewPage ToHandle(ShownPage* page) { return reinterpret_cast<ViewPage>(page); }
inline ShownPage* FromHandle(ViewPage handle) { return reinterpret_cast<ShownPage*>(handle); }

inline RibbonBar ToHandle(ribbon::Bar* p) { return reinterpret_cast<RibbonBar>(p); }
inline RibbonCategory ToHandle(ribbon::Category* p) { return reinterpret_cast<RibbonCategory>(p); }
inline RibbonPanel ToHandle(ribbon::Panel* p) { return reinterpret_cast<RibbonPanel>(p); }
inline RibbonElement ToHandle(ribbon::Element* p) { return reinterpret_cast<RibbonElement>(p); }
// The cast back must name the same class as the cast out, since reinterpret_cast never adjusts an
// address between base and derived classes.
inline ribbon::Bar* FromHandle(RibbonBar h) { return reinterpret_cast<ribbon::Bar*>(h); }
inline ribbon::Category* FromHandle(RibbonCategory h) { return reinterpret_cast<ribbon::Category*>(h); }
inline ribbon::Panel* FromHandle(RibbonPanel h) { return reinterpret_cast<ribbon::Panel*>(h); }
inline ribbon::Element* FromHandle(RibbonElement h) { return reinterpret_cast<ribbon::Element*>(h); }

inline LangHandle ToHandle(LanguageModule* m) { return reinterpret_cast<LangHandle>(m); }
// The result can go straight to Application::IsLive, which looks the address up without needing it
// to be live.
inline LanguageModule* FromHandle(LangHandle h) { return reinterpret_cast<LanguageModule*>(h); }

inline XmlNode ToHandle(XmlElement* element) { return reinterpret_cast<XmlNode>(element); }
inline XmlElement* FromHandle(XmlNode handle) { return reinterpret_cast<XmlElement*>(handle); }

inline PropSet ToHandle(PropertySet* set) { return reinterpret_cast<PropSet>(set); }
// No FromHandle exists for this type: bitmap_ops.cpp finds the object through the table of live
// handles instead.
inline Bitmap ToHandle(HostBitmap* bitmap) { return reinterpret_cast<Bitmap>(bitmap); }
inline HostStream ToHandle(MemoryStream* stream) { return reinterpret_cast<HostStream>(stream); }
inline Progress ToHandle(ProgressBar* bar) { return reinterpret_cast<Progress>(bar); }

}  // namespace editor
