#pragma once
// The geometry model: named groups of faces, joined into a directed acyclic graph by links that carry
// 4x4 matrices, and the material and texture registries that give materials and textures small
// numbers. Process-wide state for the one user-interface thread; d3Initialize resets all of it.
//
// Ownership and handles. The model owns every record it hands out; handles are plain pointers.
// - A group lives on the heap, owned by its slot of the group table: a D3Group* stays valid until that
//   group is deleted, however the table changes around it. `index` names its current slot.
// - A link is owned by its parent's `children`; the child's `parents` refers to it. A D3Link* stays
//   valid until the link is deleted (deleting either group deletes the link).
// - A face is owned by its group's face list; a D3Face* stays valid until it is removed or its group
//   is deleted. A face keeps its points in one contiguous array.
// - Names, sources, attribute slots and material records are owned by the model; texture images are
//   owned by the data store, and the texture registry only refers to them.
// Read the records freely; change them through the functions below, which keep the counts, lists,
// bounding boxes and table slots consistent.

#include "geometry/matrix.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct RgbaImage; // a decoded texture image (image/image.h), owned by the data store

// ---------------------------------------------------------------------------------------------------
// Records

// Point flags.
inline constexpr std::uint32_t D3_POINT_NORMAL = 1;
inline constexpr std::uint32_t D3_POINT_COLOR = 2;
inline constexpr std::uint32_t D3_POINT_TEXTURE = 4;
// The edge from this point to the next is a cut edge of a polygon with holes, not an outline.
inline constexpr std::uint32_t D3_POINT_SEAM = 8;

// Face flags.
inline constexpr std::uint32_t D3_FACE_NORMAL = 1;
inline constexpr std::uint32_t D3_FACE_COLOR = 2;
inline constexpr std::uint32_t D3_FACE_TEXTURE = 4;

// Face shapes.
inline constexpr int D3_SHAPE_CONVEX = 0;
inline constexpr int D3_SHAPE_POLYLINE = 1;
inline constexpr int D3_SHAPE_CONCAVE = 2;
inline constexpr int D3_SHAPE_SELF_INTERSECTING = 3;

// Group types.
inline constexpr int D3_GROUP_ORDINARY = 0;
inline constexpr int D3_GROUP_FILE = 1;     // stands for an included file
inline constexpr int D3_GROUP_DETACHED = 3; // stood for a file but no longer matches it; never shared

// Group table slot states.
inline constexpr int D3_SLOT_LIVE = 0;
inline constexpr int D3_SLOT_HOLE = 1;         // left by a marking deletion
inline constexpr int D3_SLOT_REGENERATING = 8; // temporary mark while a file group is regenerated

// What a point may carry besides its position: a normal, texture coordinates and a colour.
struct D3PointAttributes {
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const D3PointAttributes&) const = default;
};

namespace d3detail {
// The pool of point attributes: a handle is a slot number + 1, 0 is "none". One user-interface
// thread, like the rest of the model.
std::uint32_t newPointAttributes(const D3PointAttributes& value);
void releasePointAttributes(std::uint32_t handle) noexcept;
D3PointAttributes& pointAttributes(std::uint32_t handle);
} // namespace d3detail

// A point: its position and flags, and its attributes kept out of line in a shared pool, only while
// some of them are not zero. The points of terrains and buildings seldom carry any, and a large model
// holds millions of points: 32 bytes each instead of 64. A point is a value: a copy has its own
// attributes. Which attributes mean something is said by the flags (D3_POINT_NORMAL and so on), as
// ever; setting a value does not set a flag.
class D3Point {
public:
    double x = 0, y = 0, z = 0;
    std::uint32_t flags = 0;

    D3Point() = default;
    D3Point(const D3Point& other)
        : x(other.x), y(other.y), z(other.z), flags(other.flags),
          attributes_(other.attributes_ ? d3detail::newPointAttributes(other.attributes()) : 0) {}
    D3Point(D3Point&& other) noexcept
        : x(other.x), y(other.y), z(other.z), flags(other.flags), attributes_(other.attributes_) {
        other.attributes_ = 0;
    }
    D3Point& operator=(const D3Point& other) {
        x = other.x, y = other.y, z = other.z, flags = other.flags;
        if (other.attributes_) setAttributes(other.attributes());
        else dropAttributes();
        return *this;
    }
    D3Point& operator=(D3Point&& other) noexcept {
        if (this != &other) {
            dropAttributes();
            x = other.x, y = other.y, z = other.z, flags = other.flags;
            attributes_ = other.attributes_;
            other.attributes_ = 0;
        }
        return *this;
    }
    ~D3Point() { dropAttributes(); }

    // All zero when the point carries none.
    D3PointAttributes attributes() const {
        return attributes_ ? d3detail::pointAttributes(attributes_) : D3PointAttributes{};
    }
    bool hasAttributes() const { return attributes_ != 0; }
    void setAttributes(const D3PointAttributes& value) {
        if (attributes_) d3detail::pointAttributes(attributes_) = value;
        else if (value != D3PointAttributes{}) attributes_ = d3detail::newPointAttributes(value);
    }
    void setNormal(float x_, float y_, float z_) {
        D3PointAttributes a = attributes();
        a.nx = x_, a.ny = y_, a.nz = z_;
        setAttributes(a);
    }
    void setTexture(float u_, float v_) {
        D3PointAttributes a = attributes();
        a.u = u_, a.v = v_;
        setAttributes(a);
    }
    void setColor(float r_, float g_, float b_, float a_) {
        D3PointAttributes a = attributes();
        a.r = r_, a.g = g_, a.b = b_, a.a = a_;
        setAttributes(a);
    }
    float nx() const { return attributes().nx; }
    float ny() const { return attributes().ny; }
    float nz() const { return attributes().nz; }
    float u() const { return attributes().u; }
    float v() const { return attributes().v; }
    float r() const { return attributes().r; }
    float g() const { return attributes().g; }
    float b() const { return attributes().b; }
    float a() const { return attributes().a; }

private:
    void dropAttributes() noexcept {
        if (attributes_) d3detail::releasePointAttributes(attributes_);
        attributes_ = 0;
    }
    std::uint32_t attributes_ = 0;
};
static_assert(sizeof(D3Point) == 32, "a point without attributes should stay a 32-byte record");

// A point's whole value as one flat record without padding, for comparing and hashing points by
// value (two points with equal values have equal records, bit for bit).
struct D3PointValue {
    double x = 0, y = 0, z = 0;
    D3PointAttributes attributes;
    std::uint32_t flags = 0;
};
static_assert(sizeof(D3PointValue) == 64, "a point's value has no padding");
inline D3PointValue d3PointValue(const D3Point& p) { return {p.x, p.y, p.z, p.attributes(), p.flags}; }
// Equal bit for bit: position, flags and attributes.
bool d3SamePoint(const D3Point& a, const D3Point& b);

// The content of a face: one polygon or one polyline.
// Packed into 64 bytes (the flags and the shape need a few bits each): a large model holds millions.
struct D3FaceRecord {
    std::vector<D3Point> points;
    int material = 0; // material number, 0 = none
    int texture = 0;  // texture number, 0 = none
    std::array<float, 3> normal{};
    std::array<float, 4> color{};
    std::uint8_t flags = 0;      // D3_FACE_*
    std::uint8_t pointFlags = 0; // union of the points' flags
    std::int8_t shape = D3_SHAPE_CONVEX;

    int count() const { return static_cast<int>(points.size()); }
};
static_assert(sizeof(D3FaceRecord) == 64, "a face record should stay 64 bytes");

// A face as held by a group: its record plus its place in the group's list. Copying or moving a face
// carries the record and points, never the place in a list.
class D3Face : public D3FaceRecord {
public:
    D3Face() = default;
    D3Face(const D3FaceRecord& record) : D3FaceRecord(record) {}
    D3Face(D3FaceRecord&& record) noexcept : D3FaceRecord(std::move(record)) {}
    D3Face(const D3Face& other) : D3FaceRecord(other) {}
    D3Face(D3Face&& other) noexcept : D3FaceRecord(std::move(other)) {}
    D3Face& operator=(const D3Face& other) {
        D3FaceRecord::operator=(other);
        return *this;
    }
    D3Face& operator=(D3Face&& other) noexcept {
        D3FaceRecord::operator=(std::move(other));
        return *this;
    }
    ~D3Face() = default;

    // The next (older) face of the same group, or null.
    D3Face* next() const { return next_.get(); }

private:
    friend class D3FaceList;
    std::unique_ptr<D3Face> next_;
};

// A group's faces, newest first. Owns the faces. Removing a face ends the validity of an iterator
// standing on it: take the next face first.
class D3FaceList {
public:
    D3FaceList() = default;
    ~D3FaceList() { clear(); }
    D3FaceList(const D3FaceList&) = delete;
    D3FaceList& operator=(const D3FaceList&) = delete;

    D3Face* front() const { return head_.get(); }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

    D3Face* pushFront(std::unique_ptr<D3Face> face);
    // Unlinks and frees the face; false when it is not in this list.
    bool remove(const D3Face* face);
    void clear();
    // Places in the list for the model's change log, which takes faces out and puts the very records
    // back. `after` is the face before the place (null: the head).
    // Puts the face in right after `after` (null: at the head).
    D3Face* insertAfter(D3Face* after, std::unique_ptr<D3Face> face);
    // Unlinks the face without freeing it and tells the face that was before it (null when it was the
    // head); null when the face is not in this list. `after` is a hint: the face is looked for right
    // after it (null: at the head) before the list is walked, so that a face found there costs no walk.
    std::unique_ptr<D3Face> take(const D3Face* face, D3Face** before, D3Face* after = nullptr);
    // Exchanges the whole lists (a group's faces taken out and put back at once).
    void swap(D3FaceList& other) noexcept;

    class Iterator {
    public:
        using value_type = D3Face;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(D3Face* face) : face_(face) {}
        D3Face& operator*() const { return *face_; }
        D3Face* operator->() const { return face_; }
        Iterator& operator++() {
            face_ = face_->next();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            face_ = face_->next();
            return old;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        D3Face* face_ = nullptr;
    };
    Iterator begin() const { return Iterator(head_.get()); }
    Iterator end() const { return Iterator(); }

private:
    std::unique_ptr<D3Face> head_;
    int size_ = 0;
};

// Bounding box over the points of a group's own faces (not of its children). All zeros, and
// `valid` false, while the group holds no point.
struct D3Box {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    bool valid = false;
};

// The value of an attribute slot. Slots own their values.
class D3Attribute {
public:
    virtual ~D3Attribute() = default;
};

// Slot 0: a copy of the statement that created a file group.
struct D3StatementArgument {
    std::string text;
    int intValue = 0;
    double doubleValue = 0;
};
struct D3StatementCopy : D3Attribute {
    std::string label;
    std::string keyword;
    std::vector<D3StatementArgument> args;
};

// Slot 1: the arguments of the group's GROUP statements, and notes about the group.
struct D3StringList : D3Attribute {
    std::vector<std::string> strings;
};

inline constexpr int D3_ATTRIBUTE_SLOTS = 10;
inline constexpr int D3_SLOT_STATEMENT = 0;
inline constexpr int D3_SLOT_STRINGS = 1;

struct D3Group;

struct D3Link {
    D3Matrix matrix = d3MatrixIdentity(); // places the child in the parent's frame
    D3Group* parent = nullptr;
    D3Group* child = nullptr;
    std::uint64_t serial = 0; // unique for the life of the process; see d3IsLinkAlive
};

struct D3Group {
    int index = -1; // slot in the group table
    int material = 0;
    int texture = 0;
    D3Box box;
    std::vector<std::unique_ptr<D3Link>> children; // links to children, in creation order (owned)
    std::vector<D3Link*> parents;                  // links from parents, in creation order
    D3FaceList faces;                              // newest first
    std::array<std::unique_ptr<D3Attribute>, D3_ATTRIBUTE_SLOTS> slots;
    std::string name;
    std::string source; // file or generator named by FILE, "unknown" for groups made in the program
    int type = D3_GROUP_ORDINARY;
    std::uint64_t serial = 0; // unique for the life of the process; see d3IsGroupAlive

    int parentCount() const { return static_cast<int>(parents.size()); }
    int childCount() const { return static_cast<int>(children.size()); }
    bool isRoot() const { return parents.empty(); }
};

// Material properties, as read from the material files. Owned by its registry entry.
struct D3Material {
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1.0f}; // alpha is the transparency value
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 64.0f;
    std::array<float, 4> emission{0.0f, 0.0f, 0.0f, 1.0f};
    std::string textureName; // empty for none
};

// ---------------------------------------------------------------------------------------------------
// Initialisation, shutdown, memory

// Empties the model (every group with its faces, links, strings and slots; both registries) and
// registers the placeholders "undefined " (material 0) and "undefined" (texture 0). Asks the data store
// to release its texture images first (see d3SetTextureReleaseHook). Returns 1.
int d3Initialize();
// Frees the same as d3Initialize without registering the placeholders.
void d3Terminate();
// The data store registers here how to release every texture image it has loaded.
void d3SetTextureReleaseHook(std::function<void()> hook);
// Makes a failed allocation end the program at once with exit code 13. Programs call it at start.
void d3InstallOutOfMemoryHandler();

// ---------------------------------------------------------------------------------------------------
// Groups and the group table

// A new group with copies of name and source, appended to the group table.
D3Group* d3CreateGroup(const std::string& name, int type, const std::string& source);
// A new unlinked group with the same name, type, source, material, texture and copies of all faces;
// the copy lists the faces in the reverse order of the original. Null for a null group.
D3Group* d3CopyGroup(const D3Group* group);

// The first live group in table order with exactly that name, or null.
D3Group* d3FindGroup(const std::string& name);
using D3GroupCallback = std::function<int(D3Group*)>;
// Calls back for each live group (root group) in table order until the callback returns 0; returns 0
// when stopped, else 1. Only d3MarkDeleteGroupAll may delete groups during these iterations.
int d3ForEachGroup(const D3GroupCallback& callback);
int d3ForEachRootGroup(const D3GroupCallback& callback);
// The root groups in table order.
std::vector<D3Group*> d3GetRootGroups();
// Calls back for `top` and each group below it through the links, each group once however many paths
// lead to it, parents before children and children in creation order, until the callback returns 0;
// returns 0 when stopped, else 1 (1 for a null group). The callback must not delete groups or links.
int d3ForEachGroupBelow(D3Group* top, const D3GroupCallback& callback);
int d3CountGroups();

// The table itself, for code that holds slot numbers across changes.
int d3GroupTableSize();
// The group in a slot, or null for a hole or a slot out of range.
D3Group* d3GetGroupAt(int slot);
// The state of a slot (D3_SLOT_*), or -1 out of range.
int d3GetGroupSlotState(int slot);
// Sets D3_SLOT_LIVE or D3_SLOT_REGENERATING on a slot that holds a group; 0 for anything else.
int d3SetGroupSlotState(int slot, int state);

// A new name "GRP%d" not used by any live group, from a counter that counts every try.
std::string d3NewGroupName();
// Renames every live group to "G%d" with its slot number; returns the characters saved.
long d3RenumberGroups();

// Whether a handle kept elsewhere (a symbol table, a selection) still names the group or link it was
// taken from: the record must still be in the model with the serial noted then. Never reads through
// the pointer, so a handle of a deleted record is safe to test.
bool d3IsGroupAlive(const D3Group* group, std::uint64_t serial);
bool d3IsLinkAlive(const D3Link* link, std::uint64_t serial);

// Accessors: null or 0 for a null group or an index out of range.
D3Link* d3FirstChildLink(const D3Group* group);
D3Link* d3NextChildLink(const D3Group* group, const D3Link* previous); // previous null: the first
D3Link* d3FirstParentLink(const D3Group* group);
D3Link* d3NextParentLink(const D3Group* group, const D3Link* previous);
D3Face* d3FirstFace(const D3Group* group);
D3Face* d3NextFace(const D3Face* face);
const char* d3GetGroupName(const D3Group* group);
D3Attribute* d3GetGroupAttribute(const D3Group* group, int slot);
// Stores the value in the slot (0 to 9), freeing what was there; null clears. 0 for a bad slot.
int d3SetGroupAttribute(D3Group* group, int slot, std::unique_ptr<D3Attribute> value);
// Takes the value out of the slot, leaving it empty.
std::unique_ptr<D3Attribute> d3TakeGroupAttribute(D3Group* group, int slot);
// Slot 0 as a statement copy and slot 1 as a string list, or null when they hold something else.
D3StatementCopy* d3GetGroupStatement(const D3Group* group);
D3StringList* d3GetGroupStrings(const D3Group* group);
// Appends to the slot-1 string list, creating it when the slot is empty. 0 when the slot holds
// something else.
int d3AppendGroupString(D3Group* group, const std::string& text);
// Set the group-wide material or texture; the number must be below the registry's count (0 clears),
// else 0 is returned and nothing changes.
int d3SetGroupMaterial(D3Group* group, int material);
int d3SetGroupTexture(D3Group* group, int texture);

// ---------------------------------------------------------------------------------------------------
// Links (link matrices: geometry/transform.h)

// The longest path of (link, group) pairs from a root down to a group, the root's pair included.
// Links that would make a longer path are refused, so every walk over the graph stays this shallow.
inline constexpr int D3_MAX_PATH_PAIRS = 100;

// A new link with the identity matrix, at the end of the parent's children and the child's parents.
// Refused (null, nothing changed, a message shown) when a group is missing, when parent and child are
// the same, when the child is above the parent (a cycle), and when some path from a root would get
// longer than D3_MAX_PATH_PAIRS pairs.
D3Link* d3CreateLink(D3Group* parent, D3Group* child);
// The link leads to `child` from now on, keeping its parent, matrix, serial and place among the
// parent's children. Refused as d3CreateLink refuses (0, nothing changed, a message shown); 0 without a
// message for a link not in the model.
int d3SetLinkChild(D3Link* link, D3Group* child);
// Unlinks and frees; 0 when the link is not in the model (also for a handle of a deleted link).
int d3DeleteLink(D3Link* link);

// ---------------------------------------------------------------------------------------------------
// Faces

void d3InitFace(D3FaceRecord& face);
void d3InitVertex(D3Point* points, int n);
// Copies the face record with its points into the group, at the head of its faces, and widens the
// bounding box. Returns the group's copy, or null for a null group.
D3Face* d3AddFace(D3Group* group, const D3FaceRecord& face);
// The same taking the record's storage instead of copying it.
D3Face* d3AddFace(D3Group* group, D3FaceRecord&& face);
// The same with the points given apart from the record (the record's own points are ignored).
D3Face* d3AddFace(D3Group* group, const D3FaceRecord& face, std::span<const D3Point> points);
// As d3AddFace, then marks the copy concave.
D3Face* d3AddConcaveFace(D3Group* group, const D3FaceRecord& face);
D3Face* d3AddConcaveFace(D3Group* group, const D3FaceRecord& face, std::span<const D3Point> points);
// Frees the face and recomputes the bounding box; 0 when the face is not in the group.
int d3RemoveFace(D3Group* group, const D3Face* face);
// Takes out those of the faces that are in the group, in one walk of its list, and recomputes the box
// once: many faces of a large group go in linear time. As d3RemoveFace, an open change log keeps them
// for undo, else they are freed. The count taken out.
int d3RemoveFaces(D3Group* group, std::span<const D3Face* const> faces);
// Frees every face; the box becomes zeros. 0 for a null group.
int d3RemoveAllFaces(D3Group* group);
// The face's points and their count (null and 0 for a null face).
const D3Point* d3GetFaceVertex(const D3Face* face, int* count);
// Recomputes a group's bounding box from all its faces.
void d3RecomputeGroupBox(D3Group* group);

// ---------------------------------------------------------------------------------------------------
// Deletion

// Deletes every link in which the group is the child; then, when it still has children, keeps it as a
// root; else removes it from the table (the last slot moves into its slot) and frees it. 1, or 0 for
// a group that is not in the model (also for a handle of a deleted group).
int d3DeleteGroup(D3Group* group);
// Deletes all children (each with d3DeleteGroupAll, removing it from its other parents too), then the
// group.
int d3DeleteGroupAll(D3Group* group);
// Deletes the children that have no other parent (recursively) and only the links to shared ones,
// then the group.
int d3DeleteGroupUnshared(D3Group* group);
// As d3DeleteGroupAll, but every removed group leaves a hole in its slot, so that slot numbers held
// during an iteration stay valid.
int d3MarkDeleteGroupAll(D3Group* group);
// Removes the groups below `group` (and the group itself) that have a parent but neither children
// nor faces; warns about those found inside a file group. Returns the number removed.
int DeleteGhosts(D3Group* group);

// ---------------------------------------------------------------------------------------------------
// Registries. Entry 0 of each is its placeholder; accessors accept only 1 to count-1.

// The number of the entry with that name (exact match, from 1 on), or of a new entry without data.
int d3RegisterMaterial(const std::string& name);
int d3RegisterTexture(const std::string& name);
// Frees the previous record (warning when it still carries a texture) and stores the new one; null
// clears. 0 for a number out of range.
int d3SetMaterialData(int material, std::unique_ptr<D3Material> data);
// Both numbers must be in range; texture 0 detaches the texture.
int d3SetMaterialTexture(int material, int texture);
// Stores a reference to an image owned by the data store; null clears.
int d3SetTextureData(int texture, RgbaImage* image);
const char* d3GetMaterialName(int material);
D3Material* d3GetMaterialData(int material);
int d3GetMaterialTexture(int material);
const char* d3GetTextureName(int texture);
RgbaImage* d3GetTextureData(int texture);
int d3GetMaterialCount();
int d3GetTextureCount();

// ---------------------------------------------------------------------------------------------------
// Changes

// A number that grows whenever something that is drawn changes through the functions above: faces
// added or removed, group materials and textures, registry records and images. Caches of drawn
// geometry keep the number they were made at. Code that edits a face's record or points in place, or
// the pixels of a registered texture image, calls d3NoteModelChange afterwards. Link matrices are not
// counted: they are read anew on every walk.
std::uint64_t d3GetModelRevision();
void d3NoteModelChange();
