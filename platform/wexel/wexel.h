// The UI library: services first, then the widgets built on them.
#pragma once

#include "wexel/wexel_export.h"

// Services
#include "wexel/language.h"
#include "wexel/translator.h"
#include "wexel/uifiles.h"
#include "wexel/utils.h"
// Widgets
#include "wexel/widgets.h"
