#pragma once
// The main window's commands work on the geometry model, the scene model and the current draw area:
// all three start empty, with one draw area current and the catalogue we ship, so that the texts and
// arguments of the messages are the real ones.

#include "app_core_fixture.h"

#include "env/store/datastore.h"
#include "platform/files.h"
#include "render/drawarea.h"
#include "scene/scene.h"

struct MainCommandTest : AppCoreTest {
    void SetUp() override {
        AppCoreTest::SetUp();
        const auto catalogue = platform::readFile(std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.txt");
        ASSERT_TRUE(catalogue);
        z3LoadMessageText(*catalogue);
        s3Initialize();
        dbReset();
        g3Initialize();
        ASSERT_EQ(g3CreateDrawarea(), 0);
        clean.ui.clear();
    }
    void TearDown() override {
        g3Initialize();
        s3SetImageLoader(nullptr);
        s3Initialize();
        dbSetLoaders({});
        dbReset();
        AppCoreTest::TearDown();
    }

    // The text of the first box of catalogue message `number`, or "".
    std::string textOf(int number) const {
        const std::string tag = "(" + std::to_string(number) + ")";
        for (const auto& box : clean.ui.boxes)
            if (box.caption.find(tag) != std::string::npos) return box.text;
        return "";
    }
};
