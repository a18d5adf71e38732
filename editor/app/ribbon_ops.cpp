// Tables 151 to 154: the ribbon. Every handle is checked against the current
// ribbon, so one kept from before a rebuild finds nothing.
#include "app/application.h"
#include "app/app_handles.h"
#include "app/ribbon.h"
#include "hft/host_ops.h"

namespace editor::ops {
namespace {

// Node selects the Bar::Contains overload, so one template serves categories, panels and elements.
// A null node, an absent ribbon and a node outside the current tree all give null, which leaves
// callers a single test to make.
template <typename Node>
Node* Live(Node* node) {
    ribbon::Bar* bar = Application::Instance().Ribbon();
    return bar != nullptr && node != nullptr && bar->Contains(node) ? node : nullptr;
}

ribbon::Element* LiveElement(RibbonElement element) { return Live(FromHandle(element)); }

}  // namespace

// The bar is the root of the tree, so its handle is compared with the current ribbon instead of
// being looked up in it. The name is tested first because FindCategory takes a std::string, which
// must not be built from null.
RibbonCategory RibbonBarGetCategory(RibbonBar bar, const char* name) {
    ribbon::Bar* b = FromHandle(bar);
    if (b == nullptr || b != Application::Instance().Ribbon() || name == nullptr) return nullptr;
    return ToHandle(b->FindCategory(name));
}

RibbonPanel RibbonCategoryGetPanel(RibbonCategory category, const char* name) {
    ribbon::Category* c = Live(FromHandle(category));
    return c != nullptr && name != nullptr ? ToHandle(c->FindPanel(name)) : nullptr;
}

RibbonElement RibbonPanelGetElement(RibbonPanel panel, const char* name) {
    ribbon::Panel* p = Live(FromHandle(panel));
    return p != nullptr && name != nullptr ? ToHandle(p->FindElement(name)) : nullptr;
}

// The plug-in id is read at the moment of the call, so the binding is recorded under whichever
// module is current then. A null proc is stored too and leaves the element without an execute
// callback.
void RibbonElementSetExecuteProc(RibbonElement element, RibbonExecuteProc proc) {
    if (ribbon::Element* e = LiveElement(element)) e->SetExecute(proc, Application::Instance().CurrentPluginId());
}

void RibbonElementSetEnabledProc(RibbonElement element, RibbonEnabledProc proc) {
    if (ribbon::Element* e = LiveElement(element)) e->SetEnabled(proc, Application::Instance().CurrentPluginId());
}

void RibbonElementSetStateProc(RibbonElement element, RibbonStateProc proc) {
    if (ribbon::Element* e = LiveElement(element)) e->SetState(proc, Application::Instance().CurrentPluginId());
}

void RibbonElementSetData(RibbonElement element, void* data, int32_t flags) {
    if (ribbon::Element* e = LiveElement(element)) e->SetData(data, flags);
}

}  // namespace editor::ops
