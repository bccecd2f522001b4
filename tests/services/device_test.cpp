/*
 * Checks the device language, the seeded random source and the asset and writable paths. The
 * language and path tests feed tables of cases to process-wide setters and read the result back,
 * so a row sets everything it depends on and nothing leaks in from the row before. The fixture
 * saves the locale variables when it is built and puts them back when it goes. The asset root is
 * restored by the test that moves it.
 */
#include "engine/platform/device.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services_support.h"

namespace {

// The locale variables the device language reads, put back after each test.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

class DeviceTest : public ServicesTest {
protected:
    DeviceTest() {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // The text is copied because a later setenv or unsetenv may make the pointer from
            // getenv invalid. A null becomes nullopt, which keeps a variable that was not set
            // apart from one set to nothing.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~DeviceTest() override {
        // An empty override counts as none, so later tests read the locale variables again.
        eng::setDeviceLanguage("");
        for (const auto& [name, value] : m_saved)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }
    /// Sets a variable; null unsets it.
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DeviceTest, LanguageComesFromTheOverrideElseTheLocaleVariablesInTheirOrder) {
    ::unsetenv("LANGUAGE");
    struct Case {
        const char* lcAll;  // null: not set
        const char* lcMessages;
        const char* lang;
        const char* override;
        const char* expected;
    };
    // "DE_de" gives "de" and "it_IT.UTF-8@euro" gives "it": the part before the underscore, in
    // lower case. "fil_PH" keeps three letters, so a cut to two would fail. Text that names no
    // language, such as "C" or "1234", gives "en".
    const Case cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", "", "fr"},
        {nullptr, nullptr, "DE_de", "", "de"},
        {nullptr, nullptr, "C", "", "en"},
        {nullptr, nullptr, "POSIX", "", "en"},
        {nullptr, nullptr, "C.UTF-8", "", "en"},
        {nullptr, nullptr, "", "", "en"},
        {"es_ES.UTF-8", "it_IT", "fr_FR", "", "es"},
        {nullptr, "it_IT.UTF-8@euro", "fr_FR", "", "it"},
        {"", "it_IT", "fr_FR", "", "it"},   // set but empty counts as not set
        {"C", "it_IT", "fr_FR", "", "en"},  // the first one set decides
        {nullptr, nullptr, "fil_PH", "", "fil"},
        {nullptr, nullptr, "1234", "", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "es", "es"},
        {nullptr, nullptr, "C", "PT", "pt"},
        {nullptr, nullptr, "C", "fil", "fil"},
        {nullptr, nullptr, "de_DE", "fr_CA.UTF-8", "fr"},
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        // Set in every row, also when empty, or the "es" of one row would still decide the next.
        eng::setDeviceLanguage(c.override);
        EXPECT_EQ(eng::deviceLanguage(), c.expected)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)") << " LANG=" << c.lang
            << " --lang " << c.override;
    }
}

TEST_F(DeviceTest, RandomSourceRepeatsForASeedAndCoversAllThirtyTwoBits) {
    const auto draw = [](std::uint64_t seed) {
        eng::Random::seed(seed);
        std::vector<std::uint32_t> values;
        for (int i = 0; i < 1000; ++i) values.push_back(eng::Random::next());
        return values;
    };
    const auto first = draw(7);
    EXPECT_EQ(draw(7), first);
    EXPECT_NE(draw(8), first);
    // This seed differs from 7 in bit 32 alone; a source that kept just the low half of the seed
    // would repeat the first draw.
    EXPECT_NE(draw(7 + (std::uint64_t{1} << 32)), first);
    std::uint32_t seenBits = 0;
    std::set<std::uint32_t> byThree;
    for (std::uint32_t v : first) {
        // A bit that is 1 in some draw stays set. A source of 31 bits would end at 0x7FFFFFFF.
        seenBits |= v;
        byThree.insert(v % 3);
    }
    EXPECT_EQ(seenBits, 0xFFFFFFFFu);
    EXPECT_EQ(byThree.size(), 3u);
}

TEST_F(DeviceTest, AssetPathsJoinTheRootAndTheWritableDirEndsInASlash) {
    const std::string previous = eng::assetRoot();
    struct Case {
        const char* root;
        const char* name;
        const char* expected;
    };
    // A slash is put in where the root lacks one and is not doubled where it has one. An empty
    // root leaves the name relative, and an absolute name ignores the root.
    const Case cases[] = {
        {"/pack", "fonts/Marker Felt.ttf", "/pack/fonts/Marker Felt.ttf"},
        {"/pack/", "click.mp3", "/pack/click.mp3"},
        {"", "click.mp3", "click.mp3"},
        {"/pack", "/abs/click.mp3", "/abs/click.mp3"},
    };
    for (const Case& c : cases) {
        eng::setAssetRoot(c.root);
        EXPECT_EQ(eng::assetPath(c.name), c.expected);
    }
    eng::setAssetRoot(previous);
    EXPECT_EQ(eng::writableDir(), dir() + "/");
    // Two levels deep, so the parent has to be made as well as the folder itself.
    const std::string nested = dir() + "/a/b";
    eng::setWritableDir(nested);
    EXPECT_EQ(eng::writableDir(), nested + "/");
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

}  // namespace
