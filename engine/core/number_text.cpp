#include "engine/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

std::optional<double> parseDouble(std::string_view text) {
    // strtod reads more than from_chars does: leading blanks, a '+', hexadecimal.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(digits.front());
    if (!std::isdigit(first) && first != '.' && std::strchr("iInN", first) == nullptr) {
        return std::nullopt;
    }
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        return std::nullopt;
    }
    // strtod needs the end marked; numbers in our files are short enough for the stack.
    char small[64];
    std::string large;
    const char* start = small;
    if (text.size() < sizeof small) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = '\0';
    } else {
        large.assign(text);
        start = large.c_str();
    }
    char* end = nullptr;
    errno = 0;
    // The game never changes the C library's locale, so the point is always '.'.
    const double value = std::strtod(start, &end);
    if (end != start + text.size()) return std::nullopt;
    // Out of range is too large, or too small for anything but zero; a subnormal still counts.
    if (errno == ERANGE && (std::isinf(value) || value == 0.0)) return std::nullopt;
    return value;
}

}  // namespace eng
