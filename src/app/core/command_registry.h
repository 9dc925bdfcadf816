#pragma once
// The commands of the program by identifier: for each its place in the menus, its handler, when it is
// enabled or checked, and the help text that explains it. Feature modules register their handlers
// here; the desktop window builds its menus and toolbar from it, and anything else (vistra-tool, the
// command file, tests) runs commands by identifier without a window.
//
// Every entry of the main and object menu layouts (commands.h) is known from the start, greyed until
// a module gives it a handler; a module may also add a command the layouts do not hold, with the menu
// path where it belongs.

#include "app/core/commands.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Command {
    int id = 0;
    // The submenus from the menu bar down, then the entry's own label; empty for a command that no
    // menu shows (the object menu's own entries, commands for scripts).
    std::vector<std::string> menuPath;
    std::function<void()> run;     // null: not built yet, the entry stays greyed
    std::function<bool()> enabled; // null: enabled whenever it has a handler
    std::function<bool()> checked; // null: not a checkable entry
    std::string help;              // the help text file that explains it ("" for the window's own)
    // Keys that run it, in the portable text form ("Ctrl+Z", "Ctrl+Shift+Z", "Delete", "Esc"); the
    // desktop window gives them to its menu entry.
    std::vector<std::string> shortcuts;
    // The entry's text as it is now, when it changes with the state ("元に戻す(&U) 移動"); null: the label.
    std::function<std::string()> text;

    const std::string& label() const;
};

class CommandRegistry {
public:
    // Knows every command of the menu layouts, without handlers.
    CommandRegistry();

    // Gives command `id` its handler and checks (an entry of the layouts keeps its menu path; an
    // unknown identifier is added with `menuPath`). A second registration replaces the first.
    Command& add(int id, std::function<void()> run, std::function<bool()> enabled = {},
                 std::vector<std::string> menuPath = {});

    // Runs a command as its menu entry does. False, and nothing runs, when it has no handler or its
    // check says it is not available now.
    bool run(int id);
    bool hasHandler(int id) const;
    bool isEnabled(int id) const;
    // Null for an entry that is not checkable.
    std::optional<bool> isChecked(int id) const;

    // Null for an identifier no layout and no module knows.
    const Command* find(int id) const;
    Command* find(int id);
    // Every known identifier, in ascending order.
    std::vector<int> ids() const;

    // The main menu as it is shown: the layout, and after the last entry of its submenu each command
    // added with a menu path the layout lacks (a missing submenu is added at the end of its parent).
    std::vector<MenuNode> mainMenu() const;

    // Called after every command that ran, so that the window can update its menus.
    void setAfterRun(std::function<void(int id)> afterRun) { afterRun_ = std::move(afterRun); }
    // Runs every handler (the core records each command's change for undo around it).
    using RunWrapper = std::function<void(int id, const std::function<void()>& handler)>;
    void setRunWrapper(RunWrapper wrapper) { wrapper_ = std::move(wrapper); }

private:
    std::map<int, Command> commands_;
    std::vector<int> added_; // commands outside the layouts, in the order they were added
    std::function<void(int)> afterRun_;
    RunWrapper wrapper_;
};
