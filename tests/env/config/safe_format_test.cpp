/*
 * Tests safeFormat through the local fmt wrapper with three groups of checks. One table of
 * printf-style formats and MsgArg lists must give the same text printf would. A second table of
 * formats and arguments must give no value at all. Two final checks expect doubles far outside the
 * long long range to be clamped to its limits. Each table row streams its own format as the
 * failure message, so a failing row can be found at once.
 */
#include "env/config/safe_format.h"

#include <gtest/gtest.h>

namespace {
// Takes the arguments by value so that brace lists and table rows can be passed straight in; it
// only forwards to safeFormat.
std::optional<std::string> fmt(const std::string& f, std::vector<MsgArg> args) { return safeFormat(f, args); }
} // namespace

TEST(SafeFormat, FormatsLikePrintfWhenTheArgumentsFit) {
    struct Case {
        const char* format;
        std::vector<MsgArg> args;
        const char* expected;
    } cases[] = {
        {"ファイル(%s)が開けません。", {"a.geo"}, "ファイル(a.geo)が開けません。"},
        {"%d/%d loaded", {3, 4}, "3/4 loaded"},
        {"[%5.2f|%-4d|%04x|%c]", {3.14159, 7, 255, 'A'}, "[ 3.14|7   |00ff|A]"},
        {"%ld %lld %hd", {5L, 6LL, 7}, "5 6 7"},
        {"100%% %s", {"done"}, "100% done"},
        {"%-6s|%.2s|%*d", {"ab", "xyz", 4, 9}, "ab    |xy|   9"},
        {"%g %e", {0.5, 1e10}, "0.5 1.000000e+10"},
        {"%f", {2}, "2.000000"},     // numbers convert between kinds
        {"%d", {2.9}, "2"},
        {"%s", {std::string("日本語")}, "日本語"},
        {"no conversion", {1, "extra"}, "no conversion"},
    };
    // Whole optionals are compared, so a refusal (an empty optional) fails a row just as wrong
    // text does.
    for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.args), std::optional<std::string>(c.expected)) << c.format;
}

TEST(SafeFormat, RefusesWhatPrintfWouldMisbehaveOn) {
    struct Case {
        const char* format;
        std::vector<MsgArg> args;
    } cases[] = {
        {"%s", {42}},                  // a number read as a pointer
        {"%d", {"text"}},              // a text read as a number
        {"%d %d", {1}},                // reading past the arguments
        {"%s", {}},
        {"count%n", {1}},              // writes through an argument
        {"%p", {1}},
        {"%q", {1}},
        {"%99999d", {1}},              // megabytes of padding
        {"%.99999f", {1.0}},
        {"%*d", {"w", 1}},
        {"trailing %", {}},
        {"%c", {"x"}},
    };
    // Only the absence of a result is checked here, not any message raised while refusing.
    for (const Case& c : cases) EXPECT_FALSE(fmt(c.format, c.args).has_value()) << c.format;
}

TEST(SafeFormat, HugeDoublesConvertToIntegersWithoutOverflow) {
    // 1e300 is far above the largest long long, so the expected text is that maximum, and below it
    // the minimum for -1e300.
    EXPECT_EQ(fmt("%lld", {1e300}), std::optional<std::string>("9223372036854775807"));
    EXPECT_EQ(fmt("%lld", {-1e300}), std::optional<std::string>("-9223372036854775808"));
}
