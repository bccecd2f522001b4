#pragma once

#include <cstdint>
#include <memory>

#include "app/screen.h"
#include "engine/particles/particle_effect.h"

namespace eng {
class SaveProgress;
class Texture;
}  // namespace eng

/// The photo view: the princess in the outfit handed over by the dress-up (or the default one
/// from the chooser), a background to cycle through, and a camera that saves the picture as
/// "Image_Save.png" and opens the share popup.
class photo_view_playarea : public Screen, public ScreenFactory<photo_view_playarea> {
public:
    /// The six worn layers, in the order the screen builds them.
    enum class Worn { Shoes, Dress, Necklace, Hair, Earring, Bracelet };
    /// The popup's buttons, in the order the popup builds them.
    enum class PopupButton { Overlay, Level, Facebook, Video, Twitter, Close };
    /// Adds the pictures and particle files it shows from its first frame on to `files`.
    static void addShownFiles(FileList& files);
    /// Adds those it shows only after a touch (the backgrounds, the popup) to `files`.
    static void addLaterFiles(FileList& files);

    photo_view_playarea() : Screen(ScreenId::Photo) {}

    /// Where the camera and the background button stand; a press leaves the background button
    /// at this scale.
    static constexpr const char* kCameraPicture = "Camera-Button.png";
    static constexpr eng::Vec2 kCameraPosition{85, 750};
    static constexpr const char* kBackgroundButtonPicture = "Bg-Change-Button.png";
    static constexpr eng::Vec2 kBackgroundButtonPosition{85, 600};
    static constexpr float kBackgroundButtonPressedScale = 0.9f;

    /// The video-ad button: asks the host for a video under a 0.8 s input lock.
    void VideoADS_clicked(eng::ImageButton* sender);
    /// Captures the screen and has it saved; the popup opens once the file is whole (a
    /// one-shot timer after a camera tap).
    void complete_popup(float delaySeconds);

    // The popup's buttons.
    /// The overlay: takes every touch no popup button takes, and does nothing with it.
    void complete_bg(eng::ImageButton* sender);
    /// To the activity chooser.
    void level(eng::ImageButton* sender);
    void facebook(eng::ImageButton* sender);
    void Twitter(eng::ImageButton* sender);
    void VideoAd(eng::ImageButton* sender);
    /// Zooms the popup out and removes its picture and phone frame.
    void Cancle_popup(eng::ImageButton* sender);

    int bgCount() const { return bg_count; }
    eng::ImageNode* backgroundImage() const { return background; }
    eng::ParticleEffect* lastBackgroundEffect() const { return bg_particle; }
    eng::ImageNode* backgroundButton() const { return bg_button; }
    eng::ImageNode* cameraButton() const { return camera_button; }
    eng::ImageButton* videoButton() const { return video_item; }
    eng::ImageNode* characterImage() const { return character; }
    eng::ImageNode* worn(Worn layer) const;
    eng::Layer* popupLayer() const { return popup_layer; }
    /// The captured picture and its phone frame while the popup is open (null otherwise).
    eng::ImageNode* photoPreview() const { return photo_preview; }
    eng::ImageNode* phoneFrame() const { return phone_frame; }
    /// The popup button built by the last capture (null before the first).
    eng::ImageButton* popupButton(PopupButton button) const;

protected:
    void build() override;
    eng::Node* squeezedBackground() override { return background; }
    void finishStartUp() override;
    bool touchBegan(eng::Touch& touch) override;

private:
    struct Layout;
    /// The picture of row `i` of the dress-up figure, in the outfit handed over.
    static std::string figurePicture(std::size_t i);
    void changeBackground();
    /// The camera answers only when no capture is pending and the popup is closed.
    bool cameraReady() const;
    void cameraTapped();
    /// Draws the screen without its controls into a canvas and hands the picture to the
    /// engine's saves.
    void capture();
    /// Opens the popup once the capture's file is whole, looking again each frame until then.
    void openPopupOnceSaved();
    void buildPopupButtons();
    /// Runs the popup's bounce to `endScale` (0.2 s each to 1.1, 0.9, then `endScale`).
    void zoomPopup(float endScale);

    std::int32_t bg_count = 0;
    eng::ImageNode* background = nullptr;
    eng::ParticleEffect* bg_particle = nullptr;
    eng::ImageNode* bg_button = nullptr;
    eng::ImageNode* camera_button = nullptr;
    eng::ImageNode* photo_preview = nullptr;
    eng::ImageNode* phone_frame = nullptr;
    eng::ImageButton* video_item = nullptr;
    eng::ButtonMenu* video_menu = nullptr;
    eng::Layer* popup_layer = nullptr;
    eng::ImageButton* overlay_item = nullptr;
    eng::ButtonMenu* overlay_menu = nullptr;
    eng::ImageButton* level_item = nullptr;
    eng::ButtonMenu* level_menu = nullptr;
    eng::ImageButton* facebook_item = nullptr;
    eng::ButtonMenu* facebook_menu = nullptr;
    eng::ImageButton* twitter_item = nullptr;
    eng::ButtonMenu* twitter_menu = nullptr;
    eng::ImageButton* popup_video_item = nullptr;
    eng::ButtonMenu* popup_video_menu = nullptr;
    eng::ImageButton* close_item = nullptr;
    eng::ButtonMenu* close_menu = nullptr;
    eng::ImageNode* eye_lash = nullptr;
    eng::ImageNode* lips = nullptr;
    eng::ImageNode* eye_shadow = nullptr;
    eng::ImageNode* blusher = nullptr;
    eng::ImageNode* eye_white = nullptr;
    eng::ImageNode* left_eye_ball = nullptr;
    eng::ImageNode* right_eye_ball = nullptr;
    eng::ImageNode* character = nullptr;
    eng::ImageNode* hair_use = nullptr;
    eng::ImageNode* earing_use = nullptr;
    eng::ImageNode* neckles_use = nullptr;
    eng::ImageNode* dress_use = nullptr;
    eng::ImageNode* braclate_use = nullptr;
    eng::ImageNode* shoes_use = nullptr;
    /// The capture's picture and its save, from the capture until the popup opens.
    std::shared_ptr<eng::Texture> m_photo;
    std::shared_ptr<const eng::SaveProgress> m_photoSave;
};
