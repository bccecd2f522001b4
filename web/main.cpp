// The page's entry: creates the engine and starts the game through its native entry, as a
// phone host does, then hands the frame loop to the browser; the game launches once the
// page has fetched what its splash shows.

#include <memory>

#include "bridge/host_interface.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/render/render_view.h"
#include "game/app_delegate.h"
#include "game/host_boot.h"
#include "web/page.h"

int main() {
    web::preparePage();
    applyHostSettings(web::pageHostSettings());
    // The engine lives as long as the page: the browser never returns from its frame loop.
    auto* engine = new eng::Engine;
    engine->audio().setBackend(eng::makeMixerAudio());
    miravelle_native_entry(nullptr);
    web::askForAssets();
    web::runPage(*engine, [engine] {
        if (auto* app = eng::Application::instance()) {
            app->run([engine] {
                engine->setRenderView(web::createPageView());
                bridge::setHost(web::makePageHost());
            });
        }
    });
}
