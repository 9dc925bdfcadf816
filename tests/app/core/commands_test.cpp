/*
 * Checks the fixed main-menu layout and its labels: the order of the top-level entries, the exact
 * label text for chosen ids, and that each command id appears once with a non-empty label.
 */
#include "app/core/commands.h"

#include <gtest/gtest.h>

#include <set>

TEST(MainMenu, TopLevelMenusInOrder) {
    std::vector<std::string> titles;
    int depth = 0;
    for (const MenuNode& n : mainMenuLayout()) {
        // depth++ == 0 picks out only the submenus opened at the top level. A top-level Item,
        // which is an entry of the bar itself, counts as a title too.
        if (n.kind == MenuNodeKind::Submenu && depth++ == 0) titles.push_back(n.label);
        if (n.kind == MenuNodeKind::Item && depth == 0) titles.push_back(n.label);
        if (n.kind == MenuNodeKind::End) --depth;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "形状生成", "ｼｬｯﾀｰ", "ヘルプ(&H)"}));
}

TEST(MainMenu, QuotedLabelsAreExact) {
    EXPECT_EQ(commandLabel(32894), "JPEG形式で出力");
    EXPECT_EQ(commandLabel(32787), "上書き保存...");
    EXPECT_EQ(commandLabel(32786), "名前を付けて保存...");
    EXPECT_EQ(commandLabel(57665), "アプリケーションの終了(&X)");
    EXPECT_EQ(commandLabel(32776), "移動経路設定....");
    EXPECT_EQ(commandLabel(32866), "地面ﾃｸｽﾁｬ表示");
    EXPECT_EQ(commandLabel(32807), "透視図");
    EXPECT_EQ(commandLabel(32843), "西立面");
    EXPECT_EQ(commandLabel(32810), "グリッド...");
    // An id outside the layout gives an empty label.
    EXPECT_EQ(commandLabel(12345), "");
}

TEST(MainMenu, EveryCommandOnceWithALabel) {
    const std::vector<int> ids = mainMenuCommands();
    const std::set<int> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    // These ids must be among the commands, alongside the ordinary menu entries.
    for (int id : {32779, 32797, 32771, 32799, 32836, 32816, 32845, 32831, 32832, 32835, 32841, 65535, 57670, 57664})
        EXPECT_TRUE(unique.count(id)) << id;
    for (int id : ids)
        EXPECT_FALSE(commandLabel(id).empty()) << id;
}
