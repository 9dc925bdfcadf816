#include "export/vrml_names.h"

#include <array>
#include <string_view>

namespace {

// Words of the file syntax that cannot name a node.
constexpr std::array<std::string_view, 14> kReserved = {
    "DEF", "EXTERNPROTO", "FALSE", "IS",      "NULL",     "PROTO",        "ROUTE",
    "TO",  "TRUE",        "USE",   "eventIn", "eventOut", "exposedField", "field",
};

bool isPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The length of the well-formed UTF-8 sequence of two to four bytes at `i`, or 0.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        code = code << 6 | (d & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string vrmlValidName(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 2);
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (isPlain(c)) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? utf8Length(name, i) : 0) {
            out.append(name, i, n);
            i += n;
        } else {
            out.push_back('_');
            ++i;
        }
    }
    if (out.empty() || (out[0] >= '0' && out[0] <= '9') || out[0] == '-') out.insert(out.begin(), '_');
    for (std::string_view word : kReserved)
        if (out == word) out.push_back('_');
    return out;
}

const std::string& VrmlNames::nameFor(const void* group, const std::string& original) {
    auto found = byGroup_.find(group);
    if (found != byGroup_.end()) return found->second;
    const std::string base = vrmlValidName(original);
    std::string name = base;
    for (int n = 2; used_.count(name); ++n)
        name = base + "_" + std::to_string(n);
    used_.insert(name);
    return byGroup_.emplace(group, std::move(name)).first->second;
}
