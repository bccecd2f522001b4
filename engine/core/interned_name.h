#pragma once

#include <string>
#include <string_view>

namespace eng {

/// The one lasting copy of `name` that the engine keeps for names it holds on to (timer keys,
/// the files effects were made from). A name asked for again is found without allocating, so
/// a timer scheduled or an effect made in a touch frame builds no string. The copies live as
/// long as the process: use it for the game's own names, a few dozen, not for made-up text.
const std::string& internName(std::string_view name);

}  // namespace eng
