// The settings file as the store reads it, and the round trip through a flush: whatever it
// read, it writes back and reads again the same.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/platform/files.h"
#include "engine/storage/key_value_store.h"
#include "fuzz_support.h"

namespace {

// Waiting for the disk is most of a flush's time and shows nothing about the reader.
class NoDiskWait : public eng::SaveCalls {
public:
    int flush(int) override { return 0; }
    int flushFolder(const std::string&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    static const std::string dir = fuzz::temporaryFolder("miravelle-fuzz-store");
    static NoDiskWait calls;
    eng::setSaveCalls(&calls);
    eng::setWritableDir(dir);
    {
        std::ofstream file(dir + "/store.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static const char* const kKeys[] = {"language", "sound", "a", "", "fuzz"};
    int before[std::size(kKeys)];
    {
        eng::KeyValueStore store;
        for (std::size_t i = 0; i < std::size(kKeys); ++i)
            before[i] = store.getInteger(kKeys[i], -7);
        store.setInteger("fuzz", int(size));
        if (!store.flush()) return 0;  // it could not be read, so it is left alone
    }
    eng::KeyValueStore again;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        const int expected = std::string_view(kKeys[i]) == "fuzz" ? int(size) : before[i];
        if (again.getInteger(kKeys[i], -7) != expected) __builtin_trap();
    }
    return 0;
}
