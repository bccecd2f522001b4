// The hosts' words (tools/make_assets/host_words.h): every word of every language is lettered
// with a font that has each of its letters, as the pack tool picks one, and a language that a
// device picks in the hosts' table is the one the game's own table picks.
#include "tools/make_assets/host_words.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manifest_file.h"
#include "screens/common/game_language.h"

namespace {

// The code points of UTF-8 text.
std::vector<Uint32> letters(std::string_view text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
        Uint32 point = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + std::size_t(k) < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
        }
        out.push_back(point);
        i += std::size_t(extra) + 1;
    }
    return out;
}

TEST(HostWords, EveryWordIsLetteredByAFontThatHasAllItsLetters) {
    ASSERT_EQ(TTF_Init(), 0);
    // The pack's font, then the fonts for the scripts it lacks, as the manifest's font line names
    // them and the pack tool tries them.
    std::vector<TTF_Font*> fonts;
    for (const assets::Entry& e : assets_test::packManifest().entries) {
        if (e.kind != assets::Kind::Font) continue;
        for (const std::string& path : {e.label, e.option("cjk"), e.option("arabic")}) {
            if (TTF_Font* font = TTF_OpenFont(path.c_str(), 24)) fonts.push_back(font);
        }
    }
    ASSERT_EQ(fonts.size(), 3u) << "the pack's font and its two script fonts";
    for (std::size_t language = 0; language < host_words::kLanguages.size(); ++language) {
        for (std::size_t k = 0; k < host_words::kWords; ++k) {
            const std::string_view word = host_words::kLanguages[language].words[k];
            SCOPED_TRACE(std::string(host_words::kKeys[k]) + " of language " +
                         std::to_string(language + 1));
            ASSERT_FALSE(word.empty());
            bool lettered = false;
            for (TTF_Font* font : fonts) {
                bool all = true;
                for (const Uint32 point : letters(word)) {
                    all = all && (point == ' ' || TTF_GlyphIsProvided32(font, point) != 0);
                }
                lettered = lettered || all;
            }
            EXPECT_TRUE(lettered) << word;
        }
    }
    for (TTF_Font* font : fonts) TTF_CloseFont(font);
    TTF_Quit();
}

TEST(HostWords, ALanguageADevicePicksIsTheOneTheGamePicks) {
    for (std::size_t language = 0; language < host_words::kLanguages.size(); ++language) {
        const std::string_view code = number_words::kLanguages[language].code;
        const int picked = languageForDevice(code);
        EXPECT_EQ(picked == int(language) + 1, host_words::kLanguages[language].chosenByDevice)
            << code << " picks language " << picked;
    }
}

}  // namespace
