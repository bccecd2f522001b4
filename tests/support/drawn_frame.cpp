/*
 * Renders the running scene on demand and reads it back, and finds what one node contributes by
 * rendering the scene again without it. drawnBy takes that second picture through drawnFrame and
 * compares the two with differs, so the reference must come from the same, unchanged scene.
 */
#include "support/drawn_frame.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/render/render_view.h"
#include "engine/render/renderer.h"
#include "engine/scene/layer.h"

Frame drawnFrame(eng::Engine& engine) {
    Frame frame;
    eng::RenderView* view = engine.renderView();
    if (!view || !view->sdlRenderer() || !engine.runningScene()) return frame;
    view->beginFrame();
    engine.runningScene()->visit(view->renderer(), eng::Affine::identity());
    view->renderer().flush();
    frame.width = view->pixelWidth();
    frame.height = view->pixelHeight();
    frame.pixels.resize(std::size_t(frame.width) * std::size_t(frame.height));
    // The pitch of width * 4 bytes packs the rows, so pixel (x, y) is pixels[y * width + x].
    if (SDL_RenderReadPixels(view->sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                             frame.pixels.data(), frame.width * 4) != 0) {
        // Clears the size too, so a failed read cannot pass for a black picture.
        frame = {};
    }
    view->endFrame();
    return frame;
}

bool differs(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xff), cb = int((b >> shift) & 0xff);
        // With a limit of 48, channel values 0x30 and 0x00 differ, 0x2f and 0x00 do not.
        if (std::abs(ca - cb) >= kDrawnDifference) return true;
    }
    return false;
}

std::vector<std::uint8_t> drawnBy(eng::Engine& engine, eng::Node* node, const Frame& reference) {
    const bool wasVisible = node->isVisible();
    node->setVisible(false);
    const Frame without = drawnFrame(engine);
    node->setVisible(wasVisible);
    // The sizes differ when just one of the two reads failed; the result is then empty.
    if (without.pixels.size() != reference.pixels.size()) return {};
    std::vector<std::uint8_t> drawn(reference.pixels.size());
    for (std::size_t i = 0; i < reference.pixels.size(); ++i) {
        drawn[i] = differs(reference.pixels[i], without.pixels[i]);
    }
    return drawn;
}
