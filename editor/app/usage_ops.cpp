// Table 3 (property sets) and 20/159 (usage events); see usage_events.h.
#include "app/application.h"
#include "app/usage_events.h"
#include "app/app_handles.h"
#include "app/view_document.h"
#include "hft/host_ops.h"
#include "text/host_strings.h"

namespace editor::ops {

PropSet PropsNew(int32_t kind) { return ToHandle(NewPropertySet(kind)); }

void PropsFree(PropSet props) { FreePropertySet(props); }

void PropsSetString(PropSet props, const char* key, BStr value) {
    PropertySet* set = LivePropertySet(props);
    if (set == nullptr || key == nullptr) return;
    const std::string* text = ByteStringOf(value);
    set->Set(key, text != nullptr ? *text : std::string());
}

void PropsClear(PropSet props) {
    if (PropertySet* set = LivePropertySet(props)) set->properties.clear();
}

void AppLogUsageEvent(ViewDoc doc, const char* category, const char* event, PropSet props) {
    if (category == nullptr || event == nullptr) return;
    UsageEvent e;
    // The document is kept only as the window it came from; no path reaches the log.
    e.document = Application::Instance().IsLive(FromHandle(doc)) ? doc : nullptr;
    e.category = category;
    e.event = event;
    if (const PropertySet* set = LivePropertySet(props)) e.properties = set->properties;
    LogUsageEvent(std::move(e));
}

}  // namespace editor::ops
