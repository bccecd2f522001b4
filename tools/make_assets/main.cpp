// make_assets: writes the game's asset pack (pictures, sounds, particle files, the font) from
// the manifest, and can lay a written pack's pictures out on a sheet. To see them where the
// screens put them, play a route with the runner and look at its shots (docs/running.md).
//
//   make_assets MANIFEST OUT_DIR [--stamp FILE]
//   make_assets --sheet MANIFEST PACK_DIR NAME_FILTER OUT.png   (every matching picture)

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/make_assets/art.h"
#include "tools/make_assets/host_words.h"
#include "tools/make_assets/manifest.h"
#include "tools/make_assets/particles.h"
#include "tools/make_assets/raster.h"
#include "tools/make_assets/sound.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

// The result of `create_directories` is ignored on purpose: if the folder could not be made, the
// stream fails to open, and a write on a stream that failed to open fails too, so the returned
// value covers both cases. An existing file is truncated first.
bool writeBytes(const fs::path& path, const void* data, std::size_t size) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(
        file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)));
}

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes as they are, which the font data needs.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
}

// `byName` holds addresses of elements of `manifest.entries`, so the entries must not be added,
// removed or reordered once it is filled, and a copied Pack would still point into the entries of
// the one it was copied from.
struct Pack {
    Manifest manifest;
    fs::path manifestDir;
    fs::path out;
    std::string fontSource;
    /// Fonts for the scripts the pack's font lacks (the font line's cjk= and arabic=).
    std::vector<std::string> scriptFonts;
    std::map<std::string, const Entry*> byName;

    // Only reads the map, so the worker threads can call it at the same time without a lock.
    const Entry* find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
};

/// Makes one file of the pack; an error message, or empty on success.
std::string makeFile(const Pack& pack, const Entry& e, Lettering& lettering) {
    fs::path target = pack.out / fs::u8path(e.file);
    ArtContext ctx{&lettering, [&pack](const std::string& n) { return pack.find(n); }};
    switch (e.kind) {
        case Kind::Picture: {
            std::optional<Canvas> c = drawPicture(e, ctx);
            if (!c) return "unknown picture shape '" + e.shape + "'";
            std::error_code ec;
            fs::create_directories(target.parent_path(), ec);
            return savePng(*c, target.string()) ? "" : "cannot write the picture";
        }
        case Kind::Sound: {
            std::vector<std::int16_t> samples = synthesise(e);
            if (samples.empty()) return "unknown voice '" + e.shape + "'";
            std::vector<unsigned char> bytes = waveFile(samples);
            return writeBytes(target, bytes.data(), bytes.size()) ? "" : "cannot write the sound";
        }
        case Kind::Particles: {
            std::vector<unsigned char> png;
            // An empty label means the particle file carries its own texture, drawn here at
            // `e.width` and handed over as PNG bytes; otherwise the label names another manifest
            // entry, and `emitterPlist` gets a null pointer.
            bool embed = e.label.empty();
            if (embed) png = encodePng(particleTexture(emitterTexture(e.shape), e.width));
            std::optional<std::string> xml = emitterPlist(e, embed ? &png : nullptr);
            if (!xml) return "unknown emitter '" + e.shape + "'";
            // Looks the texture up in the manifest and not on disk, because another worker may not
            // have written it yet.
            if (!embed && pack.find(e.label) == nullptr)
                return "texture '" + e.label + "' is not in the manifest";
            return writeBytes(target, xml->data(), xml->size()) ? ""
                                                                : "cannot write the particle file";
        }
        case Kind::Font: {
            // For a font line, `label` is the path of the installed font and `shape` the Debian
            // package that provides it.
            std::optional<std::string> font = readText(e.label);
            if (!font) {
                return "font source " + e.label + " is missing: install the Debian package " +
                       e.shape + " (apt-get install " + e.shape + ")";
            }
            // The licence is read from beside the manifest under the font's own relative name: for
            // `fonts/a.ttf`, `fonts/a.LICENSE.txt` in the manifest's folder. It is read before
            // either file is written, so a missing licence leaves the font out of the pack as
            // well.
            fs::path licenceSource = pack.manifestDir / fs::u8path(e.file);
            licenceSource.replace_extension(".LICENSE.txt");
            std::optional<std::string> licence = readText(licenceSource);
            if (!licence) return "licence file " + licenceSource.string() + " is missing";
            fs::path licenceTarget = target;
            licenceTarget.replace_extension(".LICENSE.txt");
            if (!writeBytes(target, font->data(), font->size()) ||
                !writeBytes(licenceTarget, licence->data(), licence->size())) {
                return "cannot write the font";
            }
            return "";
        }
    }
    return "unknown kind";
}

std::optional<Pack> loadPack(const fs::path& manifestPath) {
    std::optional<std::string> text = readText(manifestPath);
    if (!text) {
        std::fprintf(stderr, "make_assets: cannot read %s\n", manifestPath.string().c_str());
        return std::nullopt;
    }
    Pack pack;
    pack.manifest = parseManifest(*text);
    pack.manifestDir = manifestPath.parent_path();
    // Every error is printed before giving up, so one run shows all the faulty lines of the
    // manifest.
    for (const std::string& err : pack.manifest.errors) {
        std::fprintf(stderr, "%s:%s\n", manifestPath.string().c_str(), err.c_str());
    }
    if (!pack.manifest.errors.empty()) return std::nullopt;
    for (const Entry& e : pack.manifest.entries) {
        // If two lines name the same file, the later one wins here, while both stay in `entries`
        // and are both made.
        pack.byName[e.file] = &e;
        if (e.kind != Kind::Font) continue;
        pack.fontSource = e.label;
        // The order matters: Lettering numbers the pack's font 0 and the script fonts after it, so
        // with both options given cjk is 1 and arabic is 2. With only arabic given, arabic is 1.
        for (const char* script : {"cjk", "arabic"}) {
            if (e.has(script)) pack.scriptFonts.push_back(e.option(script));
        }
    }
    return pack;
}

/// `text` as a JSON string.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The character itself follows the backslash, so a quote becomes `\"` and a backslash
            // `\\`. The cast in the next test keeps UTF-8 bytes of 0x80 and above out of the
            // control range where `char` is signed; they pass through unchanged.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

/// The hosts' words for the page (page/host_words.json): each language's code, direction,
/// whether a device in it picks it, and its words by key.
bool writeHostWords(const fs::path& out) {
    std::string json = "{\"languages\": [\n";
    for (std::size_t i = 0; i < host_words::kLanguages.size(); ++i) {
        const auto& row = host_words::kLanguages[i];
        // The two tables are joined by index alone, so their rows must stay in the same order; the
        // static_assert in host_words.h compares only their sizes.
        const auto& language = number_words::kLanguages[i];
        json += "  {\"code\": " + jsonString(language.code) +
                ", \"rightToLeft\": " + (language.rightToLeft ? "true" : "false") +
                ", \"chosenByDevice\": " + (row.chosenByDevice ? "true" : "false") +
                ", \"words\": {";
        for (std::size_t k = 0; k < host_words::kWords; ++k) {
            json += (k ? ", " : "") + jsonString(host_words::kKeys[k]) + ": " +
                    jsonString(row.words[k]);
        }
        // Closes the words and then the language, leaving out the comma after the last row because
        // JSON allows no trailing comma.
        json += i + 1 < host_words::kLanguages.size() ? "}},\n" : "}}\n";
    }
    json += "]}\n";
    return writeBytes(out / "page" / "host_words.json", json.data(), json.size());
}

int writePack(const fs::path& manifestPath, const fs::path& out, const std::string& stamp) {
    std::optional<Pack> loaded = loadPack(manifestPath);
    if (!loaded) return 1;
    Pack& pack = *loaded;
    pack.out = out;
    // The fonts are checked before any thread starts, so a missing one gives a single message with
    // the packages to install instead of a failure for each picture that has text.
    if (!fs::exists(pack.fontSource)) {
        std::fprintf(stderr, "make_assets: the font %s is missing; install its Debian package\n",
                     pack.fontSource.c_str());
        for (const Entry& e : pack.manifest.entries) {
            if (e.kind == Kind::Font)
                std::fprintf(stderr, "  apt-get install %s\n", e.shape.c_str());
        }
        return 1;
    }
    for (const std::string& font : pack.scriptFonts) {
        if (fs::exists(font)) continue;
        std::fprintf(stderr,
                     "make_assets: the lettering font %s is missing; install its Debian package "
                     "(scripts/setup.sh lists it)\n",
                     font.c_str());
        return 1;
    }
    // Hands out the entries: each `next++` gives an index to one worker only. With 3 entries and 2
    // workers, indices 0 to 2 are made, then 3 and 4 end the two loops.
    std::atomic<std::size_t> next{0};
    // Guards `failures` and keeps the messages of different workers apart. After the joins,
    // `failures` is read without it.
    std::mutex reportLock;
    int failures = 0;
    auto worker = [&] {
        // Each worker has its own Lettering, so the fonts kept in `m_fonts` are not shared between
        // threads.
        Lettering lettering(pack.fontSource, pack.scriptFonts);
        for (std::size_t i = next++; i < pack.manifest.entries.size(); i = next++) {
            const Entry& e = pack.manifest.entries[i];
            std::string err = makeFile(pack, e, lettering);
            if (!err.empty()) {
                std::lock_guard<std::mutex> lock(reportLock);
                std::fprintf(stderr, "make_assets: %s (manifest line %d): %s\n", e.file.c_str(),
                             e.line, err.c_str());
                ++failures;
            }
        }
    };
    // `hardware_concurrency` may return 0 when the number is unknown, which becomes 1 thread here;
    // 64 cores give 16.
    unsigned count = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    if (failures > 0) return 1;
    if (!writeHostWords(out)) {
        std::fprintf(stderr, "make_assets: cannot write page/host_words.json\n");
        return 1;
    }
    // Reached only when every entry and the host words were written, so a failed run does not
    // renew the stamp.
    if (!stamp.empty()) {
        std::string note = std::to_string(pack.manifest.entries.size()) + " files\n";
        writeBytes(stamp, note.data(), note.size());
    }
    std::printf("make_assets: wrote %zu files to %s\n", pack.manifest.entries.size(),
                out.string().c_str());
    return 0;
}

/// Loads a picture of the pack as RGBA32; null with a message when it cannot be read.
SDL_Surface* loadPicture(const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (loaded == nullptr) {
        std::fprintf(stderr, "make_assets: cannot load %s: %s\n", path.string().c_str(),
                     IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any byte order, which
    // `place` relies on when it reads `px[0]` to `px[3]`. The caller frees the returned surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

/// Draws a picture scaled into `out` (pixel rows from the top) with its top left
/// corner at the pixel position (left, top).
void place(Canvas& out, SDL_Surface* src, float left, float top, float sx, float sy) {
    // Pixels are gathered on a layer of the same size and put over `out` in one step at the end.
    // The ranges are clipped to the canvas, and the extra 1 takes in a last, partly covered pixel.
    Canvas layer(out.width(), out.height(), out.origin());
    int x0 = std::max(0, static_cast<int>(left)),
        x1 = std::min(out.width(), static_cast<int>(left + src->w * sx) + 1);
    int y0 = std::max(0, static_cast<int>(top)),
        y1 = std::min(out.height(), static_cast<int>(top + src->h * sy) + 1);
    Box b = out.bounds();
    SDL_LockSurface(src);
    for (int yy = y0; yy < y1; ++yy) {
        int sv = static_cast<int>((yy + 0.5f - top) / sy);
        if (sv < 0 || sv >= src->h) continue;
        for (int xx = x0; xx < x1; ++xx) {
            // Works back from the centre of an output pixel to the nearest source pixel, so
            // scaling leaves no gaps. With `left` 10, scale 0.5 and a source 100 wide, column 59
            // reads 99, while column 60 gives 101 and is skipped.
            int su = static_cast<int>((xx + 0.5f - left) / sx);
            if (su < 0 || su >= src->w) continue;
            const auto* px =
                static_cast<const unsigned char*>(src->pixels) + sv * src->pitch + su * 4;
            if (px[3] == 0) continue;
            // One pixel is a box of half size 0.5. Rows count down from the top while the canvas's
            // y grows upwards, so row 0 lies at `b.y1 - 0.5`.
            layer.fill(roundBox({b.x0 + xx + 0.5f, b.y1 - (yy + 0.5f)}, 0.5f, 0.5f, 0),
                       Rgba{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f});
        }
    }
    SDL_UnlockSurface(src);
    out.over(layer);
}

/// A contact sheet of every picture whose name contains `filter`, 8 to a row.
int sheet(const fs::path& manifestPath, const fs::path& packDir, const std::string& filter,
          const fs::path& outPath) {
    std::optional<Pack> pack = loadPack(manifestPath);
    if (!pack) return 1;
    std::vector<const Entry*> pictures;
    for (const Entry& e : pack->manifest.entries) {
        if (e.kind == Kind::Picture && e.file.find(filter) != std::string::npos)
            pictures.push_back(&e);
    }
    const int cell = 128, columns = 8;
    // Rounds up: 9 pictures need 2 rows. No match still gives 1 row, so the canvas never has a
    // height of zero.
    int rows = std::max(1, static_cast<int>((pictures.size() + columns - 1) / columns));
    Canvas out(cell * columns, cell * rows, {cell * columns / 2.0f, cell * rows / 2.0f});
    for (int i = 0; i < rows * columns; ++i) {
        float cx = (i % columns) * cell + cell / 2.0f,
              cy = cell * rows - ((i / columns) * cell + cell / 2.0f);
        // Adding the row number shifts the pattern by one on each row: cells 0 and 8, one above
        // the other, give 0 and 9 and so differ in colour.
        out.fill(roundBox({cx, cy}, cell / 2.0f, cell / 2.0f, 0),
                 rgb((i + i / columns) % 2 ? 0xdddddd : 0xbbbbbb));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SDL_Surface* src = loadPicture(packDir / fs::u8path(pictures[i]->file));
        if (src == nullptr) return 1;
        // Shrinks to fit 124 pixels, leaving at least 2 on each side, but never enlarges: a
        // picture 248 wide gets 0.5, and one 64 wide keeps its size and starts 32 pixels into its
        // cell.
        float k = std::min(1.0f, (cell - 4.0f) / std::max(src->w, src->h));
        // These positions count from the top left, as `place` expects, unlike `cy` above, which
        // counts from the bottom.
        float left = (i % columns) * cell + (cell - src->w * k) / 2,
              top = (i / columns) * cell + (cell - src->h * k) / 2;
        place(out, src, left, top, k, k);
        SDL_FreeSurface(src);
    }
    return savePng(out, outPath.string()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "make_assets: TTF_Init failed: %s\n", TTF_GetError());
        return 1;
    }
    // The exit code is 2 for wrong arguments, 1 for a failure and 0 for success.
    int rc = 2;
    if (args.size() == 5 && args[0] == "--sheet") {
        rc = sheet(args[1], args[2], args[3], args[4]);
    } else if (args.size() == 2 || (args.size() == 4 && args[2] == "--stamp")) {
        rc = writePack(args[0], args[1], args.size() == 4 ? args[3] : std::string());
    } else {
        std::fprintf(stderr,
                     "usage: make_assets MANIFEST OUT_DIR [--stamp FILE]\n"
                     "       make_assets --sheet MANIFEST PACK_DIR NAME_FILTER OUT.png\n");
    }
    // SDL_ttf fonts must be closed before this call; `writePack` has joined its workers by now, so
    // their Letterings are already destroyed.
    TTF_Quit();
    return rc;
}
