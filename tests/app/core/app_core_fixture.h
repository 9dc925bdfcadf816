/*
 * Gives app-core tests a fixture that loads a message catalogue and resets the model and file
 * groups around each test. It also offers helpers to build groups and faces and to check boxes and
 * matrices. shown finds a catalogue message by its number in parentheses in a box caption.
 */
#pragma once
// A clean geometry model for each test, with boxes recorded and a small catalogue for the numbered
// messages and questions of the editing windows.

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "scenefile/geometry_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

struct AppCoreTest : ::testing::Test {
    testing_support::CleanState clean;

    void SetUp() override {
        // Each catalogue line is a severity letter, the message number and its text, with %s
        // taking an argument. These are the only numbers the tests can rely on.
        z3LoadMessageText("E 1326 報告:%s\n"
                          "E 1338 中間グループを作れません\n"
                          "E 1339 中間グループへのリンクを作れません\n"
                          "E 1340 サミットのリンクが見つかりません\n"
                          "E 1364 ファイルを作れません\n"
                          "E 1414 カラーファイルを開けません\n"
                          "E 1415 カラーファイルではありません\n"
                          "E 1416 色の値が足りません\n"
                          "E 1417 カラーファイルが空です\n"
                          "W 3014 対象がありません\n"
                          "I 3300 グループを選択してください\n"
                          "W 3301 地面の属性はありません\n"
                          "W 3348 選択されていません\n"
                          "I 5312 中止しました\n"
                          "I 5313 %sを挿入しました\n"
                          "I 5314 挿入せずに続けます\n"
                          "C 7300 ルートグループを動かしますか\n"
                          "C 7309 中間グループを挿入しますか\n");
        d3Initialize();
        i3ResetFileGroups();
    }
    void TearDown() override {
        // TearDown undoes the resets in the reverse order of SetUp.
        i3ResetFileGroups();
        d3Initialize();
    }

    // Whether catalogue message `number` was shown (its caption carries the number).
    bool shown(int number) const {
        // Searching for '(1364)' rather than '1364' keeps a number inside other text from
        // matching.
        const std::string tag = "(" + std::to_string(number) + ")";
        for (const auto& box : clean.ui.boxes)
            if (box.caption.find(tag) != std::string::npos) return true;
        return false;
    }
    int boxCount() const { return static_cast<int>(clean.ui.boxes.size()); }

    static D3Group* group(const std::string& name, int type = D3_GROUP_ORDINARY) {
        return d3CreateGroup(name, type, "unknown");
    }
    // A triangle with the given colour; flags as given.
    static D3Face* triangle(D3Group* g, std::array<float, 4> colour = {0.5f, 0.5f, 0.5f, 1.0f},
                            std::uint32_t flags = 0) {
        // Only x of point 1 and y of point 2 are set; all other coordinates keep the record's
        // defaults.
        D3FaceRecord rec;
        rec.points.resize(3);
        rec.points[1].x = 1;
        rec.points[2].y = 1;
        rec.color = colour;
        rec.flags = flags;
        return d3AddFace(g, rec);
    }
};

// Compares all 16 elements within the tolerance and names the element that fails.
inline void expectMatrixNear(const D3Matrix& a, const D3Matrix& b, double tolerance = 1e-9) {
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}
