/*
 * Tests deleteSelection on small group graphs built afresh for each case. It checks which groups
 * go, which stay, which file group becomes detached, and which numbered yes/no questions are asked
 * and in what order. Before each build, d3Initialize and i3ResetFileGroups empty the table.
 * modelOutline snapshots the table so that a refusal can be shown to change nothing. Without a
 * group selection the command removes the groups countGhostGroups counts, and those emptied by
 * that removal, after asking its own question.
 */
#include "delete_command.h"

#include "app/core/transform_edit.h"
#include "main_commands_fixture.h"

#include <functional>

namespace {

using DeleteCommand = MainCommandTest;

// The path through the first links from each group to the next.
D3Path pathOf(std::initializer_list<D3Group*> groups) {
    // Each entry pairs a group with the first link from the previous group to it. The first entry,
    // and any group not found below its predecessor, gets a null link.
    D3Path path;
    D3Group* parent = nullptr;
    for (D3Group* g : groups) {
        D3Link* link = nullptr;
        if (parent)
            for (const auto& l : parent->children)
                if (l->child == g) {
                    link = l.get();
                    break;
                }
        path.push_back({link, g});
        parent = g;
    }
    return path;
}

DeleteRequest groupSelection(std::initializer_list<D3Group*> groups) {
    DeleteRequest r;
    r.hasSelection = true;
    r.selectMode = SELECT_GROUP;
    r.path = pathOf(groups);
    // level indexes the last path entry, which is the selected group.
    r.level = static_cast<int>(r.path.size()) - 1;
    return r;
}

// Every group with its children, in table order: equal before and after means nothing was deleted.
std::string modelOutline() {
    // Each group gives "name(type):child,child,;", so a change of type, such as a file group
    // becoming detached, also changes the text.
    std::string text;
    d3ForEachGroup([&](D3Group* g) {
        text += g->name + "(" + std::to_string(g->type) + "):";
        for (const auto& link : g->children)
            text += link->child->name + ",";
        text += ";";
        return 1;
    });
    return text;
}

// Takes the number after the first '(' of each yes/no box's caption. Plain notices are skipped.
std::vector<int> questionsAsked(const testing_support::CleanState& clean) {
    std::vector<int> numbers;
    for (const auto& box : clean.ui.boxes)
        if (box.buttons == MbButtons::YesNo) {
            const auto open = box.caption.find('(');
            numbers.push_back(std::stoi(box.caption.substr(open + 1)));
        }
    return numbers;
}

// gone must be missing from the table after deletion and kept still present. detached must have
// become D3_GROUP_DETACHED. check runs extra assertions on the survivors.
struct Scenario {
    DeleteRequest request;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
    std::string detached; // the file group that no longer matches its file
    std::function<void()> check;
};

struct Case {
    const char* name;
    std::function<Scenario()> build;
    std::vector<int> questions; // asked in this order, each answered Yes
    std::string named;          // the group name the first question names ("" for none)
};

// Selecting the root removes its descendants but keeps the root itself, now empty, and asks 7304.
// The other cases delete from the top of the chain of single-child groups above the selection.
const Case kCases[] = {
    {"root keeps itself and loses its contents",
     [] {
         D3Group* root = AppCoreTest::group("root", D3_GROUP_FILE);
         D3Group* a = AppCoreTest::group("a");
         D3Group* b = AppCoreTest::group("b");
         d3CreateLink(root, a);
         d3CreateLink(root, b);
         d3CreateLink(a, AppCoreTest::group("a1"));
         AppCoreTest::triangle(b);
         return Scenario{groupSelection({root}), {"a", "b", "a1"}, {"root"}, "root", [root] {
                             EXPECT_EQ(root->childCount(), 0);
                         }};
     },
     {7304},
     ""},
    {"chain of single children goes as a whole below the root",
     [] {
         D3Group* root = AppCoreTest::group("root");
         D3Group* p = AppCoreTest::group("p");
         D3Group* q = AppCoreTest::group("q");
         D3Group* x = AppCoreTest::group("x");
         D3Group* other = AppCoreTest::group("other");
         d3CreateLink(root, p);
         d3CreateLink(root, other);
         d3CreateLink(p, q);
         d3CreateLink(q, x);
         AppCoreTest::triangle(x);
         root->type = D3_GROUP_FILE;
         // Going up from x, q and p each have one child, so deletion starts at p, the group the
         // question names. root has two children and stays.
         return Scenario{
             groupSelection({root, p, q, x}), {"p", "q", "x"}, {"root", "other"}, "root", nullptr};
     },
     {7305},
     "p"},
    {"chain stops at a group with other children",
     [] {
         D3Group* root = AppCoreTest::group("root");
         D3Group* p = AppCoreTest::group("p", D3_GROUP_FILE);
         D3Group* q = AppCoreTest::group("q");
         D3Group* x = AppCoreTest::group("x");
         d3CreateLink(root, p);
         d3CreateLink(p, q);
         d3CreateLink(p, AppCoreTest::group("sibling"));
         d3CreateLink(q, x);
         AppCoreTest::triangle(x);
         // p has a second child besides q, so the chain stops at q, and p, the file group, is
         // detached.
         return Scenario{groupSelection({root, p, q, x}), {"q", "x"}, {"root", "p", "sibling"}, "p", nullptr};
     },
     {7305},
     "q"},
    {"group in a shared subtree asks again",
     [] {
         D3Group* r1 = AppCoreTest::group("r1");
         D3Group* r2 = AppCoreTest::group("r2");
         D3Group* m = AppCoreTest::group("m", D3_GROUP_FILE);
         D3Group* h = AppCoreTest::group("h");
         d3CreateLink(r1, m);
         d3CreateLink(r2, m);
         d3CreateLink(m, h);
         d3CreateLink(m, AppCoreTest::group("k"));
         AppCoreTest::triangle(h);
         // m sits under both r1 and r2, so 7302 is asked after 7305. Only h goes, and m keeps k.
         return Scenario{groupSelection({r1, m, h}), {"h"}, {"r1", "r2", "m", "k"}, "m", [m] {
                             EXPECT_EQ(m->childCount(), 1);
                         }};
     },
     {7305, 7302},
     "h"},
    {"group placed twice loses only the selected placement",
     [] {
         D3Group* root = AppCoreTest::group("root");
         D3Group* a = AppCoreTest::group("a", D3_GROUP_FILE);
         D3Group* b = AppCoreTest::group("b");
         D3Group* s = AppCoreTest::group("s");
         d3CreateLink(root, a);
         d3CreateLink(root, b);
         d3CreateLink(a, s);
         d3CreateLink(b, s);
         AppCoreTest::triangle(s);
         // s also hangs under b, so only the link from a is cut. s survives with b as its only
         // parent.
         return Scenario{groupSelection({root, a, s}), {}, {"root", "a", "b", "s"}, "a", [a, b, s] {
                             EXPECT_EQ(a->childCount(), 0);
                             ASSERT_EQ(s->parentCount(), 1);
                             EXPECT_EQ(s->parents[0]->parent, b);
                         }};
     },
     {7306},
     "s"},
};

TEST_F(DeleteCommand, SelectedGroupIsDeletedByItsPlaceInTheGraph) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        d3Initialize();
        i3ResetFileGroups();
        clean.ui.clear();
        const Scenario s = c.build();
        const DeleteResult result = deleteSelection(s.request);
        EXPECT_EQ(result.outcome, DeleteOutcome::Deleted);
        EXPECT_TRUE(result.modelChanged);
        EXPECT_TRUE(result.clearSelection);
        EXPECT_EQ(questionsAsked(clean), c.questions);
        // The first box's text must name the chosen group in parentheses.
        if (!c.named.empty()) {
            EXPECT_NE(clean.ui.boxes[0].text.find("(" + c.named + ")"), std::string::npos);
        }
        for (const std::string& name : s.gone)
            EXPECT_EQ(d3FindGroup(name), nullptr) << name;
        for (const std::string& name : s.kept)
            EXPECT_NE(d3FindGroup(name), nullptr) << name;
        ASSERT_NE(d3FindGroup(s.detached), nullptr);
        EXPECT_EQ(d3FindGroup(s.detached)->type, D3_GROUP_DETACHED);
        if (s.check) s.check();
    }
}

TEST_F(DeleteCommand, OnlyAnExplicitYesDeletesAnything) {
    // For every refusal kind and every question position, the earlier questions get Yes and that
    // one gets the refusal. refused + 1 boxes must then appear, so no question follows a refusal
    // and the outline stays unchanged.
    for (MbAnswer refusal : {MbAnswer::No, MbAnswer::Cancel, MbAnswer::Closed}) {
        for (const Case& c : kCases) {
            // Each question of the case in turn gets the refusal, those before it Yes.
            for (std::size_t refused = 0; refused < c.questions.size(); ++refused) {
                SCOPED_TRACE(std::string(c.name) + " / " + answerName(refusal) + " to question " +
                             std::to_string(c.questions[refused]));
                d3Initialize();
                i3ResetFileGroups();
                clean.ui.clear();
                const Scenario s = c.build();
                const std::string before = modelOutline();
                for (std::size_t i = 0; i < refused; ++i)
                    clean.ui.queueAnswer(MbAnswer::Yes);
                clean.ui.queueAnswer(refusal);
                const DeleteResult result = deleteSelection(s.request);
                EXPECT_EQ(result.outcome, DeleteOutcome::Declined);
                EXPECT_FALSE(result.modelChanged);
                EXPECT_EQ(modelOutline(), before);
                EXPECT_EQ(boxCount(), static_cast<int>(refused) + 1);
            }
        }
    }
}

TEST_F(DeleteCommand, LayoutWindowAsksFirstAndARefusalEndsTheCommand) {
    D3Group* root = group("root");
    D3Group* a = group("a");
    d3CreateLink(root, a);
    triangle(a);
    DeleteRequest request = groupSelection({root, a});
    // With the layout window active, question 7312 comes before the usual ones, and closing that
    // box counts as a refusal.
    request.layoutWindowActive = true;
    const std::string before = modelOutline();
    clean.ui.queueAnswer(MbAnswer::Closed);
    EXPECT_EQ(deleteSelection(request).outcome, DeleteOutcome::Declined);
    EXPECT_EQ(modelOutline(), before);
    EXPECT_EQ(questionsAsked(clean), std::vector<int>{7312});

    clean.ui.clear();
    // With no answers queued both questions are answered Yes, so 7312 and then 7305 are asked and
    // a is deleted.
    EXPECT_EQ(deleteSelection(request).outcome, DeleteOutcome::Deleted); // Yes to both
    EXPECT_EQ(questionsAsked(clean), (std::vector<int>{7312, 7305}));
    EXPECT_EQ(d3FindGroup("a"), nullptr);
}

TEST_F(DeleteCommand, WithoutAGroupSelectionEmptyGroupsAreCleanedUp) {
    D3Group* root = group("root");
    D3Group* a = group("a");
    D3Group* e = group("e");
    D3Group* other = group("other");
    d3CreateLink(root, a);
    triangle(a);
    d3CreateLink(a, group("g1"));
    d3CreateLink(a, e);
    d3CreateLink(e, group("g2")); // e becomes empty once g2 is gone
    d3CreateLink(other, group("g3"));
    // g1, g2 and g3 are counted at the start. e is not counted while it still holds g2.
    ASSERT_EQ(countGhostGroups(), 3);

    // A face selection does not choose a group to delete.
    DeleteRequest faces = groupSelection({root, a});
    faces.selectMode = SELECT_FACE;
    const DeleteResult result = deleteSelection(faces);
    EXPECT_EQ(result.outcome, DeleteOutcome::GhostsRemoved);
    // Four are removed because e is left empty once g2 goes. Question 7308 reports the 3 counted
    // beforehand, and notice 5303 reports the 4 removed.
    EXPECT_EQ(result.ghostsRemoved, 4);
    EXPECT_TRUE(result.modelChanged);
    EXPECT_EQ(questionsAsked(clean), std::vector<int>{7308});
    EXPECT_NE(textOf(7308).find("3個"), std::string::npos) << textOf(7308);
    EXPECT_NE(textOf(5303).find("4個"), std::string::npos) << textOf(5303);
    for (const char* name : {"g1", "g2", "g3", "e"})
        EXPECT_EQ(d3FindGroup(name), nullptr) << name;
    for (const char* name : {"root", "a", "other"})
        EXPECT_NE(d3FindGroup(name), nullptr) << name;
    EXPECT_EQ(countGhostGroups(), 0);
}

TEST_F(DeleteCommand, GhostCleanupAsksAndWithoutGhostsSaysNothingIsSelected) {
    D3Group* root = group("root");
    d3CreateLink(root, group("ghost"));
    for (MbAnswer refusal : {MbAnswer::No, MbAnswer::Cancel, MbAnswer::Closed}) {
        SCOPED_TRACE(answerName(refusal));
        clean.ui.clear();
        clean.ui.queueAnswer(refusal);
        // An empty request with a ghost present asks first. Any refusal keeps the ghost and shows
        // no 5303 report.
        EXPECT_EQ(deleteSelection({}).outcome, DeleteOutcome::Declined);
        EXPECT_NE(d3FindGroup("ghost"), nullptr);
        EXPECT_FALSE(shown(5303));
    }
    d3DeleteGroup(d3FindGroup("ghost"));
    clean.ui.clear();
    const DeleteResult result = deleteSelection({});
    // With no ghost left and no selection, nothing changes and a single notice with that exact
    // text is shown.
    EXPECT_EQ(result.outcome, DeleteOutcome::NothingToDo);
    EXPECT_FALSE(result.modelChanged);
    ASSERT_EQ(boxCount(), 1);
    EXPECT_EQ(clean.ui.boxes[0].text, "セレクトされていません");
}

} // namespace
