#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace eng {
class KeyValueStore;
}
class Setting_Playarea;

// Process-wide values that outlive a screen. None is saved; they return to these initial
// values only when the process starts again.

/// Switches the tall-screen squeeze on; set at launch and never cleared.
extern bool isiphone5;
/// Sound switched on in the settings panels.
extern bool is_music_on;

// The outfit the dress-up screen hands to the photo view; 10 is the value before any choice.
extern std::int32_t pass_dress_count;
extern std::int32_t pass_hair_count;
extern std::int32_t pass_earing_count;
extern std::int32_t pass_neckles_count;
extern std::int32_t pass_braclate_count;
extern std::int32_t pass_shoes_count;

/// What the dress-up showed as its "Next.png" handed the outfit over: the picture of each of
/// its six worn layers, in the order the photo view builds them (shoes, dress, necklace, hair,
/// earring, bracelet), chosen on that visit or not. The hand-off values above keep their
/// meaning; this lets the photo view wear the outfit exactly as it was shown (the tenth dress
/// included, where the value 10 means "nothing chosen"). None until the dress-up hands over,
/// and none again once the chooser clears the hand-off to start the photo view.
struct HandedOutfit {
    static constexpr std::size_t kLayers = 6;
    bool handedOver = false;
    std::array<std::string, kLayers> pictures;
};
extern HandedOutfit handedOutfit;
/// No outfit handed over: every hand-off value back to 10, and none handed over as shown.
void clearHandOff();

/// Zero-based number of the language last chosen in the language popup.
extern std::int32_t LanguageID;
/// The key-value store while the language popup saves the chosen language.
extern eng::KeyValueStore* set_language;

/// The settings panel of the current spa screen (non-owning; cleared when the panel goes).
extern class Setting_Playarea* Setting_Playarea;
/// The settings panel of the current photo view (non-owning; cleared when the panel goes).
extern class Setting_Playarea* Setting_Playarea1;

/// Puts every global back to its initial value, as a new process would see it (used when a
/// host boots the game again in the same process, as the tests do).
void resetGlobals();
