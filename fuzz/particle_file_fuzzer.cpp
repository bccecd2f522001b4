// Particle property-list files: parsing, value checks, the embedded picture (base64, inflate
// with its cap, header checks, decoding) and a few frames of the effect they make.
#include <cstdint>
#include <string_view>

#include "engine/particles/particle_effect.h"
#include "engine/render/renderer.h"
#include "fuzz_support.h"

namespace {

// Counts what the effect would draw, so the draw path runs without a window.
class NullRenderer : public eng::Renderer {
public:
    void drawQuad(const eng::QuadCommand&) override { ++m_calls; }
    void drawTriangles(eng::Texture*, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices, eng::BlendMode) override {
        if (indices.size() != vertices.size() / 4 * 6) __builtin_trap();
        ++m_calls;
    }
    std::uint64_t drawCalls() const override { return m_calls; }
    void resetDrawCalls() override { m_calls = 0; }

private:
    std::uint64_t m_calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A picture named by path is read from the disk; keep the fuzzer off devices that never end.
    if (fuzz::namesDeviceFiles(text)) return 0;
    const auto config = eng::parseEmitterConfig({data, size}, "fuzz.plist");
    if (!config) return 0;
    if (config->maxParticles < 0 || config->maxParticles > eng::ParticleEffect::kMaxParticles) {
        __builtin_trap();
    }
    auto effect = eng::ParticleEffect::create(config);
    NullRenderer renderer;
    for (int frame = 0; frame < 8; ++frame) {
        effect->update(1.0f / 60.0f);
        effect->draw(renderer, eng::Affine::identity());
    }
    if (effect->particleCount() > std::size_t(eng::ParticleEffect::kMaxParticles)) __builtin_trap();
    return 0;
}
