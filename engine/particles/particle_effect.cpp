#include "engine/particles/particle_effect.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/interned_name.h"
#include "engine/particles/property_list.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

// The range a value of the common emitter format may take: past it a file is broken, and
// the value would only give overflowing sums or an effect that never shows.
struct Range {
    double lowest, highest;
    bool belowShowsNothing = false;  ///< below the range is refused, not clamped
};
constexpr Range kAnyValue{-1e5, 1e5};
constexpr Range kLifeSeconds{0, 1e4};
constexpr Range kSizePixels{0, 1e4};
constexpr Range kFinishSizePixels{-1, 1e4};  // -1: as at the start
constexpr Range kParticleCount{1, ParticleEffect::kMaxParticles, true};
constexpr Range kBlendFactor{0, 0xFFFF};  // GL blend-function values

// The keys of the common emitter format, walked by one reader.
struct FloatKey {
    const char* key;
    float EmitterConfig::*field;
    Range range = kAnyValue;
};
constexpr FloatKey kFloatKeys[] = {
    {"duration", &EmitterConfig::duration},
    {"particleLifespan", &EmitterConfig::lifespan, kLifeSeconds},
    {"particleLifespanVariance", &EmitterConfig::lifespanVariance},
    {"angle", &EmitterConfig::angle},
    {"angleVariance", &EmitterConfig::angleVariance},
    {"startParticleSize", &EmitterConfig::startSize, kSizePixels},
    {"startParticleSizeVariance", &EmitterConfig::startSizeVariance},
    {"finishParticleSize", &EmitterConfig::finishSize, kFinishSizePixels},
    {"finishParticleSizeVariance", &EmitterConfig::finishSizeVariance},
    {"FinishParticleSizeVariance", &EmitterConfig::finishSizeVariance},  // as some tools write it
    {"rotationStart", &EmitterConfig::rotationStart},
    {"rotationStartVariance", &EmitterConfig::rotationStartVariance},
    {"rotationEnd", &EmitterConfig::rotationEnd},
    {"rotationEndVariance", &EmitterConfig::rotationEndVariance},
    {"speed", &EmitterConfig::speed},
    {"speedVariance", &EmitterConfig::speedVariance},
    {"radialAcceleration", &EmitterConfig::radialAcceleration},
    {"radialAccelVariance", &EmitterConfig::radialAccelVariance},
    {"tangentialAcceleration", &EmitterConfig::tangentialAcceleration},
    {"tangentialAccelVariance", &EmitterConfig::tangentialAccelVariance},
    {"maxRadius", &EmitterConfig::maxRadius},
    {"maxRadiusVariance", &EmitterConfig::maxRadiusVariance},
    {"minRadius", &EmitterConfig::minRadius},
    {"minRadiusVariance", &EmitterConfig::minRadiusVariance},
    {"rotatePerSecond", &EmitterConfig::rotatePerSecond},
    {"rotatePerSecondVariance", &EmitterConfig::rotatePerSecondVariance},
};

struct IntKey {
    const char* key;
    int EmitterConfig::*field;
    Range range;
};
constexpr IntKey kIntKeys[] = {
    {"maxParticles", &EmitterConfig::maxParticles, kParticleCount},
    {"blendFuncSource", &EmitterConfig::blendSource, kBlendFactor},
    {"blendFuncDestination", &EmitterConfig::blendDestination, kBlendFactor},
};

// Notes one more thing wrong with a file, for its one log line.
void note(std::string& problems, const std::string& what) {
    problems += (problems.empty() ? "" : "; ") + what;
}

// Reads one value and holds it to its range, noting in `problems` what was wrong with it:
// a value that is not a finite number keeps the default, one past the range is clamped
// (or, where that is the range's way, refused: the effect then shows nothing).
double checkedValue(const PropertyList& list, const std::string& key, double fallback,
                    const Range& range, std::string& problems) {
    const double value = list.number(key, fallback);
    const auto noteValue = [&](const char* what, double kept) {
        char line[200];
        std::snprintf(line, sizeof line, "%s %g %s %g", key.c_str(), value, what, kept);
        note(problems, line);
    };
    if (!std::isfinite(value)) {
        noteValue("is not a finite number, using", fallback);
        return fallback;
    }
    if (range.belowShowsNothing && value < range.lowest) {
        noteValue("is below", range.lowest);
        problems += ", so the effect shows nothing";
        return 0;
    }
    if (value < range.lowest || value > range.highest) {
        const double kept = std::clamp(value, range.lowest, range.highest);
        noteValue("is out of range, kept at", kept);
        return kept;
    }
    return value;
}

struct VecKey {
    const char* prefix;
    Vec2 EmitterConfig::*field;
};
constexpr VecKey kVecKeys[] = {
    {"sourcePositionVariance", &EmitterConfig::sourcePositionVariance},
    {"gravity", &EmitterConfig::gravity},
};

struct ColourKey {
    const char* prefix;
    Color4F EmitterConfig::*field;
};
constexpr ColourKey kColourKeys[] = {
    {"startColor", &EmitterConfig::startColour},
    {"startColorVariance", &EmitterConfig::startColourVariance},
    {"finishColor", &EmitterConfig::finishColour},
    {"finishColorVariance", &EmitterConfig::finishColourVariance},
};
struct ChannelKey {
    const char* suffix;
    float Color4F::*channel;
};
constexpr ChannelKey kChannels[] = {
    {"Red", &Color4F::r}, {"Green", &Color4F::g}, {"Blue", &Color4F::b}, {"Alpha", &Color4F::a}};

// The picture in textureImageData; null, with what is wrong noted in `problems`.
std::shared_ptr<Texture> embeddedTexture(const std::string& base64, const std::string& name,
                                         std::string& problems) {
    const auto packed = decodeBase64(base64);
    if (!packed) {
        note(problems, "textureImageData is not base64");
        return nullptr;
    }
    // Usually gzip (or zlib) around a PNG; plain picture bytes are accepted as they are.
    const Inflated inflated = inflateBytes(*packed, ParticleEffect::kMaxEmbeddedTextureBytes);
    if (inflated.status == Inflated::Status::TooLarge) {
        note(problems, "textureImageData inflates to more than " +
                           std::to_string(ParticleEffect::kMaxEmbeddedTextureBytes) +
                           " bytes; refused");
        return nullptr;
    }
    SDL_Surface* surface = decodePicture(inflated.status == Inflated::Status::Done
                                             ? std::span<const unsigned char>(inflated.bytes)
                                             : std::span<const unsigned char>(*packed));
    if (!surface) {
        note(problems,
             std::string("textureImageData is not a picture it can show (") + SDL_GetError() + ")");
        return nullptr;
    }
    return std::make_shared<Texture>(surface, name);
}

// A picture a particle file names must be one of the pack's: a relative path that never
// climbs out of the asset folder, so a downloaded effect cannot make the game read any other
// file (or wait on a device).
bool staysInThePack(const std::string& fileName) {
    const std::filesystem::path path(fileName);
    if (path.is_absolute() || path.has_root_name()) return false;
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

std::shared_ptr<Texture> namedTexture(const std::string& fileName, const std::string& assetName) {
    // Particle tools write the picture's name relative to the particle file.
    std::string name = fileName;
    const auto folder = std::filesystem::path(assetName).parent_path();
    if (!folder.empty() && std::filesystem::exists(assetPath((folder / fileName).string()))) {
        name = (folder / fileName).string();
    }
    if (Engine* engine = Engine::instance()) return engine->textures().get(name);
    auto texture = Texture::load(assetPath(name), name);
    if (texture->isEmpty()) logWarning("cannot load picture %s", name.c_str());
    return texture;
}

std::shared_ptr<const EmitterConfig> readEmitterConfig(const std::string& assetName) {
    const FileContents file =
        readFileContents(assetPath(assetName), ParticleEffect::kMaxParticleFileBytes);
    if (!file.read()) {
        logWarning("particle file %s is missing or unreadable: %s", assetName.c_str(),
                   file.reason.c_str());
        return nullptr;
    }
    return parseEmitterConfig(file.bytes, assetName);
}

}  // namespace

std::shared_ptr<const EmitterConfig> parseEmitterConfig(std::span<const unsigned char> bytes,
                                                        const std::string& assetName) {
    std::string error;
    const auto list = PropertyList::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
    if (!list) {
        logWarning("particle file %s is broken: %s", assetName.c_str(), error.c_str());
        return nullptr;
    }
    auto config = std::make_shared<EmitterConfig>();
    EmitterConfig& cfg = *config;
    // Every value is held to its range before it is converted, so 3e9 particles is clamped
    // rather than wrapped; what was wrong is said in one line for the whole file.
    std::string problems;
    const auto value = [&](const std::string& key, double fallback, const Range& range) {
        return checkedValue(*list, key, fallback, range, problems);
    };
    for (const FloatKey& k : kFloatKeys) {
        cfg.*k.field = float(value(k.key, cfg.*k.field, k.range));
    }
    for (const IntKey& k : kIntKeys) {
        cfg.*k.field = int(std::lround(value(k.key, cfg.*k.field, k.range)));
    }
    // A particle lives for its lifespan give or take the variance, and never less than 0 s:
    // with both 0 not one lives to be drawn.
    if (cfg.maxParticles >= 1 && cfg.lifespan + std::fabs(cfg.lifespanVariance) <= 0.0f) {
        note(problems,
             "particleLifespan and particleLifespanVariance are both 0, so the effect shows "
             "nothing");
    }
    for (const VecKey& k : kVecKeys) {
        Vec2& v = cfg.*k.field;
        v.x = float(value(std::string(k.prefix) + "x", v.x, kAnyValue));
        v.y = float(value(std::string(k.prefix) + "y", v.y, kAnyValue));
    }
    for (const ColourKey& k : kColourKeys) {
        for (const ChannelKey& c : kChannels) {
            float& channel = (cfg.*k.field).*c.channel;
            channel = float(value(std::string(k.prefix) + c.suffix, channel, kAnyValue));
        }
    }
    config->mode = list->number("emitterType", 0) == 1 ? EmitterConfig::Mode::Radius
                                                       : EmitterConfig::Mode::Gravity;
    config->textureFileName = list->text("textureFileName");
    if (!staysInThePack(config->textureFileName)) {
        note(problems, "textureFileName " + config->textureFileName +
                           " lies outside the asset folder, so it is not read");
        config->textureFileName.clear();
    }

    const std::string embedded = list->text("textureImageData");
    if (!embedded.empty()) {
        config->texture = embeddedTexture(
            embedded, config->textureFileName.empty() ? assetName : config->textureFileName,
            problems);
    }
    if (!problems.empty()) {
        logWarning("particle file %s: %s", assetName.c_str(), problems.c_str());
    }
    if (!config->texture && !config->textureFileName.empty()) {
        config->texture = namedTexture(config->textureFileName, assetName);
    }
    return config;
}

namespace {

std::uint64_t mixed(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A particle's random draws, in turn: they follow from the effect's seed and the particle's
// number alone, so a particle started late draws what it would have drawn on time.
class Draws {
public:
    Draws(std::uint64_t seed, std::uint32_t serial)
        : m_base(mixed(seed + 0x9E3779B97F4A7C15ull * (std::uint64_t(serial) + 1))) {}
    float minus1To1() {
        const auto bits = std::uint32_t(mixed(m_base + 0x9E3779B97F4A7C15ull * ++m_drawn) >> 32);
        return float(double(bits) / 4294967295.0 * 2.0 - 1.0);
    }

private:
    std::uint64_t m_base;
    std::uint64_t m_drawn = 0;
};

// What an effect without readable settings shows: nothing, finished from the start.
std::shared_ptr<const EmitterConfig> emptyConfig() {
    static const auto empty = [] {
        auto config = std::make_shared<EmitterConfig>();
        config->maxParticles = 0;
        config->duration = 0.0f;
        return config;
    }();
    return empty;
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

Color4F varied(const Color4F& base, const Color4F& variance, Draws& draws) {
    const auto channel = [&draws](float b, float v) {
        return std::clamp(b + v * draws.minus1To1(), 0.0f, 1.0f);
    };
    const float r = channel(base.r, variance.r);
    const float g = channel(base.g, variance.g);
    const float b = channel(base.b, variance.b);
    const float a = channel(base.a, variance.a);
    return {r, g, b, a};
}

std::uint8_t toByte(float unit) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f));
}

// How far from the origin a particle of these settings can reach, its quad included. A step
// adds its speed times its length, and its speed grows by at most its acceleration times its
// length, so over a life of T seconds a particle travels at most v·T + a·T² from where it
// starts. Its size moves from its start to its end size; its quad turns within its diagonal.
// Radius mode keeps it between its start and end radius.
float reachOf(const EmitterConfig& c) {
    const float life = std::max(0.0f, c.lifespan + std::fabs(c.lifespanVariance));
    float size = c.startSize + std::fabs(c.startSizeVariance);
    if (c.finishSize != -1.0f)
        size = std::max(size, c.finishSize + std::fabs(c.finishSizeVariance));
    const float corner = std::max(size, 0.0f) * 0.5f * std::numbers::sqrt2_v<float>;
    float travel = 0.0f;
    if (c.mode == EmitterConfig::Mode::Gravity) {
        const float speed = std::fabs(c.speed) + std::fabs(c.speedVariance);
        const float acceleration =
            std::fabs(c.radialAcceleration) + std::fabs(c.radialAccelVariance) +
            std::fabs(c.tangentialAcceleration) + std::fabs(c.tangentialAccelVariance) +
            std::hypot(c.gravity.x, c.gravity.y);
        travel = std::hypot(c.sourcePositionVariance.x, c.sourcePositionVariance.y) + speed * life +
                 acceleration * life * life;
    } else {
        travel = std::max(std::fabs(c.maxRadius) + std::fabs(c.maxRadiusVariance),
                          std::fabs(c.minRadius) + std::fabs(c.minRadiusVariance));
    }
    // Rounding in the steps stays far inside this slack.
    return (travel + corner) * 1.01f + 1.0f;
}

}  // namespace

namespace {

using EmitterFiles = std::map<std::string, std::shared_ptr<const EmitterConfig>, std::less<>>;

// The settings read for a particle file, by asset folder and name, so a different asset root
// never serves another pack's settings. A file that failed stays failed (reported once), as
// pictures do. The entry's name is the effect's lasting copy of its file name.
const EmitterFiles::value_type& emitterFile(std::string_view assetName) {
    static std::map<std::string, EmitterFiles, std::less<>> cache;
    EmitterFiles& files = cache[assetRoot()];
    if (const auto found = files.find(assetName); found != files.end()) return *found;
    std::string name(assetName);
    auto config = readEmitterConfig(name);
    return *files.emplace(std::move(name), std::move(config)).first;
}

}  // namespace

std::shared_ptr<const EmitterConfig> loadEmitterConfig(std::string_view assetName) {
    return emitterFile(assetName).second;
}

namespace {

// The two triangles of each particle's quad, for at least `quads` quads. Every effect's are
// the same, so buffers passed on keep theirs.
void coverQuads(std::vector<int>& indices, std::size_t quads) {
    static constexpr int kCornerIndices[6] = {0, 1, 2, 0, 2, 3};
    if (indices.size() >= quads * 6) return;
    const std::size_t from = indices.size() / 6;
    indices.resize(quads * 6);
    for (std::size_t q = from; q < quads; ++q) {
        for (int k = 0; k < 6; ++k) indices[q * 6 + k] = int(q * 4) + kCornerIndices[k];
    }
}

}  // namespace

struct ParticleEffect::Buffers {
    std::vector<Particle> particles;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    std::size_t bytes() const {
        return particles.capacity() * sizeof(Particle) + vertices.capacity() * sizeof(Vertex) +
               indices.capacity() * sizeof(int);
    }
};

std::vector<ParticleEffect::Buffers>& ParticleEffect::spareBuffers() {
    // Effects are nodes, made and finished on the game's thread only. Never destroyed: an
    // effect may go after the statics do.
    static auto* const spares = [] {
        auto* list = new std::vector<Buffers>;
        list->reserve(kMaxSpareBuffers);
        return list;
    }();
    return *spares;
}

std::size_t ParticleEffect::spareBufferBytes() {
    std::size_t bytes = 0;
    for (const Buffers& spare : spareBuffers()) bytes += spare.bytes();
    return bytes;
}

void ParticleEffect::takeSpareBuffers(std::size_t particles) {
    auto& spares = spareBuffers();
    if (spares.empty()) return;
    // The latest spare with room enough, else the latest: it grows once and stays grown.
    std::size_t chosen = spares.size() - 1;
    for (std::size_t i = spares.size(); i-- > 0;) {
        if (spares[i].particles.capacity() >= particles) {
            chosen = i;
            break;
        }
    }
    Buffers& spare = spares[chosen];
    m_particles = std::move(spare.particles);
    m_vertices = std::move(spare.vertices);
    m_indices = std::move(spare.indices);
    m_particles.clear();
    spares.erase(spares.begin() + std::ptrdiff_t(chosen));
}

void ParticleEffect::giveBackBuffers() {
    Buffers buffers{std::move(m_particles), std::move(m_vertices), std::move(m_indices)};
    m_particles = {};
    m_vertices = {};
    m_indices = {};
    auto& spares = spareBuffers();
    if (buffers.bytes() == 0 || spares.size() >= kMaxSpareBuffers ||
        spareBufferBytes() + buffers.bytes() > kMaxSpareBytes) {
        return;  // freed here
    }
    spares.push_back(std::move(buffers));
}

ParticleEffect::ParticleEffect() {
    static const std::string& none = internName("");
    m_file = &none;
}

ParticleEffect::~ParticleEffect() {
    giveBackBuffers();
}

std::unique_ptr<ParticleEffect> ParticleEffect::create(std::string_view assetName) {
    // The reader has said once what is wrong with the file.
    const auto& [name, config] = emitterFile(assetName);
    auto effect = create(config ? config : emptyConfig());
    effect->m_file = &name;
    return effect;
}

void ParticleEffect::reserve(std::size_t effects, std::size_t alive, std::size_t particles) {
    SmallObjectPool::reserve(sizeof(ParticleEffect), effects);
    particles = std::min(particles, std::size_t(kMaxParticles));
    auto& spares = spareBuffers();
    std::size_t ready = 0;
    // Spares too small for such an effect grow; more are made while there is room for them.
    for (Buffers& spare : spares) {
        if (ready == alive) break;
        if (spare.particles.capacity() < particles) {
            spare.particles.reserve(particles);
            spare.vertices.reserve(particles * 4);
            coverQuads(spare.indices, particles);
        }
        ++ready;
    }
    while (ready < alive && spares.size() < kMaxSpareBuffers) {
        Buffers spare;
        spare.particles.reserve(particles);
        spare.vertices.reserve(particles * 4);
        coverQuads(spare.indices, particles);
        if (spareBufferBytes() + spare.bytes() > kMaxSpareBytes) break;
        spares.push_back(std::move(spare));
        ++ready;
    }
}

std::unique_ptr<ParticleEffect> ParticleEffect::create(
    std::shared_ptr<const EmitterConfig> config) {
    if (!config) {
        logWarning("particle effect without settings; it shows nothing");
        config = emptyConfig();
    }
    auto effect = std::make_unique<ParticleEffect>();
    effect->m_config = std::move(config);
    const int wanted = effect->m_config->maxParticles;
    effect->m_maxParticles = std::clamp(wanted, 0, kMaxParticles);
    if (wanted > kMaxParticles) {
        logWarning("particle effect asks for %d particles; it keeps at most %d", wanted,
                   kMaxParticles);
    }
    effect->m_active = effect->m_maxParticles > 0;
    effect->m_reach = reachOf(*effect->m_config);
    const std::uint64_t high = ParticleRandom::next();
    effect->m_seed = high << 32 | ParticleRandom::next();
    const auto room = std::size_t(std::min(effect->m_maxParticles, 512));
    if (room > 0) effect->takeSpareBuffers(room);
    effect->m_particles.reserve(room);
    effect->scheduleUpdate();
    return effect;
}

void ParticleEffect::onEnter() {
    Node::onEnter();
}

void ParticleEffect::onExit() {
    Node::onExit();
}

void ParticleEffect::resetSystem() {
    m_active = m_maxParticles > 0;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    m_particles.clear();
    m_alive = 0;
    m_clock = 0.0;
    m_noted.clear();
    m_ends.clear();
    if (m_active) scheduleUpdate();
}

void ParticleEffect::retire() {
    // A finished effect stays in the tree for good (the screens keep every burst), so it
    // gives back its buffers, for the next effect made, and leaves the frame's updates until
    // it is reset.
    giveBackBuffers();
    m_alive = 0;
    m_noted.clear();
    m_ends.clear();
    unscheduleUpdate();
}

float ParticleEffect::lifeOf(std::uint32_t serial) const {
    const EmitterConfig& c = *m_config;
    Draws draws(m_seed, serial);
    return std::max(0.0f, c.lifespan + c.lifespanVariance * draws.minus1To1());
}

void ParticleEffect::emit(bool started) {
    // The list makes room by letting the ended ones go, rather than growing.
    if (!started && m_particles.size() == m_particles.capacity()) tidy();
    Particle& p = m_particles.emplace_back();
    p.serial = m_serials++;
    // Its life counts from the start of the step it is born in.
    p.end = m_clock + double(lifeOf(p.serial));
    p.stepsMade = std::uint32_t(m_noted.size());
    if (started) {
        start(p);
    } else {
        m_ends.push_back(p.end);
        std::push_heap(m_ends.begin(), m_ends.end(), std::greater<>());
    }
    ++m_alive;
}

void ParticleEffect::start(Particle& p) const {
    const EmitterConfig& c = *m_config;
    Draws draws(m_seed, p.serial);
    const float life =
        std::max(std::max(0.0f, c.lifespan + c.lifespanVariance * draws.minus1To1()), 1e-6f);
    p.position = {c.sourcePositionVariance.x * draws.minus1To1(),
                  c.sourcePositionVariance.y * draws.minus1To1()};

    const Color4F start = varied(c.startColour, c.startColourVariance, draws);
    const Color4F end = varied(c.finishColour, c.finishColourVariance, draws);
    p.colour = start;
    p.deltaColour = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                     (end.a - start.a) / life};

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * draws.minus1To1());
    if (c.finishSize != -1.0f) {
        const float endSize =
            std::max(0.0f, c.finishSize + c.finishSizeVariance * draws.minus1To1());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = c.rotationStart + c.rotationStartVariance * draws.minus1To1();
    const float endRotation = c.rotationEnd + c.rotationEndVariance * draws.minus1To1();
    p.deltaRotation = (endRotation - p.rotation) / life;

    const float angle = radians(c.angle + c.angleVariance * draws.minus1To1());
    if (c.mode == EmitterConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVariance * draws.minus1To1();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAcceleration + c.radialAccelVariance * draws.minus1To1();
        p.tangentialAccel =
            c.tangentialAcceleration + c.tangentialAccelVariance * draws.minus1To1();
    } else {
        const float startRadius = c.maxRadius + c.maxRadiusVariance * draws.minus1To1();
        const float endRadius = c.minRadius + c.minRadiusVariance * draws.minus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        p.degreesPerSecond = c.rotatePerSecond + c.rotatePerSecondVariance * draws.minus1To1();
        p.position = {-std::cos(angle) * startRadius, -std::sin(angle) * startRadius};
    }
    p.started = true;
}

[[gnu::noinline]] void ParticleEffect::move(Particle& p, float dt) const {
    const EmitterConfig& c = *m_config;
    if (c.mode == EmitterConfig::Mode::Gravity) {
        const float length = std::hypot(p.position.x, p.position.y);
        const Vec2 radial = length > 0.0f ? p.position * (1.0f / length) : Vec2{};
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 acceleration =
            radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
        p.direction = p.direction + acceleration * dt;
        p.position = p.position + p.direction * dt;
    } else {
        p.angle += radians(p.degreesPerSecond) * dt;
        p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
        p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.colour = {p.colour.r + p.deltaColour.r * dt, p.colour.g + p.deltaColour.g * dt,
                p.colour.b + p.deltaColour.b * dt, p.colour.a + p.deltaColour.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleEffect::beginNoting() {
    m_ends.clear();
    m_ends.reserve(std::size_t(m_maxParticles));
    for (const Particle& p : m_particles) m_ends.push_back(p.end);
    std::make_heap(m_ends.begin(), m_ends.end(), std::greater<>());
    // Room for the ended ones between two tidyings, so the list grows no more, and for
    // every quad it may show once it is seen, so that frame allocates nothing either.
    m_particles.reserve(std::size_t(m_maxParticles) * 2);
    m_vertices.reserve(std::size_t(m_maxParticles) * 4);
    m_indices.reserve(std::size_t(m_maxParticles) * 6);
}

void ParticleEffect::tidy() {
    const auto ended = [this](const Particle& p) { return p.end <= m_clock; };
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(), ended),
                      m_particles.end());
}

void ParticleEffect::noteStep(float dt) {
    if (m_noted.size() == kMaxNotedSteps) {
        // The steps before the earliest any particle still has to make go.
        tidy();
        std::uint32_t needed = std::uint32_t(m_noted.size());
        for (const Particle& p : m_particles) needed = std::min(needed, p.stepsMade);
        if (needed == 0) {
            catchUp();
            beginNoting();
        } else {
            m_noted.erase(m_noted.begin(), m_noted.begin() + needed);
            for (Particle& p : m_particles) p.stepsMade -= needed;
        }
    }
    if (m_noted.capacity() == 0) m_noted.reserve(kMaxNotedSteps);
    m_noted.push_back(dt);
}

void ParticleEffect::catchUp() {
    tidy();
    const std::size_t steps = m_noted.size();
    for (Particle& p : m_particles) {
        if (!p.started) start(p);
        for (std::size_t step = p.stepsMade; step < steps; ++step) move(p, m_noted[step]);
        p.stepsMade = 0;
    }
    m_noted.clear();
    m_ends.clear();
}

void ParticleEffect::update(float dt) {
    if (isFinished()) {
        retire();
        return;
    }
    if (dt <= 0.0f) return;
    const EmitterConfig& c = *m_config;
    const bool waiting = !m_seen;
    if (!waiting && !m_noted.empty()) catchUp();
    if (waiting && m_noted.empty()) beginNoting();
    if (m_active) {
        const std::size_t limit = std::size_t(m_maxParticles);
        const float interval = std::max(c.lifespan, 1e-3f) / float(std::max(m_maxParticles, 1));
        m_emitCounter += dt;
        while (m_alive < limit && m_emitCounter > interval) {
            emit(!waiting);
            m_emitCounter -= interval;
        }
        if (m_alive >= limit) m_emitCounter = 0.0f;
        m_elapsed += dt;
        if (c.duration >= 0.0f && m_elapsed > c.duration) stopSystem();
    }
    m_clock += double(dt);

    if (waiting) {
        noteStep(dt);
        // Only the ended ones are counted; the list is tidied when it is full.
        while (!m_ends.empty() && m_ends.front() <= m_clock) {
            std::pop_heap(m_ends.begin(), m_ends.end(), std::greater<>());
            m_ends.pop_back();
            --m_alive;
        }
    } else {
        // The particles whose lives end go, the others keep their order.
        std::size_t kept = 0;
        for (Particle& p : m_particles) {
            if (p.end <= m_clock) continue;
            move(p, dt);
            m_particles[kept++] = p;
        }
        m_particles.erase(m_particles.begin() + std::ptrdiff_t(kept), m_particles.end());
        m_alive = kept;
    }
    if (isFinished()) retire();
}

void ParticleEffect::draw(Renderer& renderer, const Affine& world) {
    if (isFinished()) return;
    // Nothing is built for a target none of its particles could land on, and until one is
    // drawn where they could, their steps wait.
    m_seen = renderer.reaches(world.applyToRect({-m_reach, -m_reach, 2 * m_reach, 2 * m_reach}));
    if (!m_seen || m_alive == 0) return;
    if (!m_noted.empty()) catchUp();
    static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

    const std::size_t count = m_particles.size();
    m_vertices.resize(count * 4);
    coverQuads(m_indices, count);
    const float fade = float(opacity()) / 255.0f;
    for (std::size_t q = 0; q < count; ++q) {
        const Particle& p = m_particles[q];
        const float half = p.size * 0.5f;
        // Clockwise spin in a y-up frame.
        const float cosR = std::cos(-radians(p.rotation));
        const float sinR = std::sin(-radians(p.rotation));
        const Color4B colour{toByte(p.colour.r), toByte(p.colour.g), toByte(p.colour.b),
                             toByte(p.colour.a * fade)};
        for (int k = 0; k < 4; ++k) {
            const float x = kCorners[k][0] * half;
            const float y = kCorners[k][1] * half;
            const Vec2 local{p.position.x + x * cosR - y * sinR,
                             p.position.y + x * sinR + y * cosR};
            m_vertices[q * 4 + k] = {world.apply(local), colour, kUv[k][0], kUv[k][1]};
        }
    }
    renderer.drawTriangles(m_config->texture.get(), m_vertices,
                           std::span<const int>(m_indices.data(), count * 6),
                           blendModeFromGl(m_config->blendSource, m_config->blendDestination));
}

}  // namespace eng
