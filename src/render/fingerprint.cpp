// Fingerprints of groups and materials for the display-list checks. A list must never be used when
// what it was made from has changed, so every byte that reaches OpenGL goes into the hash; it is
// made fast enough (four independent lanes over the faces' and points' words) to run over a million faces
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

// Four independent lanes over a group's words, so that the multiplications of neighbouring words
// overlap instead of waiting for each other: a group of a million faces is hashed after every edit.
struct Lanes {
    std::uint64_t lane[4];
    explicit Lanes(std::uint64_t seed) : lane{seed, seed ^ 0x1234567ull, seed ^ 0x89abcdefull, seed ^ 0x13579bdfull} {}
    std::uint64_t result() const { return mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3]); }
};

std::uint64_t floatPair(float a, float b) { return bitsOf(a) | (bitsOf(b) << 32); }

// A face's record, then its points: position, flags and, for the points that carry them, the
// attributes' values (not where they are kept: a copy of a point is the same point).
void hashFace(const D3Face& face, Lanes& s) {
    std::uint64_t* l = s.lane;
    // The address too: what holds on to faces (the pick hierarchy) must see a face replaced by an equal one.
    step(l[0], reinterpret_cast<std::uintptr_t>(&face));
    step(l[1], static_cast<std::uint64_t>(face.points.size()) ^ (std::uint64_t(face.flags) << 40) ^
                   (std::uint64_t(face.pointFlags) << 48) ^ (std::uint64_t(static_cast<std::uint8_t>(face.shape)) << 56));
    step(l[2], (static_cast<std::uint64_t>(static_cast<std::uint32_t>(face.material)) << 32) |
                   static_cast<std::uint32_t>(face.texture));
    step(l[3], floatPair(face.normal[0], face.normal[1]));
    step(l[0], floatPair(face.normal[2], face.color[0]));
    step(l[1], floatPair(face.color[1], face.color[2]));
    step(l[2], bitsOf(face.color[3]));
    for (const D3Point& p : face.points) {
        step(l[0], bitsOf(p.x));
        step(l[1], bitsOf(p.y));
        step(l[2], bitsOf(p.z));
        step(l[3], p.flags);
        if (p.hasAttributes()) {
            const D3PointAttributes a = p.attributes();
            step(l[0], floatPair(a.nx, a.ny));
            step(l[1], floatPair(a.nz, a.u));
            step(l[2], floatPair(a.v, a.r));
            step(l[3], floatPair(a.g, a.b));
            step(l[0], bitsOf(a.a));
        }
    }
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
    Lanes lanes(h);
    for (const D3Face& face : group.faces)
        hashFace(face, lanes);
    return finish(lanes.result());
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
