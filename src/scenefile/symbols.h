#pragma once
// The reader's table of named definitions. Each defining statement adds an entry (kind, name) with its
// payload; a redefinition replaces the payload of the live entry. A deleted entry keeps its place with
// its kind raised by one, so lookups of its kind no longer find it and the name can be defined again.
// Entries stay in definition order (the order in which an included file's roots are linked).
// Built for files of millions of definitions: names live in one arena, payloads in per-kind pools,
// and the index is an open-addressing hash table of entry numbers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <vector>

struct D3Group;
struct D3Link;
struct S3Object;

enum I3Kind : int {
    I3K_COORD = 10, I3K_NORMAL = 20, I3K_TCOORD = 30, I3K_COLOR = 40, I3K_VERTEX = 50, I3K_FACE = 60,
    I3K_LINE = 70, I3K_GROUP = 80, I3K_LINK = 90, I3K_MATERIAL = 100, I3K_TEXTURE = 110, I3K_TIME = 120,
    I3K_CAMERA = 130, I3K_LIGHT = 140, I3K_LIGHTGROUP = 160, I3K_EFFECT = 170, I3K_EFFECTGROUP = 180,
    I3K_MODEL = 190, I3K_IMAGE = 200, I3K_SCENE = 210,
};

// A FACE or LINE definition: its vertices (see I3SymbolTable::faceVertices) and attachments (entry
// numbers, -1 = none).
struct I3FaceDescription {
    std::uint32_t firstVertex = 0; // in the table's vertex list
    std::uint32_t vertexCount = 0;
    int normal = -1;
    int color = -1;
    int material = -1;
    int texture = -1;
    bool isLine = false;
};

class I3SymbolTable {
public:
    I3SymbolTable();
    ~I3SymbolTable();
    I3SymbolTable(I3SymbolTable&&) noexcept;
    I3SymbolTable& operator=(I3SymbolTable&&) noexcept;

    // The live entry of that kind and name, or -1.
    int find(int kind, std::string_view name) const;
    // The live entry of that kind and name, created (with an empty payload) when there is none.
    int define(int kind, std::string_view name);
    // Raises the entry's kind by one; it is no longer found.
    void markDeleted(int entry);

    int size() const { return static_cast<int>(entries_.size()); }
    int kind(int entry) const { return entries_[static_cast<std::size_t>(entry)].kind; }
    std::string_view name(int entry) const;

    // Payloads by kind; each accessor is for entries of that kind only.
    std::array<double, 3>& coord(int entry);           // COORD
    std::array<float, 4>& values(int entry);           // NORMAL (x y z), TCOORD (u v), COLOR (r g b a)
    std::array<int, 4>& vertex(int entry);             // VERTEX: COORD, NORMAL, TCOORD, COLOR entries
    I3FaceDescription& face(int entry);                // FACE, LINE
    std::span<const int> faceVertices(int entry) const;
    // Gives a FACE or LINE entry a new vertex list (and resets nothing else).
    void setFaceVertices(int entry, std::span<const int> vertices);
    int& number(int entry);                            // MATERIAL, TEXTURE registry numbers
    // Scene-model objects (TIME to SCENE entries), given only while the object is still alive and of
    // the type asked for (null once the scene model has freed it).
    template <typename T> T* sceneObject(int entry) const { return dynamic_cast<T*>(liveSceneObject(entry)); }
    void setSceneObject(int entry, S3Object* object);
    // GROUP and LINK entries refer to model objects that other code may delete: these give the object
    // only while it is still the one the entry was given (null once it has been deleted).
    D3Group* group(int entry) const;
    void setGroup(int entry, D3Group* group);
    D3Link* link(int entry) const;
    void setLink(int entry, D3Link* link);

    void clear();

private:
    S3Object* liveSceneObject(int entry) const;
    struct Entry {
        std::uint32_t nameOffset;
        std::uint32_t nameLength;
        int kind;
        std::uint32_t payload; // index into the kind's pool
        std::uint32_t hash;    // of (kind, name) as defined; compared before the name
    };
    std::uint32_t newPayload(int kind);
    static std::uint32_t hashOf(int kind, std::string_view name);
    // The slot of the index where (kind, name) is, or the empty slot where it would go.
    std::size_t probe(int kind, std::string_view name, std::uint32_t hash) const;
    void grow();

    std::vector<Entry> entries_;
    std::string names_;
    // Open addressing: entry number + 1 in the low half (0 = empty), the entry's hash in the high half
    // so that a probe passes other names without looking at their entries.
    std::vector<std::uint64_t> index_;
    std::size_t indexed_ = 0;          // entries in index_ (deleted ones included until a rehash)

    std::vector<std::array<double, 3>> coords_;
    std::vector<std::array<float, 4>> values_;
    std::vector<std::array<int, 4>> vertices_;
    std::vector<I3FaceDescription> faces_;
    std::vector<int> faceVertices_; // all faces' vertex lists, one after another
    std::vector<int> numbers_;
    struct Pointers {
        D3Group* group = nullptr;
        std::uint64_t groupSerial = 0;
        D3Link* link = nullptr;
        std::uint64_t linkSerial = 0;
        S3Object* object = nullptr;
        std::uint64_t objectSerial = 0;
    };
    std::vector<Pointers> pointers_; // groups, links and scene objects
};
