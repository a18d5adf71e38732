/*
 * Asks the page view for its visible pages by position and turns positions 0 and shown - 1 into
 * page indices; one shown page gives both.
 */
#include "host/view_pages.h"

#include "host/host_ops.h"

namespace annotix {

void GetPageRangeOfView(ViewDoc view, int32_t* first, int32_t* last) {
    PageView pageView = host::ViewDocGetPageView(view);
    if (!pageView) return;
    const int32_t shown = host::PageViewCountVisible(pageView);
    if (shown < 1) return;
    *first = host::PageGetIndex(host::PageViewGetVisible(pageView, 0));
    *last = host::PageGetIndex(host::PageViewGetVisible(pageView, shown - 1));
}

}  // namespace annotix
