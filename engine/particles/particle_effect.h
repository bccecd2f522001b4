#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/small_object_pool.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace eng {

class Texture;

/// The settings of a particle effect, as read from a property-list file in the common
/// emitter format.
struct EmitterConfig {
    enum class Mode { Gravity = 0, Radius = 1 };
    Mode mode = Mode::Gravity;
    int maxParticles = 100;
    float duration = -1.0f;  ///< seconds; -1 = endless
    float lifespan = 1.0f, lifespanVariance = 0.0f;
    float angle = 90.0f, angleVariance = 0.0f;
    Vec2 sourcePositionVariance;
    float startSize = 10.0f, startSizeVariance = 0.0f;
    float finishSize = -1.0f, finishSizeVariance = 0.0f;  ///< -1 = same as start
    float rotationStart = 0.0f, rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f, rotationEndVariance = 0.0f;
    Color4F startColour, startColourVariance{0, 0, 0, 0};
    Color4F finishColour, finishColourVariance{0, 0, 0, 0};
    // gravity mode
    Vec2 gravity;
    float speed = 0.0f, speedVariance = 0.0f;
    float radialAcceleration = 0.0f, radialAccelVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelVariance = 0.0f;
    // radius mode
    float maxRadius = 0.0f, maxRadiusVariance = 0.0f;
    float minRadius = 0.0f, minRadiusVariance = 0.0f;
    float rotatePerSecond = 0.0f, rotatePerSecondVariance = 0.0f;
    int blendSource = 770, blendDestination = 771;  ///< GL blend-function values
    std::string textureFileName;
    std::shared_ptr<Texture> texture;  ///< from textureImageData or textureFileName
};

/// Reads a property-list particle file (an asset name); nullopt-like empty pointer with one
/// warning when the file is missing or broken. Each file is read once for an asset folder;
/// asking again finds its settings without allocating.
std::shared_ptr<const EmitterConfig> loadEmitterConfig(std::string_view assetName);
/// Reads particle settings from the bytes of a file named `assetName` (for the log lines and
/// the pictures it names); an empty pointer with one warning when they are broken.
std::shared_ptr<const EmitterConfig> parseEmitterConfig(std::span<const unsigned char> bytes,
                                                        const std::string& assetName);

/// A particle effect. It emits for its duration (or for ever) and, once finished and empty,
/// stays in the tree and costs next to nothing. Drawn with one batched call. Its particles
/// draw from their own random stream (ParticleRandom), never from the game's.
///
/// Effects come from the engine's small-object pool, and a finished effect hands its particle
/// and vertex buffers to the next effect made, so a burst that a tap starts allocates nothing
/// once earlier ones have ended.
class ParticleEffect : public Node, public PoolAllocated {
public:
    /// The most particles one effect keeps alive, however it was made; more is a broken
    /// file or a slip, not an effect.
    static constexpr int kMaxParticles = 20000;
    /// The most bytes an embedded picture (textureImageData) may inflate to; inflating
    /// stops there and the picture is refused. Particle pictures are small sprites.
    static constexpr std::size_t kMaxEmbeddedTextureBytes = 16u << 20;
    /// The longest particle file read.
    static constexpr std::size_t kMaxParticleFileBytes = 32u << 20;

    /// From a particle file. A missing or broken file gives an empty effect that shows
    /// nothing (finished from the start) and one warning, as pictures do; never null.
    static std::unique_ptr<ParticleEffect> create(std::string_view assetName);
    /// From settings made in code; no settings give the same empty effect and a warning.
    static std::unique_ptr<ParticleEffect> create(std::shared_ptr<const EmitterConfig> config);

    void onEnter() override;
    void onExit() override;
    /// Advances the simulation (the engine calls this each frame while the effect runs).
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& world) override;
    bool drawsAnything() const override { return !m_particles.empty(); }

    bool isActive() const { return m_active; }
    /// True once emission is over and every particle has died.
    bool isFinished() const { return !m_active && m_particles.empty(); }
    std::size_t particleCount() const { return m_particles.size(); }
    /// The bytes its particle and vertex buffers hold (none once it has finished).
    std::size_t bufferBytes() const {
        return m_particles.capacity() * sizeof(Particle) + m_vertices.capacity() * sizeof(Vertex) +
               m_indices.capacity() * sizeof(int);
    }
    /// How many particles may live at once: the settings' count within kMaxParticles.
    int maxParticles() const { return m_maxParticles; }
    const EmitterConfig& config() const { return *m_config; }
    const std::string& fileName() const { return *m_file; }
    void stopSystem() { m_active = false; }
    /// Starts emitting afresh (a finished effect too).
    void resetSystem();

    ParticleEffect();
    ~ParticleEffect() override;

    /// The most buffers finished effects keep for the next ones, and the most bytes they hold
    /// together; beyond that a finished effect's buffers are freed.
    static constexpr std::size_t kMaxSpareBuffers = 16;
    static constexpr std::size_t kMaxSpareBytes = std::size_t(1) << 20;
    /// The bytes the spare buffers hold now.
    static std::size_t spareBufferBytes();
    /// Makes room ahead, for a screen whose taps each leave an effect in its tree: nodes for
    /// `effects` more effects, and buffers for `alive` of them running at once with up to
    /// `particles` particles each (within the spares' bounds). Those taps then allocate nothing.
    static void reserve(std::size_t effects, std::size_t alive, std::size_t particles);

private:
    struct Particle {
        Vec2 position, direction;
        float radialAccel, tangentialAccel;
        Color4F colour, deltaColour;
        float size, deltaSize, rotation, deltaRotation, timeToLive;
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    /// An effect's buffers while they wait for the next effect.
    struct Buffers;
    static std::vector<Buffers>& spareBuffers();
    /// Takes spare buffers into this effect, those with room for `particles` if any.
    void takeSpareBuffers(std::size_t particles);
    /// Hands this effect's buffers to the spares (or frees them) and leaves it with none.
    void giveBackBuffers();
    void emit();
    void retire();
    std::shared_ptr<const EmitterConfig> m_config;
    const std::string* m_file;  ///< interned
    std::vector<Particle> m_particles;
    std::vector<Vertex> m_vertices;
    /// The quads' corner indices: the same for every effect, so spares keep them as they are.
    std::vector<int> m_indices;
    float m_elapsed = 0.0f;
    float m_emitCounter = 0.0f;
    int m_maxParticles = 0;
    bool m_active = true;
};

}  // namespace eng
