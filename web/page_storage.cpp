// Saves that last in a page: the writable folder is a mount that lives in memory and is
// copied to the browser's IndexedDB. The engine writes each save whole (a temporary file
// renamed over the old one); once that rename is done the page copies the folder, and
// host.js counts the save done only when IndexedDB has it.

#include <emscripten.h>

#include <string>

#include "engine/platform/files.h"
#include "web/page.h"

namespace {

// clang-format off
EM_JS(void, pageSyncSaves, (const char* path), { Miravelle.storage.sync(UTF8ToString(path)); });
// clang-format on

class SavesThatLast final : public eng::SaveCalls {
public:
    int rename(const std::string& from, const std::string& to) override {
        const int result = SaveCalls::rename(from, to);
        if (result == 0) pageSyncSaves(to.c_str());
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
