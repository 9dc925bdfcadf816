#include "scenefile/symbols.h"

#include "geometry/model.h"
#include "scene/scene.h"

#include "block_array.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
} // namespace

void* i3AllocateBlock(std::size_t bytes) {
    if (bytes < 2 * kHugePage) return ::operator new(bytes);
    void* block = ::operator new(bytes, std::align_val_t(kHugePage));
    ::madvise(block, bytes, MADV_HUGEPAGE); // advice only: without huge pages the block works the same
    return block;
}

void i3FreeBlock(void* block, std::size_t bytes) {
    if (bytes < 2 * kHugePage) ::operator delete(block);
    else ::operator delete(block, std::align_val_t(kHugePage));
}

namespace {

// A name read in eight-byte words: the table hashes every name of a file at least once.
std::uint32_t hashOf(int kind, std::string_view name) {
    constexpr std::uint64_t kMul = 0xbf58476d1ce4e5b9ull;
    std::uint64_t h = (static_cast<std::uint64_t>(kind) + 1) * 0x9e3779b97f4a7c15ull ^ name.size();
    const char* p = name.data();
    std::size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 31;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * kMul;
        h ^= h >> 31;
    }
    h *= 0x94d049bb133111ebull;
    return static_cast<std::uint32_t>(h >> 32);
}

// Open addressing with linear probing over live entries. A slot holds the entry number + 1 in its low
// half (0 = empty) and the entry's hash in its high half, so a probe passes other names without
// looking at their entries, and growing needs no name at all. At most three quarters full.
class Index {
public:
    Index() = default;
    ~Index() {
        if (slots_) i3FreeBlock(slots_, capacity_ * sizeof(std::uint64_t));
    }
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    bool empty() const { return capacity_ == 0; }
    std::size_t mask() const { return capacity_ - 1; }
    std::uint64_t slot(std::size_t i) const { return slots_[i]; }
    void prefetch(std::uint32_t hash) const {
        if (capacity_) __builtin_prefetch(slots_ + (hash & mask()));
    }

    // The slot holding an entry with this hash for which `same(entry)` holds, or the empty slot
    // where such an entry would go. The table must not be empty.
    template <typename Same> std::size_t probe(std::uint32_t hash, Same same) const {
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const std::uint64_t s = slots_[i];
            if (s == 0) return i;
            if (static_cast<std::uint32_t>(s >> 32) == hash && same(static_cast<std::uint32_t>(s) - 1)) return i;
        }
    }

    // Room for one more; may move every slot.
    void makeRoom() {
        if ((used_ + 1) * 4 <= capacity_ * 3) return;
        const std::size_t capacity = capacity_ ? capacity_ * 2 : 64;
        auto* slots = static_cast<std::uint64_t*>(i3AllocateBlock(capacity * sizeof(std::uint64_t)));
        std::memset(slots, 0, capacity * sizeof(std::uint64_t));
        const std::size_t m = capacity - 1;
        for (std::size_t i = 0; i < capacity_; ++i) {
            const std::uint64_t s = slots_[i];
            if (s == 0) continue;
            std::size_t j = (s >> 32) & m;
            while (slots[j] != 0) j = (j + 1) & m;
            slots[j] = s;
        }
        if (slots_) i3FreeBlock(slots_, capacity_ * sizeof(std::uint64_t));
        slots_ = slots;
        capacity_ = capacity;
    }

    void put(std::size_t i, std::uint32_t hash, std::uint32_t entry) {
        slots_[i] = (static_cast<std::uint64_t>(hash) << 32) | (entry + 1);
        ++used_;
    }

    // Empties slot i, moving later slots of the same run back so that every probe still finds them.
    void erase(std::size_t i) {
        const std::size_t m = mask();
        for (std::size_t j = (i + 1) & m; slots_[j] != 0; j = (j + 1) & m) {
            const std::size_t home = (slots_[j] >> 32) & m;
            if (((j - home) & m) >= ((j - i) & m)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = 0;
        --used_;
    }

private:
    std::uint64_t* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Twelve bytes: a file of millions of definitions holds one per name. Kinds (a deleted one included)
// are below 256 and names are shorter than a statement, far below 2^24 bytes.
struct Entry {
    std::uint32_t nameOffset; // in the name arena
    std::uint32_t payload;    // index into the kind's pool (see kPooledVertex for VERTEX entries)
    std::uint32_t kindAndLength;

    int kind() const { return static_cast<int>(kindAndLength & 0xffu); }
    std::uint32_t nameLength() const { return kindAndLength >> 8; }
    void setKind(int kind) { kindAndLength = (kindAndLength & ~0xffu) | static_cast<std::uint32_t>(kind); }
};
constexpr std::size_t kMaxNameLength = (std::size_t(1) << 24) - 1;
static_assert(I3K_SCENE + 1 <= 0xff, "a kind, deleted or not, fits in a byte");

struct Face {
    std::uint32_t firstVertex; // in the vertex-list pool
    std::uint32_t vertexCount;
    std::uint32_t attachments; // index + 1 into the attachment pool, 0 = none
    std::uint32_t isLine;
};

struct Pointers {
    D3Group* group = nullptr;
    std::uint64_t groupSerial = 0;
    D3Link* link = nullptr;
    std::uint64_t linkSerial = 0;
    S3Object* object = nullptr;
    std::uint64_t objectSerial = 0;
};

// A vertex that names only a coordinate (nearly all do) keeps that entry number in its payload; one
// with a normal, texture coordinate or colour keeps an index into the vertex pool, marked by this bit.
constexpr std::uint32_t kPooledVertex = 0x80000000u;

} // namespace

struct I3SymbolTable::Storage {
    I3BlockArray<Entry, 8> entries;
    I3BlockArray<char, 12> names;
    Index index;
    I3BlockArray<std::array<double, 3>, 8> coords;
    I3BlockArray<std::array<float, 4>, 6> values;
    I3BlockArray<std::array<int, 4>, 4> vertices;
    I3BlockArray<Face, 8> faces;
    I3BlockArray<I3FaceAttachments, 4> attachments;
    I3BlockArray<int, 10> faceVertices; // every face's vertex list, each one contiguous
    I3BlockArray<int, 4> numbers;
    I3BlockArray<Pointers, 4> pointers;

    bool same(std::uint32_t n, int kind, std::string_view name) const {
        const Entry& e = entries[n];
        if (e.kindAndLength != ((static_cast<std::uint32_t>(name.size()) << 8) | static_cast<std::uint32_t>(kind)))
            return false;
        const char* a = name.empty() ? nullptr : names.run(e.nameOffset);
        for (std::size_t i = 0; i < name.size(); ++i) // names are short: no call for a few bytes
            if (a[i] != name[i]) return false;
        return true;
    }

    const Entry& entry(int e) const { return entries[static_cast<std::uint32_t>(e)]; }
    Entry& entry(int e) { return entries[static_cast<std::uint32_t>(e)]; }
    std::string_view nameOf(const Entry& e) const {
        return e.nameLength() ? std::string_view(names.run(e.nameOffset), e.nameLength()) : std::string_view();
    }
    std::size_t probe(int kind, std::string_view name, std::uint32_t hash) const {
        return index.probe(hash, [&](std::uint32_t n) { return same(n, kind, name); });
    }
    std::uint32_t newPayload(int kind);
};

std::uint32_t I3SymbolTable::Storage::newPayload(int kind) {
    switch (kind - kind % 10) {
    case I3K_COORD:
        return coords.push({0, 0, 0});
    case I3K_NORMAL:
    case I3K_TCOORD:
    case I3K_COLOR:
        return values.push({0, 0, 0, 0});
    case I3K_VERTEX:
        return 0; // no coordinate yet
    case I3K_FACE:
    case I3K_LINE:
        return faces.push({0, 0, 0, 0});
    case I3K_MATERIAL:
    case I3K_TEXTURE:
        return numbers.push(0);
    default:
        return pointers.push(Pointers{});
    }
}

I3SymbolTable::I3SymbolTable() = default;
I3SymbolTable::~I3SymbolTable() = default;
I3SymbolTable::I3SymbolTable(I3SymbolTable&&) noexcept = default;
I3SymbolTable& I3SymbolTable::operator=(I3SymbolTable&&) noexcept = default;

I3SymbolTable::Storage& I3SymbolTable::storage() {
    if (!s_) s_ = std::make_unique<Storage>();
    return *s_;
}

int I3SymbolTable::size() const { return s_ ? static_cast<int>(s_->entries.size()) : 0; }
int I3SymbolTable::kind(int entry) const { return s_->entry(entry).kind(); }
std::string_view I3SymbolTable::name(int entry) const { return s_->nameOf(s_->entry(entry)); }

void I3SymbolTable::prefetch(int kind, std::string_view name) const {
    if (s_) s_->index.prefetch(hashOf(kind, name));
}

int I3SymbolTable::find(int kind, std::string_view name) const {
    if (!s_ || s_->index.empty()) return -1;
    const std::uint32_t hash = hashOf(kind, name);
    const std::uint64_t slot = s_->index.slot(s_->probe(kind, name, hash));
    return static_cast<int>(static_cast<std::uint32_t>(slot)) - 1;
}

int I3SymbolTable::define(int kind, std::string_view name) {
    Storage& s = storage();
    const std::uint32_t hash = hashOf(kind, name);
    if (!s.index.empty()) {
        if (const std::uint64_t slot = s.index.slot(s.probe(kind, name, hash)))
            return static_cast<int>(static_cast<std::uint32_t>(slot) - 1);
    }
    // Entry numbers are ints, and a vertex payload keeps one below its marking bit.
    if (s.entries.size() >= static_cast<std::uint32_t>(INT32_MAX) - 1 || name.size() > kMaxNameLength)
        throw std::length_error("symbol table full");
    if (kind < 0 || kind >= 0xff) throw std::invalid_argument("not a symbol kind");
    s.index.makeRoom();
    const std::uint32_t offset = s.names.append(name.data(), static_cast<std::uint32_t>(name.size()));
    const std::uint32_t e = s.entries.push(
        Entry{offset, s.newPayload(kind),
              (static_cast<std::uint32_t>(name.size()) << 8) | static_cast<std::uint32_t>(kind)});
    s.index.put(s.probe(kind, name, hash), hash, e);
    return static_cast<int>(e);
}

void I3SymbolTable::markDeleted(int entry) {
    Entry& e = s_->entry(entry);
    if (e.kind() % 10 != 0) return;
    // Out of the index: nothing looks for the raised kind.
    const std::string_view name = s_->nameOf(e);
    const std::size_t i = s_->probe(e.kind(), name, hashOf(e.kind(), name));
    if (static_cast<std::uint32_t>(s_->index.slot(i)) == static_cast<std::uint32_t>(entry) + 1) s_->index.erase(i);
    e.setKind(e.kind() + 1);
}

std::array<double, 3>& I3SymbolTable::coord(int entry) { return s_->coords[s_->entry(entry).payload]; }
std::array<float, 4>& I3SymbolTable::values(int entry) { return s_->values[s_->entry(entry).payload]; }

std::array<int, 4> I3SymbolTable::vertex(int entry) const {
    const std::uint32_t p = s_->entry(entry).payload;
    if (p & kPooledVertex) return s_->vertices[p & ~kPooledVertex];
    return {static_cast<int>(p) - 1, -1, -1, -1};
}

void I3SymbolTable::setVertex(int entry, const std::array<int, 4>& refs) {
    std::uint32_t& p = s_->entry(entry).payload;
    if (refs[1] < 0 && refs[2] < 0 && refs[3] < 0 && !(p & kPooledVertex)) {
        p = static_cast<std::uint32_t>(refs[0] + 1);
        return;
    }
    if (p & kPooledVertex) s_->vertices[p & ~kPooledVertex] = refs;
    else p = kPooledVertex | s_->vertices.push(refs);
}

void I3SymbolTable::setFace(int entry, bool isLine, std::span<const int> vertices) {
    // A redefined face leaves its old list behind: redefinitions are rare, and the list lives only as
    // long as the file's reading.
    if (vertices.size() > UINT32_MAX) throw std::length_error("symbol table full");
    const auto n = static_cast<std::uint32_t>(vertices.size());
    const std::uint32_t first = s_->faceVertices.append(vertices.data(), n);
    s_->faces[s_->entry(entry).payload] = Face{first, n, 0, isLine ? 1u : 0u};
}

bool I3SymbolTable::faceIsLine(int entry) const { return s_->faces[s_->entry(entry).payload].isLine != 0; }

std::span<const int> I3SymbolTable::faceVertices(int entry) const {
    const Face& f = s_->faces[s_->entry(entry).payload];
    if (f.vertexCount == 0) return {};
    return std::span<const int>(s_->faceVertices.run(f.firstVertex), f.vertexCount);
}

I3FaceAttachments I3SymbolTable::faceAttachments(int entry) const {
    const Face& f = s_->faces[s_->entry(entry).payload];
    return f.attachments ? s_->attachments[f.attachments - 1] : I3FaceAttachments{};
}

void I3SymbolTable::attachToFace(int entry, int attached) {
    Face& f = s_->faces[s_->entry(entry).payload];
    if (!f.attachments) f.attachments = s_->attachments.push(I3FaceAttachments{}) + 1;
    I3FaceAttachments& a = s_->attachments[f.attachments - 1];
    switch (kind(attached)) {
    case I3K_NORMAL: a.normal = attached; break;
    case I3K_COLOR: a.color = attached; break;
    case I3K_MATERIAL: a.material = attached; break;
    default: a.texture = attached; break;
    }
}

int& I3SymbolTable::number(int entry) { return s_->numbers[s_->entry(entry).payload]; }

D3Group* I3SymbolTable::group(int entry) const {
    const Pointers& p = s_->pointers[s_->entry(entry).payload];
    return d3IsGroupAlive(p.group, p.groupSerial) ? p.group : nullptr;
}
void I3SymbolTable::setGroup(int entry, D3Group* group) {
    Pointers& p = s_->pointers[s_->entry(entry).payload];
    p.group = group;
    p.groupSerial = group ? group->serial : 0;
}
D3Link* I3SymbolTable::link(int entry) const {
    const Pointers& p = s_->pointers[s_->entry(entry).payload];
    return d3IsLinkAlive(p.link, p.linkSerial) ? p.link : nullptr;
}
void I3SymbolTable::setLink(int entry, D3Link* link) {
    Pointers& p = s_->pointers[s_->entry(entry).payload];
    p.link = link;
    p.linkSerial = link ? link->serial : 0;
}
S3Object* I3SymbolTable::liveSceneObject(int entry) const {
    const Pointers& p = s_->pointers[s_->entry(entry).payload];
    return s3IsObjectAlive(p.object, p.objectSerial) ? p.object : nullptr;
}
void I3SymbolTable::setSceneObject(int entry, S3Object* object) {
    Pointers& p = s_->pointers[s_->entry(entry).payload];
    p.object = object;
    p.objectSerial = object ? object->serial : 0;
}

void I3SymbolTable::clear() { s_.reset(); }
