#pragma once
// Text encodings. Everything inside the program and every file it writes is UTF-8; data files made
// on the desktop platform may be CP932 (Shift-JIS with its extensions).

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

bool isValidUtf8(const std::string& text);
// The length of the well-formed UTF-8 sequence starting at byte i (1 to 4), or 0 when there is none
// there: overlong forms, surrogates and code points above U+10FFFF are not well-formed.
std::size_t utf8SequenceLength(const std::string& text, std::size_t i);
// CP932 to UTF-8 (through iconv's "CP932", which keeps 0x5C a backslash); null when the bytes are not CP932.
std::optional<std::string> cp932ToUtf8(const std::string& text);
// UTF-8 as it is; otherwise the CP932 reading; bytes that are neither become '?'.
std::string textToUtf8(const std::string& bytes);
// Cuts to at most maxBytes without splitting a UTF-8 sequence.
std::string utf8Truncate(const std::string& text, std::size_t maxBytes);
// Bytes from a file made safe to print on a terminal: control characters (C0, DEL and the C1 range,
// which some terminals obey as escape sequences) and bytes that are not well-formed UTF-8 become
// "\xNN"; other UTF-8, Japanese included, stays as it is. With keepLineBreaks a "\n" stays a line
// break.
std::string escapeForTerminal(const std::string& bytes, bool keepLineBreaks = false);

} // namespace platform
