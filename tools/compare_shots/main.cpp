// compare_shots BEFORE_DIR AFTER_DIR
//
// Compares every PNG under BEFORE_DIR with the one of the same relative name under AFTER_DIR,
// pixel by pixel (all four channels). Prints one line per picture: "same", or how many pixels
// differ, by how much at most and where; a picture on one side only is named too. Exit status:
// 0 when every picture is the same, 1 when any differs or is missing, 2 when a folder or a
// picture cannot be read.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

/// The PNGs under `root`, by path relative to it.
std::set<std::string> picturesUnder(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            names.insert(fs::relative(entry.path(), root).string());
        }
    }
    return names;
}

SDL_Surface* loadRgba(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

struct Difference {
    long pixels = 0;
    int most = 0;  ///< the largest difference of one channel
    int left = 0, top = 0, right = -1, bottom = -1;
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    d.left = a->w;
    d.top = a->h;
    for (int y = 0; y < a->h; ++y) {
        const auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int most = 0;
            for (int c = 0; c < 4; ++c)
                most = std::max(most, std::abs(p[4 * x + c] - q[4 * x + c]));
            if (most == 0) continue;
            ++d.pixels;
            d.most = std::max(d.most, most);
            d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare_shots BEFORE_DIR AFTER_DIR\n");
        return 2;
    }
    const fs::path before = argv[1], after = argv[2];
    std::error_code error;
    if (!fs::is_directory(before, error) || !fs::is_directory(after, error)) {
        std::fprintf(stderr, "compare_shots: %s or %s is no folder\n", argv[1], argv[2]);
        return 2;
    }
    const std::set<std::string> namesBefore = picturesUnder(before);
    std::set<std::string> names = picturesUnder(after);
    names.insert(namesBefore.begin(), namesBefore.end());
    int status = 0;
    for (const std::string& name : names) {
        SDL_Surface* a = loadRgba(before / name);
        SDL_Surface* b = loadRgba(after / name);
        if (!a || !b) {
            const bool missing = !fs::exists(before / name) || !fs::exists(after / name);
            std::printf("%s: %s\n", name.c_str(),
                        missing ? (a ? "missing after" : "missing before") : "unreadable");
            status = std::max(status, missing ? 1 : 2);
        } else if (a->w != b->w || a->h != b->h) {
            std::printf("%s: %d x %d before, %d x %d after\n", name.c_str(), a->w, a->h, b->w,
                        b->h);
            status = std::max(status, 1);
        } else if (const Difference d = compare(a, b); d.pixels > 0) {
            std::printf("%s: %ld pixels differ, by at most %d, within x %d..%d, y %d..%d\n",
                        name.c_str(), d.pixels, d.most, d.left, d.right, d.top, d.bottom);
            status = std::max(status, 1);
        } else {
            std::printf("%s: same\n", name.c_str());
        }
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
    return status;
}
