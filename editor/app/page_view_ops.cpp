// Table 26 entry 24 and tables 31, 32: page views and the pages they show.
#include <qpdf/QPDF.hh>

#include "app/application.h"
#include "app/app_handles.h"
#include "app/view_document.h"
#include "hft/host_ops.h"

namespace editor::ops {
namespace {

// The window of a page-view handle; null for one that belongs to none.
ViewDocument* WindowOf(PageView handle) {
    if (handle == nullptr) return nullptr;
    for (const auto& doc : Application::Instance().Documents())
        if (&doc->Pages() == FromHandle(handle)) return doc.get();
    return nullptr;
}

int32_t PageCount(ViewDocument* doc) { return doc->Pdf() != nullptr ? doc->Pdf()->PageCount() : 0; }

}  // namespace

PageView ViewDocGetPageView(ViewDoc doc) {
    ViewDocument* d = FromHandle(doc);
    if (!Application::Instance().IsLive(d)) return nullptr;
    return ToHandle(&d->Pages());
}

int32_t PageViewCountVisible(PageView view) {
    ViewDocument* d = WindowOf(view);
    return d != nullptr ? d->Pages().CountVisible(PageCount(d)) : 0;
}

ViewPage PageViewGetVisible(PageView view, int32_t index) {
    ViewDocument* d = WindowOf(view);
    if (d == nullptr) return nullptr;
    return ToHandle(d->Pages().Visible(index, PageCount(d)));
}

int32_t PageGetIndex(ViewPage page) {
    if (page == nullptr) return -1;
    for (const auto& doc : Application::Instance().Documents())
        if (doc->Pages().Owns(FromHandle(page))) return FromHandle(page)->Index();
    return -1;
}

}  // namespace editor::ops
