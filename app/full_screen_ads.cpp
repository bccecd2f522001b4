/*
 * Turns game events into ad requests to the host: a counter spaces out item choices, and a table
 * row picks the operation and its repeats.
 */
#include "app/full_screen_ads.h"

#include "bridge/AdmobHelper.h"

namespace {

constexpr bool rowsInReasonOrder() {
    for (std::size_t k = 0; k < std::size(kFullScreenAds); ++k) {
        if (kFullScreenAds[k].reason != static_cast<FullScreenAd>(k)) return false;
    }
    return true;
}
static_assert(rowsInReasonOrder(), "row k is reason k");

}  // namespace

std::int32_t FullScreen_ad = 0;

void countFullScreenAdChoice() {
    // Tested before the increment: call 36 finds 35, resets, asks and still counts itself, leaving
    // 1, so call 71 asks next.
    if (FullScreen_ad == kChoicesBetweenFullScreenAds) {
        FullScreen_ad = 0;
        requestFullScreenAd(FullScreenAd::CountedChoice);
    }
    ++FullScreen_ad;
}

void requestFullScreenAd(FullScreenAd reason) {
    const auto index = static_cast<std::size_t>(reason);
    // Count and negative values, which turn huge as unsigned, ask for nothing.
    if (index >= std::size(kFullScreenAds)) return;
    const FullScreenAdRequest& row = kFullScreenAds[index];
    for (int i = 0; i < row.requests; ++i) {
        switch (row.operation) {
            case FullScreenAdOperation::showAdFullScreen:
                AdmobHelper::showAdFullScreen();
                break;
            case FullScreenAdOperation::SHOW_CHARTBOOST_FULLSCREEN:
                AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN();
                break;
        }
    }
}
