// Registers editor::ops::NAME as catalogue operation NAME. The function is
// converted to the catalogue's exact type first, so an implementation whose
// signature drifts from the contract does not compile.
#pragma once

#include "annotix/host_catalog.h"
#include "hft/registry.h"

#define ANNOTIX_SERVE(registry, NAME)                                             \
    (registry).Serve(::annotix_sdk::catalog::NAME::table,                         \
                     ::annotix_sdk::catalog::NAME::entry,                         \
                     ::annotix_sdk::catalog::NAME::name,                          \
                     reinterpret_cast<HostProc>(                                  \
                         static_cast<::annotix_sdk::catalog::NAME::Fn>(&::editor::ops::NAME)))
