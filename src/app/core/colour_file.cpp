/*
 * Writes and reads colour files. The text is built from four already formatted strings and written
 * atomically. Reading checks the first word, then parses four numbers after the SAVECOLOR head.
 * Every refusal shows a catalogue message and returns null or false, so callers only need to test
 * the result.
 */
#include "app/core/colour_file.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Advances `at` past whitespace; the unsigned char cast keeps bytes above 127 from reaching
// isspace as negative values.
void skipBlanks(const std::string& text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

} // namespace

std::string colourFileText(const std::array<std::string, 4>& shown) {
    return "#WARNA\n\tSAVECOLOR=COLOR(" + shown[0] + "," + shown[1] + "," + shown[2] + "," + shown[3] +
           ");\n";
}

bool writeColourFile(const std::string& path, const std::array<std::string, 4>& shown) {
    if (!platform::writeFileAtomic(path, colourFileText(shown))) {
        z3Message(1364);
        return false;
    }
    return true;
}

std::optional<std::array<double, 4>> parseColourFile(const std::string& text) {
    std::size_t at = 0;
    skipBlanks(text, at);
    // The first word runs to the next whitespace; a text that is empty or all blanks has no word
    // and gets message 1417.
    const std::size_t wordStart = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == wordStart) {
        z3Message(1417);
        return std::nullopt;
    }
    if (text.compare(wordStart, at - wordStart, "#WARNA") != 0) {
        z3Message(1415);
        return std::nullopt;
    }
    skipBlanks(text, at);
    static const std::string head = "SAVECOLOR=COLOR(";
    std::array<double, 4> values{};
    int read = 0;
    // A text without the head leaves read at 0, so it falls through to message 1416 below.
    if (text.compare(at, head.size(), head) == 0) {
        at += head.size();
        // Numbers are written with a point whatever the user's language: LC_NUMERIC stays "C".
        const std::string rest = text.substr(at, 256);
        // The 256-character copy gives strtod a NUL-terminated string; the four numbers must lie
        // within those characters.
        const char* p = rest.c_str();
        for (; read < 4; ++read) {
            // Between values come optional blanks and then one comma. For example, "0.5, 1,0.25
            // ,1" reads four values, while "0.5 1" stops after one.
            if (read > 0) {
                while (std::isspace(static_cast<unsigned char>(*p)))
                    ++p;
                if (*p != ',') break;
                ++p;
            }
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // A number strtod cannot read, or an infinite or NaN value, stops the loop; text after
            // the fourth number, such as ");", is not checked.
            if (end == p || !std::isfinite(v)) break;
            values[static_cast<std::size_t>(read)] = v;
            p = end;
        }
    }
    if (read < 4) {
        z3Message(1416);
        return std::nullopt;
    }
    return values;
}

std::optional<std::array<double, 4>> readColourFile(const std::string& path) {
    const std::optional<std::string> text = platform::readFile(path);
    if (!text) {
        z3Message(1414);
        return std::nullopt;
    }
    return parseColourFile(*text);
}
