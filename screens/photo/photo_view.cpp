#include "screens/photo/photo_view.h"

#include <array>
#include <cstdio>
#include <string>

#include "app/full_screen_ads.h"
#include "app/globals.h"
#include "bridge/AdmobHelper.h"
#include "engine/render/canvas.h"
#include "engine/render/png_saver.h"
#include "screens/common/grown_ups_gate.h"
#include "screens/common/settings_panel.h"
#include "screens/dressup/dress_up_figure.h"

/// Everything the screen places, as tables walked once each.
struct photo_view_playarea::Layout {
    using P = photo_view_playarea;

    /// The members in the dress-up figure's order.
    static constexpr std::array<eng::ImageNode * P::*, dress_up_figure::kRows> kFigure{
        &P::background, &P::character,     &P::eye_shadow,     &P::eye_white,  &P::eye_lash,
        &P::blusher,    &P::left_eye_ball, &P::right_eye_ball, &P::lips,       &P::shoes_use,
        &P::dress_use,  &P::neckles_use,   &P::hair_use,       &P::earing_use, &P::braclate_use};

    /// The hand-off value that picks a worn layer's item, in the figure's order of the layers,
    /// when no outfit was handed over as shown (the photo view started from the chooser).
    struct Worn {
        const std::int32_t* handOff;
        const char* pattern;
        /// The item that the value 10 (the value before any hand-off) shows.
        int itemForTen;
    };
    static constexpr std::array<Worn, dress_up_figure::kRows - dress_up_figure::kFirstWorn> kWorn{{
        {&pass_shoes_count, "Shoe %d_use.png", 10},
        {&pass_dress_count, "Dress %d_Use.png", 4},
        {&pass_neckles_count, "Neckless-%d_Use.png", 10},
        {&pass_hair_count, "Hair-%d_Use.png", 10},
        {&pass_earing_count, "Earing-%d_Use.png", 10},
        {&pass_braclate_count, "Braclate %d_Use.png", 10},
    }};

    /// The pictures the background button cycles through, by the raised count 1 to 4.
    static constexpr std::array<const char*, 4> kBackgrounds{
        "main_bg.png", "spa_I Pad Size.png", "makeup_I-Pad-Size.png", "Dress_I Pad Size.png"};

    /// A popup button: its picture, its handler and where it sits in the popup.
    struct Popup {
        eng::ImageButton* P::*item;
        eng::ButtonMenu* P::*menu;
        const char* picture;
        void (P::*handler)(eng::ImageButton*);
        float scaleFactor;  ///< times the scale pair
        std::uint8_t opacity;
        eng::Vec2 position;
        int zOrder;
    };
    // clang-format off
    static constexpr std::array<Popup, 6> kPopup{{
        {&P::overlay_item,     &P::overlay_menu,     "black_bg.png",         &P::complete_bg,  10.0f, 150, {384, 512}, 0},
        {&P::level_item,       &P::level_menu,       "Menu-Button.png",      &P::level,        0.8f,  255, {100, 900}, 0},
        {&P::facebook_item,    &P::facebook_menu,    "FaceBook_sharing.png", &P::facebook,     0.8f,  255, {260, 280}, 500},
        {&P::popup_video_item, &P::popup_video_menu, "video_ads_button.png", &P::VideoAd,      0.8f,  255, {390, 280}, 500},
        {&P::twitter_item,     &P::twitter_menu,     "Twitter_sharing.png",  &P::Twitter,      0.8f,  255, {510, 280}, 500},
        {&P::close_item,       &P::close_menu,       "Setting_close.png",    &P::Cancle_popup, 0.5f,  255, {610, 950}, 0},
    }};
    // clang-format on
};

namespace {

constexpr const char* kPhotoFile = "Image_Save.png";
constexpr const char* kPhoneFramePicture = "IPhone_6S_Rose_Gold.png";
constexpr const char* kBackgroundEffect = "Complete_Star_Blue_Particle.plist";
constexpr int kCanvasWidth = 768;
constexpr int kCanvasHeight = 1024;
constexpr int kPopupZOrder = 1000;
constexpr int kPopupPictureZOrder = 500;
constexpr int kBackgroundEffectZOrder = 5;
constexpr float kLockSeconds = 0.8f;
constexpr float kPopupStepSeconds = 0.2f;

/// An image button's pictures are its children, so its opacity is set on them too.
void setButtonOpacity(eng::ImageButton* button, std::uint8_t opacity) {
    if (!button) return;
    button->setOpacity(opacity);
    if (auto* normal = button->normalImage()) normal->setOpacity(opacity);
    if (auto* pressed = button->pressedImage()) pressed->setOpacity(opacity);
}

}  // namespace

std::string photo_view_playarea::figurePicture(std::size_t i) {
    const dress_up_figure::Picture& figure = dress_up_figure::kPictures[i];
    if (i < dress_up_figure::kFirstWorn) return figure.file;
    // The worn layers show the outfit as the dress-up showed it when it handed over; started
    // from the chooser, the one the hand-off values name.
    const std::size_t layer = i - dress_up_figure::kFirstWorn;
    if (handedOutfit.handedOver && !handedOutfit.pictures[layer].empty())
        return handedOutfit.pictures[layer];
    const auto& worn = Layout::kWorn[layer];
    const int value = *worn.handOff;
    char name[64];
    std::snprintf(name, sizeof name, worn.pattern, value == 10 ? worn.itemForTen : value);
    return name;
}

void photo_view_playarea::addShownFiles(FileList& files) {
    for (std::size_t i = 0; i < Layout::kFigure.size(); ++i) files.push_back(figurePicture(i));
    files.insert(files.end(),
                 {kCameraPicture, kBackgroundButtonPicture, kBackgroundEffect, kVideoAdPicture});
}

void photo_view_playarea::addLaterFiles(FileList& files) {
    // What the background button and the camera's popup show.
    files.insert(files.end(), Layout::kBackgrounds.begin(), Layout::kBackgrounds.end());
    files.emplace_back(kPhoneFramePicture);
    for (const auto& row : Layout::kPopup) files.emplace_back(row.picture);
}

void photo_view_playarea::build() {
    for (std::size_t i = 0; i < Layout::kFigure.size(); ++i) {
        const dress_up_figure::Picture& figure = dress_up_figure::kPictures[i];
        this->*Layout::kFigure[i] = addImage(figurePicture(i), figure.position, figure.zOrder);
    }
    camera_button = addImage(kCameraPicture, kCameraPosition);
    bg_button = addImage(kBackgroundButtonPicture, kBackgroundButtonPosition);

    popup_layer = addChild(eng::Layer::create(), kPopupZOrder);
    popup_layer->setScale(0.0f);
}

void photo_view_playarea::finishStartUp() {
    video_item = addVideoAdButton([this](eng::ImageButton* sender) { VideoADS_clicked(sender); },
                                  {700.430603f, 968.23061f});
    video_menu = static_cast<eng::ButtonMenu*>(video_item->parent());
}

bool photo_view_playarea::touchBegan(eng::Touch& touch) {
    const eng::Vec2 point = hitPoint(touch);
    if (bg_button->boundingBox().containsPoint(point)) changeBackground();
    if (camera_button->boundingBox().containsPoint(point) && cameraReady()) cameraTapped();
    return true;
}

bool photo_view_playarea::cameraReady() const {
    // One capture per popup: until the popup zooming in covers the camera, a second press
    // would capture again, photographing the popup as it comes in and leaving the first
    // popup's pictures and overlay behind for good. The popup waits for the save.
    const bool capturePending = isScheduled("complete_popup") || m_photoSave != nullptr;
    const bool popupClosed =
        popup_layer->scale() == 0.0f && popup_layer->numberOfRunningActions() == 0;
    return !capturePending && popupClosed;
}

void photo_view_playarea::changeBackground() {
    lockInput(kLockSeconds);
    playSound("texture_change.mp3");
    bg_button->setScale(kBackgroundButtonPressedScale);
    ++bg_count;
    background->setTexture(Layout::kBackgrounds[static_cast<std::size_t>(bg_count - 1)]);
    if (auto effect = eng::ParticleEffect::create(kBackgroundEffect)) {
        effect->setPosition(at(384, 512));
        fit(effect.get());
        bg_particle = addChild(std::move(effect), kBackgroundEffectZOrder);
    }
    if (bg_count > 3) bg_count = 0;
}

void photo_view_playarea::VideoADS_clicked(eng::ImageButton*) {
    videoAdPressed();
}

void photo_view_playarea::cameraTapped() {
    requestFullScreenAd(FullScreenAd::PhotoCamera);
    if (Setting_Playarea1 && Setting_Playarea1->isOpen()) {
        Setting_Playarea1->panel_clicked(Setting_Playarea1->settingsButton());
    }
    playSound("camera_Click.wav");
    after(0.0f, "complete_popup", [this] { complete_popup(0.0f); });
}

void photo_view_playarea::complete_popup(float) {
    capture();
    openPopupOnceSaved();
}

void photo_view_playarea::openPopupOnceSaved() {
    // The file is encoded and written off the game thread while the frames go on; the popup
    // that offers to share it opens once it is whole (or its save has failed and said so).
    if (m_photoSave && !m_photoSave->done()) {
        after(0.0f, "open_popup", [this] { openPopupOnceSaved(); });
        return;
    }
    m_photoSave.reset();
    if (m_photo) {
        auto preview = eng::ImageNode::createWithTexture(std::move(m_photo));
        preview->setScale(0.5f * m_scaleX, 0.68f * m_scaleY);
        preview->setPosition(384, 540);
        preview->setFlippedY(true);  // a canvas shows upside down, as a GL render target does
        photo_preview = popup_layer->addChild(std::move(preview), kPopupPictureZOrder);
    }

    auto frame = eng::ImageNode::create(kPhoneFramePicture);
    frame->setScale(0.55f * m_scaleX, 0.55f * m_scaleY);
    frame->setPosition(384, 550);
    phone_frame = popup_layer->addChild(std::move(frame), kPopupPictureZOrder);

    zoomPopup(1.0f);
    buildPopupButtons();
}

void photo_view_playarea::capture() {
    auto canvas = eng::Canvas::create(kCanvasWidth, kCanvasHeight);
    if (!canvas) return;  // the canvas logged why; the popup opens without a picture

    // The photo is the princess: none of the screen's controls, the pulsing video-ad button
    // among them, is in the picture a parent shares.
    eng::Node* hidden[] = {camera_button, bg_button, Setting_Playarea1, video_menu};
    for (eng::Node* node : hidden) {
        if (node) node->setVisible(false);
    }
    // The screen is drawn into the canvas over the next frames and read back after them; the
    // encoding and the save are not the game thread's. Nothing is reported to the player; a
    // failed save logs and keeps the previous picture.
    m_photoSave = canvas->saveInBackground(*this, kPhotoFile);
    m_photo = canvas->texture();
    for (eng::Node* node : hidden) {
        if (node) node->setVisible(true);
    }
}

void photo_view_playarea::buildPopupButtons() {
    for (const auto& row : Layout::kPopup) {
        auto button = eng::ImageButton::create(
            row.picture, row.picture,
            [this, handler = row.handler](eng::ImageButton* sender) { (this->*handler)(sender); });
        button->setScale(row.scaleFactor * m_scaleX, row.scaleFactor * m_scaleY);
        setButtonOpacity(button.get(), row.opacity);
        this->*row.item = button.get();
        auto* menu = popup_layer->addChild(eng::ButtonMenu::create(std::move(button)), row.zOrder);
        menu->setPosition(at(row.position.x, row.position.y));
        this->*row.menu = menu;
    }
}

void photo_view_playarea::zoomPopup(float endScale) {
    popup_layer->runAction(eng::sequence(eng::delay(0.0f), eng::scaleTo(kPopupStepSeconds, 1.1f),
                                         eng::scaleTo(kPopupStepSeconds, 0.9f),
                                         eng::scaleTo(kPopupStepSeconds, endScale)));
}

void photo_view_playarea::complete_bg(eng::ImageButton*) {}

void photo_view_playarea::level(eng::ImageButton*) {
    playSound("click.mp3");
    goTo(ScreenId::Chooser);
}

void photo_view_playarea::facebook(eng::ImageButton*) {
    playSound("click.mp3");
    askTheHost(*this, OutsideRequest::ShareFb);
}

void photo_view_playarea::Twitter(eng::ImageButton*) {
    playSound("click.mp3");
    askTheHost(*this, OutsideRequest::ShareTwitter);
}

void photo_view_playarea::VideoAd(eng::ImageButton*) {
    playSound("click.mp3");
    AdmobHelper::showVideo();
}

void photo_view_playarea::Cancle_popup(eng::ImageButton*) {
    // A popup already closing (a second press, or an older popup's close button) has nothing
    // left to remove and keeps zooming out as it was.
    if (!phone_frame && !photo_preview) return;
    zoomPopup(0.0f);
    if (phone_frame) phone_frame->removeFromParent();
    if (photo_preview) photo_preview->removeFromParent();
    phone_frame = nullptr;
    photo_preview = nullptr;
    setButtonOpacity(overlay_item, 0);
}

eng::ImageNode* photo_view_playarea::worn(Worn layer) const {
    const auto index = dress_up_figure::kFirstWorn + static_cast<std::size_t>(layer);
    return index < Layout::kFigure.size() ? this->*Layout::kFigure[index] : nullptr;
}

eng::ImageButton* photo_view_playarea::popupButton(PopupButton button) const {
    const auto index = static_cast<std::size_t>(button);
    return index < Layout::kPopup.size() ? this->*Layout::kPopup[index].item : nullptr;
}
