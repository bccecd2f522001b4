/*
 * Turns each of the game's requests into one call of a static method on the host activity. Every
 * public method passes its Op to call(), which uses it as an index into kHostMethods to find the
 * method name, JNI signature, log line and effect on the banner flag. The call then goes to
 * whichever host bridge::host() returns at that moment. A new request needs an Op, a row at the
 * same position and a public method.
 */
#include "bridge/AdmobHelper.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "bridge/host_interface.h"
#include "engine/platform/log.h"

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be visible in this file only.
const char* const AppActivityClassName = "org/miravelle/host/AppActivity";

// True until a hideAd reaches the host, even if no showAd was ever sent.
bool AdmobHelper::isAdShowing = true;

namespace {

// Each value is the index of its row in kHostMethods, so the order here and the order there must
// change together.
enum class Op : std::size_t {
    hideAd,
    showAd,
    showAdFullScreen,
    Prealod_fullad,
    shareApp,
    rateUs,
    moreGames,
    game_desc,
    playphone_showLederBoard,
    playphone_submitscore,
    exitDialog,
    SHOW_CHARTBOOST_FULLSCREEN,
    SHOW_SHARTBOOST_MOREAPP,
    SHOW_SHARTBOOST_VIDEO_ADD,
    SHOW_SHARTBOOST_REWARDED_VIDEO,
    SHOW_ADCOLONY_REWARDED_VIDEO,
    APPNEXT_VIDEO_AD,
    AppLovin_FullAd,
    LeaderBoard,
    showVideo,
    viewBoard,
    shareTwitter,
    ShareFb,
    isSignedIn,
    signIn,
    signOut,
    submitScore,
    unlockAchievement,
    incrementAchievement,
    showAchievements,
    showLeaderboards,
    showLeaderboard,
    // Not an operation: it sizes the table and must stay last. Passing it to call() would index
    // past the end.
    count,
};

/// What a call that reached the host does to the banner flag.
enum class Banner { Keep, Shown, Hidden };

// One row of the table, fixed at compile time. The method and signature must both match the host's
// Java method, as JNI looks a method up by the pair.
struct HostMethod {
    Op op;
    const char* method;
    // "()V" takes nothing and returns nothing; "(J)V" takes one Java long, so its caller has to
    // supply the argument.
    const char* signature;
    const char* logLine;  ///< null: the operation writes nothing
    // Rows that leave this out do not touch AdmobHelper::isAdShowing.
    Banner banner = Banner::Keep;
};

// The host's method names are its own, misspellings and shared methods included: the exit
// dialog is "extiDialog", and the video-add request lands on the more-apps method.
constexpr std::array<HostMethod, static_cast<std::size_t>(Op::count)> kHostMethods{{
    {Op::hideAd, "hideAd", "()V", nullptr, Banner::Hidden},
    {Op::showAd, "showAd", "()V", nullptr, Banner::Shown},
    {Op::showAdFullScreen, "showFullAd", "()V", "Android full screen called"},
    {Op::Prealod_fullad, "Prealod_fullad", "()V", nullptr},
    {Op::shareApp, "shareApp", "()V", nullptr},
    {Op::rateUs, "rateUs", "()V", nullptr},
    {Op::moreGames, "moreGames", "()V", nullptr},
    {Op::game_desc, "game_desc", "()V", nullptr},
    {Op::playphone_showLederBoard, "playphone_showLederBoard", "()V", nullptr},
    {Op::playphone_submitscore, "playphone_submitscore", "()V", nullptr},
    {Op::exitDialog, "extiDialog", "()V", nullptr},
    {Op::SHOW_CHARTBOOST_FULLSCREEN, "showChartboost_FULLAD", "()V", "CHARTBOOST FULLAD CALLED"},
    {Op::SHOW_SHARTBOOST_MOREAPP, "showChartboost_MOREAPP", "()V", "CHARTBOOST MOREAPP CALLED"},
    {Op::SHOW_SHARTBOOST_VIDEO_ADD, "showChartboost_MOREAPP", "()V", "CHARTBOOST VIDEO_ADD CALLED"},
    {Op::SHOW_SHARTBOOST_REWARDED_VIDEO, "showChartboost_VIDEOADD", "()V",
     "CHARTBOOST REWARDED_VIDEO CALLED"},
    {Op::SHOW_ADCOLONY_REWARDED_VIDEO, "Adcolony_V4V_Video", "()V",
     "ADCOLONY REWARDED_VIDEO CALLED"},
    {Op::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD", "()V", "APPNEXT_VIDEO_AD CALLED"},
    {Op::AppLovin_FullAd, "AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED"},
    {Op::LeaderBoard, "viewBoard", "()V", "LeaderBoard CALLED"},
    {Op::showVideo, "displayVideoAds", "()V", "showVideo"},
    {Op::viewBoard, "showLeaderBoard", "()V", "showLeaderBoard"},
    {Op::shareTwitter, "shareTwitter", "()V", "shareTwitter"},
    {Op::ShareFb, "shareFb", "()V", "ShareFb"},
    {Op::isSignedIn, "isSignedIn", "()V", "isSignedIn"},
    {Op::signIn, "gameServicesSignIn", "()V", "signIn leaderboard"},
    {Op::signOut, "gameServicesSignOut", "()V", "gameServicesSignOut leaderboard"},
    {Op::submitScore, "Submit_Score", "(J)V", "Submit_Score leaderboard"},
    {Op::unlockAchievement, "unlockAchievement", "()V", "unlockAchievement leaderboard"},
    {Op::incrementAchievement, "incrementAchievement", "()V", "incrementAchievement leaderboard"},
    {Op::showAchievements, "showAchievements", "()V", "showAchievements leaderboard"},
    {Op::showLeaderboards, "showLeaderBoard", "()V", "showLeaderBoard leaderboard"},
    {Op::showLeaderboard, "showLeaderboard", "()V", "showLeaderboard leaderboard"},
}};

// Catches swapped and forgotten rows at compile time. With one row too few, the last element is
// zero-filled, so its op reads as hideAd (0) where 31 is expected and the check fails.
constexpr bool rowsFollowOps() {
    for (std::size_t i = 0; i < kHostMethods.size(); ++i) {
        if (static_cast<std::size_t>(kHostMethods[i].op) != i) return false;
    }
    return true;
}
static_assert(rowsFollowOps(), "kHostMethods rows must be in Op order");

/// Asks the host for the operation's method and writes its log line either way.
void call(Op op, std::optional<std::int64_t> argument = std::nullopt) {
    const HostMethod& row = kHostMethods[static_cast<std::size_t>(op)];
    const bool called =
        bridge::host().callStatic(AppActivityClassName, row.method, row.signature, argument);
    // The flag changes only when the host accepted the call, so a failed showAd leaves the earlier
    // state standing.
    if (called && row.banner != Banner::Keep)
        AdmobHelper::isAdShowing = row.banner == Banner::Shown;
    // The text goes through "%s" so that a percent sign in a log line would not be read as a
    // format.
    if (row.logLine) eng::log("%s", row.logLine);
}

}  // namespace

void AdmobHelper::hideAd() {
    call(Op::hideAd);
}
void AdmobHelper::showAd() {
    call(Op::showAd);
}
// Leaves isAdShowing alone, since that flag follows the banner requests only.
void AdmobHelper::showAdFullScreen() {
    call(Op::showAdFullScreen);
}
void AdmobHelper::Prealod_fullad() {
    call(Op::Prealod_fullad);
}
void AdmobHelper::shareApp() {
    call(Op::shareApp);
}
void AdmobHelper::rateUs() {
    call(Op::rateUs);
}
void AdmobHelper::moreGames() {
    call(Op::moreGames);
}
void AdmobHelper::game_desc() {
    call(Op::game_desc);
}
void AdmobHelper::playphone_showLederBoard() {
    call(Op::playphone_showLederBoard);
}
void AdmobHelper::playphone_submitscore() {
    call(Op::playphone_submitscore);
}
// DesktopHost compares against the exact method name in this row to open its dialog, so a change
// to that spelling has to be made in both places.
void AdmobHelper::exitDialog() {
    call(Op::exitDialog);
}
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() {
    call(Op::SHOW_CHARTBOOST_FULLSCREEN);
}
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() {
    call(Op::SHOW_SHARTBOOST_MOREAPP);
}
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() {
    call(Op::SHOW_SHARTBOOST_VIDEO_ADD);
}
// Lands on the host's showChartboost_VIDEOADD, the name one would expect the video-add request to
// use.
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() {
    call(Op::SHOW_SHARTBOOST_REWARDED_VIDEO);
}
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() {
    call(Op::SHOW_ADCOLONY_REWARDED_VIDEO);
}
void AdmobHelper::APPNEXT_VIDEO_AD() {
    call(Op::APPNEXT_VIDEO_AD);
}
void AdmobHelper::AppLovin_FullAd() {
    call(Op::AppLovin_FullAd);
}
// Calls the host's viewBoard, while viewBoard() below calls showLeaderBoard. The names cross, so
// go by the table when tracing a request.
void AdmobHelper::LeaderBoard() {
    call(Op::LeaderBoard);
}
void AdmobHelper::showVideo() {
    call(Op::showVideo);
}
// Reaches the same host method as showLeaderboards(); only the log lines differ.
void AdmobHelper::viewBoard() {
    call(Op::viewBoard);
}
void AdmobHelper::shareTwitter() {
    call(Op::shareTwitter);
}
void AdmobHelper::ShareFb() {
    call(Op::ShareFb);
}
bool AdmobHelper::isSignedIn() {
    // The host method returns nothing, so there is no answer to pass on.
    call(Op::isSignedIn);
    return false;
}
void AdmobHelper::signIn() {
    call(Op::signIn);
}
void AdmobHelper::signOut() {
    call(Op::signOut);
}
// The one operation that passes an argument. Widening to 64 bits keeps every int intact, negative
// scores included, and matches the "(J)V" signature in its row.
void AdmobHelper::submitScore(int score) {
    call(Op::submitScore, std::int64_t{score});
}
// The id is never read, so any pointer will do, null included.
void AdmobHelper::unlockAchievement(const char*) {
    call(Op::unlockAchievement);
}
void AdmobHelper::incrementAchievement(const char*, int) {
    call(Op::incrementAchievement);
}
void AdmobHelper::showAchievements() {
    call(Op::showAchievements);
}
void AdmobHelper::showLeaderboards() {
    call(Op::showLeaderboards);
}
// The host's showLeaderboard differs from the showLeaderBoard used by showLeaderboards() only in
// the case of one letter, and Java treats them as two methods.
void AdmobHelper::showLeaderboard(const char*) {
    call(Op::showLeaderboard);
}
