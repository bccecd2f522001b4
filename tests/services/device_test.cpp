#include "engine/platform/device.h"

#include <cstdlib>
#include <set>

#include "services_support.h"

namespace {

class DeviceTest : public ServicesTest {
protected:
    ~DeviceTest() override {
        eng::setDeviceLanguage("");
        restore("LANG", m_lang);
        restore("LANGUAGE", m_language);
    }
    static std::string saved(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "\x01";
    }
    static void restore(const char* name, const std::string& value) {
        if (value == "\x01") {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    }

private:
    std::string m_lang = saved("LANG");
    std::string m_language = saved("LANGUAGE");
};

TEST_F(DeviceTest, LanguageComesFromTheOverrideElseTheLocaleElseEnglish) {
    ::unsetenv("LANGUAGE");
    struct Case {
        const char* lang;
        const char* override;
        const char* expected;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", "", "fr"},   {"DE_de", "", "de"}, {"C", "", "en"}, {"", "", "en"},
        {"fr_FR.UTF-8", "es", "es"}, {"C", "PT", "pt"},
    };
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        eng::setDeviceLanguage(c.override);
        EXPECT_EQ(eng::deviceLanguage(), c.expected)
            << "LANG=" << c.lang << " --lang " << c.override;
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
    EXPECT_NE(draw(7 + (std::uint64_t{1} << 32)), first);
    std::uint32_t seenBits = 0;
    std::set<std::uint32_t> byThree;
    for (std::uint32_t v : first) {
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
    const std::string nested = dir() + "/a/b";
    eng::setWritableDir(nested);
    EXPECT_EQ(eng::writableDir(), nested + "/");
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

}  // namespace
