#include "scenefile/symbols.h"

#include "geometry/model.h"
#include "scene/scene.h"

#include <cstring>
#include <stdexcept>

namespace {
enum class Pool { Coord, Values, Vertex, Face, Number, Pointer };

Pool poolOf(int kind) {
    switch (kind - kind % 10) {
    case I3K_COORD:
        return Pool::Coord;
    case I3K_NORMAL:
    case I3K_TCOORD:
    case I3K_COLOR:
        return Pool::Values;
    case I3K_VERTEX:
        return Pool::Vertex;
    case I3K_FACE:
    case I3K_LINE:
        return Pool::Face;
    case I3K_MATERIAL:
    case I3K_TEXTURE:
        return Pool::Number;
    default:
        return Pool::Pointer;
    }
}
} // namespace

I3SymbolTable::I3SymbolTable() = default;
I3SymbolTable::~I3SymbolTable() = default;
I3SymbolTable::I3SymbolTable(I3SymbolTable&&) noexcept = default;
I3SymbolTable& I3SymbolTable::operator=(I3SymbolTable&&) noexcept = default;

std::uint32_t I3SymbolTable::hashOf(int kind, std::string_view name) {
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(kind);
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string_view I3SymbolTable::name(int entry) const {
    const Entry& e = entries_[static_cast<std::size_t>(entry)];
    return std::string_view(names_).substr(e.nameOffset, e.nameLength);
}

std::size_t I3SymbolTable::probe(int kind, std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = index_[i];
        if (slot == 0) return i;
        if (static_cast<std::uint32_t>(slot >> 32) != hash) continue;
        const Entry& e = entries_[static_cast<std::uint32_t>(slot) - 1];
        if (e.kind == kind && e.nameLength == name.size() &&
            std::memcmp(names_.data() + e.nameOffset, name.data(), name.size()) == 0)
            return i;
    }
}

int I3SymbolTable::find(int kind, std::string_view name) const {
    if (index_.empty()) return -1;
    const std::uint64_t slot = index_[probe(kind, name, hashOf(kind, name))];
    return static_cast<int>(static_cast<std::uint32_t>(slot)) - 1;
}

void I3SymbolTable::grow() {
    std::size_t capacity = index_.empty() ? 64 : index_.size() * 2;
    // Deleted entries are left out: nothing looks for their raised kinds.
    std::size_t live = 0;
    for (const Entry& e : entries_) live += e.kind % 10 == 0;
    while (capacity < (live + 1) * 2) capacity *= 2;
    index_.assign(capacity, 0);
    indexed_ = 0;
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        const Entry& e = entries_[n];
        if (e.kind % 10 != 0) continue;
        std::size_t i = e.hash & mask;
        while (index_[i] != 0) i = (i + 1) & mask;
        index_[i] = (static_cast<std::uint64_t>(e.hash) << 32) | static_cast<std::uint32_t>(n + 1);
        ++indexed_;
    }
}

std::uint32_t I3SymbolTable::newPayload(int kind) {
    switch (poolOf(kind)) {
    case Pool::Coord:
        coords_.push_back({0, 0, 0});
        return static_cast<std::uint32_t>(coords_.size() - 1);
    case Pool::Values:
        values_.push_back({0, 0, 0, 0});
        return static_cast<std::uint32_t>(values_.size() - 1);
    case Pool::Vertex:
        vertices_.push_back({-1, -1, -1, -1});
        return static_cast<std::uint32_t>(vertices_.size() - 1);
    case Pool::Face:
        faces_.emplace_back();
        return static_cast<std::uint32_t>(faces_.size() - 1);
    case Pool::Number:
        numbers_.push_back(0);
        return static_cast<std::uint32_t>(numbers_.size() - 1);
    case Pool::Pointer:
        pointers_.emplace_back();
        return static_cast<std::uint32_t>(pointers_.size() - 1);
    }
    return 0;
}

int I3SymbolTable::define(int kind, std::string_view name) {
    const std::uint32_t hash = hashOf(kind, name);
    if (!index_.empty()) {
        if (std::uint64_t slot = index_[probe(kind, name, hash)])
            return static_cast<int>(static_cast<std::uint32_t>(slot) - 1);
    }
    if (names_.size() + name.size() > UINT32_MAX || entries_.size() >= UINT32_MAX - 1)
        throw std::length_error("symbol table full");
    if ((indexed_ + 1) * 2 > index_.size()) grow();
    Entry e{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()), kind,
            newPayload(kind), hash};
    names_.append(name);
    entries_.push_back(e);
    index_[probe(kind, name, hash)] =
        (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(entries_.size());
    ++indexed_;
    return static_cast<int>(entries_.size() - 1);
}

void I3SymbolTable::markDeleted(int entry) {
    Entry& e = entries_[static_cast<std::size_t>(entry)];
    if (e.kind % 10 == 0) e.kind += 1;
}

std::array<double, 3>& I3SymbolTable::coord(int entry) { return coords_[entries_[entry].payload]; }
std::array<float, 4>& I3SymbolTable::values(int entry) { return values_[entries_[entry].payload]; }
std::array<int, 4>& I3SymbolTable::vertex(int entry) { return vertices_[entries_[entry].payload]; }
I3FaceDescription& I3SymbolTable::face(int entry) { return faces_[entries_[entry].payload]; }

std::span<const int> I3SymbolTable::faceVertices(int entry) const {
    const I3FaceDescription& d = faces_[entries_[entry].payload];
    return std::span<const int>(faceVertices_).subspan(d.firstVertex, d.vertexCount);
}

void I3SymbolTable::setFaceVertices(int entry, std::span<const int> vertices) {
    // A redefined face leaves its old list behind: redefinitions are rare, and the list lives only as
    // long as the file's reading.
    if (faceVertices_.size() + vertices.size() > UINT32_MAX) throw std::length_error("symbol table full");
    I3FaceDescription& d = faces_[entries_[entry].payload];
    d.firstVertex = static_cast<std::uint32_t>(faceVertices_.size());
    d.vertexCount = static_cast<std::uint32_t>(vertices.size());
    faceVertices_.insert(faceVertices_.end(), vertices.begin(), vertices.end());
}
int& I3SymbolTable::number(int entry) { return numbers_[entries_[entry].payload]; }
D3Group* I3SymbolTable::group(int entry) const {
    const Pointers& p = pointers_[entries_[entry].payload];
    return d3IsGroupAlive(p.group, p.groupSerial) ? p.group : nullptr;
}
void I3SymbolTable::setGroup(int entry, D3Group* group) {
    Pointers& p = pointers_[entries_[entry].payload];
    p.group = group;
    p.groupSerial = group ? group->serial : 0;
}
D3Link* I3SymbolTable::link(int entry) const {
    const Pointers& p = pointers_[entries_[entry].payload];
    return d3IsLinkAlive(p.link, p.linkSerial) ? p.link : nullptr;
}
void I3SymbolTable::setLink(int entry, D3Link* link) {
    Pointers& p = pointers_[entries_[entry].payload];
    p.link = link;
    p.linkSerial = link ? link->serial : 0;
}
S3Object* I3SymbolTable::liveSceneObject(int entry) const {
    const Pointers& p = pointers_[entries_[entry].payload];
    return s3IsObjectAlive(p.object, p.objectSerial) ? p.object : nullptr;
}
void I3SymbolTable::setSceneObject(int entry, S3Object* object) {
    Pointers& p = pointers_[entries_[entry].payload];
    p.object = object;
    p.objectSerial = object ? object->serial : 0;
}

void I3SymbolTable::clear() { *this = I3SymbolTable(); }
