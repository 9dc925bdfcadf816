#include "app/core/command_registry.h"

#include <algorithm>

const std::string& Command::label() const {
    static const std::string none;
    return menuPath.empty() ? none : menuPath.back();
}

CommandRegistry::CommandRegistry() {
    std::vector<std::string> path;
    for (const MenuNode& node : mainMenuLayout()) {
        switch (node.kind) {
        case MenuNodeKind::Submenu: path.push_back(node.label); break;
        case MenuNodeKind::End: path.pop_back(); break;
        case MenuNodeKind::Separator: break;
        case MenuNodeKind::Item: {
            Command& c = commands_[node.id];
            c.id = node.id;
            c.menuPath = path;
            c.menuPath.push_back(node.label);
            break;
        }
        }
    }
    // Entries only the object menu has are commands without a place in the menu bar.
    for (const MenuNode& node : objectMenuLayout())
        if (node.kind == MenuNodeKind::Item && !commands_.count(node.id)) commands_[node.id].id = node.id;
}

Command& CommandRegistry::add(int id, std::function<void()> run, std::function<bool()> enabled,
                              std::vector<std::string> menuPath) {
    auto [it, fresh] = commands_.try_emplace(id);
    Command& c = it->second;
    c.id = id;
    if (fresh) {
        c.menuPath = std::move(menuPath);
        if (!c.menuPath.empty()) added_.push_back(id);
    }
    c.run = std::move(run);
    c.enabled = std::move(enabled);
    return c;
}

bool CommandRegistry::hasHandler(int id) const {
    const Command* c = find(id);
    return c && c->run;
}

bool CommandRegistry::isEnabled(int id) const {
    const Command* c = find(id);
    return c && c->run && (!c->enabled || c->enabled());
}

std::optional<bool> CommandRegistry::isChecked(int id) const {
    const Command* c = find(id);
    if (!c || !c->checked) return std::nullopt;
    return c->checked();
}

bool CommandRegistry::run(int id) {
    if (!isEnabled(id)) return false;
    // A copy: the handler may register or replace commands.
    const std::function<void()> handler = commands_.at(id).run;
    if (wrapper_) wrapper_(id, handler);
    else handler();
    if (afterRun_) afterRun_(id);
    return true;
}

const Command* CommandRegistry::find(int id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : &it->second;
}

Command* CommandRegistry::find(int id) {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<int> CommandRegistry::ids() const {
    std::vector<int> ids;
    for (const auto& [id, c] : commands_)
        ids.push_back(id);
    return ids;
}

namespace {

// Where in `menu` the submenu path ends (the index of its End node), or menu.size() for the bar.
// -1 when the path is not there.
long endOfSubmenu(const std::vector<MenuNode>& menu, const std::vector<std::string>& path) {
    if (path.empty()) return static_cast<long>(menu.size());
    std::size_t depth = 0;  // how many of the path's submenus are open
    std::size_t nesting = 0; // submenus open in all
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const MenuNode& n = menu[i];
        if (n.kind == MenuNodeKind::Submenu) {
            if (nesting == depth && depth < path.size() && n.label == path[depth]) ++depth;
            ++nesting;
        } else if (n.kind == MenuNodeKind::End) {
            if (nesting == depth && depth == path.size()) return static_cast<long>(i);
            if (nesting == depth) --depth; // a submenu of the path closed without the rest: not there
            --nesting;
        }
    }
    return -1;
}

} // namespace

std::vector<MenuNode> CommandRegistry::mainMenu() const {
    std::vector<MenuNode> menu = mainMenuLayout();
    for (int id : added_) {
        const Command& c = commands_.at(id);
        const std::vector<std::string> submenus(c.menuPath.begin(), c.menuPath.end() - 1);
        // The deepest part of the path that exists, then the missing submenus at its end.
        std::size_t have = submenus.size();
        while (endOfSubmenu(menu, std::vector<std::string>(submenus.begin(), submenus.begin() + have)) < 0)
            --have;
        long at = endOfSubmenu(menu, std::vector<std::string>(submenus.begin(), submenus.begin() + have));
        std::vector<MenuNode> insert;
        for (std::size_t i = have; i < submenus.size(); ++i)
            insert.push_back({MenuNodeKind::Submenu, 0, submenus[i]});
        insert.push_back({MenuNodeKind::Item, id, c.label()});
        for (std::size_t i = have; i < submenus.size(); ++i)
            insert.push_back({MenuNodeKind::End, 0, {}});
        menu.insert(menu.begin() + at, insert.begin(), insert.end());
    }
    return menu;
}
