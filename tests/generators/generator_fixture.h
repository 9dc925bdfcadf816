#pragma once
// A small data store whose generator programs are the real ones (and a SWEEP1 and SWEEP2 that note
// their arguments and write a triangle), a catalogue with the messages of the shape windows, and a
// draw area showing one root group.

#include "env/config/message_catalogue.h"
#include "env/store/module.h"
#include "generators/module.h"
#include "geometry/model.h"
#include "geometry/module.h"
#include "platform/lifecycle.h"
#include "render/drawarea.h"
#include "render/module.h"
#include "scenefile/generators.h"
#include "scenefile/module.h"
#include "scenefile/reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct GeneratorStoreTest : ::testing::Test {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    D3Group* root = nullptr;

    void SetUp() override {
        for (const char* d : {"temp", "bin", "ext", "odb/geometry", "odb/scene"})
            dir.mkdir(d);
        // The environment file names every directory relative to HOME_PATH, so the whole store
        // lives under the temporary directory; SEGS and SPHERE give the generators their segment
        // counts.
        clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                     "\nTEMP_PATH=temp\nBIN_PATH=bin\nEXTERNAL_PATH=ext\n"
                                                     "FILE_PATH_MASTER_GEOMETRY=odb/geometry\n"
                                                     "FILE_PATH_MASTER_SCENE=odb/scene\nSEGS=8\nSPHERE=4 8\n"));
        clean.chdir(dir.path());
        d3RegisterModule();
        dbRegisterModule();
        i3RegisterModule();
        g3RegisterModule();
        generatorsRegisterModule();
        // Every module is registered first and then reset, so the reset reaches them all and later
        // reads see the environment set above.
        lifecycle::resetAllModules();
        z3LoadMessageText("E 1306 処理に失敗しました。%s\nE 1326 報告:%s\nE 3008 ファイル(%s)を開けません。\n"
                          "W 3014 必要な指定がありません。\nW 3304 その名称のグループは既にあります。\n"
                          "W 3316 グループ名を入力して下さい。\nW 3318 上面の半径\nW 3319 半径\nW 3320 下面\n"
                          "W 3321 上面\nW 3322 角の数\nW 3339 グループ名がありません。\n"
                          "W 3340 グループ名が空白だけです。\nW 5335 頂点数\nW 5336 最大頂点数は%dです。\n"
                          "W 5337 線には2点以上\n");
        // Symbolic links rather than copies, so the solid tests run the real generator programs;
        // only their names are made in ext.
        for (const char* name : {"CUBE", "SPHERE", "CYLINDER", "CONE", "FLATCYLI", "FLATCONE"})
            ::symlink((std::string(VISTRA_EXTERNAL_DIR) + "/" + name).c_str(), dir.file(std::string("ext/") + name).c_str());
        // Stand-ins for the sweep programs: they note their arguments and write one triangle.
        for (const char* name : {"SWEEP1", "SWEEP2"}) {
            // The script saves its arguments one per line in NAME.args, which SweepTest reads back
            // from temp. It finds its last argument by looping to the end, and writes a one-face
            // group into that file.
            const std::string path = dir.write(std::string("ext/") + name,
                                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + std::string(name) +
                                                   ".args\nfor last; do :; done\n"
                                                   "printf 'C1=COORD(0,0,0);C2=COORD(1,0,0);C3=COORD(0,1,0);"
                                                   "P1=VERTEX(C1);P2=VERTEX(C2);P3=VERTEX(C3);"
                                                   "F=FACE(P1,P2,P3);G=GROUP(s);GROUP_FACE(G,F);' > \"$last\"\nexit 1\n");
            ::chmod(path.c_str(), 0755);
        }
        // The shipped table is kept whole, and the two sweep entries are added so the reader
        // accepts SWEEP1 and SWEEP2 with two file arguments.
        dir.write("bin/EXT.TAB", testing_support::readWhole(VISTRA_DATA_DIR "/orven/bin/EXT.TAB") +
                                     "EXT(SWEEP1, FILE, FILE);\nEXT(SWEEP2, FILE, FILE);\n");
        i3ResetGenerators();
        g3CreateDrawarea();
        // After this step, root is the only group shown. Tests compare its children and
        // d3CountGroups against this starting point.
        root = d3CreateGroup("ROOT", D3_GROUP_ORDINARY, "unknown");
        D3Group* groups[] = {root};
        g3SetGroups(groups);
    }
    void TearDown() override { lifecycle::resetAllModules(); }

    bool shown(int number) const {
        // A message counts as shown when its number appears in parentheses in a box caption, for
        // example "(3340)".
        const std::string tag = "(" + std::to_string(number) + ")";
        for (const auto& box : clean.ui.boxes)
            if (box.caption.find(tag) != std::string::npos) return true;
        return false;
    }
    std::string boxTexts() const {
        std::string all;
        for (const auto& box : clean.ui.boxes)
            all += box.caption + ": " + box.text + "\n";
        return all;
    }
    // The children of the root, by name.
    D3Group* childOfRoot(const std::string& name) const {
        for (const auto& link : root->children)
            if (link->child->name == name) return link->child;
        return nullptr;
    }
    // The extent of every face below a group (placed by the links below it only as far as they are
    // identities, which is what the creations make).
    struct Extent {
        // Each bound starts beyond any real coordinate, so the first point sets it. A group with
        // no faces keeps xmin above xmax.
        double xmin = 1e300, ymin = 1e300, zmin = 1e300, xmax = -1e300, ymax = -1e300, zmax = -1e300;
    };
    static Extent extentBelow(D3Group* group) {
        Extent e;
        d3ForEachGroupBelow(group, [&](D3Group* g) {
            for (const D3Face& f : g->faces)
                for (const D3Point& p : f.points) {
                    e.xmin = std::min(e.xmin, p.x), e.ymin = std::min(e.ymin, p.y), e.zmin = std::min(e.zmin, p.z);
                    e.xmax = std::max(e.xmax, p.x), e.ymax = std::max(e.ymax, p.y), e.zmax = std::max(e.zmax, p.z);
                }
            return 1;
        });
        return e;
    }
};
