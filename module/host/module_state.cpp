/*
 * Gives its callers one shared ModuleState, created on the first call.
 */
#include "host/module_state.h"

namespace annotix {

ModuleState& GetModuleState() {
    static ModuleState state;
    return state;
}

}  // namespace annotix
