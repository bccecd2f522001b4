/*
 * Checks what an earlier run left in the writable folder, then, unless only a check was asked for,
 * saves the settings or the photo over and over until a stop signal or a failed save. Both kinds
 * of file come in two versions, A and B, whose whole content is computed from the version number.
 * A later process can therefore tell a complete file from a torn or mixed one with no other
 * record. The functions that write and those that check share settingValue and photoPixel, so
 * changing either makes files from earlier runs count as torn.
 */
#include "desktop/save_loop.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "desktop/stop_signals.h"
#include "engine/core/engine.h"
#include "engine/platform/files.h"
#include "engine/render/canvas.h"
#include "engine/render/png_saver.h"
#include "engine/render/texture.h"
#include "engine/scene/image_node.h"
#include "engine/storage/key_value_store.h"

namespace {

constexpr int kVersions = 2;
constexpr const char* kVersionNames[kVersions] = {"A", "B"};
// Enough lines that the settings file takes more than a token write.
constexpr int kSettingKeys = 200;
constexpr const char* kPhotoFile = "Image_Save.png";
constexpr int kPhotoWidth = 768;
constexpr int kPhotoHeight = 1024;

// Gives "key000" to "key199" for the keys in use; the buffer holds the result for any int.
std::string settingKey(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "key%03d", i);
    return key;
}

// The two versions differ in sign, so no key has the same value in both: key 0 holds 1000003 or
// -1000003. No value is 0, which settingsVersion relies on to notice a missing key. The largest,
// 200 × 1000003 = 200000600, fits an int; far more keys would overflow it.
int settingValue(int version, int i) {
    return (version == 0 ? 1 : -1) * (i + 1) * 1000003;
}

// Changes the store only; the caller flushes it. The language is 1 or 2, leaving 0 to mean a
// missing entry.
void setSettings(eng::KeyValueStore& store, int version) {
    store.setInteger("set_language", version + 1);
    for (int i = 0; i < kSettingKeys; ++i)
        store.setInteger(settingKey(i), settingValue(version, i));
}

// The version the settings file holds whole, -1 when it holds neither (-2: no file).
int settingsVersion() {
    eng::KeyValueStore store;
    // No file is a state of its own, not a torn one, since a first run starts without any.
    if (!std::filesystem::exists(store.path())) return -2;
    const int version = store.getInteger("set_language", 0) - 1;
    if (version < 0 || version >= kVersions) return -1;
    for (int i = 0; i < kSettingKeys; ++i) {
        // A missing key reads as 0 and matches neither version. One key from the other version is
        // enough to call the file torn.
        if (store.getInteger(settingKey(i), 0) != settingValue(version, i)) return -1;
    }
    return version;
}

// Noise, so that the picture does not compress and its file takes many writes.
std::uint32_t photoPixel(int version, int x, int y) {
    std::uint32_t state = std::uint32_t(y * kPhotoWidth + x) * 2654435761u + 977u * version;
    state ^= state >> 15;
    state *= 2246822519u;
    state ^= state >> 13;
    // On a little-endian machine this byte is the alpha of RGBA32, so the picture is opaque.
    // photoVersion compares all four bytes, so the alpha has to survive saving and loading too.
    return state | 0xff000000u;
}

std::shared_ptr<eng::Texture> photoTexture(int version) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kPhotoWidth, kPhotoHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    for (int y = 0; y < kPhotoHeight; ++y) {
        // Rows are stepped by the pitch in bytes, which may be more than the width times four.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < kPhotoWidth; ++x) row[x] = photoPixel(version, x, y);
    }
    return std::make_shared<eng::Texture>(surface,
                                          std::string("save loop ") + kVersionNames[version]);
}

// The version the saved photo shows whole, -1 when neither (-2: no file).
int photoVersion() {
    const std::string path = eng::writableDir() + kPhotoFile;
    if (!std::filesystem::exists(path)) return -2;
    const auto texture = eng::Texture::load(path, kPhotoFile);
    // A file that exists but yields no picture counts as torn, not as absent.
    if (!texture->surface()) return -1;
    // Brings the loaded picture to the layout photoPixel is written in, whatever format it came
    // in. The converted copy is freed here.
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pixels(
        SDL_ConvertSurfaceFormat(texture->surface(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!pixels || pixels->w != kPhotoWidth || pixels->h != kPhotoHeight) return -1;
    for (int version = 0; version < kVersions; ++version) {
        bool same = true;
        for (int y = 0; y < kPhotoHeight && same; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const char*>(pixels->pixels) + y * pixels->pitch);
            for (int x = 0; x < kPhotoWidth && same; ++x)
                same = row[x] == photoPixel(version, x, y);
        }
        if (same) return version;
    }
    return -1;
}

const char* versionName(int version) {
    return version >= 0 ? kVersionNames[version] : version == -2 ? "none" : "torn";
}

// Counts entries directly in the writable folder with ".tmp-" in their names. An error ends the
// count instead of throwing, so a folder that cannot be opened gives 0.
int temporaryFiles() {
    int found = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(eng::writableDir(), error), end;
         !error && it != end; it.increment(error)) {
        if (it->path().filename().string().find(".tmp-") != std::string::npos) ++found;
    }
    return found;
}

}  // namespace

// Words must match exactly; nullopt makes the option's row refuse the value.
std::optional<SaveLoop> parseSaveLoop(const std::string& word) {
    if (word == "check") return SaveLoop::Check;
    if (word == "settings") return SaveLoop::Settings;
    if (word == "photo") return SaveLoop::Photo;
    return std::nullopt;
}

int runSaveLoop(SaveLoop loop, eng::Engine& engine) {
    // The files must be looked at before the loop starts, as its first save would replace what the
    // earlier run left.
    const int settings = settingsVersion();
    const int photo = photoVersion();
    const int temporaries = temporaryFiles();
    std::printf("save-loop: found settings %s, photo %s, %d temporary files\n",
                versionName(settings), versionName(photo), temporaries);
    // Flushed at once, because a process that is killed outright loses whatever is still in the
    // output buffer.
    std::fflush(stdout);
    // Missing files pass; a torn file or a single leftover temporary does not.
    const bool whole = settings != -1 && photo != -1 && temporaries == 0;
    if (loop == SaveLoop::Check) return whole ? 0 : 1;

    std::unique_ptr<eng::Canvas> canvas;
    std::unique_ptr<eng::ImageNode> pictures[kVersions];
    if (loop == SaveLoop::Photo) {
        canvas = eng::Canvas::create(kPhotoWidth, kPhotoHeight);
        for (int version = 0; version < kVersions; ++version) {
            // Both pictures are made once, ahead of the loop, and placed at (384, 512), the
            // canvas's middle. The check is pixel by pixel, so a shifted picture would be judged
            // torn.
            pictures[version] = eng::ImageNode::createWithTexture(photoTexture(version));
            pictures[version]->setPosition(kPhotoWidth / 2.0f, kPhotoHeight / 2.0f);
        }
    }
    std::printf("save-loop: saving the %s\n", loop == SaveLoop::Photo ? "photo" : "settings");
    std::fflush(stdout);
    long saves = 0;
    // Without a canvas the photo loop never starts and the run ends with status 1.
    bool saved = loop == SaveLoop::Settings || canvas != nullptr;
    // Each save writes the version the file does not hold, so every save changes it.
    for (int version = 1; saved && stopSignal() == 0; version = 1 - version) {
        if (loop == SaveLoop::Settings) {
            setSettings(engine.store(), version);
            saved = engine.store().flush();
        } else {
            // As the camera saves: drawn and read back here, encoded and written on the saves'
            // thread.
            const auto progress = canvas->saveInBackground(*pictures[version], kPhotoFile);
            // Waits for this save to end before its result is read and the next one begins. The
            // stop signal is looked at only between saves.
            engine.saves().finish();
            saved = progress->saved();
        }
        ++saves;
    }
    std::printf("save-loop: %ld saves%s\n", saves, saved ? "" : ", the last one failed");
    std::fflush(stdout);
    // Files found torn at the start give 1 even if every save here worked. Otherwise the loop can
    // only have ended on a signal, which sets the status.
    return whole && saved ? stopStatus(stopSignal()) : 1;
}
