/*
 * Checks the built asset pack in MIRAVELLE_TEST_ASSETS against the manifest it is made from. The
 * fixture opens audio and fonts once for its whole suite, and its tests ask entriesOf for the
 * manifest's lines of one kind, decode each file with the library that suits it, and compare
 * sizes, lengths and options with the line. Particle textures pass through base64Decode and
 * inflateAll before they are decoded as pictures. The last test stands outside the fixture: it
 * runs the pack maker again into a temporary directory and compares the files byte for byte.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "manifest_file.h"

using assets::Entry;
using assets::Kind;

namespace {

std::string packPath(const std::string& file) {
    return std::string(MIRAVELLE_TEST_ASSETS) + "/" + file;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so callers notice it by a size or content check.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// s_audio is shared by the whole suite and records whether a device opened. On a machine without
// one the sounds' headers and lengths are still checked, and only the mixer's decoding is left
// out.
class AssetPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_Init(SDL_INIT_AUDIO);
        s_audio = Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024) == 0;
        TTF_Init();
    }
    static void TearDownTestSuite() {
        if (s_audio) Mix_CloseAudio();
        TTF_Quit();
        SDL_Quit();
    }
    // The pointers lead into the manifest that packManifest keeps in a static, so they stay valid
    // after this returns.
    static std::vector<const Entry*> entriesOf(Kind kind) {
        std::vector<const Entry*> out;
        for (const Entry& e : assets_test::packManifest().entries) {
            if (e.kind == kind) out.push_back(&e);
        }
        return out;
    }
    static inline bool s_audio = false;
};

TEST_F(AssetPack, PicturesDecodeAtTheirManifestSizeWithAlpha) {
    auto pictures = entriesOf(Kind::Picture);
    ASSERT_FALSE(pictures.empty());
    for (const Entry* e : pictures) {
        SCOPED_TRACE(e->file);
        SDL_Surface* s = IMG_Load(packPath(e->file).c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, e->width);
        EXPECT_EQ(s->h, e->height);
        // A zero mask would mean a pixel format with no alpha channel of its own, such as plain
        // RGB.
        EXPECT_NE(s->format->Amask, 0u);
        SDL_FreeSurface(s);
    }
}

TEST_F(AssetPack, PicturesAreDrawnNotBlankAndKeepTransparentCorners) {
    for (const char* file :
         {"Play-Button.png", "Dress 3_Use.png", "Hair 5_Penal.png", "Shower.png"}) {
        SCOPED_TRACE(file);
        SDL_Surface* loaded = IMG_Load(packPath(file).c_str());
        ASSERT_NE(loaded, nullptr);
        // RGBA32 orders the bytes red, green, blue, alpha on every machine, which is what makes
        // p[3] the alpha below.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const auto* px = static_cast<const unsigned char*>(s->pixels);
        std::set<unsigned> colours;
        int opaque = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                // Rows are pitch bytes apart, which may be more than four times the width.
                const unsigned char* p = px + y * s->pitch + x * 4;
                if (p[3] > 200) {
                    ++opaque;
                    // Keeps the top four bits of each channel, so near shades count as one colour:
                    // 255, 128, 0 becomes 15, 8, 0 and is stored as 0xf80.
                    colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
                }
            }
        }
        EXPECT_EQ(px[3], 0) << "top left corner is see-through";
        // More than a twentieth of the canvas must be nearly solid: a 200 by 100 picture needs
        // over 1000 such pixels.
        EXPECT_GT(opaque, s->w * s->h / 20);
        EXPECT_GT(colours.size(), 8u) << "more than a flat box";
        SDL_FreeSurface(s);
    }
}

TEST_F(AssetPack, APictureWithABodyIsDrawnAcrossItAndNowhereElse) {
    int checked = 0;
    for (const Entry* e : entriesOf(Kind::Picture)) {
        if (!e->has("body")) continue;
        SCOPED_TRACE(e->file);
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(e->option("body").c_str(), "%d,%d,%d,%d", &x, &y, &w, &h), 4);
        SDL_Surface* loaded = IMG_Load(packPath(e->file).c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const auto* px = static_cast<const unsigned char*>(s->pixels);
        // Both extremes start beyond the picture's rows, so the first pixel found inside the body
        // replaces them.
        int top = s->h, lowest = -1, outside = 0;
        for (int row = 0; row < s->h; ++row) {
            for (int col = 0; col < s->w; ++col) {
                // Even the faintest alpha counts as drawn, so a soft edge must stay within the
                // body too.
                if (px[row * s->pitch + col * 4 + 3] == 0) continue;
                if (col < x || col >= x + w || row < y || row >= y + h) {
                    ++outside;
                    continue;
                }
                top = std::min(top, row);
                lowest = std::max(lowest, row);
            }
        }
        EXPECT_EQ(outside, 0) << "drawn outside the body";
        // The shape reaches across its body, not a corner of it.
        EXPECT_LE(top, y + 8);
        // The body's last row is y + h - 1, so both ends allow 8 rows of slack: with y = 10 and h
        // = 100 the drawing must start by row 18 and reach row 101.
        EXPECT_GE(lowest, y + h - 9);
        SDL_FreeSurface(s);
        ++checked;
    }
    // Without this the test would pass when no picture has a body.
    EXPECT_GT(checked, 0);
}

TEST_F(AssetPack, SoundsDecodeAsWaveWhateverTheirExtension) {
    for (const Entry* e : entriesOf(Kind::Sound)) {
        SCOPED_TRACE(e->file);
        std::string bytes = readFile(packPath(e->file));
        // 44 bytes is the plain wave header. Stopping here also keeps the unsigned subtraction
        // below from wrapping round.
        ASSERT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 4), "WAVE");
        // Mono 16-bit samples at 22050 Hz take 44100 bytes a second, so 22050 bytes after the
        // header make 0.5 s.
        double seconds = (bytes.size() - 44) / (22050.0 * 2);
        EXPECT_NEAR(seconds, e->seconds, 0.05);
        if (!s_audio) continue;
        Mix_Chunk* chunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GT(chunk->alen, 0u);
        Mix_FreeChunk(chunk);
    }
    const Entry* tune = assets_test::entryFor("indian.mp3");
    ASSERT_NE(tune, nullptr);
    EXPECT_GE(tune->seconds, 20.0);
    EXPECT_TRUE(tune->has("loop"));
}

TEST_F(AssetPack, SoundsDifferFromOneAnother) {
    std::set<std::string> heads;
    auto sounds = entriesOf(Kind::Sound);
    // Skips the header, which could differ by length alone, and compares up to 4000 bytes, about
    // 0.09 s of sound. Equal heads merge in the set and make it smaller than the list.
    for (const Entry* e : sounds) heads.insert(readFile(packPath(e->file)).substr(44, 4000));
    EXPECT_EQ(heads.size(), sounds.size());
}

/// Inflates gzip or zlib data; empty on failure.
std::string inflateAll(const std::string& packed) {
    z_stream z{};
    // 15 is the largest window, and adding 32 lets zlib tell gzip from zlib by the header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    // Each pass hands over a fresh buffer and appends what was filled: 40000 bytes come out as
    // 16384, 16384 and 7232. Input that is cut short ends the loop with an error code instead of
    // Z_STREAM_END, so the partial output is dropped.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

std::string base64Decode(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char ch : text) {
        int d = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                : ch >= '0' && ch <= '9' ? ch - '0' + 52
                : ch == '+'              ? 62
                : ch == '/'              ? 63
                                         : -1;
        // Line breaks, spaces and the = padding are skipped; bits left over at the end never fill
        // a byte and are dropped.
        if (d < 0) continue;
        value = value << 6 | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Older bits stay in value, so the mask is needed. For "TWFu", T (19) and W (22) give
            // 1238 with 12 bits held; shifted right by 4 that is 77, the letter M.
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

TEST_F(AssetPack, ParticleFilesAreEmitterPropertyListsWithTheirTexture) {
    const std::set<std::string> endless = {"shower_particle.plist", "steam.plist",
                                           "multicolor_shine_star copy.plist"};
    const char* required[] = {"maxParticles",
                              "duration",
                              "particleLifespan",
                              "angle",
                              "speed",
                              "gravityx",
                              "gravityy",
                              "emitterType",
                              "startParticleSize",
                              "finishParticleSize",
                              "startColorRed",
                              "startColorAlpha",
                              "finishColorAlpha",
                              "blendFuncSource",
                              "blendFuncDestination",
                              "textureFileName"};
    int embedded = 0, named = 0;
    for (const Entry* e : entriesOf(Kind::Particles)) {
        SCOPED_TRACE(e->file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(packPath(e->file).c_str()));
        std::map<std::string, std::string> values;
        for (pugi::xml_node k = doc.child("plist").child("dict").child("key"); k;
             k = k.next_sibling("key")) {
            // In a property list's dict each key is followed by its value as the next sibling,
            // whatever the value's tag.
            values[k.text().get()] = k.next_sibling().text().get();
        }
        for (const char* key : required) EXPECT_TRUE(values.count(key)) << key;
        // A missing key reads as empty text here, and stod throws on that, which fails the test.
        double duration = std::stod(values["duration"]);
        // The longest life a particle can draw: the mean plus its full variance.
        double life =
            std::stod(values["particleLifespan"]) + std::stod(values["particleLifespanVariance"]);
        if (endless.count(e->file)) {
            EXPECT_EQ(duration, -1.0);
        } else {
            EXPECT_GE(duration, 0.1);
            EXPECT_LE(duration, 0.6);
            EXPECT_LE(life, 2.0);
        }
        std::string picture;
        // Embedded data comes first; the texture's file name is followed only when there is none.
        if (!values["textureImageData"].empty()) {
            ++embedded;
            picture = inflateAll(base64Decode(values["textureImageData"]));
        } else {
            ++named;
            picture = readFile(packPath(values["textureFileName"]));
        }
        // The stream reads straight from picture without copying it, so the string must outlive
        // the load; the 1 has the loader close the stream.
        SDL_Surface* s =
            IMG_Load_RW(SDL_RWFromConstMem(picture.data(), static_cast<int>(picture.size())), 1);
        ASSERT_NE(s, nullptr) << "texture does not decode";
        EXPECT_EQ(s->w, e->width);
        SDL_FreeSurface(s);
    }
    EXPECT_GT(embedded, 0);
    EXPECT_GT(named, 0);
}

TEST_F(AssetPack, FontOpensAndWritesTheDescriptionLines) {
    TTF_Font* font = TTF_OpenFont(packPath("fonts/Marker Felt.ttf").c_str(), 45);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Dear Girls are you waiting for Miravelle",
                                               {255, 255, 255, 255});
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->w, 300);
    SDL_FreeSurface(line);
    TTF_CloseFont(font);
    EXPECT_NE(readFile(packPath("fonts/Marker Felt.LICENSE.txt")).find("Open Font License"),
              std::string::npos);
}

// The maker draws the pack on several threads at once. The Arabic words once came out as the
// text their thread had lettered before had left the font, so no two packs were alike and the
// contact sheet and compare_routes.sh saw other pictures from every build.
TEST(AssetPackMaker, WritesTheSamePackEveryTime) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "miravelle-pack-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so pattern holds the real
    // directory from here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string again = pattern;
    // The single quotes keep paths with spaces whole in the shell. Only standard output is
    // discarded, so the maker's error messages still show.
    const std::string command = std::string("'") + MIRAVELLE_MAKE_ASSETS + "' '" +
                                MIRAVELLE_SOURCE_DIR + "/assets/manifest' '" + again +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const Entry& e : assets_test::packManifest().entries) {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
        EXPECT_TRUE(readFile(again + "/" + e.file) == readFile(packPath(e.file))) << e.file;
    }
    std::filesystem::remove_all(again);
}

}  // namespace
