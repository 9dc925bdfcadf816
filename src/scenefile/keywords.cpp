#include "scenefile/reader.h"

#include <array>
#include <string_view>

namespace {
// clang-format off
const std::vector<I3Keyword> kKeywords = {
    {"DELETE", I3_DELETE, false, 1},          {"COORD", I3_COORD, true, 3},
    {"NORMAL", I3_NORMAL, true, 3},           {"TCOORD", I3_TCOORD, true, 2},
    {"COLOR", I3_COLOR, true, 3},             {"VERTEX", I3_VERTEX, true, 1},
    {"FACE", I3_FACE, true, 3},               {"LINE", I3_LINE, true, 2},
    {"GROUP", I3_GROUP, true, 0},             {"LINK", I3_LINK, true, 2},
    {"MATERIAL", I3_MATERIAL, true, 1},       {"TEXTURE", I3_TEXTURE, true, 1},
    {"FACE_NORMAL", I3_FACE_NORMAL, false, 2}, {"FACE_COLOR", I3_FACE_COLOR, false, 2},
    {"FACE_TEXTURE", I3_FACE_TEXTURE, false, 2}, {"FACE_MATERIAL", I3_FACE_MATERIAL, false, 2},
    {"GROUP_FACE", I3_GROUP_FACE, false, 2},  {"CLEAR", I3_CLEAR, false, 1},
    {"RESET", I3_RESET, false, 0},            {"OUTPUT", I3_OUTPUT, true, 1},
    {"FILE", I3_FILE, true, 1},               {"LINK_XFORM", I3_LINK_XFORM, false, 3},
    {"GROUP_LINE", I3_GROUP_LINE, false, 2},  {"LINE_COLOR", I3_LINE_COLOR, false, 2},
    {"GROUP_MATERIAL", I3_GROUP_MATERIAL, false, 2}, {"GROUP_TEXTURE", I3_GROUP_TEXTURE, false, 2},
    {"OUTPUT_SCENE", I3_OUTPUT_SCENE, true, 1}, {"LINE_TEXTURE", I3_LINE_TEXTURE, false, 2},
    {"LINE_MATERIAL", I3_LINE_MATERIAL, false, 2}, {"LINE_NORMAL", I3_LINE_NORMAL, false, 2},
    {"FILE_SUMMIT", I3_FILE_SUMMIT, true, 1}, {"TIME", I3_TIME, true, 1},
    {"CAMERA", I3_CAMERA, true, 13},          {"LIGHT", I3_LIGHT, true, 8},
    {"LIGHTGROUP", I3_LIGHTGROUP, true, 1},   {"MODEL", I3_MODEL, true, 1},
    {"IMAGE", I3_IMAGE, true, 1},             {"SCENE", I3_SCENE, true, 8},
    // Written by the scene writer; read back so that saved scene files load without errors.
    {"EFFECT", I3_EFFECT, true, 1},           {"EFFECTGROUP", I3_EFFECTGROUP, true, 1},
    {"IM", I3_IM, false, 1},                  {"EMPTY", I3_EMPTY, false, 1},
    {"CONCAVE", I3_CONCAVE, false, 1},        {"COMMENT", I3_COMMENT, false, 1},
    {"WFACE", I3_COMMENT, true, 1},
};
// clang-format on
} // namespace

const std::vector<I3Keyword>& i3KeywordTable() { return kKeywords; }

namespace {
// Every statement looks its keyword up: an open-addressing table hashed on the length and the first
// and last letters, which tells the keywords apart with hardly a collision. The first record of a
// keyword wins, as in the table.
constexpr std::size_t kSlots = 256;
std::size_t keywordSlot(std::string_view k) {
    if (k.empty()) return 0;
    return (k.size() * 131 + static_cast<unsigned char>(k.front()) * 31 + static_cast<unsigned char>(k.back())) &
           (kSlots - 1);
}
} // namespace

const I3Keyword* i3FindKeyword(const std::string& keyword) {
    static const std::array<const I3Keyword*, kSlots> index = [] {
        std::array<const I3Keyword*, kSlots> slots{};
        for (const I3Keyword& k : kKeywords) {
            std::size_t i = keywordSlot(k.keyword);
            while (slots[i] && k.keyword != std::string_view(slots[i]->keyword)) i = (i + 1) & (kSlots - 1);
            if (!slots[i]) slots[i] = &k;
        }
        return slots;
    }();
    const std::string_view k(keyword);
    for (std::size_t i = keywordSlot(k); index[i]; i = (i + 1) & (kSlots - 1))
        if (k == index[i]->keyword) return index[i];
    return nullptr;
}
