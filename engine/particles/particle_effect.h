#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
/// warning when the file is missing or broken.
std::shared_ptr<const EmitterConfig> loadEmitterConfig(const std::string& assetName);
/// Reads particle settings from the bytes of a file named `assetName` (for the log lines and
/// the pictures it names); an empty pointer with one warning when they are broken.
std::shared_ptr<const EmitterConfig> parseEmitterConfig(std::span<const unsigned char> bytes,
                                                        const std::string& assetName);

/// A particle effect. It emits for its duration (or for ever) and, once finished and empty,
/// stays in the tree and costs next to nothing. Drawn with one batched call. Its particles
/// draw from their own random stream (ParticleRandom), never from the game's.
class ParticleEffect : public Node {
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
    static std::unique_ptr<ParticleEffect> create(const std::string& assetName);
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
    const std::string& fileName() const { return m_file; }
    void stopSystem() { m_active = false; }
    /// Starts emitting afresh (a finished effect too).
    void resetSystem();

private:
    struct Particle {
        Vec2 position, direction;
        float radialAccel, tangentialAccel;
        Color4F colour, deltaColour;
        float size, deltaSize, rotation, deltaRotation, timeToLive;
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    void emit();
    void retire();
    std::shared_ptr<const EmitterConfig> m_config;
    std::string m_file;
    std::vector<Particle> m_particles;
    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
    float m_elapsed = 0.0f;
    float m_emitCounter = 0.0f;
    int m_maxParticles = 0;
    bool m_active = true;
};

}  // namespace eng
