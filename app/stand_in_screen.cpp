/*
 * Fills a scene with one plain screen: a pale colour layer at the back and the screen's class name
 * as a label in front.
 */
#include "app/stand_in_screen.h"

#include "engine/platform/log.h"
#include "engine/text/text_label.h"

std::unique_ptr<eng::Scene> StandInScreen::createScene(ScreenId id) {
    auto scene = eng::Scene::create();
    auto screen = std::make_unique<StandInScreen>(id);
    // When init fails the screen is dropped, and the caller still gets a scene, an empty one.
    if (screen->init()) scene->addChild(std::move(screen), 0);
    return scene;
}

void StandInScreen::build() {
    eng::log("stand-in for %s", options().className);
    addChild(eng::ColourLayer::create({250, 214, 230, 255}), -1);
    auto label = eng::TextLabel::create(options().className, "fonts/Marker Felt.ttf", 48);
    label->setTextColour({120, 40, 110});
    label->setPosition(at(384, 512));
    addChild(std::move(label), 1);
}
