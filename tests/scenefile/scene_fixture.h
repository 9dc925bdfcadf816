#pragma once
// The statement fixture with the scene model started as the program starts it, a master collection
// in the scratch directory and a small catalogue for the scene model's messages.

#include "reader_fixture.h"

#include "scene/scene.h"
#include "scenefile/scene_file.h"
#include "scenefile/writer.h"

struct SceneStatementTest : StatementTest {
    void SetUp() override {
        StatementTest::SetUp();
        dir.mkdir("odb/image/sgi");
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                     "\nTEMP_PATH=temp\nFILE_PATH_MASTER_DB=odb\n"));
        z3LoadMessageText("E 1326 報告:%s\nE 3334 保存不可\nW 3397 光源は%d個まで\n");
        s3Initialize();
        i3RegisterLoaders();
        dbSetDB(3); // the master collection, as after start-up
        geometryFile("box.geo", std::string("BOX=GROUP();") + kSquare + "GROUP_FACE(BOX,F);");
    }
    void TearDown() override {
        s3Initialize();
        s3SetImageLoader(nullptr);
        dbSetLoaders({});
        StatementTest::TearDown();
    }
    template <typename T> T* named(int kind, const std::string& name) {
        const int e = ctx.symbols.find(kind, name);
        return e >= 0 ? ctx.symbols.sceneObject<T>(e) : nullptr;
    }
};
