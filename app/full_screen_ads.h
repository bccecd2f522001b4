#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

/// Why the game asks the host for a full-screen ad. Every such request goes through
/// requestFullScreenAd, and kFullScreenAds says for each reason which host operation it uses.
enum class FullScreenAd {
    ChooserBuilt,
    MainMenuBuilt,
    DescriptionBuilt,
    SpaPageCue,
    PhotoCamera,
    CountedChoice,
    Count,  ///< not a reason: the number of rows
};

/// The two host operations that ask for a full-screen ad.
enum class FullScreenAdOperation {
    showAdFullScreen,            ///< AdmobHelper::showAdFullScreen ("showFullAd")
    SHOW_CHARTBOOST_FULLSCREEN,  ///< AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN
                                 ///< ("showChartboost_FULLAD")
};

/// One reason to ask: when it comes, the operation, and how many requests it makes each time.
struct FullScreenAdRequest {
    FullScreenAd reason;
    const char* when;
    FullScreenAdOperation operation;
    int requests;
};

// clang-format off
/// Every full-screen ad request of the game, one row per reason in the order of FullScreenAd.
inline constexpr FullScreenAdRequest kFullScreenAds[] = {
    {FullScreenAd::ChooserBuilt,     "the chooser is built (it asks twice)",                    FullScreenAdOperation::showAdFullScreen,           2},
    {FullScreenAd::MainMenuBuilt,    "the main menu is built",                                   FullScreenAdOperation::SHOW_CHARTBOOST_FULLSCREEN, 1},
    {FullScreenAd::DescriptionBuilt, "the description is built",                                 FullScreenAdOperation::showAdFullScreen,           1},
    {FullScreenAd::SpaPageCue,       "the spa's next arrow reaches a page whose cue asks",       FullScreenAdOperation::SHOW_CHARTBOOST_FULLSCREEN, 1},
    {FullScreenAd::PhotoCamera,      "the photo view's camera is pressed",                       FullScreenAdOperation::SHOW_CHARTBOOST_FULLSCREEN, 1},
    {FullScreenAd::CountedChoice,    "a makeup or dress-up choice ends a run of counted ones",   FullScreenAdOperation::SHOW_CHARTBOOST_FULLSCREEN, 1},
};
// clang-format on

static_assert(std::size(kFullScreenAds) == static_cast<std::size_t>(FullScreenAd::Count),
              "one row per reason");

/// How many counted makeup and dress-up choices the shared counter `FullScreen_ad` lets pass
/// between two full-screen ads: the first comes on the 36th counted choice, later ones on
/// every 35th.
inline constexpr std::int32_t kChoicesBetweenFullScreenAds = 35;

/// Item choices counted by the makeup and dress-up screens for the full-screen ad (a
/// process-wide value; resetGlobals puts it back to 0).
extern std::int32_t FullScreen_ad;
/// Counts one item choice: on the 36th and every 35th after, asks the host for a full-screen
/// ad (FullScreenAd::CountedChoice).
void countFullScreenAdChoice();

/// Asks the host for the full-screen ad of `reason`, as its row says.
void requestFullScreenAd(FullScreenAd reason);
