/*
 * Tests CommandRegistry and TimerRegistry. CommandRegistry pairs the fixed main-menu commands with
 * their labels and menu paths, and handlers, enable checks and checked-state getters are attached
 * to it by id. TimerRegistry keeps named timers and tells a listener when they start or stop. The
 * menu tests walk the flat node list from mainMenu(), in which a Submenu node opens a level and an
 * End node closes it. The timer test checks which registrations are refused and that a tick may
 * stop its own timer.
 */
#include "app/core/command_registry.h"
#include "app/core/timers.h"

#include <gtest/gtest.h>

#include <set>

// Every menu id is found with its label and path. With no handler added, it is neither enabled nor
// runnable.
TEST(CommandRegistry, KnowsEveryMenuEntryWithItsPathButRunsNothingUnbuilt) {
    CommandRegistry registry;
    for (int id : mainMenuCommands()) {
        const Command* c = registry.find(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->label(), commandLabel(id)) << id;
        EXPECT_FALSE(registry.hasHandler(id));
        EXPECT_FALSE(registry.isEnabled(id));
        EXPECT_FALSE(registry.run(id)) << id;
    }
    const Command* open = registry.find(cmd::OpenScene);
    EXPECT_EQ(open->menuPath, (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "開く", "シーンファイル (*.scn)..."}));
    // The shutter is an entry of the bar itself.
    EXPECT_EQ(registry.find(cmd::Shutter)->menuPath, (std::vector<std::string>{"ｼｬｯﾀｰ"}));
    // The object menu's own commands are known without a place in the bar.
    ASSERT_NE(registry.find(cmd::SaveGroup), nullptr);
    // SaveGroup is found even though its menuPath is empty, so it has no place in the bar.
    EXPECT_TRUE(registry.find(cmd::SaveGroup)->menuPath.empty());
    // An unknown id finds nothing, and run returns false for it.
    EXPECT_EQ(registry.find(12345), nullptr);
    EXPECT_FALSE(registry.run(12345));
}

TEST(CommandRegistry, RunsByIdentifierOnlyWhatItsCheckAllows) {
    CommandRegistry registry;
    int runs = 0;
    bool allowed = false;
    std::vector<int> after;
    registry.setAfterRun([&](int id) { after.push_back(id); });
    // The third argument is the enable check. run calls the handler only while the check returns
    // true, and the after-run callback hears only of runs that actually happened.
    registry.add(cmd::Save, [&] { ++runs; }, [&] { return allowed; });
    EXPECT_TRUE(registry.hasHandler(cmd::Save));
    EXPECT_FALSE(registry.isEnabled(cmd::Save));
    EXPECT_FALSE(registry.run(cmd::Save));
    EXPECT_EQ(runs, 0);
    allowed = true;
    EXPECT_TRUE(registry.run(cmd::Save));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after, std::vector<int>{cmd::Save});
    // A second registration replaces the handler and keeps the place in the menu.
    registry.add(cmd::Save, [&] { runs += 10; });
    EXPECT_TRUE(registry.run(cmd::Save));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(registry.find(cmd::Save)->label(), "上書き保存...");
    // Checkable entries say their state; others say none.
    bool on = false;
    // add returns the command by reference, so its checked getter can be set in place. isChecked
    // gives nullopt for commands that have no getter.
    registry.add(cmd::Grid, [] {}).checked = [&] { return on; };
    EXPECT_EQ(registry.isChecked(cmd::Grid), std::optional<bool>(false));
    on = true;
    EXPECT_EQ(registry.isChecked(cmd::Grid), std::optional<bool>(true));
    EXPECT_EQ(registry.isChecked(cmd::Save), std::nullopt);
}

namespace {

// The labels of the items below a submenu path of a menu, in order.
std::vector<std::string> itemsUnder(const std::vector<MenuNode>& menu, const std::vector<std::string>& path) {
    std::vector<std::string> open, items;
    // open holds the labels of the submenus entered so far: pushed on Submenu, popped on End. An
    // Item counts only when that stack equals path exactly, so items of deeper submenus are
    // skipped.
    for (const MenuNode& n : menu) {
        if (n.kind == MenuNodeKind::Submenu) open.push_back(n.label);
        else if (n.kind == MenuNodeKind::End) open.pop_back();
        else if (n.kind == MenuNodeKind::Item && open == path) items.push_back(n.label);
    }
    return items;
}

} // namespace

TEST(CommandRegistry, ACommandOutsideTheLayoutGoesWhereItsMenuPathSays) {
    CommandRegistry registry;
    // Commands whose path is outside the layout are appended after the existing items of that
    // path. The view menu keeps its first item, and the new item comes last.
    registry.add(40100, [] {}, {}, {"表示(&V)", "日照..."});
    registry.add(40101, [] {}, {}, {"形状生成", "部品", "擁壁..."});
    registry.add(40102, [] {}, {}, {"解析", "可視範囲", "実行"});
    const std::vector<MenuNode> menu = registry.mainMenu();

    const std::vector<std::string> view = itemsUnder(menu, {"表示(&V)"});
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view.back(), "日照...");
    EXPECT_EQ(view.front(), "全体視界");
    const std::vector<std::string> parts = itemsUnder(menu, {"形状生成", "部品"});
    EXPECT_EQ(parts.back(), "擁壁...");
    EXPECT_EQ(parts.front(), "鋼材断面...");
    // A menu the layout lacks is made, with its submenu, at the end of the bar.
    EXPECT_EQ(itemsUnder(menu, {"解析", "可視範囲"}), std::vector<std::string>{"実行"});
    // Depth never dropping below zero and ending at zero shows that every Submenu is closed by its
    // own End, in nesting order.
    int depth = 0;
    for (const MenuNode& n : menu) {
        if (n.kind == MenuNodeKind::Submenu) ++depth;
        if (n.kind == MenuNodeKind::End) --depth;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // Everything the layout had is still there, once.
    std::multiset<int> ids;
    // Each layout id appears once and only the three added ids are new, so the insertions neither
    // duplicated nor dropped entries.
    for (const MenuNode& n : menu)
        if (n.kind == MenuNodeKind::Item) ids.insert(n.id);
    for (int id : mainMenuCommands())
        EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(ids.size(), mainMenuCommands().size() + 3);
}

TEST(Timers, StartStopAndTickAreToldToTheShell) {
    TimerRegistry timers;
    int ticks = 0;
    std::vector<std::pair<std::string, bool>> told;
    timers.setListener([&](const TimerRegistry::Timer& t) { told.emplace_back(t.name, t.running); });
    // add refuses an empty name, a zero interval and a null callback.
    EXPECT_FALSE(timers.add("", 30, [] {}));
    EXPECT_FALSE(timers.add("walk", 0, [] {}));
    EXPECT_FALSE(timers.add("walk", 30, nullptr));
    ASSERT_TRUE(timers.add("walk", 30, [&] { ++ticks; }));
    EXPECT_FALSE(timers.running("walk"));
    // start refuses a name that was never added.
    EXPECT_FALSE(timers.start("nothing"));
    EXPECT_TRUE(timers.start("walk"));
    EXPECT_TRUE(timers.start("walk")); // already running: not told again
    EXPECT_TRUE(timers.running("walk"));
    EXPECT_TRUE(timers.tick("walk"));
    EXPECT_EQ(ticks, 1);
    timers.stopAll();
    EXPECT_FALSE(timers.running("walk"));
    // The listener heard only the first start and the stopAll.
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"walk", true}, {"walk", false}}));
    // A tick may stop its own timer.
    ASSERT_TRUE(timers.add("once", 10, [&] { timers.stop("once"); }));
    timers.start("once");
    // tick still returns true when the callback stopped its own timer during the tick.
    EXPECT_TRUE(timers.tick("once"));
    EXPECT_FALSE(timers.running("once"));
}
