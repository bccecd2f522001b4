/*
 * Lists the bridge operations once, as constant data that several test programs loop over, each
 * row pairing a way to run an operation with the host call and log line it must cause. Rows for
 * plain calls come from a macro; those that pass arguments or return a value are written out
 * because they need their own lambda.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "bridge/AdmobHelper.h"

/// One bridge operation and what the host and the log must see when it runs.
struct BridgeCase {
    const char* operation;  ///< the AdmobHelper function, by name
    // Lambdas without captures convert to this pointer type; operations that take no number ignore
    // the parameter.
    void (*run)(int number);
    int number;  ///< the one number an operation takes (score, steps)
    // Spelled exactly as the host is asked for it, which may differ from the operation:
    // LeaderBoard asks for viewBoard, while viewBoard asks for showLeaderBoard. Two operations may
    // share one method.
    const char* method;
    // JNI notation: "()V" takes nothing and returns nothing, "(J)V" takes one 64-bit integer. It
    // has to agree with whether `argument` is set.
    const char* signature;
    // Kept apart from `number` because the two can differ: incrementAchievement runs with 3, yet
    // its host call carries no argument.
    std::optional<std::int64_t> argument;
    const char* logLine;  ///< null: nothing is written
};

// A score below -2^31 + 2^30 only survives as a sign-extended 64-bit value.
inline constexpr int kScore = -2000000000;

// Builds a row for a function called without arguments. `name` becomes both the text and the call,
// so a misspelled operation does not compile, whereas a misspelled `method` only shows when a test
// runs.
#define BRIDGE_CASE(name, method, line)                                               \
    {                                                                                 \
#name, [](int) { AdmobHelper::name(); }, 0, method, "()V", std::nullopt, line \
    }
// Operation names must stay unique: the JVM tests key their results by them and expect as many
// results as rows, so a duplicate would leave the count one short.
inline constexpr BridgeCase kBridgeCases[] = {
    BRIDGE_CASE(hideAd, "hideAd", nullptr),
    BRIDGE_CASE(showAd, "showAd", nullptr),
    BRIDGE_CASE(showAdFullScreen, "showFullAd", "Android full screen called"),
    BRIDGE_CASE(Prealod_fullad, "Prealod_fullad", nullptr),
    BRIDGE_CASE(shareApp, "shareApp", nullptr),
    BRIDGE_CASE(rateUs, "rateUs", nullptr),
    BRIDGE_CASE(moreGames, "moreGames", nullptr),
    BRIDGE_CASE(game_desc, "game_desc", nullptr),
    BRIDGE_CASE(playphone_showLederBoard, "playphone_showLederBoard", nullptr),
    BRIDGE_CASE(playphone_submitscore, "playphone_submitscore", nullptr),
    BRIDGE_CASE(exitDialog, "extiDialog", nullptr),
    BRIDGE_CASE(SHOW_CHARTBOOST_FULLSCREEN, "showChartboost_FULLAD", "CHARTBOOST FULLAD CALLED"),
    BRIDGE_CASE(SHOW_SHARTBOOST_MOREAPP, "showChartboost_MOREAPP", "CHARTBOOST MOREAPP CALLED"),
    BRIDGE_CASE(SHOW_SHARTBOOST_VIDEO_ADD, "showChartboost_MOREAPP", "CHARTBOOST VIDEO_ADD CALLED"),
    BRIDGE_CASE(SHOW_SHARTBOOST_REWARDED_VIDEO, "showChartboost_VIDEOADD",
                "CHARTBOOST REWARDED_VIDEO CALLED"),
    BRIDGE_CASE(SHOW_ADCOLONY_REWARDED_VIDEO, "Adcolony_V4V_Video",
                "ADCOLONY REWARDED_VIDEO CALLED"),
    BRIDGE_CASE(APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD", "APPNEXT_VIDEO_AD CALLED"),
    BRIDGE_CASE(AppLovin_FullAd, "AppLovin_FullAd", "AppLovin_FullAd CALLED"),
    BRIDGE_CASE(LeaderBoard, "viewBoard", "LeaderBoard CALLED"),
    BRIDGE_CASE(showVideo, "displayVideoAds", "showVideo"),
    BRIDGE_CASE(viewBoard, "showLeaderBoard", "showLeaderBoard"),
    BRIDGE_CASE(shareTwitter, "shareTwitter", "shareTwitter"),
    BRIDGE_CASE(ShareFb, "shareFb", "ShareFb"),
    {"isSignedIn", [](int) { static_cast<void>(AdmobHelper::isSignedIn()); }, 0, "isSignedIn",
     "()V", std::nullopt, "isSignedIn"},
    BRIDGE_CASE(signIn, "gameServicesSignIn", "signIn leaderboard"),
    BRIDGE_CASE(signOut, "gameServicesSignOut", "gameServicesSignOut leaderboard"),
    {"submitScore", [](int score) { AdmobHelper::submitScore(score); }, kScore, "Submit_Score",
     "(J)V", std::int64_t{kScore}, "Submit_Score leaderboard"},
    {"unlockAchievement", [](int) { AdmobHelper::unlockAchievement("first_bath"); }, 0,
     "unlockAchievement", "()V", std::nullopt, "unlockAchievement leaderboard"},
    {"incrementAchievement", [](int steps) { AdmobHelper::incrementAchievement("spa", steps); }, 3,
     "incrementAchievement", "()V", std::nullopt, "incrementAchievement leaderboard"},
    BRIDGE_CASE(showAchievements, "showAchievements", "showAchievements leaderboard"),
    BRIDGE_CASE(showLeaderboards, "showLeaderBoard", "showLeaderBoard leaderboard"),
    {"showLeaderboard", [](int) { AdmobHelper::showLeaderboard("best_look"); }, 0,
     "showLeaderboard", "()V", std::nullopt, "showLeaderboard leaderboard"},
};
#undef BRIDGE_CASE
