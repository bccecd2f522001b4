#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/png_saver.h"
#include "engine/render/render_view.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "photo_fixture.h"
#include "support/save_ways.h"
#include "support/side_panel_taps.h"
#include "support/test_save_calls.h"

namespace {

class CaptureTest : public PhotoTest {
protected:
    /// The nodes the popup layer holds itself (the captured picture and the phone frame);
    /// its buttons sit in their own menus.
    static int popupPictures(photo_view_playarea* photo) {
        int count = 0;
        // Looks at direct children only, so an open popup gives 2 and a closed one 0, however many
        // button menus earlier popups left in the layer.
        for (const auto& child : photo->popupLayer()->children()) {
            if (dynamic_cast<eng::ImageNode*>(child.get())) ++count;
        }
        return count;
    }

    static int overlays(photo_view_playarea* photo) {
        int count = 0;
        // Buttons are nested inside menus, so the whole subtree is walked; the lambda calls
        // itself, which needs the named std::function.
        std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
            auto* button = dynamic_cast<eng::ImageButton*>(node);
            if (button && button->normalImageName() == "black_bg.png") ++count;
            for (const auto& child : node->children()) walk(child.get());
        };
        walk(photo->popupLayer());
        return count;
    }

    /// Where the screen's controls draw, which the photo leaves out (the video button with
    /// room for its pulse).
    static std::vector<eng::Rect> controlsOf(photo_view_playarea* photo) {
        return {drawnRect(photo->cameraButton()), drawnRect(photo->backgroundButton()),
                grown(drawnRect(panelOf(photo)->settingsButton()), 4),
                grown(drawnRect(photo->videoButton()), 8)};
    }

    /// After a camera tap, the frames in which the screen goes to the canvas and is read back,
    /// and the wait until the save is held in its write.
    bool saveReachesItsWrite(TestSaveCalls& calls) {
        for (int i = 0; i < eng::Canvas::kDrawParts + eng::Canvas::kReadParts; ++i) frame();
        return calls.waitForAWrite();
    }

    /// The temporary files of saves left in the data folder.
    int temporaries() const {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
            found += entry.path().filename().string().find(".tmp-") != std::string::npos;
        }
        return found;
    }

    /// "x= ... y = ..." lines: touches that reached the screen beneath the popup.
    int screenTouches() const {
        int count = 0;
        // Searching from position 0 matches only at the front of a line, so "x= " further along
        // does not count.
        for (const auto& line : logLines()) count += line.rfind("x= ", 0) == 0 ? 1 : 0;
        return count;
    }

    /// The share of a grid over the upper part of the preview, as drawn in `window`, that
    /// matches the saved picture at the same place of the photo.
    static double previewMatches(const Picture& window, const Picture& saved,
                                 const eng::Rect& preview) {
        int alike = 0;
        int counted = 0;
        // Nine columns by five rows give 45 samples, from 10% to 90% across and 10% to 50% down. A
        // share above 0.9 therefore needs at least 41 matches.
        for (int i = 1; i < 10; ++i) {
            for (int j = 1; j < 6; ++j) {
                const float u = float(i) / 10.0f;  // across
                const float v = float(j) / 10.0f;  // down from the top
                const eng::Vec2 p{preview.minX() + u * preview.size.width,
                                  preview.maxY() - v * preview.size.height};
                // Design y runs up while picture rows run down, hence 1024 - y. The sample at u
                // 0.5, v 0.1 reads saved pixel (384, 102). Both sides measure v from the top, so
                // an upside-down preview would be compared with the wrong rows.
                const eng::Color4B a = window.at(int(p.x), int(1024.0f - p.y));
                const eng::Color4B b = saved.at(int(u * 768.0f), int(v * 1024.0f));
                ++counted;
                // The three colour differences are summed: 20 + 20 + 19 still matches, 60 does
                // not. Alpha is not compared.
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60) ++alike;
            }
        }
        return double(alike) / double(counted);
    }
};

// The photo is compared twice with one window shot: outside the hidden controls more than 99% of
// the pixels must agree, inside each control fewer than half may.
TEST_F(CaptureTest, SavedPhotoIsTheScreenWithoutCameraBackgroundButtonOrPanel) {
    for (const bool panelOpen : {false, true}) {
        SCOPED_TRACE(panelOpen ? "settings panel open at the tap" : "settings panel closed");
        auto* photo = openFromChooser();
        ASSERT_NE(photo, nullptr);
        SettingsPanel* panel = panelOf(photo);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(asActivityPanel(panel), Setting_Playarea1);
        if (panelOpen) {
            tapDrawn(panel->settingsButton());
            advance(1.5);
            ASSERT_TRUE(panel->isOpen());
        }
        struct Hidden {
            const char* name;
            eng::Rect drawn;
        };
        // These rectangles must be read before the photo, because the camera tap closes an open
        // panel and its buttons would no longer be where the window shot has them.
        std::vector<Hidden> hidden{{"camera button", drawnRect(photo->cameraButton())},
                                   {"background button", drawnRect(photo->backgroundButton())}};
        // Button tags start at 1, so kButtons itself is included.
        for (int tag = 1; tag <= SettingsPanel::kButtons; ++tag) {
            hidden.push_back({"a settings panel button", drawnRect(panel->button(tag))});
        }
        // The video button is only masked, with 8 units around it for its pulse; it is not among
        // the things that must be absent.
        std::vector<eng::Rect> elsewhere{grown(drawnRect(photo->videoButton()), 8)};  // pulses
        for (const Hidden& h : hidden) elsewhere.push_back(h.drawn);

        const std::string window = windowShot("window.png");
        const int ads = hostCount("showChartboost_FULLAD");
        // Read after the tap that opened the panel, so only a sound caused by the photo itself
        // adds to it.
        const int taps = effectCount("tap_sound.mp3");
        takePhoto(photo);
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads + 1);
        EXPECT_EQ(effectCount("camera_Click.wav"), 1);
        EXPECT_FALSE(panel->isOpen()) << "the camera closes an open panel";
        EXPECT_EQ(effectCount("tap_sound.mp3"), taps + (panelOpen ? 1 : 0));
        // What was hidden for the capture must be back afterwards.
        EXPECT_TRUE(photo->cameraButton()->isVisible());
        EXPECT_TRUE(photo->backgroundButton()->isVisible());
        EXPECT_TRUE(panel->isVisible());

        const Picture saved(savedPhoto());
        const Picture seen(window);
        ASSERT_TRUE(saved.loaded());
        ASSERT_TRUE(seen.loaded());
        EXPECT_EQ(saved.width(), 768);
        EXPECT_EQ(saved.height(), 1024);
        EXPECT_TRUE(saved.hasAlpha);
        // The princess, her outfit and the background, squeezed as the player sees them.
        EXPECT_GT(shareAlike(saved, seen, {}, elsewhere), 0.99);
        for (const Hidden& h : hidden) {
            // The rectangle limits the count to the control's own pixels. Had the control been
            // captured, they would match the window shot and the share would be near 1.
            EXPECT_LT(shareAlike(saved, seen, {h.drawn}), 0.5) << h.name << " is in the photo";
        }
    }
}

TEST_F(CaptureTest, PopupShowsThePhotoUprightAndItsButtonsReachTheHost) {
    auto* photo = openFromChooser();
    ASSERT_NE(photo, nullptr);
    takePhoto(photo);
    // The popup zooms in, and the preview's rectangle can be compared only once the scale has
    // reached 1.
    advance(0.7);
    EXPECT_FLOAT_EQ(photo->popupLayer()->scale(), 1.0f);
    ASSERT_NE(photo->photoPreview(), nullptr);
    ASSERT_NE(photo->phoneFrame(), nullptr);
    {
        const Picture window(windowShot("popup.png"));
        const Picture saved(savedPhoto());
        ASSERT_TRUE(window.loaded());
        EXPECT_GT(previewMatches(window, saved, drawnRect(photo->photoPreview())), 0.9);
    }

    struct Case {
        PopupButton button;
        const char* hostMethod;  ///< null: the host is not asked
    };
    const Case cases[] = {
        {PopupButton::Facebook, "shareFb"},
        {PopupButton::Twitter, "shareTwitter"},
        {PopupButton::Video, "displayVideoAds"},
        {PopupButton::Overlay, nullptr},
    };
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostMethod ? c.hostMethod : "overlay");
        // The total number of host calls is checked besides the named one, so a button that also
        // asked for something else would fail.
        const auto methods = host().methods().size();
        tapDrawn(photo->popupButton(c.button));
        if (c.hostMethod) {
            EXPECT_EQ(hostCount(c.hostMethod), 1);
            EXPECT_EQ(host().methods().size(), methods + 1);
            ++clicks;
        } else {
            EXPECT_EQ(host().methods().size(), methods);
        }
        EXPECT_EQ(effectCount("click.mp3"), clicks);
        EXPECT_TRUE(engine().dispatcher().isEnabled()) << "the popup takes no input lock";
        advance(0.1);
    }

    // The overlay takes every touch meant for the screen beneath.
    const int ads = hostCount("showChartboost_FULLAD");
    const int touches = screenTouches();
    // These taps aim at the screen's own controls. One getting through would show as an ad,
    // another background, an open panel or a new touch line.
    tapDrawn(photo->cameraButton());
    tapDrawn(photo->backgroundButton());
    tapDrawn(panelOf(photo)->settingsButton());
    tap(384, 100);
    advance(0.1);
    EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads);
    EXPECT_EQ(photo->backgroundImage()->textureName(), "Dress_I Pad Size.png");
    EXPECT_FALSE(panelOf(photo)->isOpen());
    EXPECT_EQ(screenTouches(), touches);
    EXPECT_FLOAT_EQ(photo->popupLayer()->scale(), 1.0f);

    // This button comes last because it leaves the photo view, and the popup with it.
    tapDrawn(photo->popupButton(PopupButton::Level));
    EXPECT_EQ(effectCount("click.mp3"), clicks + 1);
    EXPECT_NE(runUntil<level_screen>(0.1), nullptr);
}

TEST_F(CaptureTest, ClosingZoomsOutOnceAndASecondCloseTouchesNothing) {
    struct Case {
        const char* name;
        double closeAfterCapture;  ///< seconds after the camera tap
        double secondCloseAfter;   ///< seconds after the first close; negative: none
    };
    const Case cases[] = {
        {"closed once", 0.7, -1},
        {"closed again during the zoom-out", 0.7, 0.3},
        {"closed while still zooming in", 0.2, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* photo = openFromChooser();
        ASSERT_NE(photo, nullptr);
        takePhoto(photo);
        advance(c.closeAfterCapture);
        ASSERT_EQ(popupPictures(photo), 2);
        tapDrawn(photo->popupButton(PopupButton::Close));
        const double closedAt = engine().time();
        EXPECT_EQ(photo->photoPreview(), nullptr);
        EXPECT_EQ(photo->phoneFrame(), nullptr);
        EXPECT_EQ(popupPictures(photo), 0);
        // The buttons stay in the layer after a close, so the overlay has to turn invisible or it
        // would darken the next popup.
        EXPECT_EQ(photo->popupButton(PopupButton::Overlay)->normalImage()->opacity(), 0);
        if (c.secondCloseAfter >= 0) {
            advance(c.secondCloseAfter);
            tapDrawn(photo->popupButton(PopupButton::Close));
        }
        // The zoom-out ends 0.6 s after the first close and the popup stays shut.
        advance(closedAt + 0.58 - engine().time());
        // A second close must not restart the zoom-out: begun again at 0.3 s it would end at 0.9
        // s, leaving the scale above 0 at the 0.63 s check.
        EXPECT_GT(photo->popupLayer()->scale(), 0.0f);
        advance(0.05);
        EXPECT_EQ(photo->popupLayer()->scale(), 0.0f);
        // The extra second would reveal an interrupted zoom-in, or the second tap, opening the
        // layer again.
        advance(1.0);
        EXPECT_EQ(photo->popupLayer()->scale(), 0.0f);

        // Closed, the camera works again.
        takePhoto(photo);
        advance(0.7);
        EXPECT_EQ(popupPictures(photo), 2);
        EXPECT_FLOAT_EQ(photo->popupLayer()->scale(), 1.0f);
    }
}

// The first photo is an ordinary one and supplies the reference popup. The double press must then
// look the same, and a third photo shows that nothing has piled up.
TEST_F(CaptureTest, PressesAFrameOrTwoApartSaveOneCleanPhotoAndClosingLeavesNothing) {
    for (const int framesApart : {1, 2}) {
        SCOPED_TRACE(std::to_string(framesApart) + " frame(s) apart");
        auto* photo = openFromChooser();
        ASSERT_NE(photo, nullptr);
        // What the photo must show, and what a popup over it looks like.
        const std::vector<eng::Rect> moving{grown(drawnRect(photo->videoButton()), 8)};
        std::vector<eng::Rect> notInPhoto{drawnRect(photo->cameraButton()),
                                          drawnRect(photo->backgroundButton()),
                                          grown(drawnRect(panelOf(photo)->settingsButton()), 4)};
        notInPhoto.insert(notInPhoto.end(), moving.begin(), moving.end());
        const Picture screenSeen(windowShot("screen.png"));
        takePhoto(photo);
        advance(0.7);
        const Picture onePopup(windowShot("one_popup.png"));
        tapDrawn(photo->popupButton(PopupButton::Close));
        advance(0.7);
        // Without the removal, a double press that saved nothing would still find the first
        // photo's file.
        std::filesystem::remove(savedPhoto());

        const int ads = hostCount("showChartboost_FULLAD");
        const int clicks = effectCount("camera_Click.wav");
        // One position serves both presses, as the second must land on the camera's place even
        // with the popup already over it.
        const eng::Vec2 camera = drawnCentre(photo->cameraButton());
        for (int press = 0; press < 2; ++press) {
            down(camera.x, camera.y);
            up(camera.x, camera.y);
            for (int f = 0; f < framesApart; ++f) frame();
        }
        advance(0.7);
        // Two presses may give only one click and one ad; the baselines already include the
        // reference photo.
        EXPECT_EQ(effectCount("camera_Click.wav"), clicks + 1);
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads + 1);
        {
            const Picture saved(savedPhoto());
            ASSERT_TRUE(saved.loaded());
            EXPECT_GT(shareAlike(saved, screenSeen, {}, notInPhoto), 0.99) << "a clean photo";
        }
        EXPECT_EQ(popupPictures(photo), 2) << "one picture and one frame";
        EXPECT_GT(shareAlike(Picture(windowShot("popup.png")), onePopup, {}, moving), 0.99);

        // Closed, nothing of the popup shows or darkens the next one.
        tapDrawn(photo->popupButton(PopupButton::Close));
        advance(0.7);
        EXPECT_EQ(photo->popupLayer()->scale(), 0.0f);
        EXPECT_EQ(popupPictures(photo), 0);
        EXPECT_GT(shareAlike(Picture(windowShot("closed.png")), screenSeen, {}, moving), 0.99);
        takePhoto(photo);
        advance(0.7);
        {
            const Picture saved(savedPhoto());
            EXPECT_GT(shareAlike(saved, screenSeen, {}, notInPhoto), 0.99) << "a clean photo";
        }
        EXPECT_GT(shareAlike(Picture(windowShot("later_popup.png")), onePopup, {}, moving), 0.99)
            << "a popup as bright as the first";
    }
}

TEST_F(CaptureTest, SecondPhotoReplacesTheSavedOneAndTheFirstPreview) {
    auto* photo = openFromChooser();
    ASSERT_NE(photo, nullptr);
    takePhoto(photo);
    advance(0.7);
    const Picture first(savedPhoto());
    ASSERT_TRUE(first.loaded());
    const std::shared_ptr<eng::Texture> firstPreview = photo->photoPreview()->texture();
    tapDrawn(photo->popupButton(PopupButton::Close));
    advance(0.7);

    tapDrawn(photo->backgroundButton());
    advance(2.0);  // the lock is over and the stars have faded
    const std::vector<eng::Rect> hidden = controlsOf(photo);
    const Picture seen(windowShot("main_bg.png"));
    takePhoto(photo);
    advance(0.7);

    const Picture second(savedPhoto());
    ASSERT_TRUE(second.loaded());
    EXPECT_LT(shareAlike(second, first, {}, hidden), 0.5) << "the new background is in it";
    EXPECT_GT(shareAlike(second, seen, {}, hidden), 0.99);
    EXPECT_NE(photo->photoPreview()->texture(), firstPreview);
    EXPECT_EQ(popupPictures(photo), 2) << "one picture and one frame";
    EXPECT_EQ(overlays(photo), 2) << "the first popup's buttons stay underneath";
    EXPECT_EQ(photo->popupButton(PopupButton::Overlay)->normalImage()->opacity(), 150);
}

class SavingWaysTest : public CaptureTest {
protected:
    /// The photo view from the chooser, saving `way`, its frames not waiting for the saves.
    photo_view_playarea* openSaving(const SaveWay& way) {
        auto* photo = openFromChooser();
        if (!photo) return nullptr;
        engine().saves().setThreads(way.threads);
        waitForSaves(false);
        return photo;
    }
};

TEST_F(SavingWaysTest, ThePopupOpensOnceThePhotoIsWholeWhileTheScreenPlaysOn) {
    for (const SaveWay& way : kSaveWays) {
        SCOPED_TRACE(way.name);
        auto* photo = openSaving(way);
        ASSERT_NE(photo, nullptr);
        // On its thread the save waits in its write until the test lets it through.
        std::optional<TestSaveCalls> calls;
        if (way.threads > 0) calls.emplace(TestSaveCalls::Options{.holdWrites = true});
        const int ads = hostCount("showChartboost_FULLAD");
        tapDrawn(photo->cameraButton());
        if (calls) {
            ASSERT_TRUE(saveReachesItsWrite(*calls));
        }

        // Until the file is whole the popup stays shut; the screen plays on, its video button
        // pulsing, and a second press of the camera takes no second photo.
        std::set<float> pulse;
        // The frames since the tap.
        int shut = calls ? 2 + eng::Canvas::kDrawParts + eng::Canvas::kReadParts : 2;
        while (!photo->phoneFrame() && shut < 120) {
            EXPECT_EQ(photo->popupLayer()->scale(), 0.0f);
            EXPECT_EQ(photo->photoPreview(), nullptr);
            pulse.insert(photo->videoButton()->scale());
            if (shut == 10) {
                tapDrawn(photo->cameraButton());
                shut += 2;
                continue;
            }
            if (calls && shut >= 40) {
                EXPECT_FALSE(std::filesystem::exists(savedPhoto()));
                calls->release();
                engine().saves().finish();
            }
            frame();
            ++shut;
        }
        ASSERT_NE(photo->phoneFrame(), nullptr) << "the popup opened";
        if (!calls) {
            EXPECT_GE(shut, 1024 / eng::PngSaver::kRowsPerSlice)
                << "no slice encodes more than a few rows";
        }
        EXPECT_GT(pulse.size(), 10u) << "the video button went on pulsing";
        EXPECT_EQ(hostCount("showChartboost_FULLAD"), ads + 1);
        EXPECT_EQ(effectCount("camera_Click.wav"), 1);

        // The file is what the canvas's plain save writes for the picture the popup shows.
        SDL_Renderer* renderer = engine().renderView()->sdlRenderer();
        const std::shared_ptr<eng::Texture> picture = photo->photoPreview()->texture();
        ASSERT_TRUE(eng::saveTargetAsPng(renderer, picture->gpuTexture(renderer), 768, 1024, false,
                                         true, dataDir() + "plain_save.png"));
        EXPECT_EQ(bytesOf(savedPhoto()), bytesOf(dataDir() + "plain_save.png"));
        advance(0.7);
        EXPECT_FLOAT_EQ(photo->popupLayer()->scale(), 1.0f);
    }
}

TEST_F(SavingWaysTest, AFailedSaveSaysWhyInTheFrameThePopupOpensAndKeepsTheOldPhoto) {
    for (const SaveWay& way : kSaveWays) {
        SCOPED_TRACE(way.name);
        auto* photo = openSaving(way);
        ASSERT_NE(photo, nullptr);
        std::ofstream(savedPhoto()) << "the old photo";
        TestSaveCalls calls({.renameError = EACCES});
        const std::string warning = "warning: cannot save " + savedPhoto();
        tapDrawn(photo->cameraButton());
        // The save fails off the game thread at once, but says so only when the game learns
        // of it, just before the popup: the log reads as when the game saved in one frame.
        // (The wait between frames lets the saves' thread get on; a minute is ample.)
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!photo->phoneFrame() && std::chrono::steady_clock::now() < giveUp) {
            EXPECT_EQ(
                std::count_if(logLines().begin(), logLines().end(),
                              [&](const std::string& line) { return line.rfind(warning, 0) == 0; }),
                0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        ASSERT_NE(photo->phoneFrame(), nullptr);
        ASSERT_FALSE(logLines().empty());
        EXPECT_EQ(logLines().back().rfind(warning, 0), 0u) << logLines().back();
        EXPECT_NE(logLines().back().find(std::strerror(EACCES)), std::string::npos);
        const std::vector<unsigned char> kept = bytesOf(savedPhoto());
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old photo");
        EXPECT_EQ(temporaries(), 0);
    }
}

TEST_F(CaptureTest, LeavingMidSaveAndTakingTheNextPhotoLoseNothing) {
    auto* first = openFromChooser();
    ASSERT_NE(first, nullptr);
    waitForSaves(false);
    TestSaveCalls calls({.holdWrites = true});
    tapDrawn(first->cameraButton());
    ASSERT_TRUE(saveReachesItsWrite(calls));
    // Back to the chooser while the first photo waits in its write, and into a new photo
    // view with another background, whose photo comes after it.
    back();
    ASSERT_NE(runUntil<level_screen>(0.1), nullptr);
    step("open the photo tile");
    auto* second = runUntil<photo_view_playarea>(1.2);
    ASSERT_NE(second, nullptr);
    tapDrawn(second->backgroundButton());
    advance(2.0);  // the lock is over and the stars have faded
    const std::vector<eng::Rect> notInPhoto = controlsOf(second);
    const Picture seen(windowShot("main_bg.png"));
    tapDrawn(second->cameraButton());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(second->phoneFrame(), nullptr);

    calls.release();
    engine().saves().finish();
    frame();
    EXPECT_NE(second->phoneFrame(), nullptr);
    EXPECT_EQ(calls.renames(), 2) << "both photos were saved, in turn";
    const Picture saved(savedPhoto());
    ASSERT_TRUE(saved.loaded());
    EXPECT_GT(shareAlike(saved, seen, {}, notInPhoto), 0.99) << "the later photo stays";
    EXPECT_EQ(temporaries(), 0);
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("cannot save"), line.npos);
}

TEST_F(CaptureTest, LeavingWhileThePhotoIsStillBeingDrawnKeepsIt) {
    auto* photo = openFromChooser();
    ASSERT_NE(photo, nullptr);
    waitForSaves(false);
    const std::vector<eng::Rect> notInPhoto = controlsOf(photo);
    const Picture seen(windowShot("seen.png"));
    std::filesystem::remove(savedPhoto());
    // The back key comes in the frame after the tap's, with the canvas's draws still held.
    tapDrawn(photo->cameraButton());
    back();
    ASSERT_NE(runUntil<level_screen>(0.1), nullptr);
    for (int i = 0; i < eng::Canvas::kDrawParts + eng::Canvas::kReadParts; ++i) frame();
    engine().saves().finish();
    const Picture saved(savedPhoto());
    ASSERT_TRUE(saved.loaded());
    EXPECT_GT(shareAlike(saved, seen, {}, notInPhoto), 0.99);
    EXPECT_EQ(temporaries(), 0);
}

// The video-ad button pulses for ever; whatever its size at the tap, the photo holds what lies
// beneath it.
TEST_F(CaptureTest, ThePhotoLeavesOutTheVideoButtonWhateverItsPulse) {
    struct Case {
        const char* name;
        bool growing;
    };
    const Case cases[] = {{"growing", true}, {"shrinking", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* photo = openFromChooser();
        ASSERT_NE(photo, nullptr);
        eng::ImageButton* video = photo->videoButton();
        // Mid-pulse, the way it is going: between 0.92 and 0.98 of its size.
        float before = video->scale();
        for (int f = 0; f < 200; ++f) {
            frame();
            const float now = video->scale();
            const bool going = c.growing ? now > before : now < before;
            before = now;
            if (going && now > 0.92f && now < 0.98f) break;
        }
        ASSERT_GT(video->scale(), 0.92f);
        ASSERT_LT(video->scale(), 0.98f);
        const eng::Rect where = grown(drawnRect(video), 8);
        const Picture withButton(windowShot("with_button.png"));
        video->setVisible(false);
        const Picture beneath(windowShot("beneath.png"));
        video->setVisible(true);

        tapDrawn(photo->cameraButton());
        advance(0.7);
        const Picture saved(savedPhoto());
        ASSERT_TRUE(saved.loaded());
        EXPECT_GT(shareAlike(saved, beneath, {where}), 0.99) << "what lies beneath the button";
        // Where the button's picture draws, the window shows the button, not what is beneath.
        const eng::Rect drawn = pictureRect(video->normalImage());
        EXPECT_LT(shareAlike(withButton, beneath, {drawn}), 0.5) << "the button shows there";
    }
}

}  // namespace
