/*
 * Puts together a single layer of sample nodes, using pack files where they exist and plain
 * coloured squares or a flat colour for most that are absent. bootDemo hands the view maker to the
 * application's run, and launchFinished then wraps the layer in a scene and gives that to the
 * engine. Building reads the engine's window size, so the view has to be there first. Ownership
 * moves by unique_ptr from node to layer to scene to engine.
 */
#include "desktop/demo_scene.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/engine.h"
#include "engine/input/touch.h"
#include "engine/particles/particle_effect.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/scene/button_menu.h"
#include "engine/scene/image_node.h"
#include "engine/scene/layer.h"
#include "engine/text/text_label.h"

namespace {

constexpr const char* kBackground = "main_bg.png";
constexpr const char* kButton = "video_ads_button.png";
constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A plain square picture, for when the asset pack lacks the one the demo would show.
std::shared_ptr<eng::Texture> swatch(int width, int height, eng::Color3B colour) {
    // When SDL can't make the surface, the null still goes on to Texture, so callers get a texture
    // object either way and never a null pointer.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
    }
    return std::make_shared<eng::Texture>(surface, "demo swatch");
}

bool assetExists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(eng::assetPath(name), ignored);
}

// The first particle file in the asset folder, if there is one.
std::string firstParticleFile() {
    std::vector<std::string> names;
    std::error_code error;
    // Directory order is unspecified, so the names are sorted to pick the same file on each run. A
    // folder that can't be opened gives an empty loop and an empty name.
    for (const auto& entry : std::filesystem::directory_iterator(eng::assetRoot(), error)) {
        if (entry.path().extension() == ".plist") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

std::unique_ptr<eng::Layer> buildDemoLayer() {
    auto layer = eng::Layer::create();
    const eng::Size win = eng::Engine::get().winSize();
    const eng::Vec2 centre{win.width / 2, win.height / 2};

    if (assetExists(kBackground)) {
        auto background = eng::ImageNode::create(kBackground);
        background->setPosition(centre);
        const eng::Size size = background->contentSize();
        // Guards the divisions against a picture without a size. The axes scale separately, so the
        // picture fills the window even if its shape differs: 384 by 1024 in a 768 by 1024 window
        // is scaled by 2 and 1.
        if (size.width > 0 && size.height > 0) {
            background->setScale(win.width / size.width, win.height / size.height);
        }
        layer->addChild(std::move(background), -1);
    } else {
        layer->addChild(eng::ColourLayer::create({250, 214, 230, 255}), -1);
    }

    auto button = eng::ImageButton::create(
        kButton, kButton, [](eng::ImageButton*) { eng::log("demo: the button was pressed"); });
    // No width is taken to mean that the button picture did not load. The button's own size is set
    // again after the swap, so that it matches the swatch.
    if (button->contentSize().width <= 0) {
        button->normalImage()->setTexture(swatch(160, 160, {200, 60, 140}));
        button->pressedImage()->setTexture(swatch(160, 160, {140, 30, 100}));
        button->setContentSize(button->normalImage()->contentSize());
    }
    button->setAnchorPoint({0.5f, 0.5f});
    button->runAction(
        eng::repeatForever(eng::sequence(eng::scaleTo(0.7f, 0.9f), eng::scaleTo(0.7f, 1.0f))));
    auto menu = eng::ButtonMenu::create(std::move(button));
    menu->setPosition(centre);
    layer->addChild(std::move(menu), 2);

    const std::string font = assetExists(kFont) ? kFont : kFallbackFont;
    auto label = eng::TextLabel::create("Miravelle", font, 72);
    label->setTextColour({120, 30, 90});
    label->setPosition(centre.x, win.height - 140);
    layer->addChild(std::move(label), 1);

    if (const std::string particles = firstParticleFile(); !particles.empty()) {
        if (auto effect = eng::ParticleEffect::create(particles)) {
            effect->setPosition(centre.x, 260);
            layer->addChild(std::move(effect), 1);
        }
    }

    auto mover = eng::ImageNode::createWithTexture(swatch(60, 60, {90, 160, 230}));
    mover->setPosition(184, 380);
    // The two moves cancel out: x goes from 184 to 584 and back in 3 seconds, so each round starts
    // where the last one did.
    mover->runAction(eng::repeatForever(
        eng::sequence(eng::moveBy(1.5f, {400, 0}), eng::moveBy(1.5f, {-400, 0}))));
    layer->addChild(std::move(mover), 1);

    // A dot under the finger shows where touches land; the button menu swallows its own.
    auto dot = eng::ImageNode::createWithTexture(swatch(24, 24, {255, 255, 255}));
    dot->setVisible(false);
    // The dot now belongs to the layer, and the three callbacks keep this plain pointer to it. The
    // layer takes the listener too, so the dot must stay alive for as long as the listener can be
    // called.
    eng::ImageNode* finger = layer->addChild(std::move(dot), 3);
    auto listener = std::make_unique<eng::TouchListener>();
    listener->onBegan = [finger](eng::Touch& touch) {
        finger->setPosition(touch.location());
        finger->setVisible(true);
        return true;
    };
    listener->onMoved = [finger](eng::Touch& touch) { finger->setPosition(touch.location()); };
    listener->onEnded = [finger](eng::Touch& touch) {
        finger->setVisible(false);
        eng::log("x= %f  y = %f", touch.location().x, touch.location().y);
    };
    layer->addTouchListener(std::move(listener));
    return layer;
}

// Stands in for the game's application: builds the demo scene when launching ends.
class DemoApplication : public eng::Application {
public:
    bool launchFinished() override {
        auto scene = eng::Scene::create();
        scene->addChild(buildDemoLayer());
        eng::Engine::get().runScene(std::move(scene));
        return true;
    }
    void enteredBackground() override { eng::Engine::get().stopLoop(); }
    void willEnterForeground() override { eng::Engine::get().startLoop(); }
};

}  // namespace

// The local static is built at the first call rather than at program start, so nothing of the demo
// exists in a run that boots the game.
bool bootDemo(const std::function<void()>& makeView) {
    // Lives for the process, as the game's application does.
    static DemoApplication application;
    return application.run(makeView);
}
