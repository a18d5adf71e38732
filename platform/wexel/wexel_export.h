#pragma once

// The library is built with hidden visibility; only what carries this is exported.
#define WEXEL_API __attribute__((visibility("default")))
