#pragma once

// The numbers one to nine spelled out in each of the game's languages, for the grown-ups'
// gate. The pack tool letters each word into its own picture from this table and the gate
// names the pictures by it, so the game and its pictures cannot disagree. Header-only data,
// kept with the pack tool, which stands below the screens.

#include <array>
#include <string_view>

namespace number_words {

inline constexpr int kNumbers = 9;

/// One language's row, in the language popup's order (language number = index + 1).
struct Language {
    std::string_view code;  ///< two letters, as in the pictures' names
    bool rightToLeft;
    /// "one" to "nine". Chinese takes the capital numerals written out on cheques and
    /// Japanese the ones written on banknotes for one to three, where the everyday signs are
    /// one, two and three strokes that a child can count.
    std::array<std::string_view, kNumbers> words;
};

// clang-format off
inline constexpr std::array<Language, 11> kLanguages{{
    {"ar", true,  {"واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"}},
    {"zh", false, {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}},
    {"en", false, {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
    {"fr", false, {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}},
    {"de", false, {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}},
    {"it", false, {"uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"}},
    {"pt", false, {"um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"}},
    {"ja", false, {"壱", "弐", "参", "四", "五", "六", "七", "八", "九"}},
    {"ko", false, {"하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"}},
    {"ru", false, {"один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"}},
    {"es", false, {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
}};
// clang-format on

/// The English names of the digits, which name the pictures ("Gate_Word_fr_seven.png",
/// "Gate_Key_seven.png") without a number that would make them look like an item family.
inline constexpr std::array<std::string_view, kNumbers> kDigitNames{
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

}  // namespace number_words
