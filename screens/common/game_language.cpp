/*
 * Finds the number of the language to show: a valid stored choice wins, else a table maps the
 * device's code.
 */
#include "screens/common/game_language.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/storage/key_value_store.h"

namespace {

struct DeviceLanguage {
    std::string_view code;
    int language;
};
constexpr std::array kDeviceLanguages{
    DeviceLanguage{"ar", 1}, DeviceLanguage{"zh", 2},  DeviceLanguage{"en", 3},
    DeviceLanguage{"fr", 4}, DeviceLanguage{"de", 5},  DeviceLanguage{"ja", 8},
    DeviceLanguage{"ko", 9}, DeviceLanguage{"ru", 10}, DeviceLanguage{"es", 11},
};
constexpr int kOtherDeviceLanguage = 3;

}  // namespace

int languageForDevice(std::string_view deviceLanguage) {
    // Codes must match whole: "fr" gives 4, while "fr-CA" finds no row and gives 3.
    for (const auto& row : kDeviceLanguages) {
        if (row.code == deviceLanguage) return row.language;
    }
    return kOtherDeviceLanguage;
}

int currentLanguage() {
    // The default 0 lies outside 1 to 11, so a missing key falls through.
    const int stored = eng::Engine::get().store().getInteger("set_language", 0);
    if (stored >= 1 && stored <= kGameLanguages) return stored;
    return languageForDevice(eng::deviceLanguage());
}
