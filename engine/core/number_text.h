#pragma once

#include <optional>
#include <string_view>

namespace eng {

/// Reads the whole of `text` as one number written as std::from_chars reads a double: an
/// optional '-', decimal digits with an optional point and exponent, or "inf", "infinity",
/// "nan". No blanks, no '+', no hexadecimal. Nullopt when the text is anything else, or a
/// number too large for a double or so small it would read as zero. The same on every
/// platform (the browser build's C++ library has no from_chars for doubles).
std::optional<double> parseDouble(std::string_view text);

}  // namespace eng
