#pragma once

// Frames with touches in them, as the allocation test and the benchmark table count them.

#include <string>
#include <vector>

#include "tests/frames/routes.h"

/// A kind of touch a player repeats, and the replay lines that play it.
struct TouchFrames {
    const char* name;  ///< as the benchmark table's row says it
    /// From launch to the screen, settled (a tool in hand where the touches are its moves).
    std::string route;
    /// The same kind of touches, first time round: what they fill (caches, pools, the room of
    /// lists) is filled before the count.
    std::string warmUp;
    /// The touches and frames counted. Playing them again counts the same kind once more.
    std::string counted;
};

/// `count` moves of a held finger at (x, y), a little to each side in turn, one frame each.
inline std::string rubbing(float x, float y, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "move " + std::to_string(x + (i % 2 ? 3.0f : -3.0f)) + " " + std::to_string(y) +
                 "\nwait 0.0167\n";
    }
    return lines;
}

/// The touch kinds, in the table's order.
inline std::vector<TouchFrames> touchFrames() {
    const std::string spa = std::string(kToChooser) + "step open the spa tile\nwait 1.6\n";
    // The mask cream spread, the spa's turn passes to the shower.
    const std::string showerTurn =
        spa + "drag 140 273 450 760 180 1.8\nwait 1.1\ntap 384 600\nwait 2\n";
    // The shower washed the mask off, the drops stand: the towel's turn.
    const std::string towelTurn =
        showerTurn + "drag 415 290 415 800 150 1.5\nwait 1.1\ntap 384 600\nwait 1\n";
    const std::string lensesOpen =
        std::string(kToChooser) + "step open the makeup tile\nwait 1.6\ntap 150 238\nwait 2\n";
    // Input is locked for 0.7 s after each choice and opening, so each tap waits a second.
    return {
        // The shower's spray over the mask and a drop: each move washes and starts the drop.
        {"spa, shower moves over the face", showerTurn + "down 415 290\nwait 0.0167\n",
         rubbing(446, 615, 30), rubbing(446, 615, 20)},
        // The towel over a drop: each move starts drying it. The drop's half-second shrink
        // runs its course in the warm-up, so as many shrinks end as start.
        {"spa, towel rubbing a drop", towelTurn + "down 666 251\nwait 0.0167\n",
         rubbing(380, 630, 45), rubbing(380, 630, 20)},
        // Lens thumbnails 3, 4 and 5, then 3 and 4 again (the settings panel's buttons lie over
        // the top two), each tapped where its picture draws: count, pulse, sound, worn
        // picture, reaction and lock.
        {"makeup, thumbnail taps", lensesOpen,
         "tap 715 650\nwait 1\ntap 715 551\nwait 1\ntap 715 465\nwait 1\n",
         "tap 715 650\nwait 1\ntap 715 551\nwait 1\n"},
        // The eye lashes, then the lenses, open: slides, parking, lock and sound.
        {"makeup, category openings", lensesOpen, "tap 370 230\nwait 2\ntap 150 238\nwait 2\n",
         "tap 370 230\nwait 2\ntap 150 238\nwait 2\n"},
    };
}
