#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

// What the native library's from_chars makes of the whole text: the reading the property-list
// and replay readers had before the browser build, which has no from_chars for doubles.
std::optional<double> fromChars(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

TEST(ParseDouble, ReadsTextExactlyAsFromCharsDoes) {
    const std::string longDigits = "0." + std::string(200, '3');
    const std::string_view cases[] = {
        "0",
        "-0",
        "42",
        "-7.25",
        "3.",
        ".5",
        "-.5",
        "1e3",
        "1E-3",
        "2.5e+2",
        "0.1",
        "0.30000000000000004",
        "1.7976931348623157e308",
        "4.9e-324",
        "2.2250738585072014e-308",
        "inf",
        "-inf",
        "infinity",
        "INF",
        "nan",
        "-nan",
        "NaN",
        // refused: what strtod alone would take
        " 1",
        "+1",
        "\t2",
        "0x10",
        "-0X1p3",
        "1 ",
        "1e",
        "1e+",
        "e5",
        ".",
        "-",
        "",
        "--1",
        "1,5",
        "12abc",
        "1e400",
        "-1e400",
        "1e-400",
        "inf ",
        "nanx",
        "\n",
        "1.2.3",
        longDigits,
    };
    for (const std::string_view text : cases) {
        const std::optional<double> expected = fromChars(text);
        const std::optional<double> got = eng::parseDouble(text);
        ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << text << '"';
        if (!got || std::isnan(*got)) {
            EXPECT_EQ(got && std::isnan(*got), expected && std::isnan(*expected)) << text;
            continue;
        }
        EXPECT_EQ(*got, *expected) << '"' << text << '"';
        EXPECT_EQ(std::signbit(*got), std::signbit(*expected)) << '"' << text << '"';
    }
}

TEST(ParseDouble, ReadsOnlyTheTextItIsGivenNotWhatFollowsInMemory) {
    // A view into a longer line: the number ends where the view does.
    const std::string_view line = "12.5 34";
    EXPECT_EQ(eng::parseDouble(line.substr(0, 4)), 12.5);
    EXPECT_EQ(eng::parseDouble(line.substr(0, 2)), 12.0);
    EXPECT_EQ(eng::parseDouble(line.substr(5)), 34.0);
}

}  // namespace
