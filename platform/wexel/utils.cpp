/*
 * Reads display settings from environment variables anew on each call, with the window system's
 * scale as the fallback for an unusable override.
 */
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wexel/utils.h"
#include "winsys/winsys.h"

namespace Wexel {

double WexelUtils::GetScaleFactor() {
    const double display = winsys::DisplayScale();
    const char* env = std::getenv("WEXEL_SCALE_FACTOR");
    if (!env || !*env) return display;
    // from_chars does not depend on the C locale's decimal separator.
    double value = 0;
    const char* end = env + std::strlen(env);
    const auto [ptr, ec] = std::from_chars(env, end, value);
    // Trailing text such as "1.5x" leaves ptr before end; from_chars also accepts "inf" and "nan",
    // which isfinite refuses.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0) return display;
    return value;
}

bool WexelUtils::IsSystemHighContrastMode() {
    const char* env = std::getenv("WEXEL_HIGH_CONTRAST");
    return env && std::strcmp(env, "1") == 0;
}

}  // namespace Wexel
