// Fingerprints of groups and materials for the display-list checks. A list must never be used when
// what it was made from has changed, so every byte that reaches OpenGL goes into the hash; it is
// made fast enough (four independent lanes over the points' words) to run over a million faces
// once after each edit.
#include "fingerprint.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace g3detail {

namespace {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + kMul + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

inline std::uint64_t finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

template <typename T> std::uint64_t bitsOf(const T& value) {
    static_assert(sizeof(T) <= 8);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

inline void step(std::uint64_t& lane, std::uint64_t word) {
    lane = (lane ^ word) * kMul;
    lane ^= lane >> 29;
}

// A run of points: position, flags and, for the few points that carry them, the attributes' values
// (not where they are kept: a copy of a point is the same point).
std::uint64_t hashPoints(const D3Point* points, std::size_t count, std::uint64_t seed) {
    std::uint64_t lane[4] = {seed, seed ^ 0x1234567ull, seed ^ 0x89abcdefull, seed ^ 0x13579bdfull};
    for (std::size_t i = 0; i < count; ++i) {
        const D3Point& p = points[i];
        step(lane[0], bitsOf(p.x));
        step(lane[1], bitsOf(p.y));
        step(lane[2], bitsOf(p.z));
        step(lane[3], p.flags);
        if (p.hasAttributes()) {
            const D3PointAttributes a = p.attributes();
            std::uint64_t words[5] = {};
            static_assert(sizeof(a) <= sizeof(words));
            std::memcpy(words, &a, sizeof(a));
            for (std::uint64_t w : words)
                step(lane[3], w);
        }
    }
    return mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3]);
}

std::uint64_t hashFace(const D3Face& face, std::uint64_t h) {
    // The address too: what holds on to faces (the pick hierarchy) must see a face replaced by an equal one.
    h = mix(h, reinterpret_cast<std::uintptr_t>(&face));
    h = mix(h, face.points.size());
    h = mix(h, (static_cast<std::uint64_t>(face.flags) << 32) | face.pointFlags);
    h = mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(face.material)) << 32) |
                   static_cast<std::uint32_t>(face.texture));
    h = mix(h, static_cast<std::uint32_t>(face.shape));
    for (float v : face.normal)
        h = mix(h, bitsOf(v));
    for (float v : face.color)
        h = mix(h, bitsOf(v));
    return hashPoints(face.points.data(), face.points.size(), h);
}

struct GroupPrint {
    std::uint64_t serial = 0;
    std::uint64_t revision = 0;
    std::uint64_t hash = 0;
};

std::unordered_map<const D3Group*, GroupPrint>& groupPrints() {
    static std::unordered_map<const D3Group*, GroupPrint> prints;
    return prints;
}

struct MaterialPrints {
    std::uint64_t revision = ~0ull;
    std::vector<std::uint64_t> hashes;
};

std::uint64_t hashMaterial(int material) {
    std::uint64_t h = mix(0x51ed2701ull, static_cast<std::uint32_t>(d3GetMaterialTexture(material)));
    const D3Material* m = material > 0 ? d3GetMaterialData(material) : nullptr;
    if (!m) return mix(h, 1);
    for (const auto* colour : {&m->ambient, &m->diffuse, &m->specular, &m->emission})
        for (float v : *colour)
            h = mix(h, bitsOf(v));
    h = mix(h, bitsOf(m->shininess));
    for (char c : m->textureName)
        h = mix(h, static_cast<unsigned char>(c));
    return h;
}

} // namespace

std::uint64_t hashGroupContent(const D3Group& group) {
    std::uint64_t h = mix(0x2545F4914F6CDD1Dull, static_cast<std::uint32_t>(group.material));
    h = mix(h, static_cast<std::uint32_t>(group.texture));
    h = mix(h, static_cast<std::uint64_t>(group.faces.size()));
    for (const D3Face& face : group.faces)
        h = hashFace(face, h);
    return finish(h);
}

std::uint64_t groupFingerprint(const D3Group& group) {
    auto& prints = groupPrints();
    const std::uint64_t revision = d3GetModelRevision();
    auto found = prints.find(&group);
    if (found != prints.end() && found->second.serial == group.serial && found->second.revision == revision)
        return found->second.hash;
    // Entries of deleted groups are let go once they clearly outnumber the live groups.
    if (found == prints.end() && prints.size() > 4 * static_cast<std::size_t>(d3CountGroups()) + 1024) {
        prints.clear();
        found = prints.end();
    }
    const GroupPrint print{group.serial, revision, hashGroupContent(group)};
    if (found != prints.end())
        found->second = print;
    else
        prints.emplace(&group, print);
    return print.hash;
}

MaterialPrints& materialPrints() {
    static MaterialPrints prints;
    return prints;
}

void forgetFingerprints() {
    groupPrints().clear();
    materialPrints() = MaterialPrints{};
}

std::size_t keptGroupFingerprints() { return groupPrints().size(); }

std::uint64_t materialFingerprint(int material) {
    MaterialPrints& prints = materialPrints();
    const std::uint64_t revision = d3GetModelRevision();
    if (prints.revision != revision) {
        prints.revision = revision;
        prints.hashes.clear();
    }
    if (material < 0) return 0;
    const auto at = static_cast<std::size_t>(material);
    if (at >= prints.hashes.size()) prints.hashes.resize(at + 1, 0);
    // 0 stands for "not worked out yet"; a real hash of 0 is only recomputed each time.
    if (prints.hashes[at] == 0) prints.hashes[at] = finish(hashMaterial(material));
    return prints.hashes[at];
}

} // namespace g3detail
