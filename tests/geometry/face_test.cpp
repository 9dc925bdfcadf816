/*
 * Checks how a group stores its faces. Added faces are copies placed at the front of the group's
 * face list, removals keep the rest in order, and the group's bounding box follows the points of
 * the faces it holds. Faces come from the fixture's faceWith, with distinct material numbers, and
 * materialsOf reads them back in stored order. Group copies, concave faces, the record and point
 * initialisers, and freeing a very long face list are covered too.
 */
#include "geometry/model.h"

#include "geometry_fixture.h"

using Faces = GeometryTest;

namespace {

// Collects each face's material in the order the group's list holds them, which is newest first.
std::vector<int> materialsOf(const D3Group* g) {
    std::vector<int> out;
    for (const D3Face& f : g->faces)
        out.push_back(f.material);
    return out;
}

} // namespace

TEST_F(Faces, FacesComeOutNewestFirstAndACopyListsThemOldestFirst) {
    D3Group* g = d3CreateGroup("g", D3_GROUP_FILE, "g.geo");
    d3SetGroupMaterial(g, d3RegisterMaterial("m"));
    for (int m = 1; m <= 3; ++m)
        d3AddFace(g, faceWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, m));
    // Faces added with materials 1, 2 and 3 are stored as 3, 2, 1.
    EXPECT_EQ(materialsOf(g), (std::vector<int>{3, 2, 1}));
    std::vector<int> walked;
    for (D3Face* f = d3FirstFace(g); f; f = d3NextFace(f))
        walked.push_back(f->material);
    EXPECT_EQ(walked, (std::vector<int>{3, 2, 1}));

    D3Link* link = d3CreateLink(d3CreateGroup("parent", 0, "unknown"), g);
    ASSERT_NE(link, nullptr);
    // The copy takes name, type, source and material but not g's parent link, gets its own slot,
    // and lists its faces oldest first, the reverse of g.
    D3Group* copy = d3CopyGroup(g);
    EXPECT_EQ(materialsOf(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy->name, "g");
    EXPECT_EQ(copy->type, D3_GROUP_FILE);
    EXPECT_EQ(copy->source, "g.geo");
    EXPECT_EQ(copy->material, g->material);
    EXPECT_EQ(copy->parentCount(), 0);
    EXPECT_NE(copy->index, g->index);
    // The copy's faces are records of its own, not shared with g.
    EXPECT_NE(copy->faces.front(), g->faces.front());
    EXPECT_EQ(d3CopyGroup(nullptr), nullptr);
}

TEST_F(Faces, AddedFaceIsAnIndependentCopy) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3FaceRecord record = faceWith({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4);
    record.flags = D3_FACE_COLOR;
    record.color = {0.5f, 0.25f, 1, 1};
    D3Face* added = d3AddFace(g, record);
    // Changing the record after adding it leaves the added face unchanged, because the group holds
    // its own copy.
    record.points[0].x = 99;
    record.material = 7;
    EXPECT_EQ(added->points[0].x, 0);
    EXPECT_EQ(added->material, 4);
    EXPECT_EQ(added->flags, D3_FACE_COLOR);
    EXPECT_EQ(added->color[1], 0.25f);
    int count = 0;
    const D3Point* points = d3GetFaceVertex(added, &count);
    EXPECT_EQ(count, 4);
    // The returned pointer points into the face's own point storage, and the point count comes
    // back through count.
    EXPECT_EQ(points, added->points.data());
    EXPECT_EQ(d3AddFace(nullptr, record), nullptr);
}

TEST_F(Faces, PointsGivenApartReplaceTheRecordsOwn) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3FaceRecord record = faceWith({{5, 5, 5}}, 2);
    std::vector<D3Point> points(3);
    points[1].x = 1;
    points[2].y = 1;
    // The separate points replace the record's single point, giving three points and a box with
    // xmax 1, while the record's material is kept.
    D3Face* face = d3AddConcaveFace(g, record, points);
    EXPECT_EQ(face->count(), 3);
    EXPECT_EQ(face->material, 2);
    EXPECT_EQ(face->shape, D3_SHAPE_CONCAVE);
    EXPECT_EQ(g->box.xmax, 1);
    // Without separate points the call still makes a concave face.
    EXPECT_EQ(d3AddConcaveFace(g, record)->shape, D3_SHAPE_CONCAVE);
}

TEST_F(Faces, BoundingBoxStartsAtTheFirstPointAndIsRecomputedOnRemoval) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    // The first face sets the box to its own points: x 1..4, y 2..5, z 3..6.
    D3Face* first = d3AddFace(g, faceWith({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(g->box.valid);
    EXPECT_EQ(g->box.xmin, 1); // not widened from zero
    EXPECT_EQ(g->box.ymax, 5);
    // The face at (-1, 10, 0) widens the box; removing it shrinks the box back to the first face's
    // bounds.
    D3Face* second = d3AddFace(g, faceWith({{-1, 10, 0}}));
    EXPECT_EQ(g->box.xmin, -1);
    EXPECT_EQ(g->box.ymax, 10);
    EXPECT_EQ(g->box.zmin, 0);
    EXPECT_EQ(d3RemoveFace(g, second), 1);
    EXPECT_EQ(g->box.xmin, 1);
    EXPECT_EQ(g->box.ymax, 5);
    EXPECT_EQ(g->box.zmin, 3);
    EXPECT_EQ(g->faces.size(), 1);
    EXPECT_EQ(d3RemoveFace(g, first), 1);
    // With no faces left the box is invalid and its bounds return to zero.
    EXPECT_FALSE(g->box.valid);
    EXPECT_EQ(g->box.xmin, 0);
    EXPECT_EQ(g->box.zmax, 0);
}

TEST_F(Faces, RemovingAFaceOfAnotherGroupFails) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3Group* h = d3CreateGroup("h", 0, "unknown");
    d3AddFace(g, faceWith({{1, 1, 1}}, 1));
    D3Face* other = d3AddFace(h, faceWith({{7, 7, 7}}, 2));
    // A face owned by h is not removed from g, and neither group nor g's box changes.
    EXPECT_EQ(d3RemoveFace(g, other), 0);
    EXPECT_EQ(d3RemoveFace(g, nullptr), 0);
    EXPECT_EQ(g->faces.size(), 1);
    EXPECT_EQ(h->faces.size(), 1);
    EXPECT_EQ(g->box.xmax, 1);
}

TEST_F(Faces, RemovingAllFacesEmptiesTheBox) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    for (int i = 0; i < 5; ++i)
        d3AddFace(g, faceWith({{double(i), 1, 1}}));
    EXPECT_EQ(d3RemoveAllFaces(g), 1);
    EXPECT_TRUE(g->faces.empty());
    EXPECT_EQ(d3FirstFace(g), nullptr);
    EXPECT_FALSE(g->box.valid);
    EXPECT_EQ(g->box.xmax, 0);
    EXPECT_EQ(d3RemoveAllFaces(nullptr), 0);
}

TEST_F(Faces, RemovingAFaceInTheMiddleKeepsTheOrder) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    d3AddFace(g, faceWith({{0, 0, 0}}, 1));
    D3Face* middle = d3AddFace(g, faceWith({{0, 0, 0}}, 2));
    d3AddFace(g, faceWith({{0, 0, 0}}, 3));
    EXPECT_EQ(d3RemoveFace(g, middle), 1);
    // Stored as 3, 2, 1, removing the face with material 2 leaves 3 then 1.
    EXPECT_EQ(materialsOf(g), (std::vector<int>{3, 1}));
}

TEST_F(Faces, RemovingManyFacesAtOnceKeepsTheOthersInOrderAndShrinksTheBox) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3Group* h = d3CreateGroup("h", 0, "unknown");
    std::vector<D3Face*> made;
    for (int m = 1; m <= 6; ++m)
        made.push_back(d3AddFace(g, faceWith({{double(m), double(-m), 0}}, m)));
    D3Face* elsewhere = d3AddFace(h, faceWith({{9, 9, 9}}, 7));
    // The newest and the oldest (the box's ends), one between, a face of another group, a null and a
    // face named twice: only the group's own count, once each.
    const std::vector<const D3Face*> gone{made[5], made[0], made[2], elsewhere, nullptr, made[2]};
    // Only made[5], made[0] and made[2] belong to g, so the call returns 3. The faces left hold
    // (2,-2), (4,-4) and (5,-5), so the box becomes x 2..5 with ymin -5.
    EXPECT_EQ(d3RemoveFaces(g, gone), 3);
    EXPECT_EQ(materialsOf(g), (std::vector<int>{5, 4, 2}));
    EXPECT_EQ(g->faces.size(), 3);
    EXPECT_EQ(g->box.xmin, 2);
    EXPECT_EQ(g->box.xmax, 5);
    EXPECT_EQ(g->box.ymin, -5);
    EXPECT_EQ(h->faces.size(), 1);
    // An empty list or a null group removes nothing.
    EXPECT_EQ(d3RemoveFaces(g, std::vector<const D3Face*>{}), 0);
    EXPECT_EQ(d3RemoveFaces(nullptr, gone), 0);
    // Gathers the three remaining faces through d3FirstFace and d3NextFace so that one call
    // removes them all.
    const std::vector<const D3Face*> rest{d3FirstFace(g), d3NextFace(d3FirstFace(g)),
                                          d3NextFace(d3NextFace(d3FirstFace(g)))};
    EXPECT_EQ(d3RemoveFaces(g, rest), 3);
    EXPECT_TRUE(g->faces.empty());
    EXPECT_FALSE(g->box.valid);
}

TEST_F(Faces, InitialisersZeroRecordsAndPoints) {
    D3FaceRecord face = faceWith({{1, 2, 3}}, 5);
    face.shape = D3_SHAPE_POLYLINE;
    // d3InitFace clears the points and the material and resets the shape to convex.
    d3InitFace(face);
    EXPECT_EQ(face.count(), 0);
    EXPECT_EQ(face.material, 0);
    EXPECT_EQ(face.shape, D3_SHAPE_CONVEX);
    D3Point points[2];
    points[1].x = 3;
    points[1].flags = D3_POINT_SEAM;
    // d3InitVertex zeroes the coordinates and flags of each of the given points.
    d3InitVertex(points, 2);
    EXPECT_EQ(points[1].x, 0);
    EXPECT_EQ(points[1].flags, 0u);
}

TEST_F(Faces, ALongFaceListIsFreedWithoutRecursion) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3FaceRecord tri = faceWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Builds 200000 faces from one record; deleting the group has to free every one of them, which
    // a face-by-face recursive release would do at this depth.
    for (int i = 0; i < 200000; ++i)
        d3AddFace(g, tri);
    EXPECT_EQ(g->faces.size(), 200000);
    EXPECT_EQ(d3DeleteGroup(g), 1);
    EXPECT_EQ(d3CountGroups(), 0);
}
