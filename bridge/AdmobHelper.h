#pragma once

/// The JNI class path of the host activity, on which every host method is looked up.
extern const char* const AppActivityClassName;

/// The game's requests to the host activity: ads, video ads, sharing, rating, more games, the
/// exit dialog and game services. Each operation calls one static method of the host and
/// returns at once; a host without that method costs nothing but the operation's log line.
class AdmobHelper {
public:
    AdmobHelper() = delete;

    /// The banner-ad state as last set by a showAd or hideAd that reached the host.
    static bool isAdShowing;

    static void hideAd();
    static void showAd();
    static void showAdFullScreen();
    static void Prealod_fullad();
    static void shareApp();
    static void rateUs();
    static void moreGames();
    static void game_desc();
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    /// Asks the host to show its own "leave the game?" question.
    static void exitDialog();
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void SHOW_SHARTBOOST_MOREAPP();
    /// Reaches the host's more-apps method, as the shipped host expects.
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    static void APPNEXT_VIDEO_AD();
    static void AppLovin_FullAd();
    static void LeaderBoard();
    /// Asks the host to play a video ad over the game; nothing comes back.
    static void showVideo();
    static void viewBoard();
    static void shareTwitter();
    static void ShareFb();
    /// Pings the host's sign-in method; the answer is always false.
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    /// Hands the score to the host as a 64-bit integer.
    static void submitScore(int score);
    // The host methods take no arguments, so the names and steps stay here.
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* id);
};
