// Compiled on its own with -pedantic: the contract needs nothing from outside.
#include "annotix/extension_hft.h"
#include "annotix/handshake.h"
#include "annotix/host_catalog.h"

static_assert(annotix_sdk::kHostOpCount == 213, "every host operation is catalogued");
#include "annotix/docprocess_hft.h"
