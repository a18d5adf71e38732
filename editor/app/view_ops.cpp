// Table 26: view documents.
#include "app/application.h"
#include "app/app_handles.h"
#include "app/view_document.h"
#include "hft/host_ops.h"
#include "pdf/pdf_handles.h"
#include "text/host_strings.h"

namespace editor::ops {
namespace {

// Gives the document behind a handle if the application still counts it as live. FromHandle is a
// plain cast, so a handle kept too long can still be a non-null address; each method below calls
// through the pointer after this check and not before.
ViewDocument* Live(ViewDoc handle) {
    ViewDocument* doc = FromHandle(handle);
    return Application::Instance().IsLive(doc) ? doc : nullptr;
}

}  // namespace

PDDoc ViewDocGetPDDoc(ViewDoc doc) {
    ViewDocument* d = Live(doc);
    return d != nullptr ? ToHandle(d->Pdf()) : nullptr;
}

void ViewDocGetFilePath(ViewDoc doc, WStr* out) {
    ViewDocument* d = Live(doc);
    StoreOut(out, d != nullptr ? d->FilePath() : std::u16string());
}

void ViewDocNotifyCommand(ViewDoc doc) {
    if (ViewDocument* d = Live(doc)) d->NotifyCommand();
}

int32_t ViewDocIsUntitled(ViewDoc doc) {
    ViewDocument* d = Live(doc);
    return d != nullptr && d->IsUntitled() ? 1 : 0;
}

int32_t ViewDocGetSecurityState(ViewDoc doc) {
    ViewDocument* d = Live(doc);
    return d != nullptr ? d->SecurityState() : annotix_sdk::kSecurityNone;
}

int32_t ViewDocIsPermitted(ViewDoc doc, int32_t permission) {
    ViewDocument* d = Live(doc);
    return d != nullptr && d->IsPermitted(static_cast<uint32_t>(permission)) ? 1 : 0;
}

void ViewDocPrepareSourcePages(ViewDoc doc, int32_t flags) {
    if (ViewDocument* d = Live(doc)) d->PrepareSourcePages(flags);
}

}  // namespace editor::ops
