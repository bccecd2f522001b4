// The gate asks in the language the main menu's title shows, with that language's words.
#include <SDL_image.h>

#include <array>
#include <cctype>
#include <ostream>
#include <set>
#include <string>

#include "assets/manifest_file.h"
#include "gate_fixture.h"
#include "screens/front/main_menu.h"
#include "tools/make_assets/number_words.h"

namespace {

/// One to nine in each language, as a speaker writes them out (Chinese: the capital numerals
/// of cheques; Japanese: the banknotes' one to three).
struct Words {
    // Goes into the picture's file name, so "fr" and the digit 4 give Gate_Word_fr_four.png.
    const char* code;
    std::array<const char*, 9> numbers;
};
// clang-format off
const Words kDictionary[] = {
    {"ar", {"واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"}},
    {"zh", {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}},
    {"en", {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
    {"fr", {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}},
    {"de", {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}},
    {"it", {"uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"}},
    {"pt", {"um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"}},
    {"ja", {"壱", "弐", "参", "四", "五", "六", "七", "八", "九"}},
    {"ko", {"하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"}},
    {"ru", {"один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"}},
    {"es", {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
};
// clang-format on
const char* const kDigitNames[] = {"one", "two",   "three", "four", "five",
                                   "six", "seven", "eight", "nine"};

struct LanguageCase {
    const char* name;
    std::string stored;  ///< the settings file before boot
    std::string device;
    int language;  ///< 1 to 11, the popup's order
};

// The chosen languages are paired with a device language that alone would lead to another title,
// so a pass shows that the stored choice wins. That is why English is tried on a French device.
// The last four cases hold no usable choice and fall to the device: 12 is past the eleven
// languages, so "ja" decides and gives 8.
const LanguageCase kCases[] = {
    {"Arabic chosen", "set_language=1\n", "en", 1},
    {"Chinese chosen", "set_language=2\n", "en", 2},
    {"English chosen", "set_language=3\n", "fr", 3},
    {"French chosen", "set_language=4\n", "en", 4},
    {"German chosen", "set_language=5\n", "en", 5},
    {"Italian chosen", "set_language=6\n", "en", 6},
    {"Portuguese chosen", "set_language=7\n", "en", 7},
    {"Japanese chosen", "set_language=8\n", "en", 8},
    {"Korean chosen", "set_language=9\n", "en", 9},
    {"Russian chosen", "set_language=10\n", "en", 10},
    {"Spanish chosen", "set_language=11\n", "en", 11},
    {"a French device", "", "fr", 4},
    {"a Korean device", "", "ko", 9},
    {"an Italian device, which only the popup offers", "", "it", 3},
    {"a stored language out of range", "set_language=12\n", "ja", 8},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase; failures then show the case's name.
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.name;
}

class GateLanguageTest : public GateTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(GateLanguageTest, TheGateSpellsTheNumbersOutInTheLanguageOfTheTitle) {
    const LanguageCase& c = GetParam();
    Boot settings;
    settings.language = c.device;
    settings.storedSettings = c.stored;
    bootWithGate(settings);
    auto* menu = screen<HelloWorld>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->title(), nullptr);
    EXPECT_EQ(menu->title()->textureName(),
              "Language_title_" + std::to_string(c.language) + ".png");

    // The rate button sits on the main menu, and reach() builds that screen anew, so the menu
    // pointer above no longer names the running screen from here on.
    const GatedButton& rate = kGatedButtons[0];
    reach(rate);
    press(rate);
    GrownUpsGate* g = gate();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->language(), c.language);

    // The dictionary's rows must keep the popup's order, since the language number picks the row:
    // 1 takes Arabic at index 0, 11 takes Spanish at index 10.
    const Words& words = kDictionary[c.language - 1];
    const bool rightToLeft = c.language == 1;
    for (int i = 0; i < GrownUpsGate::kDigits; ++i) {
        SCOPED_TRACE(i);
        // Digits run from 1 to 9 while the tables start at 0, hence the digit - 1 in each lookup
        // below.
        const int digit = g->answer()[std::size_t(i)];
        const std::string picture =
            std::string("Gate_Word_") + words.code + "_" + kDigitNames[digit - 1] + ".png";
        ASSERT_NE(g->word(i), nullptr);
        EXPECT_EQ(g->word(i)->textureName(), picture);
        EXPECT_GT(g->word(i)->contentSize().width, 0.0f) << "the pack has the picture";

        // The pack letters the picture with this word.
        const assets::Entry* entry = assets_test::entryFor(picture);
        ASSERT_NE(entry, nullptr);
        const int language = int(entry->number("language", 0));
        const int item = int(entry->number("item", 0));
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(item, digit);
        // Both numbers come from the manifest and index the table below. The EXPECTs above let the
        // test run on after a mismatch, so this has to stop it before a read out of bounds.
        ASSERT_TRUE(language >= 1 && language <= 11 && item >= 1 && item <= 9);
        // The asset tool's word is held against this file's own list: language 4 and item 5 read
        // row 3, word 4, which must be "cinq".
        EXPECT_EQ(number_words::kLanguages[std::size_t(language - 1)].words[std::size_t(item - 1)],
                  words.numbers[std::size_t(digit - 1)]);

        // In reading order: Arabic from the right.
        if (i > 0) {
            // A negative step means this word stands left of the one before it, which only Arabic
            // may show. The first word has no neighbour to measure from.
            const float step = drawnCentre(g->word(i)).x - drawnCentre(g->word(i - 1)).x;
            EXPECT_EQ(step < 0, rightToLeft) << step;
        }
    }
}

// Test names may not hold spaces or punctuation, so "a French device" becomes a_French_device. Two
// cases must not end up with the same name.
std::string caseName(const ::testing::TestParamInfo<LanguageCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Languages, GateLanguageTest, ::testing::ValuesIn(kCases), caseName);

/// The pixels of a pack picture, or empty when it does not load.
std::string picturePixels(const std::string& file) {
    SDL_Surface* loaded = IMG_Load((std::string(MIRAVELLE_TEST_ASSETS) + "/" + file).c_str());
    if (!loaded) return {};
    // One common format of four bytes a pixel makes the strings comparable however each file
    // stores its colours.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    std::string pixels;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one at a time because the pitch may exceed width * 4, and padding bytes
        // could make equal pictures look different.
        pixels.append(static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                      std::size_t(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

// A letter the pack's fonts lack would be drawn as the same empty box in every word.
TEST(GateWordPictures, TheNineWordsOfEachLanguageAreLetteredDifferently) {
    for (const Words& words : kDictionary) {
        SCOPED_TRACE(words.code);
        std::set<std::string> seen;
        for (const char* digit : kDigitNames) {
            const std::string pixels =
                picturePixels(std::string("Gate_Word_") + words.code + "_" + digit + ".png");
            EXPECT_FALSE(pixels.empty()) << digit;
            // Equal pictures collapse into one entry, so two words drawn as the same boxes leave
            // the set at eight.
            seen.insert(pixels);
        }
        EXPECT_EQ(seen.size(), 9u);
    }
}

}  // namespace
