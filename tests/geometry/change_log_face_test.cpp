// The change log over faces: faces made, removed and reshaped while a log is open are taken back and
// done again as the very records, in their places in the group's list, with the group's box, and
// without making the older logs of the history unusable.
#include "geometry/change_log.h"

#include "geometry_fixture.h"

#include <functional>
#include <tuple>

namespace {

// Everything undo must put back, compared exactly: per live group its box and its faces in list order,
// each by address with its points and record.
struct FaceState {
    const D3Face* address;
    std::vector<std::tuple<double, double, double, std::uint32_t>> points;
    std::array<float, 3> normal;
    int material, shape;
    bool operator==(const FaceState&) const = default;
};
struct GroupState {
    const D3Group* group;
    std::string name;
    std::array<double, 6> box;
    bool boxValid;
    int size;
    std::vector<FaceState> faces;
    bool operator==(const GroupState&) const = default;
};

std::vector<GroupState> snapshot() {
    std::vector<GroupState> out;
    for (const D3Group* g : liveGroups()) {
        GroupState s{g, g->name, {g->box.xmin, g->box.xmax, g->box.ymin, g->box.ymax, g->box.zmin, g->box.zmax},
                     g->box.valid, g->faces.size(), {}};
        for (const D3Face& f : g->faces) {
            FaceState fs{&f, {}, f.normal, f.material, f.shape};
            for (const D3Point& p : f.points)
                fs.points.emplace_back(p.x, p.y, p.z, p.flags);
            s.faces.push_back(std::move(fs));
        }
        out.push_back(std::move(s));
    }
    return out;
}

struct FaceLog : GeometryTest {
    D3Group* root = nullptr;
    D3Group* slab = nullptr;  // five faces, material 1 (oldest, last in the list) to 5 (newest, first)
    D3Group* other = nullptr; // one face, material 9
    D3Link* link = nullptr;

    FaceLog() {
        root = d3CreateGroup("root", 0, "unknown");
        slab = d3CreateGroup("slab", 0, "unknown");
        other = d3CreateGroup("other", 0, "unknown");
        link = d3CreateLink(root, slab);
        d3CreateLink(root, other);
        for (int m = 1; m <= 5; ++m)
            d3AddFace(slab, triangleAt(m, m));
        d3AddFace(other, triangleAt(20, 9));
    }
    // A triangle at x = `at`; face 1 holds the box's lowest corner, face 5 its highest.
    static D3FaceRecord triangleAt(double at, int material) {
        return faceWith({{at, 0, 0}, {at + 1, 0, 0}, {at, 1, at}}, material);
    }
    // The slab's face of that material.
    D3Face* face(int material) const {
        for (D3Face& f : slab->faces)
            if (f.material == material) return &f;
        return nullptr;
    }
};

struct Change {
    const char* name; // the test's name
    std::function<void(FaceLog&)> run;
};

const Change kChanges[] = {
    {"AFaceAdded", [](FaceLog& t) { d3AddFace(t.slab, FaceLog::triangleAt(-3, 6)); }},
    {"TheFirstFaceRemoved", [](FaceLog& t) { ASSERT_EQ(d3RemoveFace(t.slab, t.face(5)), 1); }},
    {"AMiddleFaceRemoved", [](FaceLog& t) { ASSERT_EQ(d3RemoveFace(t.slab, t.face(3)), 1); }},
    {"TheLastFaceRemoved", [](FaceLog& t) { ASSERT_EQ(d3RemoveFace(t.slab, t.face(1)), 1); }},
    {"FacesRemovedAndAddedInOneLog",
     [](FaceLog& t) {
         ASSERT_EQ(d3RemoveFace(t.slab, t.face(3)), 1);
         D3Face* added = d3AddFace(t.slab, FaceLog::triangleAt(2.5, 7));
         d3AddFace(t.slab, FaceLog::triangleAt(-1, 8));
         ASSERT_EQ(d3RemoveFace(t.slab, t.face(4)), 1);
         ASSERT_EQ(d3RemoveFace(t.slab, added), 1);
         ASSERT_EQ(d3RemoveFace(t.slab, t.face(1)), 1);
         ASSERT_EQ(d3RemoveFace(t.slab, t.face(2)), 1);
     }},
    {"AFaceMovedToAnotherGroup",
     [](FaceLog& t) {
         D3Face* f = t.face(2);
         d3AddFace(t.other, static_cast<const D3FaceRecord&>(*f));
         ASSERT_EQ(d3RemoveFace(t.slab, f), 1);
     }},
    {"EveryFaceRemoved", [](FaceLog& t) { ASSERT_EQ(d3RemoveAllFaces(t.slab), 1); }},
    {"EveryFaceRemovedThenOneAdded",
     [](FaceLog& t) {
         ASSERT_EQ(d3RemoveAllFaces(t.slab), 1);
         d3AddFace(t.slab, FaceLog::triangleAt(0, 6));
     }},
    {"AFacesPointsReversed",
     [](FaceLog& t) {
         D3Face* f = t.face(3);
         d3NoteFacePoints(t.slab, f);
         std::reverse(f->points.begin(), f->points.end());
         d3ComputeFaceNormal(*f);
     }},
    {"APointMovedBeyondTheBoxThenTheLookChanged",
     [](FaceLog& t) {
         D3Face* f = t.face(4);
         d3NoteFacePoints(t.slab, f);
         f->points[0].z = 50;
         d3NoteFaceLook(f);
         f->material = 11;
         d3RecomputeGroupBox(t.slab);
     }},
    {"APointDroppedThenTheFaceRemoved",
     [](FaceLog& t) {
         D3Face* f = t.face(2);
         d3NoteFacePoints(t.slab, f);
         f->points.pop_back();
         ASSERT_EQ(d3RemoveFace(t.slab, f), 1);
     }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

struct FaceChange : FaceLog, testing::WithParamInterface<Change> {};

TEST_P(FaceChange, IsUndoneAndRedoneAsTheVeryRecordsInTheirPlacesAndOlderLogsStayGood) {
    const Change& change = GetParam();
    // An older step, made before: it must still undo after the face change was undone.
    d3BeginChangeLog();
    D3Matrix moved = d3MatrixIdentity();
    moved[12] = 4;
    d3SetLinkMatrix(link, moved, D3_POST);
    std::unique_ptr<D3ChangeLog> older = d3EndChangeLog();
    ASSERT_TRUE(older);

    const auto before = snapshot();
    d3BeginChangeLog();
    change.run(*this);
    std::unique_ptr<D3ChangeLog> log = d3EndChangeLog();
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->empty());
    const auto after = snapshot();
    ASSERT_NE(after, before);

    ASSERT_TRUE(log->undo());
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(log->redo());
    EXPECT_EQ(snapshot(), after);
    ASSERT_TRUE(log->undo());
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(older->replayable());
    ASSERT_TRUE(older->undo());
    EXPECT_EQ(link->matrix[12], 0);
    ASSERT_TRUE(older->redo());
    ASSERT_TRUE(log->redo());
    EXPECT_EQ(snapshot(), after);
}

INSTANTIATE_TEST_SUITE_P(Changes, FaceChange, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// The box after removals is the box of the faces left: it shrinks when a face that held its edge goes.
TEST_F(FaceLog, TheBoxFollowsTheFacesLeftAfterRemovals) {
    const D3Box full = slab->box;
    EXPECT_EQ(full.xmax, 6);
    EXPECT_EQ(full.zmax, 5);
    ASSERT_EQ(d3RemoveFace(slab, face(3)), 1);
    EXPECT_EQ(slab->box.xmax, full.xmax);
    EXPECT_EQ(slab->box.xmin, full.xmin);
    ASSERT_EQ(d3RemoveFace(slab, face(5)), 1);
    EXPECT_EQ(slab->box.xmax, 5);
    EXPECT_EQ(slab->box.zmax, 4);
    ASSERT_EQ(d3RemoveFace(slab, face(1)), 1);
    EXPECT_EQ(slab->box.xmin, 2);
    EXPECT_EQ(slab->box.zmin, 0);

    // A flat row of squares: every face reaches the lowest and highest z, the end ones the x edges.
    D3Group* flat = d3CreateGroup("flat", 0, "unknown");
    std::vector<D3Face*> squares;
    for (int i = 0; i < 4; ++i)
        squares.push_back(d3AddFace(flat, faceWith({{i + 0., 0, 2}, {i + 1., 0, 2}, {i + 1., 1, 2}, {i + 0., 1, 2}})));
    ASSERT_EQ(d3RemoveFace(flat, squares[1]), 1);
    EXPECT_EQ(flat->box.xmin, 0);
    EXPECT_EQ(flat->box.xmax, 4);
    EXPECT_EQ(flat->box.zmin, 2);
    ASSERT_EQ(d3RemoveFace(flat, squares[3]), 1);
    EXPECT_EQ(flat->box.xmax, 3);
    ASSERT_EQ(d3RemoveFace(flat, squares[0]), 1);
    EXPECT_EQ(flat->box.xmin, 2);
    ASSERT_EQ(d3RemoveFace(flat, squares[2]), 1);
    EXPECT_FALSE(flat->box.valid);
    EXPECT_EQ(flat->box.xmax, 0);
}

TEST_F(FaceLog, AFaceRemovedAndItsGroupDeletedLaterAreUndoneInOrder) {
    const auto start = snapshot();
    D3Face* removed = face(3);
    d3BeginChangeLog();
    ASSERT_EQ(d3RemoveFace(slab, removed), 1);
    std::unique_ptr<D3ChangeLog> removal = d3EndChangeLog();
    const auto afterRemoval = snapshot();

    d3BeginChangeLog();
    ASSERT_EQ(d3DeleteGroupAll(slab), 1);
    std::unique_ptr<D3ChangeLog> deletion = d3EndChangeLog();
    ASSERT_TRUE(removal && deletion);
    EXPECT_EQ(d3FindGroup("slab"), nullptr);

    ASSERT_TRUE(deletion->undo());
    EXPECT_EQ(snapshot(), afterRemoval);
    ASSERT_TRUE(removal->undo());
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(face(3), removed);
    ASSERT_TRUE(removal->redo());
    ASSERT_TRUE(deletion->redo());
    EXPECT_EQ(d3FindGroup("slab"), nullptr);
    ASSERT_TRUE(deletion->undo());
    ASSERT_TRUE(removal->undo());
    EXPECT_EQ(snapshot(), start);
}

// A face removed with no log open is gone for good: older logs may hold it and must not be replayed.
// With a log open the older logs stay good.
TEST_F(FaceLog, OnlyAFaceRemovedOutsideEveryLogMakesOlderLogsUnreplayable) {
    d3BeginChangeLog();
    d3AddFace(slab, triangleAt(7, 6));
    std::unique_ptr<D3ChangeLog> older = d3EndChangeLog();
    d3BeginChangeLog();
    ASSERT_EQ(d3RemoveFace(slab, face(6)), 1);
    ASSERT_EQ(d3RemoveAllFaces(other), 1);
    std::unique_ptr<D3ChangeLog> removal = d3EndChangeLog();
    EXPECT_TRUE(older->replayable());
    EXPECT_TRUE(removal->replayable());
    ASSERT_TRUE(removal->undo());
    ASSERT_TRUE(older->undo());
    ASSERT_TRUE(older->redo());

    ASSERT_EQ(d3RemoveFace(slab, face(6)), 1);
    EXPECT_FALSE(older->replayable());
    EXPECT_FALSE(older->undo());
}

// In a group made while the log is open the faces come and go with the group: a face removed there
// is freed at once (no note of it may be read later) and the group comes back as it was left.
TEST_F(FaceLog, FacesOfAGroupMadeInTheLogGoWithTheGroup) {
    d3BeginChangeLog();
    D3Group* made = d3CreateGroup("made", 0, "unknown");
    d3CreateLink(root, made);
    for (int m = 1; m <= 3; ++m)
        d3AddFace(made, triangleAt(m, m));
    D3Face* gone = made->faces.front()->next();
    d3NoteFaceLook(gone);
    gone->material = 7;
    d3NoteFacePoints(made, gone);
    ASSERT_EQ(d3RemoveFace(made, gone), 1);
    std::unique_ptr<D3ChangeLog> log = d3EndChangeLog();
    ASSERT_TRUE(log);
    const auto after = snapshot();
    ASSERT_TRUE(log->undo());
    EXPECT_EQ(d3FindGroup("made"), nullptr);
    ASSERT_TRUE(log->redo());
    EXPECT_EQ(snapshot(), after);
    ASSERT_EQ(made->faces.size(), 2);
}

// What the log holds is counted: a face taken out with its points, a face made (kept once undone), and
// both records of a reshaped face.
TEST_F(FaceLog, TheLogCountsTheFacesItKeeps) {
    D3FaceRecord big;
    big.points.resize(1000);
    for (std::size_t i = 0; i < big.points.size(); ++i)
        big.points[i].x = static_cast<double>(i);
    const std::size_t pointBytes = big.points.size() * sizeof(D3Point);

    d3BeginChangeLog();
    D3Face* added = d3AddFace(slab, big);
    std::unique_ptr<D3ChangeLog> made = d3EndChangeLog();
    d3BeginChangeLog();
    d3NoteFacePoints(slab, added);
    std::reverse(added->points.begin(), added->points.end());
    std::unique_ptr<D3ChangeLog> reshaped = d3EndChangeLog();
    d3BeginChangeLog();
    ASSERT_EQ(d3RemoveFace(slab, added), 1);
    std::unique_ptr<D3ChangeLog> removed = d3EndChangeLog();
    d3BeginChangeLog();
    d3AddFace(slab, triangleAt(0, 6));
    std::unique_ptr<D3ChangeLog> small = d3EndChangeLog();
    ASSERT_TRUE(made && reshaped && removed && small);

    EXPECT_GE(made->bytes(), pointBytes);
    EXPECT_GE(removed->bytes(), pointBytes);
    EXPECT_GE(reshaped->bytes(), 2 * pointBytes);
    EXPECT_LT(small->bytes(), pointBytes / 2);
}

} // namespace
