// Display settings of the system.
#pragma once

#include "wexel/wexel_export.h"

namespace Wexel {

class WEXEL_API WexelUtils {
 public:
  // $WEXEL_SCALE_FACTOR when it is a positive number, else 1.0.
  static double GetScaleFactor();
  // True when $WEXEL_HIGH_CONTRAST is "1".
  static bool IsSystemHighContrastMode();
};

}  // namespace Wexel
