/*
 * Fills a registry with the host operations by calling each family's function once, in a fixed
 * order.
 */
#include "hft/families.h"

namespace editor {

// A new family needs its call here besides its declaration, as nothing registers itself. Several
// families may add to one table: families.h lists table 2 for both RegisterBitmapOps and
// RegisterBitmapDecodeOps.
void RegisterAllOps(Registry& registry) {
    RegisterHftOps(registry);
    RegisterStringOps(registry);
    RegisterBitmapOps(registry);
    RegisterAppOps(registry);
    RegisterLangOps(registry);
    RegisterViewOps(registry);
    RegisterRibbonOps(registry);
    RegisterGeometryOps(registry);
    RegisterDocumentOps(registry);
    RegisterAnnotOps(registry);
    RegisterMarkedTextOps(registry);
    RegisterObjectOps(registry);
    RegisterArrayOps(registry);
    RegisterDictOps(registry);
    RegisterStreamOps(registry);
    RegisterPageOps(registry);
    RegisterXmlOps(registry);
    RegisterMemoryOps(registry);
    RegisterTextOps(registry);
    RegisterBitmapDecodeOps(registry);
    RegisterFlateOps(registry);
    RegisterMemoryStreamOps(registry);
    RegisterProgressOps(registry);
    RegisterViewOpenOps(registry);
    RegisterSaverOps(registry);
    RegisterSettingsOps(registry);
    RegisterUiOps(registry);
    RegisterPageViewOps(registry);
    RegisterPluginOps(registry);
    RegisterUsageOps(registry);
}

}  // namespace editor
