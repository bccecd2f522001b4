#pragma once

#include <cstddef>
#include <cstdint>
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
/// draw from their own random stream (ParticleRandom), never from the game's: each effect
/// takes a seed from it as it is made, and each particle's draws follow from that seed and
/// the particle's number alone.
///
/// While every particle it could have lies off the target it was last drawn onto (reach()),
/// an effect keeps only its clock and its particles' lives: it notes the steps it is given,
/// and moves, colours and starts its particles only when they may be seen again (drawn onto
/// a target they could reach), stepping each through the same steps in the same order, so
/// it shows exactly what it would have shown had it moved them all along.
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
    bool drawsAnything() const override { return m_alive > 0; }

    bool isActive() const { return m_active; }
    /// True once emission is over and every particle has died.
    bool isFinished() const { return !m_active && m_alive == 0; }
    std::size_t particleCount() const { return m_alive; }
    /// The bytes its particle and vertex buffers hold (none once it has finished).
    std::size_t bufferBytes() const {
        return m_particles.capacity() * sizeof(Particle) + m_vertices.capacity() * sizeof(Vertex) +
               m_indices.capacity() * sizeof(int);
    }
    /// How many particles may live at once: the settings' count within kMaxParticles.
    int maxParticles() const { return m_maxParticles; }
    /// How far from the effect's origin any of its particles can reach, its own size
    /// included, in its own units: from the settings, the farthest a particle can travel in
    /// its longest life at its greatest speed and acceleration.
    float reach() const { return m_reach; }
    /// True while the effect owes its particles steps it has noted but not made (it was last
    /// drawn where none of them could land).
    bool isWaiting() const { return !m_noted.empty(); }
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
        float size, deltaSize, rotation, deltaRotation;
        /// When, on the effect's clock, its life ends.
        double end;
        float angle, degreesPerSecond, radius, deltaRadius;
        /// Which particle of the effect it is: its random draws follow from it.
        std::uint32_t serial;
        /// The noted steps it has made (those before it was born count as made).
        std::uint32_t stepsMade;
        /// False until its start is worked out from its draws (only its life is known).
        bool started;
    };
    /// The most steps noted at once: seconds of the game's frames, more than a particle of
    /// the game's effects lives. Past them the steps no particle still needs are let go, or
    /// else every step is made.
    static constexpr std::size_t kMaxNotedSteps = 256;
    /// An effect's buffers while they wait for the next effect.
    struct Buffers;
    static std::vector<Buffers>& spareBuffers();
    /// Takes spare buffers into this effect, those with room for `particles` if any.
    void takeSpareBuffers(std::size_t particles);
    /// Hands this effect's buffers to the spares (or frees them) and leaves it with none.
    void giveBackBuffers();
    /// Starts a particle, only its life when `started` is false.
    void emit(bool started);
    /// The life a particle's first draw gives it.
    float lifeOf(std::uint32_t serial) const;
    /// Works out a particle's start (all but its life) from its draws.
    void start(Particle& p) const;
    /// One step of a particle's motion, colour, size and spin (its life aside). Out of line,
    /// so a step made late is the very same arithmetic as one made on time.
    void move(Particle& p, float dt) const;
    /// Starts noting steps: the ends of the particles' lives are kept apart.
    void beginNoting();
    /// Notes a step of `dt` for the particles to make later.
    void noteStep(float dt);
    /// Lets the ended particles go from the list, keeping the others' order.
    void tidy();
    /// Makes every noted step, so the particles stand where they would have.
    void catchUp();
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
    float m_reach = 0.0f;
    std::uint64_t m_seed = 0;
    std::uint32_t m_serials = 0;
    /// The steps noted, in turn, while its particles could not be seen.
    std::vector<float> m_noted;
    /// While steps are noted, when the particles' lives end, soonest first (a heap), so a
    /// frame counts the ended ones without looking at the others; those stay in the list, in
    /// their place, until it is tidied (tidy()).
    std::vector<double> m_ends;
    /// The effect's clock: the steps it was given, added up.
    double m_clock = 0.0;
    /// The particles alive (the list may hold ended ones while steps are noted).
    std::size_t m_alive = 0;
    /// Whether the last frame drawn could have shown any of its particles: while it could
    /// not, the frames' steps are noted rather than made.
    bool m_seen = true;
};

}  // namespace eng
