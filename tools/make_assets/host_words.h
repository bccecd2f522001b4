#pragma once

// The words the hosts show around the game, in each of the game's languages: the exit
// question and its answers, the page's farewell, its loading text and its notes on sharing.
// One table for every host: the pack tool letters the desktop window's exit question from it
// (desktop/Exit_*.png) and writes it out for the page (page/host_words.json), whose script
// shows the words in the player's language before the game has even loaded. Header-only data,
// kept with the pack tool beside the gate's number words, whose rows give each language's
// code and direction.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "tools/make_assets/number_words.h"

namespace host_words {

/// The words, in the order of each language's row; `key` names them in the page's table and in
/// the pictures' manifest lines.
enum class Word {
    Question,
    Stay,
    Leave,
    Farewell,
    PlayAgain,
    Loading,
    LinkCopied,
    TheLink,
    PhotoDownloaded
};
inline constexpr std::array<std::string_view, 9> kKeys{
    "question", "stay",       "leave",   "farewell",       "playAgain",
    "loading",  "linkCopied", "theLink", "photoDownloaded"};
inline constexpr std::size_t kWords = kKeys.size();

/// One language's row, in the language popup's order (language number = index + 1).
struct Language {
    /// Whether a device in this language shows the game in it when the player has chosen
    /// none: Italian and Portuguese devices show English, as only the popup offers those two
    /// (screens/common/game_language.cpp, which the tests hold this to).
    bool chosenByDevice;
    std::array<std::string_view, kWords> words;
};

// clang-format off
inline constexpr std::array<Language, 11> kLanguages{{
    {true,  {"هل تريد مغادرة اللعبة؟", "لا", "نعم", "إلى اللقاء قريبًا!", "العب مرة أخرى",
             "جارٍ التحميل…", "تم نسخ رابط اللعبة", "رابط اللعبة:", "الصورة في التنزيلات"}},
    {true,  {"你要离开游戏吗？", "不", "是", "下次见！", "再玩一次", "加载中…", "游戏链接已复制",
             "游戏链接：", "照片已保存到下载"}},
    {true,  {"Do you want to leave the game?", "No", "Yes", "See you soon!", "Play again",
             "Loading…", "The game's link is copied", "The game's link:",
             "The photo is in your downloads"}},
    {true,  {"Veux-tu quitter le jeu ?", "Non", "Oui", "À bientôt !", "Rejouer", "Chargement…",
             "Le lien du jeu est copié", "Le lien du jeu :", "La photo est dans tes téléchargements"}},
    {true,  {"Möchtest du das Spiel verlassen?", "Nein", "Ja", "Bis bald!", "Nochmal spielen",
             "Wird geladen…", "Der Link zum Spiel ist kopiert", "Der Link zum Spiel:",
             "Das Foto ist in deinen Downloads"}},
    {false, {"Vuoi uscire dal gioco?", "No", "Sì", "A presto!", "Gioca ancora", "Caricamento…",
             "Il link del gioco è copiato", "Il link del gioco:", "La foto è nei tuoi download"}},
    {false, {"Você quer sair do jogo?", "Não", "Sim", "Até logo!", "Jogar de novo",
             "Carregando…", "O link do jogo foi copiado", "O link do jogo:",
             "A foto está nos seus downloads"}},
    {true,  {"ゲームをやめますか？", "いいえ", "はい", "またね！", "もう一度遊ぶ", "読み込み中…",
             "ゲームのリンクをコピーしました", "ゲームのリンク：", "写真をダウンロードしました"}},
    {true,  {"게임을 그만할까요?", "아니요", "예", "또 만나요!", "다시 하기", "불러오는 중…",
             "게임 링크를 복사했어요", "게임 링크:", "사진을 다운로드했어요"}},
    {true,  {"Ты хочешь выйти из игры?", "Нет", "Да", "До скорой встречи!", "Играть снова",
             "Загрузка…", "Ссылка на игру скопирована", "Ссылка на игру:",
             "Фото в твоих загрузках"}},
    {true,  {"¿Quieres salir del juego?", "No", "Sí", "¡Hasta pronto!", "Jugar otra vez",
             "Cargando…", "El enlace del juego está copiado", "El enlace del juego:",
             "La foto está en tus descargas"}},
}};
// clang-format on
static_assert(kLanguages.size() == number_words::kLanguages.size(),
              "a row of words for each of the game's languages");

/// The word of `language` (1 to 11) named `key`; nothing for a language or key out of range.
constexpr std::optional<std::string_view> word(int language, std::string_view key) {
    if (language < 1 || language > int(kLanguages.size())) return std::nullopt;
    for (std::size_t k = 0; k < kWords; ++k) {
        if (kKeys[k] == key) return kLanguages[std::size_t(language - 1)].words[k];
    }
    return std::nullopt;
}

constexpr std::string_view word(int language, Word which) {
    return kLanguages[std::size_t(language - 1)].words[std::size_t(which)];
}

}  // namespace host_words
