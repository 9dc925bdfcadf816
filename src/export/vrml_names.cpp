/*
 * Turns group names into node names the VRML syntax accepts and gives each exported group one such
 * name shared by no other group: vrmlValidName makes a single name legal, and VrmlNames::nameFor
 * remembers it per group and numbers repeats.
 */
#include "vrml_names.h"

#include "platform/encoding.h"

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

} // namespace

std::string vrmlValidName(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 2);
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Bytes of 0x80 and above start a multibyte sequence, copied whole when utf8SequenceLength
        // gives it a length; any other byte becomes '_'.
        if (isPlain(c)) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? platform::utf8SequenceLength(name, i) : 0) {
            out.append(name, i, n);
            i += n;
        } else {
            out.push_back('_');
            ++i;
        }
    }
    // An empty result, or one starting with a digit or '-', gets a leading '_': "3d" becomes
    // "_3d".
    if (out.empty() || (out[0] >= '0' && out[0] <= '9') || out[0] == '-') out.insert(out.begin(), '_');
    for (std::string_view word : kReserved)
        if (out == word) out.push_back('_');
    return out;
}

const std::string& VrmlNames::nameFor(const D3Group* group, const std::string& original) {
    auto found = byGroup_.find(group);
    if (found != byGroup_.end()) return found->second;
    const std::string base = vrmlValidName(original);
    std::string name = base;
    // Repeats are numbered from 2: a second "door" becomes "door_2", a third "door_3".
    for (int n = 2; used_.count(name); ++n)
        name = base + "_" + std::to_string(n);
    used_.insert(name);
    return byGroup_.emplace(group, std::move(name)).first->second;
}
