#include "app/screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/globals.h"
#include "bridge/AdmobHelper.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_effect.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace {

// The parts of one reaction, drawn together so that sound, effect and log line match.
struct Reaction {
    const char* logLine;
    const char* sound;
    const char* particleFile;
};
constexpr std::array<Reaction, 3> kReactions{{
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
}};
/// Bursts reserved for the choices of one visit to a screen with item reactions, and how many
/// run at once: a burst lasts up to 2.2 s, and choices come at most one per 0.7 s lock.
constexpr std::size_t kReservedReactions = 64;
// 2.2 s divided by 0.7 s is about 3.1, so up to four bursts can overlap.
constexpr std::size_t kReactionsAtOnce = 4;

}  // namespace

Screen::Screen(ScreenId id) : m_options(&screenOptions(id)) {}

Screen::~Screen() {
    // An input lock whose ending timer dies with its screen would leave input off for good
    // on a next screen that does not switch it on at start; end it here instead.
    if (isScheduled("set_touch_enable") || isScheduled("settouchenable_true")) {
        // Uses instance() with a null check, so a screen destroyed when no engine is left does
        // nothing here.
        if (auto* engine = eng::Engine::instance()) engine->dispatcher().setEnabled(true);
    }
}

bool Screen::init() {
    if (!Layer::init()) return false;
    auto& engine = eng::Engine::get();
    // A screen of its own scene asks afresh for what it and the screens after it show; at the
    // change to it, what the screen before it asked for alone goes.
    if (m_options->kind == ScreenKind::Scene) engine.textures().beginScreen();
    if (m_options->dispatchOnAtStart) engine.dispatcher().setEnabled(true);
    if (m_options->keysOnAtStart) setKeypadEnabled(true);

    m_windowSize = engine.winSize();
    m_scaleX = m_windowSize.width / 768.0f;
    m_scaleY = m_windowSize.height / 1024.0f;

    build();

    if (m_options->panel) m_panel = m_options->panel(*this, m_options->panelZOrder);
    if (m_options->squeeze > 0.0f && isiphone5) {
        setScaleY(m_options->squeeze);
        if (auto* background = squeezedBackground()) background->setScaleY(1.3f * averageScale());
    }
    if (m_options->touchListener) {
        registerTouchListener();
        if (m_options->keysAfterListener) {
            setKeypadEnabled(true);
            setKeyboardEnabled(true);
        }
    }
    finishStartUp();
    // What the screen shows from its first frame on is ready before it: decoded ahead while
    // the screen before it showed, it is only found here.
    FileList files;
    addFilesShownBy(m_options->id, files);
    for (const std::string& file : files) preload(file);
    engine.preloadPictures(this);
    // What it shows after a touch (a popup, the next picture of a cycle) and what the screens
    // the player can go to next show are made ready while it shows.
    files.clear();
    addFilesShownLater(m_options->id, files);
    for (const ScreenId next : screensAhead(m_options->id)) addFilesShownBy(next, files);
    for (const std::string& file : files) engine.prefetch(file);
    return true;
}

// With files a, b and c the calls go c, b, a, each put ahead of the one before, which leaves a, b,
// c at the front.
void Screen::prepare(ScreenId id) {
    FileList files;
    addFilesShownBy(id, files);
    auto& engine = eng::Engine::get();
    // Last first, so they go in their own order before everything asked for earlier.
    for (auto file = files.rbegin(); file != files.rend(); ++file) engine.prefetch(*file, true);
}

void Screen::preload(const std::string& file) {
    auto& engine = eng::Engine::get();
    const bool effect = file.size() > 6 && file.compare(file.size() - 6, 6, ".plist") == 0;
    if (effect) {
        engine.preloadEffect(file);
    } else if (engine.textures().isHeldOrAhead(file)) {
        engine.preloadPicture(file);
    } else {
        // Not decoded ahead (there was no room for it): decoded ahead now if there is, else
        // when it is shown, rather than held beyond the budget for a later touch.
        engine.prefetch(file);
    }
}

void Screen::addReactionFiles(FileList& files) {
    for (const Reaction& reaction : kReactions) files.emplace_back(reaction.particleFile);
}

void Screen::preloadReactions() {
    std::size_t particles = 0;
    for (const Reaction& reaction : kReactions) {
        if (const auto config = eng::loadEmitterConfig(reaction.particleFile)) {
            // Takes the largest of the effects, since any of them may be drawn for any burst. An
            // effect whose file cannot be loaded is skipped, and a negative count becomes 0 before
            // the cast to an unsigned type.
            particles = std::max(particles, std::size_t(std::max(config->maxParticles, 0)));
        }
    }
    // Every choice leaves its burst in the tree, and a few run at once; room for a visit's
    // worth of them is made now, so a choice makes its effect without allocating.
    eng::ParticleEffect::reserve(kReservedReactions, kReactionsAtOnce, particles);
}

void Screen::registerTouchListener() {
    auto listener = std::make_unique<eng::TouchListener>();
    listener->onBegan = [this](eng::Touch& t) { return touchBegan(t); };
    listener->onMoved = [this](eng::Touch& t) { touchMoved(t); };
    listener->onEnded = [this](eng::Touch& t) {
        touchEnded(t);
        const eng::Vec2 p = designPoint(t);
        eng::log("x= %f  y = %f", p.x, p.y);
    };
    addTouchListener(std::move(listener));
}

bool Screen::touchBegan(eng::Touch&) {
    return true;
}
void Screen::touchMoved(eng::Touch&) {}
void Screen::touchEnded(eng::Touch&) {}

void Screen::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back) return;
    eng::log("You pressed back button");
    backKeyPressed();
}

void Screen::backKeyPressed() {
    if (m_options->back == BackKey::ExitDialog) {
        AdmobHelper::exitDialog();
        return;
    }
    if (const ScreenId to = backKeyScreen(m_options->back); to != ScreenId::Count) goTo(to);
}

eng::Vec2 Screen::designPoint(const eng::Touch& touch) const {
    return eng::convertViewToDesign(touch.locationInView());
}

eng::Vec2 Screen::hitPoint(const eng::Touch& touch) const {
    eng::Vec2 p = designPoint(touch);
    if (isiphone5) p.y = shiftedTouchHeight(m_options->touchShift, p.y);
    return p;
}

void Screen::fit(eng::Node* node, float factor) const {
    // Replaces the node's scale and treats each axis separately, so a window of another shape than
    // 768 by 1024 stretches the picture.
    if (node) node->setScale(factor * m_scaleX, factor * m_scaleY);
}

eng::ImageNode* Screen::addImage(const std::string& file, eng::Vec2 designPosition, int zOrder) {
    auto* image = addChild(eng::ImageNode::create(file), zOrder);
    image->setPosition(at(designPosition.x, designPosition.y));
    fit(image);
    return image;
}

eng::ImageButton* Screen::addButton(const std::string& file, eng::ButtonCallback callback,
                                    eng::Vec2 designPosition, int tag, float scaleFactor,
                                    int zOrder) {
    auto button = eng::ImageButton::create(file, file, std::move(callback));
    // One average factor for both axes keeps the button's proportions, unlike fit().
    button->setScale(scaleFactor * averageScale());
    button->setTag(tag);
    // Taken before the move below, which leaves `button` empty. The menu owns the button, so the
    // returned pointer is good only as long as the menu keeps it.
    auto* raw = button.get();
    auto* menu = addChild(eng::ButtonMenu::create(std::move(button)), zOrder);
    menu->setPosition(at(designPosition.x, designPosition.y));
    return raw;
}

eng::ImageButton* Screen::addVideoAdButton(eng::ButtonCallback callback, eng::Vec2 designPosition) {
    auto* button = addButton(kVideoAdPicture, std::move(callback), designPosition, 1);
    // These scales are absolute, so the pulse replaces the scale addButton() set; one full cycle
    // takes 1.6 s.
    pulse(button, 0.9f, 1.0f, 0.8f);
    return button;
}

void Screen::pulse(eng::Node* node, float first, float second, float secondsEach) {
    if (!node) return;
    node->runAction(eng::repeatForever(
        eng::sequence(eng::scaleTo(secondsEach, first), eng::scaleTo(secondsEach, second))));
}

void Screen::playSound(std::string_view file) {
    eng::Engine::get().audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

eng::ParticleEffect* Screen::playReaction(float lockSeconds, eng::Vec2 position, int zOrder) {
    lockInput(lockSeconds);
    const Reaction& reaction = kReactions[eng::Random::next() % kReactions.size()];
    eng::log("%s", reaction.logLine);
    playSound(reaction.sound);
    auto effect = eng::ParticleEffect::create(reaction.particleFile);
    // The lock and the sound have already started, so a missing effect costs only the picture and
    // the choice still counts as made.
    if (!effect) return nullptr;
    effect->setPosition(position);
    fit(effect.get());
    return addChild(std::move(effect), zOrder);
}

eng::NameBuffer Screen::itemFile(std::string_view pattern, int item) {
    eng::NameBuffer name;
    if (const auto at = pattern.find("%d"); at != std::string_view::npos) {
        // Only the first "%d" is replaced, and the + 2 skips its two characters. A pattern without
        // one is used as it stands.
        name.append(pattern.substr(0, at)).append(item).append(pattern.substr(at + 2));
    } else {
        name.append(pattern);
    }
    if (name.overflowed()) {
        eng::logWarning("the file name of item %d of '%.*s' is too long; it shows nothing", item,
                        int(pattern.size()), pattern.data());
        // An empty name rather than a cut one, which could name a different file.
        return {};
    }
    return name;
}

void Screen::lockInput(float seconds) {
    eng::Engine::get().dispatcher().setEnabled(false);
    // The destructor looks for this same key; renaming it in one place only would leave input off
    // when a screen goes during a lock. A lock of 0.8 s asked for 0.5 s into one of 0.7 s still
    // ends at 0.7 s.
    after(seconds, "set_touch_enable", [this] { set_touch_enable(0.0f); });
}

void Screen::set_touch_enable(float) {
    // Locks are not counted: one call switches input on however many were asked for.
    eng::Engine::get().dispatcher().setEnabled(true);
}

void Screen::videoAdPressed() {
    playSound("click.mp3");
    AdmobHelper::showVideo();
    lockInput(0.8f);
}

void Screen::goTo(ScreenId id) {
    const auto show = [id] {
        if (auto scene = sceneFor(id)) eng::Engine::get().replaceScene(std::move(scene));
    };
    eng::Engine& engine = eng::Engine::get();
    if (!eng::assetsArriving() && !engine.textures().decodesElsewhere()) {
        show();
        return;
    }
    // A page may still be fetching what the screen shows, or decoding its pictures in a
    // worker: it comes once they are here.
    FileList files;
    addFilesShownBy(id, files);
    engine.whenAssetsHere(std::move(files), show);
}
