// Numbers as content operands and in font dictionaries: '.' whatever the
// locale, no exponent, no "-0", so the same layout gives the same bytes.
#pragma once

#include <string>

namespace editor::text {

// At most `decimals` places, trailing zeros dropped; non-finite values and
// magnitudes beyond what a PDF reader takes are written as 0.
std::string Operand(double value, int decimals = 3);

// The same value Operand writes, as a number again.
double Rounded(double value, int decimals = 3);

}  // namespace editor::text
