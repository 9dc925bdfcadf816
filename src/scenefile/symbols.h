#pragma once
// The reader's table of named definitions. Each defining statement adds an entry (kind, name) with its
// payload; a redefinition replaces the payload of the live entry. A deleted entry keeps its place with
// its kind raised by one, so lookups of its kind no longer find it and the name can be defined again.
// Entries stay in definition order (the order in which an included file's roots are linked).
// Built for files of millions of definitions: names are interned once in an arena, entries and
// payloads live in per-kind pools that grow in blocks without moving, and the index is an
// open-addressing hash table of live entries, so a lookup is one probe sequence and growing copies
// nothing but the index.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

struct D3Group;
struct D3Link;
struct S3Object;

enum I3Kind : int {
    I3K_COORD = 10, I3K_NORMAL = 20, I3K_TCOORD = 30, I3K_COLOR = 40, I3K_VERTEX = 50, I3K_FACE = 60,
    I3K_LINE = 70, I3K_GROUP = 80, I3K_LINK = 90, I3K_MATERIAL = 100, I3K_TEXTURE = 110, I3K_TIME = 120,
    I3K_CAMERA = 130, I3K_LIGHT = 140, I3K_LIGHTGROUP = 160, I3K_EFFECT = 170, I3K_EFFECTGROUP = 180,
    I3K_MODEL = 190, I3K_IMAGE = 200, I3K_SCENE = 210,
};

// What the attribute statements attached to a FACE or LINE (entry numbers, -1 = none).
struct I3FaceAttachments {
    int normal = -1;
    int color = -1;
    int material = -1;
    int texture = -1;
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
    // Starts fetching the index slot of (kind, name) so that a find or define of it soon after, and
    // the lookups in between, wait for memory together instead of one after another.
    void prefetch(int kind, std::string_view name) const;

    int size() const;
    int kind(int entry) const;
    std::string_view name(int entry) const;

    // Payloads by kind; each accessor is for entries of that kind only.
    std::array<double, 3>& coord(int entry);           // COORD
    std::array<float, 4>& values(int entry);           // NORMAL (x y z), TCOORD (u v), COLOR (r g b a)
    // VERTEX: its COORD, NORMAL, TCOORD and COLOR entries.
    std::array<int, 4> vertex(int entry) const;
    void setVertex(int entry, const std::array<int, 4>& refs);
    // FACE, LINE: gives the entry a new vertex list and no attachments.
    void setFace(int entry, bool isLine, std::span<const int> vertices);
    bool faceIsLine(int entry) const;
    std::span<const int> faceVertices(int entry) const;
    I3FaceAttachments faceAttachments(int entry) const;
    // Attaches a NORMAL, COLOR, MATERIAL or TEXTURE entry (by the kind of `attached`).
    void attachToFace(int entry, int attached);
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
    struct Storage;
    S3Object* liveSceneObject(int entry) const;
    Storage& storage();
    std::unique_ptr<Storage> s_; // made with the first definition
};
