#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace eng {

/// The longest font file opened.
inline constexpr std::size_t kMaxFontFileBytes = 32u << 20;

/// Checks a TrueType or OpenType file's table directory before the font library opens it:
/// a known signature, and every table inside the file (a cut file opens and then draws
/// nothing). Returns why the font is refused, or nullopt.
std::optional<std::string> fontFileProblem(std::span<const unsigned char> bytes);

}  // namespace eng
