#include "hft/families.h"

namespace editor {

void RegisterAllOps(Registry& registry) {
    RegisterHftOps(registry);
    RegisterStringOps(registry);
    RegisterAppOps(registry);
    RegisterLangOps(registry);
    RegisterViewOps(registry);
    RegisterRibbonOps(registry);
}

}  // namespace editor
