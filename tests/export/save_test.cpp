// The save command's dispatch by file name to the exporters.
#include "export_fixture.h"

#include "platform/paths.h"
#include "scenefile/writer.h"

struct SaveExport : ExportTest {
    void SetUp() override {
        ExportTest::SetUp();
        // Exporters are registered here because the fixture's TearDown clears them after each
        // test.
        RegisterExporters();
        ASSERT_EQ(run("A=GROUP();V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(0,1,0);P1=VERTEX(V1);P2=VERTEX(V2);"
                      "P3=VERTEX(V3);F=FACE(P1,P2,P3);GROUP_FACE(A,F);"),
                  1);
    }
};

TEST_F(SaveExport, NamesEndingInWrlOrDxfGoToTheExporters) {
    const std::vector<D3Group*> roots{group("A")};
    EXPECT_EQ(i3SaveFile(dir.file("a.wrl"), roots, 0), 1);
    // The extension is matched regardless of case, as b.DXF shows.
    EXPECT_EQ(i3SaveFile(dir.file("b.DXF"), roots, 0), 1);
    // rfind with position 0 tests only the start of the text.
    EXPECT_EQ(testing_support::readWhole(dir.file("a.wrl")).rfind("#VRML V2.0 utf8\n", 0), 0u);
    EXPECT_EQ(testing_support::readWhole(dir.file("b.DXF")).rfind("  0\nSECTION\n", 0), 0u);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(SaveExport, FailedExportIsReportedAndNotCountedAsSaved) {
    const std::vector<D3Group*> roots{group("A")};
    for (const char* name : {"none/a.wrl", "none/a.dxf"}) {
        state.ui.boxes.clear();
        const std::string path = dir.file(name);
        // The missing directory makes opening fail. The result is 0, and two boxes follow: the
        // write failure, then catalogue message 1326 naming the path.
        EXPECT_EQ(i3SaveFile(path, roots, 0), 0) << name;
        const std::vector<std::string> boxes = shownBoxes(state.ui);
        ASSERT_EQ(boxes.size(), 2u) << name;
        EXPECT_EQ(boxes[0], "Can't write open:" + path);
        EXPECT_NE(boxes[1].find("1326"), std::string::npos) << boxes[1];
        EXPECT_NE(boxes[1].find("Cannot Save File (" + path + ")"), std::string::npos) << boxes[1];
        EXPECT_FALSE(platform::isReadableFile(path));
    }
}

TEST_F(SaveExport, WithoutRegisteredExportersTheFormatsAreNotAvailable) {
    // Clearing the exporters that SetUp registered makes .wrl names unavailable, reported by a
    // single box naming VRML.
    i3SetExporters(nullptr, nullptr);
    EXPECT_EQ(i3SaveFile(dir.file("a.wrl"), {group("A")}, 0), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_NE(state.ui.boxes[0].text.find("VRML"), std::string::npos);
    EXPECT_FALSE(platform::isReadableFile(dir.file("a.wrl")));
}

TEST_F(SaveExport, NoGroupsAreNeverSavedOverAnExistingFile) {
    // What is left of a document that could not be read: nothing, which must not replace the file.
    for (const char* name : {"old.geo", "old.wrl", "old.DXF"}) {
        state.ui.boxes.clear();
        const std::string path = dir.write(name, "precious\n");
        // Both an empty list and a list holding only null are refused when the file exists, each
        // call raising one box, so two in all.
        EXPECT_EQ(i3SaveFile(path, {}, 0), 0) << name;
        EXPECT_EQ(i3SaveFile(path, {nullptr}, 0), 0) << name;
        EXPECT_EQ(testing_support::readWhole(path), "precious\n") << name;
        ASSERT_EQ(state.ui.boxes.size(), 2u) << name;
        // The first box begins with the path.
        EXPECT_EQ(state.ui.boxes[0].text.rfind(path + " は書き換えていません", 0), 0u)
            << state.ui.boxes[0].text;
    }
    // A new file may well be empty: nothing is lost.
    state.ui.boxes.clear();
    // A file that did not exist is written even with no groups, without any box.
    EXPECT_EQ(i3SaveFile(dir.file("new.geo"), {}, 0), 1);
    EXPECT_TRUE(platform::isReadableFile(dir.file("new.geo")));
    EXPECT_TRUE(state.ui.boxes.empty());
}
