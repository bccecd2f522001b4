// contact_sheet OUT.png FONT COLUMNS PICTURE...
//
// Lays the pictures out in rows of COLUMNS, each shrunk to 256 pixels high at its own shape
// (the game's, as the routes shoot it), with its name under it ("03_main_menu.png" is
// captioned "main menu"), and saves the sheet as OUT.png.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each picture stands in a cell this wide, room for its caption.
constexpr int kCellWidth = 192;
// Every thumbnail has this height; its width follows from the shot's shape and is held to
// kCellWidth.
constexpr int kThumbHeight = 256;
constexpr int kGap = 16;
constexpr int kCaptionHeight = 30;
constexpr SDL_Color kInk{90, 40, 85, 255};

/// "03_main_menu_settings.png" -> "main menu settings".
std::string caption(const std::string& path) {
    // The stem drops the folders and the last extension, so "shots/03_main_menu.png" goes on as
    // "03_main_menu".
    std::string name = std::filesystem::path(path).stem().string();
    std::size_t start = 0;
    // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte in a name
    // can be.
    while (start < name.size() && (std::isdigit(static_cast<unsigned char>(name[start])) ||
                                   name[start] == '_' || name[start] == '-')) {
        ++start;
    }
    name = name.substr(start);
    // Only underscores turn into spaces; a hyphen past the leading number stays as it is.
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

/// Draws `shot` shrunk into `place` of `sheet`, each sheet pixel the average of the shot's
/// pixels it covers (both RGBA32).
void shrinkInto(SDL_Surface* shot, SDL_Surface* sheet, const SDL_Rect& place) {
    for (int y = 0; y < place.h; ++y) {
        // Rows y0 to y1 - 1 of the shot feed this row: from 1024 rows to 256, row 10 averages rows
        // 40 to 43. The max keeps at least one row when the shot is smaller than its place.
        const int y0 = y * shot->h / place.h, y1 = std::max(y0 + 1, (y + 1) * shot->h / place.h);
        for (int x = 0; x < place.w; ++x) {
            const int x0 = x * shot->w / place.w,
                      x1 = std::max(x0 + 1, (x + 1) * shot->w / place.w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const auto* row = static_cast<const Uint8*>(shot->pixels) + sy * shot->pitch;
                for (int sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
                }
            }
            // Both spans are at least 1, so n is never zero in the division below.
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            auto* to = static_cast<Uint8*>(sheet->pixels) + (place.y + y) * sheet->pitch +
                       (place.x + x) * 4;
            for (int c = 0; c < 3; ++c) to[c] = static_cast<Uint8>(sum[c] / n);
            // The sheet stays opaque whatever alpha the shot had.
            to[3] = 255;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png FONT COLUMNS PICTURE...\n");
        return 2;
    }
    const std::string out = argv[1];
    // atoi gives 0 for text that is no number; at least 1 keeps the divisions by columns below
    // valid.
    const int columns = std::max(1, std::atoi(argv[3]));
    const std::vector<std::string> pictures(argv + 4, argv + argc);
    // No subsystem is asked for: loading, filling and blitting surfaces needs no window or video
    // driver.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "contact_sheet: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(argv[2], 22);
    if (!font) std::fprintf(stderr, "contact_sheet: no font (%s); no captions\n", TTF_GetError());

    const int count = static_cast<int>(pictures.size());
    // Rounds up, so a last row that is not full still gets its space: 7 pictures in 3 columns give
    // (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    // One gap before the first cell and one after each: 4 columns make 16 + 4 * 208 = 848 pixels.
    const int width = kGap + columns * (kCellWidth + kGap);
    const int height = kGap + rows * (kThumbHeight + kCaptionHeight + kGap);
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        std::fprintf(stderr, "contact_sheet: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 252, 240, 246, 255));

    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const int cellX = kGap + (i % columns) * (kCellWidth + kGap);
        const int y = kGap + (i / columns) * (kThumbHeight + kCaptionHeight + kGap);
        SDL_Surface* loaded = IMG_Load(pictures[std::size_t(i)].c_str());
        SDL_Surface* shot =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        if (!shot) {
            std::fprintf(stderr, "contact_sheet: cannot read %s\n",
                         pictures[std::size_t(i)].c_str());
            // The cell stays empty and the later pictures keep their places; the count turns the
            // exit status to 1.
            ++failures;
            continue;
        }
        // The shot's own shape, at most the cell's width.
        const int thumbWidth =
            std::clamp(kThumbHeight * shot->w / std::max(shot->h, 1), 1, kCellWidth);
        // A 768 x 1024 shot comes out 256 * 768 / 1024 = 192 wide and fills the cell; a narrower
        // one is centred by this, a wider one was squeezed to 192.
        const int x = cellX + (kCellWidth - thumbWidth) / 2;
        SDL_Rect frame{x - 2, y - 2, thumbWidth + 4, kThumbHeight + 4};
        SDL_FillRect(sheet, &frame, SDL_MapRGBA(sheet->format, 200, 170, 200, 255));
        shrinkInto(shot, sheet, {x, y, thumbWidth, kThumbHeight});
        SDL_FreeSurface(shot);
        if (!font) continue;
        if (SDL_Surface* text =
                TTF_RenderUTF8_Blended(font, caption(pictures[std::size_t(i)]).c_str(), kInk)) {
            SDL_Rect at{cellX + (kCellWidth - std::min(text->w, kCellWidth)) / 2,
                        y + kThumbHeight + 2, std::min(text->w, kCellWidth), text->h};
            // A caption wider than the cell is cut at its right end, as the source rectangle
            // starts at the text's left.
            SDL_Rect from{0, 0, at.w, text->h};
            SDL_BlitSurface(text, &from, sheet, &at);
            SDL_FreeSurface(text);
        }
    }
    const bool saved = IMG_SavePNG(sheet, out.c_str()) == 0;
    if (!saved)
        std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    SDL_FreeSurface(sheet);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    if (saved) std::printf("contact_sheet: %d screens in %s\n", count - failures, out.c_str());
    // The sheet is saved even when some pictures could not be read, but only a full one gives
    // status 0.
    return saved && failures == 0 ? 0 : 1;
}
