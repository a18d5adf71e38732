// Each family of host operations registers itself from one function, called
// explicitly: a static registrar would be dropped from a static library.
#pragma once

#include "hft/registry.h"

namespace editor {

void RegisterHftOps(Registry& registry);     // table 0
void RegisterStringOps(Registry& registry);  // tables 17, 18
void RegisterBitmapOps(Registry& registry);  // table 2
void RegisterAppOps(Registry& registry);     // table 20
void RegisterLangOps(Registry& registry);    // table 21
void RegisterViewOps(Registry& registry);    // table 26
void RegisterRibbonOps(Registry& registry);  // tables 151 to 154
void RegisterGeometryOps(Registry& registry);  // tables 1, 266
void RegisterDocumentOps(Registry& registry);  // table 34
void RegisterAnnotOps(Registry& registry);     // tables 52 to 54
void RegisterMarkedTextOps(Registry& registry);  // table 52, marked text
void RegisterObjectOps(Registry& registry);    // tables 61, 72
void RegisterArrayOps(Registry& registry);     // table 66
void RegisterDictOps(Registry& registry);      // table 67
void RegisterStreamOps(Registry& registry);    // tables 68, 69
void RegisterPageOps(Registry& registry);      // table 73
void RegisterXmlOps(Registry& registry);       // table 126
void RegisterMemoryOps(Registry& registry);    // table 615
void RegisterTextOps(Registry& registry);      // tables 149, 99 and 20/130
void RegisterBitmapDecodeOps(Registry& registry);  // table 2, entry 42
void RegisterFlateOps(Registry& registry);         // table 10
void RegisterMemoryStreamOps(Registry& registry);  // table 14
void RegisterProgressOps(Registry& registry);      // table 22
void RegisterViewOpenOps(Registry& registry);      // table 26, entry 1
void RegisterSaverOps(Registry& registry);         // table 118
void RegisterSettingsOps(Registry& registry);      // table 265 and 20/45, 48, 51
void RegisterUiOps(Registry& registry);            // table 30 and 149/424
void RegisterPageViewOps(Registry& registry);      // 26/24 and tables 31, 32
void RegisterPluginOps(Registry& registry);        // table 275
void RegisterUsageOps(Registry& registry);         // table 3 and 20/159

// Every family the editor serves.
void RegisterAllOps(Registry& registry);

}  // namespace editor
