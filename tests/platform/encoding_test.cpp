#include "platform/encoding.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Encoding, Cp932ConvertsToUtf8AndKeepsBackslash) {
    // "形状\" in CP932: 8C 60 8F F3 5C. 0x5C stays a backslash, not a yen sign.
    const std::string cp932 = "\x8C\x60\x8F\xF3\x5C";
    EXPECT_EQ(cp932ToUtf8(cp932), std::optional<std::string>("形状\\"));
    // Half-width katakana ﾌｧｲﾙ (B1-DF range) as the environment's messages use it.
    EXPECT_EQ(cp932ToUtf8("\xCC\xA7\xB2\xD9"), std::optional<std::string>("ﾌｧｲﾙ"));
    // The second byte of 表 (95 5C) is a backslash byte: it must not break the character.
    EXPECT_EQ(cp932ToUtf8("\x95\x5C"), std::optional<std::string>("表"));
}

TEST(Encoding, TextToUtf8KeepsUtf8AndReadsEverythingElseAsCp932) {
    EXPECT_EQ(textToUtf8("エラー"), "エラー");
    EXPECT_EQ(textToUtf8("\x83\x47\x83\x89\x81\x5B"), "エラー");
    EXPECT_TRUE(isValidUtf8(textToUtf8("\x81\xFF\x41"))); // invalid in both: stays readable
}

TEST(Encoding, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("日本語"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(isValidUtf8("\xE6\x97"));         // cut short
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(isValidUtf8("\x8C\x60"));         // CP932
}

TEST(Encoding, TruncationNeverSplitsACharacter) {
    const std::string s = "aあいう"; // 1 + 3*3 bytes
    EXPECT_EQ(utf8Truncate(s, 10), s);
    EXPECT_EQ(utf8Truncate(s, 9), "aあい");
    EXPECT_EQ(utf8Truncate(s, 5), "aあ");
    EXPECT_EQ(utf8Truncate(s, 3), "a");
    EXPECT_EQ(utf8Truncate(s, 0), "");
}

TEST(Encoding, TerminalEscapingKeepsTextAndEscapesControlsAndBadBytes) {
    struct Case {
        std::string in;
        bool keepLineBreaks;
        std::string out;
    } cases[] = {
        {"plain ascii 1.5", false, "plain ascii 1.5"},
        {"形状.geo", false, "形状.geo"},                                // Japanese stays readable
        {"\x1b[2J\x1b]0;title\x07", false, "\\x1B[2J\\x1B]0;title\\x07"}, // escape sequences
        {"a\tb\rc\x7f", false, "a\\x09b\\x0Dc\\x7F"},
        {"line1\nline2", false, "line1\\x0Aline2"},
        {"line1\nline2", true, "line1\nline2"},
        {"\xC2\x9B" "31m", false, "\\xC2\\x9B31m"},     // C1 control (CSI) as UTF-8
        {"\x8C\x60", false, "\\x8C`"},                  // CP932 bytes are not UTF-8
        {"\xE5\xBD", false, "\\xE5\\xBD"},              // cut sequence
        {std::string("a\0b", 3), false, "a\\x00b"},
        {"\xC2\xA0" "x", false, "\xC2\xA0" "x"},        // U+00A0 is printable
    };
    for (const Case& c : cases) EXPECT_EQ(escapeForTerminal(c.in, c.keepLineBreaks), c.out) << c.out;
}
