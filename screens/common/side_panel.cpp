/*
 * Runs a paged column of thumbnails at the right edge for a derived screen, which keeps the open
 * flags, buttons and thumbnail pointers and lends them through Members. Categories are bound
 * first, buildSidePanel then fills in the thumbnail pointers, and touchSidePanel drives the rest:
 * it opens a category, turns a page or reports a choice through itemChosen. The open flags and
 * panel_page change at once, while the slides that follow from them are timed actions.
 */
#include "screens/common/side_panel.h"

#include <cassert>

namespace {

using namespace side_panel;

/// Marks the thumbnails' slides, which parking stops (their pulses run on).
constexpr int kSlideTag = 1;

}  // namespace

// The place in the binding order becomes the index given to itemChosen, so a screen must bind in
// an order it can map back. Bind before buildSidePanel, which makes thumbnails for the categories
// bound by then.
void SidePanelScreen::bindCategory(const Members& members) {
    assert(m_categoryCount < m_categories.size() && "more categories than the panel holds");
    if (m_categoryCount == m_categories.size()) return;
    m_categories[m_categoryCount++] = members;
}

void SidePanelScreen::addPanelPictures(FileList& files) {
    files.insert(files.end(), {kPanelPicture, kPageForwardPicture, kPageBackPicture});
}

void SidePanelScreen::addThumbnailFiles(const Category& category, FileList& files) {
    for (int item = 1; item <= kItems; ++item) {
        files.emplace_back(itemFile(category.thumbnailPattern, item).view());
    }
}

void SidePanelScreen::buildSidePanel() {
    side_panel = addImage(kPanelPicture, kPanelStart);
    side_panel->setScale(m_scaleX, m_layout.panelHeightFactor * m_scaleY);
    page_forward_button = addImage(kPageForwardPicture, m_layout.pageForwardStart);
    page_back_button = addImage(kPageBackPicture, m_layout.pageBackStart);

    // Made after the backdrop, so they draw over it, in the order the handler tests them.
    for (std::size_t i = 0; i < m_categoryCount; ++i) {
        const Members& c = m_categories[i];
        for (int item = 1; item <= kItems; ++item) {
            auto thumb = eng::ImageNode::create(itemFile(c.panel->thumbnailPattern, item));
            fit(thumb.get(), c.panel->thumbnailScale);
            eng::ImageNode* added = addChild(std::move(thumb), 0);
            // Items count from 1 and restY from 0, so item 1 waits at restY[0]. Entry 0 of thumbs
            // is left alone, so the screen's array needs eleven entries.
            added->setPosition(at(kParkedX, c.panel->restY[item - 1]));
            c.thumbs[item] = added;
        }
    }
}

void SidePanelScreen::touchSidePanel(const eng::Touch& touch) {
    const eng::Vec2 point = hitPoint(touch);
    const eng::Vec2 windowPoint = designPoint(touch);
    if (page_forward_button->boundingBox().containsPoint(point)) turnPanelPage(+1);
    if (page_back_button->boundingBox().containsPoint(point)) turnPanelPage(-1);

    for (std::size_t i = 0; i < m_categoryCount; ++i) {
        const Members& c = m_categories[i];
        // An open category's button does nothing, so a second tap on it neither returns to page 0
        // nor restarts the slides.
        if (*c.open == 0 && (*c.button)->boundingBox().containsPoint(point)) openCategory(i);
    }

    // Every thumbnail under the point is chosen, open category or not: the closed ones and
    // the other page's are parked outside the window.
    for (std::size_t i = 0; i < m_categoryCount; ++i) {
        const Members& c = m_categories[i];
        for (int item = 1; item <= kItems; ++item) {
            eng::ImageNode* thumb = thumbnailOf(c, item);
            if (!takes(thumb, point, windowPoint)) continue;
            const Pulse& pulse = c.panel->choicePulse;
            // Both targets are absolute, so repeated taps do not shrink the thumbnail further.
            // With the dress-up's {0.5, 0.6} it goes to 0.5 of the average scale in 0.2 s, then to
            // 0.6 in another 0.2 s.
            thumb->runAction(
                eng::sequence(eng::scaleTo(kPulseStepSeconds, pulse.first * averageScale()),
                              eng::scaleTo(kPulseStepSeconds, pulse.second * averageScale())));
            itemChosen(i, item);
        }
    }
}

bool SidePanelScreen::takes(const eng::ImageNode* thumbnail, eng::Vec2 point,
                            eng::Vec2 windowPoint) const {
    return thumbnail->boundingBox().containsPoint(point) && thumbnail->drawsAt(windowPoint);
}

void SidePanelScreen::openCategory(std::size_t opened) {
    // Leaves exactly one flag at 1, which turnPanelPage uses to find the thumbnails to move. The
    // page returns to 0 as well, because the slides below bring in items 1 to 5.
    for (std::size_t i = 0; i < m_categoryCount; ++i) *m_categories[i].open = i == opened ? 1 : 0;
    panel_page = 0;
    const Members& c = m_categories[opened];
    const Category& panel = *c.panel;
    // The dress-up locks for 1.0 s, longer than the 0.8 s thumbnail slide, so the column is at
    // rest when touches count again.
    lockInput(m_layout.openLockSeconds);
    playSound(panel.openSound);
    if (panel.buttonPulseSeconds > 0.0f) {
        (*c.button)->runAction(eng::sequence(eng::scaleTo(panel.buttonPulseSeconds, 0.9f),
                                             eng::scaleTo(panel.buttonPulseSeconds, 1.0f)));
    }

    side_panel->runAction(
        eng::moveTo(kPanelSeconds, at(m_layout.panelPlace.x, m_layout.panelPlace.y)));
    page_forward_button->runAction(
        eng::moveTo(kPanelSeconds, at(panel.pageForwardOnOpening.x, panel.pageForwardOnOpening.y)));
    page_back_button->runAction(
        eng::moveTo(kPanelSeconds, at(m_layout.pageBackOnOpening.x, m_layout.pageBackOnOpening.y)));

    // Parking includes the opened category, so its items start their slide from kParkingPoint.
    // Sliding the others away leaves it out, and its items start from where they stand.
    switch (m_layout.clearing) {
        case Clearing::ParkEveryThumbnail:
            parkEveryThumbnail();
            break;
        case Clearing::SlideOthersAway:
            for (std::size_t i = 0; i < m_categoryCount; ++i) {
                if (i == opened) continue;
                for (int item = 1; item <= kItems; ++item) {
                    slide(thumbnailOf(m_categories[i], item),
                          at(kParkedX, m_layout.othersParkedY[item - 1]));
                }
            }
            break;
    }
    // Items 6 to 10 stay where they are: parked, or on their way out.
    for (int k = 0; k < kPageItems; ++k) {
        slide(thumbnailOf(c, k + 1), at(kSlotX, panel.opened[k]));
    }
}

// From page 0 a step of +1 makes panel_page 1: items 6 to 10 slide in and 1 to 5 out. A step of -1
// back to 0 does the reverse. The buttons move and the sound plays before the page is compared.
void SidePanelScreen::turnPanelPage(int step) {
    const PageButtons& buttons = step > 0 ? m_layout.forward : m_layout.back;
    page_forward_button->runAction(
        eng::moveTo(kPanelSeconds, at(buttons.forwardTo.x, buttons.forwardTo.y)));
    page_back_button->runAction(eng::moveTo(kPanelSeconds, at(buttons.backTo.x, buttons.backTo.y)));
    panel_page += step;
    playSound(buttons.sound);

    // The counter has no bounds; thumbnails move only when it lands on the page they show.
    const int pageShown = step > 0 ? 1 : 0;
    if (panel_page != pageShown) return;
    const int firstShown = step > 0 ? kPageItems + 1 : 1;
    const int firstParked = step > 0 ? 1 : kPageItems + 1;
    for (std::size_t i = 0; i < m_categoryCount; ++i) {
        const Members& c = m_categories[i];
        if (*c.open != 1) continue;
        const Turn& turn = step > 0 ? c.panel->forward : c.panel->back;
        for (int k = 0; k < kPageItems; ++k) {
            // For the dress-up's hair going forward, k = 0 sends item 6 to (715, 740) and item 1
            // to (1500, 770), in design units.
            slide(thumbnailOf(c, firstShown + k), at(kSlotX, turn.shown[k]));
            slide(thumbnailOf(c, firstParked + k), at(turn.parkedX, turn.parked[k]));
        }
    }
}

void SidePanelScreen::parkEveryThumbnail() {
    for (std::size_t i = 0; i < m_categoryCount; ++i) {
        for (int item = 1; item <= kItems; ++item) {
            eng::ImageNode* thumb = thumbnailOf(m_categories[i], item);
            // A slide left running would carry a closed category's thumbnail on into the
            // column, where one tap would choose it along with the open category's.
            thumb->stopActionsByTag(kSlideTag);
            thumb->setPosition(kParkingPoint);
        }
    }
}

void SidePanelScreen::slide(eng::ImageNode* thumbnail, eng::Vec2 to) {
    auto move = eng::moveTo(kThumbnailSeconds, to);
    // The tag is set before the action is handed over, so parkEveryThumbnail can find this move.
    move->setTag(kSlideTag);
    thumbnail->runAction(std::move(move));
}
