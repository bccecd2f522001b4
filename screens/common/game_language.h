#pragma once

#include <string_view>

/// The game's eleven languages are numbered 1 to 11 in the language popup's order: Arabic,
/// Chinese, English, French, German, Italian, Portuguese, Japanese, Korean, Russian, Spanish.
inline constexpr int kGameLanguages = 11;

/// The language a device language shows when the player has chosen none (English for any
/// other): no device language selects Italian (6) or Portuguese (7), which only the popup
/// offers.
int languageForDevice(std::string_view deviceLanguage);

/// The language the main menu's title shows: the stored "set_language" when it is 1 to 11,
/// else the device language's.
int currentLanguage();
