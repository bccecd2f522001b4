// Saves that last in a page: the writable folder lives in memory, and each saved file is
// written on its own to the browser's IndexedDB, so that two tabs never undo each other's
// saves (the last writer of a file wins). The engine writes each save whole (a temporary file
// renamed over the old one); once that rename is done host.js writes the file to IndexedDB,
// and a write the browser refuses or never ends comes back here as the engine's failed save.

#include <emscripten.h>

#include <string>

#include "engine/platform/files.h"
#include "web/page.h"

namespace {

// clang-format off
EM_JS(void, pageKeepSave, (const char* path), { Miravelle.storage.save(UTF8ToString(path)); });
// clang-format on

class SavesThatLast final : public eng::SaveCalls {
public:
    int rename(const std::string& from, const std::string& to) override {
        const int result = SaveCalls::rename(from, to);
        if (result == 0) pageKeepSave(to.c_str());
        return result;
    }
};

}  // namespace

namespace web {

void installSavesThatLast() {
    static SavesThatLast calls;
    eng::setSaveCalls(&calls);
}

}  // namespace web

/// The browser's storage refused the save of `path` (a full quota, an aborted write) or did
/// not answer in time: the engine's failed save, with the browser's reason.
extern "C" EMSCRIPTEN_KEEPALIVE void web_save_failed(const char* path, const char* reason) {
    eng::reportSaveFailure(path ? path : "", "keeping it in the browser's storage",
                           reason ? reason : "");
}
