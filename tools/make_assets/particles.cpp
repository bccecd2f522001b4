/*
 * Turns a manifest entry into the property-list XML of a particle emitter. A preset name picks a
 * row from one fixed table. emitterPlist takes the motion, size and fade values from that row and
 * the colour from the entry, and writes them as key and value pairs through the small helpers. The
 * texture is either packed into the XML by gzipBase64 or referred to by file name. The two lookup
 * functions read the same table, so a preset accepted by one is found by the others.
 */
#include "tools/make_assets/particles.h"

#include <zlib.h>

#include <cstdio>
#include <map>

#include "tools/make_assets/raster.h"

namespace assets {

namespace {

/// One emitter in the common format. Colours come from the manifest line; the rest is here.
struct Emitter {
    // The table below fills these fields by position. A field added, removed or moved here must be
    // matched in every row, or the later numbers slide into the wrong fields while the code may
    // still compile.
    const char* texture;
    // Written out as emitterType. Only "attract" sets it to 1, and that row has no speed or
    // gravity but does have a maxRadius and a rotatePerSecond.
    int radiusMode;
    int maxParticles;
    float duration, life, lifeVar;
    float angle, angleVar, speed, speedVar;
    float gravityX, gravityY, radialAccel, tangentialAccel;
    float startSize, startSizeVar, finishSize;
    // colourVar is used for red, green and blue alike. finishLighten is how far the end colour
    // moves from the start colour towards white, from 0 for none to 1 for pure white.
    float colourVar, startAlpha, finishAlpha, finishLighten;
    float rotationStart, rotationEnd;
    float spreadX, spreadY;
    float maxRadius, minRadius, rotatePerSecond;
    int blendDestination;
};

// Bursts last well under a second and their particles under two; sprays that follow a tool
// are endless (duration -1).
const std::map<std::string, Emitter>& emitters() {
    // Built on the first call and kept until the program ends, so references into it, such as the
    // one emitterPlist holds, stay valid.
    static const std::map<std::string, Emitter> kEmitters = {
        {"ring_burst", {"ring", 0, 120,  0.15f, 0.9f, 0.2f, 90, 180, 320, 30, 0, 0, -120, 0, 36,
                        10,     8, 0.2f, 1,     0,    0.5f, 0,  0,   6,   6,  0, 0, 0,    1}},
        {"heart_burst", {"heart", 0,  40,    0.3f, 1.2f, 0.3f, 90,  70, 220, 80, 0, -250, 0, 0,  40,
                         8,       20, 0.15f, 1,    0,    0.3f, -30, 30, 20,  10, 0, 0,    0, 771}},
        {"star_burst", {"star", 0,  60,   0.4f, 1.0f, 0.25f, 90, 180, 260, 90, 0, -150, 0, 0, 44,
                        10,     10, 0.1f, 1,    0,    0.6f,  0,  360, 10,  10, 0, 0,    0, 1}},
        {"attract", {"star", 1, 80,   0.5f, 1.2f, 0.2f, 0, 180, 0, 0, 0,   0, 0,   0, 34,
                     8,      6, 0.1f, 1,    0,    0.5f, 0, 270, 0, 0, 260, 0, 160, 1}},
        {"hearts_rise", {"heart", 0,  30,   0.3f, 1.6f, 0.3f, 90,  30, 180, 40, 0, 60, 0, 0,  46,
                         10,      28, 0.1f, 1,    0,    0.2f, -20, 20, 80,  20, 0, 0,  0, 771}},
        {"sparkle_burst",
         {"star", 0, 90,   0.35f, 1.1f, 0.3f, 90, 180, 200, 100, 0, -200, 0, 60, 30,
          8,      4, 0.3f, 1,     0,    0.7f, 0,  180, 10,  10,  0, 0,    0, 1}},
        {"puff", {"spot", 0, 12,   0.1f, 0.5f, 0.1f, 90, 180, 60, 20, 0, -40, 0, 0,  18,
                  6,      4, 0.1f, 0.9f, 0,    0.4f, 0,  0,   4,  4,  0, 0,   0, 771}},
        {"spray", {"drop", 0, 160,  -1,   0.35f, 0.05f, 250, 12, 380, 40, 0, -500, 0, 0,  12,
                   4,      6, 0.1f, 0.9f, 0.2f,  0.5f,  0,   0,  14,  4,  0, 0,    0, 771}},
        {"steam", {"spot", 0,   60,    -1,    1.6f, 0.4f, 90, 20, 70, 20, 0, 25, 0, 0,  40,
                   10,     110, 0.05f, 0.45f, 0,    0.2f, 0,  0,  20, 6,  0, 0,  0, 771}},
        {"shine", {"star", 0, 50,   -1, 0.8f, 0.3f, 90, 180, 60, 30, 0, 0, 0, 0, 26,
                   8,      4, 0.5f, 1,  0,    0.5f, 0,  180, 12, 12, 0, 0, 0, 1}},
    };
    return kEmitters;
}

// A property-list dictionary pairs each key with the element after it, so the value writers below
// call this first and then add exactly one value.
void key(std::string& xml, const char* name) {
    xml += "    <key>";
    xml += name;
    xml += "</key>\n";
}

// Four significant digits hide the tail a float shows as a double: 0.35f is written as 0.35, not
// 0.3499999940. A colour channel of 128/255 becomes 0.502.
void real(std::string& xml, const char* name, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g", value);
    key(xml, name);
    xml += "    <real>";
    xml += buf;
    xml += "</real>\n";
}

void integer(std::string& xml, const char* name, int value) {
    key(xml, name);
    xml += "    <integer>" + std::to_string(value) + "</integer>\n";
}

// The value goes in unescaped, so it must not hold XML markup characters such as < or &. Base64
// text has none.
void text(std::string& xml, const char* name, const std::string& value) {
    key(xml, name);
    xml += "    <string>" + value + "</string>\n";
}

}  // namespace

bool knownEmitter(const std::string& preset) {
    return emitters().count(preset) != 0;
}

// An unknown preset gives an empty string.
std::string emitterTexture(const std::string& preset) {
    auto it = emitters().find(preset);
    return it == emitters().end() ? std::string() : it->second.texture;
}

std::string gzipBase64(const std::vector<unsigned char>& bytes) {
    z_stream z{};
    // In zlib, 15 is the largest window and the added 16 asks for a gzip header and trailer in
    // place of the zlib ones.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the settings above, so it comes after deflateInit2. With a buffer of
    // at least that size, the single Z_FINISH call below can take the whole input at once.
    std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<unsigned char*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    // The bound is a worst case; total_out is the length really produced, and spare bytes must not
    // reach the base64 text.
    packed.resize(z.total_out);
    deflateEnd(&z);

    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits, cut into four 6-bit digits. The usual gzip start 1f 8b 08 splits
    // into 7, 56, 44, 8 and gives "H4sI".
    for (std::size_t i = 0; i < packed.size(); i += 3) {
        unsigned v = packed[i] << 16;
        if (i + 1 < packed.size()) v |= packed[i + 1] << 8;
        if (i + 2 < packed.size()) v |= packed[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        // A last group of one byte ends in "==" and one of two bytes in "=", which keeps the
        // length a multiple of four.
        out += i + 1 < packed.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < packed.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

// The preset name is the entry's shape; an unknown one gives nullopt before any XML is built.
std::optional<std::string> emitterPlist(const Entry& e,
                                        const std::vector<unsigned char>* texturePng) {
    auto it = emitters().find(e.shape);
    if (it == emitters().end()) return std::nullopt;
    const Emitter& m = it->second;
    // Only red, green and blue are used from these two colours. The alphas written below come from
    // the preset.
    Rgba start = rgb(e.colour);
    Rgba finish = lighter(start, m.finishLighten);

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    integer(xml, "emitterType", m.radiusMode);
    integer(xml, "maxParticles", m.maxParticles);
    real(xml, "duration", m.duration);
    real(xml, "particleLifespan", m.life);
    real(xml, "particleLifespanVariance", m.lifeVar);
    real(xml, "angle", m.angle);
    real(xml, "angleVariance", m.angleVar);
    real(xml, "speed", m.speed);
    real(xml, "speedVariance", m.speedVar);
    real(xml, "gravityx", m.gravityX);
    real(xml, "gravityy", m.gravityY);
    real(xml, "radialAcceleration", m.radialAccel);
    real(xml, "radialAccelVariance", 0);
    real(xml, "tangentialAcceleration", m.tangentialAccel);
    real(xml, "tangentialAccelVariance", 0);
    real(xml, "sourcePositionx", 0);
    real(xml, "sourcePositiony", 0);
    real(xml, "sourcePositionVariancex", m.spreadX);
    real(xml, "sourcePositionVariancey", m.spreadY);
    real(xml, "startParticleSize", m.startSize);
    real(xml, "startParticleSizeVariance", m.startSizeVar);
    real(xml, "finishParticleSize", m.finishSize);
    real(xml, "finishParticleSizeVariance", 0);
    real(xml, "rotationStart", m.rotationStart);
    // Jitter is added only to presets that start tilted, which are the two heart ones; the rest
    // start at exactly 0.
    real(xml, "rotationStartVariance", m.rotationStart != 0 ? 20 : 0);
    real(xml, "rotationEnd", m.rotationEnd);
    real(xml, "rotationEndVariance", 0);
    real(xml, "startColorRed", start.r);
    real(xml, "startColorGreen", start.g);
    real(xml, "startColorBlue", start.b);
    real(xml, "startColorAlpha", m.startAlpha);
    real(xml, "startColorVarianceRed", m.colourVar);
    real(xml, "startColorVarianceGreen", m.colourVar);
    real(xml, "startColorVarianceBlue", m.colourVar);
    real(xml, "startColorVarianceAlpha", 0);
    real(xml, "finishColorRed", finish.r);
    real(xml, "finishColorGreen", finish.g);
    real(xml, "finishColorBlue", finish.b);
    real(xml, "finishColorAlpha", m.finishAlpha);
    real(xml, "finishColorVarianceRed", 0);
    real(xml, "finishColorVarianceGreen", 0);
    real(xml, "finishColorVarianceBlue", 0);
    real(xml, "finishColorVarianceAlpha", 0);
    real(xml, "maxRadius", m.maxRadius);
    // Like the spin variance below, this is nonzero only for "attract", the one row with a radius
    // and a spin.
    real(xml, "maxRadiusVariance", m.maxRadius > 0 ? 40 : 0);
    real(xml, "minRadius", m.minRadius);
    real(xml, "minRadiusVariance", 0);
    real(xml, "rotatePerSecond", m.rotatePerSecond);
    real(xml, "rotatePerSecondVariance", m.rotatePerSecond != 0 ? 30 : 0);
    integer(xml, "blendFuncSource", 770);
    integer(xml, "blendFuncDestination", m.blendDestination);
    // An embedded texture leaves the file name empty; without one, the entry's label is written as
    // the file name and there is no image data.
    if (texturePng != nullptr) {
        text(xml, "textureFileName", "");
        text(xml, "textureImageData", gzipBase64(*texturePng));
    } else {
        text(xml, "textureFileName", e.label);
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

}  // namespace assets
