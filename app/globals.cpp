/*
 * Defines process-wide values that screens share and the two functions that put them back, one for
 * the outfit alone and one for everything.
 */
#include "app/globals.h"

#include "app/full_screen_ads.h"

bool isiphone5 = false;
bool is_music_on = true;
std::int32_t pass_dress_count = 10;
std::int32_t pass_hair_count = 10;
std::int32_t pass_earing_count = 10;
std::int32_t pass_neckles_count = 10;
std::int32_t pass_braclate_count = 10;
std::int32_t pass_shoes_count = 10;
HandedOutfit handedOutfit;
std::int32_t LanguageID = 0;
eng::KeyValueStore* set_language = nullptr;
class Setting_Playarea* Setting_Playarea = nullptr;
class Setting_Playarea* Setting_Playarea1 = nullptr;

void clearHandOff() {
    pass_dress_count = pass_hair_count = pass_earing_count = 10;
    pass_neckles_count = pass_braclate_count = pass_shoes_count = 10;
    // A fresh value also empties the six picture names, so no earlier outfit lingers.
    handedOutfit = {};
}

void resetGlobals() {
    isiphone5 = false;
    is_music_on = true;
    clearHandOff();
    FullScreen_ad = 0;
    LanguageID = 0;
    // Pointers are only dropped here; nothing they point to is deleted.
    set_language = nullptr;
    Setting_Playarea = nullptr;
    Setting_Playarea1 = nullptr;
}
