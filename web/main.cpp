// The page's entry: creates the engine and hands the frame loop to the browser, whose frames
// start the game as a phone host does (its native entry, then launching once the page has
// fetched what its splash shows), a step a frame.

#include "engine/core/engine.h"
#include "game/host_boot.h"
#include "web/page.h"

int main() {
    web::preparePage();
    applyHostSettings(web::pageHostSettings());
    // The engine lives as long as the page: the browser never returns from its frame loop.
    web::runPage(*new eng::Engine);
}
