/*
 * Checks, converts and cleans byte strings as UTF-8. utf8SequenceLength is the one decoder:
 * isValidUtf8 walks a string with it, textToUtf8 uses that check to choose between keeping the
 * bytes and the lenient CP932 conversion, and escapeForTerminal uses it to tell printable
 * sequences from bytes shown as hex. convertCp932 opens its own iconv descriptor on each call, so
 * calls share no state.
 */
#include "platform/encoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

// Takes the payload bits of the lead byte, then shifts in six bits from each continuation byte
// before the range checks. Example: C0 AF decodes to 0x2F, below minCode 0x80, so this overlong
// form gives 0. ED A0 80 decodes to 0xD800, a surrogate, so it also gives 0.
std::size_t utf8SequenceLength(const std::string& s, std::size_t i) {
    if (i >= s.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned minCode;
    unsigned code;
    if (c < 0x80) {
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, minCode = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, minCode = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, minCode = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        code = (code << 6) | (cc & 0x3F);
    }
    if (code < minCode || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return len;
}

bool isValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

namespace {
// Converts as much as it can; on an invalid sequence either stops (strict) or writes '?' and skips a byte.
std::optional<std::string> convertCp932(const std::string& in, bool strict) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        // Each call converts until the input ends, the 1024-byte buffer fills (E2BIG, so the loop
        // drains it and goes on), or an invalid or incomplete sequence stops it. What was
        // converted so far is appended in every case.
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            if (strict) {
                ok = false;
                break;
            }
            out.push_back('?');
            ++src;
            --srcLeft;
            // Resets the conversion state so the byte after the skipped one starts afresh.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}
} // namespace

std::optional<std::string> cp932ToUtf8(const std::string& text) {
    return convertCp932(text, true);
}

std::string textToUtf8(const std::string& bytes) {
    if (isValidUtf8(bytes)) return bytes;
    // The lenient conversion returns null only when iconv cannot be opened, so only then does the
    // byte-wise replacement below run.
    if (auto converted = convertCp932(bytes, false)) return *converted;
    std::string out = bytes;
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
}

// Example: "aé" (61 C3 A9) cut to 2 bytes looks at byte 2, A9, a continuation byte. It steps back
// to byte 1, C3, and returns "a".
std::string utf8Truncate(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the cut sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string escapeForTerminal(const std::string& bytes, bool keepLineBreaks) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n' && keepLineBreaks) {
            out += '\n';
            ++i;
            continue;
        }
        const std::size_t len = utf8SequenceLength(bytes, i);
        // U+0080..U+009F are the two-byte sequences C2 80..C2 9F.
        const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
        // A byte that starts no well-formed sequence is escaped alone, so the byte after it is
        // judged on its own. A C1 character is escaped as both its bytes: C2 85 becomes
        // "\xC2\x85".
        if (len == 0 || c < 0x20 || c == 0x7F || c1) {
            for (std::size_t k = 0; k < (c1 ? 2 : 1); ++k) escape(static_cast<unsigned char>(bytes[i + k]));
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(bytes, i, len);
        i += len;
    }
    return out;
}

} // namespace platform
