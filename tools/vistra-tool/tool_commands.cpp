// vistra-tool commands: the program's commands as the command registry knows them, in menu order,
// with whether each runs without the desktop window (the command file and scripts run those).
#include "json.h"
#include "tool.h"

#include "app/core/app_core.h"

#include <cstdio>
#include <optional>
#include <set>

namespace {

std::string joinPath(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& part : path)
        text += (text.empty() ? "" : " > ") + part;
    return text;
}

} // namespace

int toolCommands(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    const bool json = takeFlag(args, "--json");
    if (!args.empty()) return usageError("commands takes no argument but --json");
    AppCore core;
    const CommandRegistry& registry = core.commands();
    // Menu order first, then the commands no menu bar entry shows (the object menu's own).
    std::vector<int> order;
    std::set<int> listed;
    for (const MenuNode& node : registry.mainMenu())
        if (node.kind == MenuNodeKind::Item && listed.insert(node.id).second) order.push_back(node.id);
    for (int id : registry.ids())
        if (listed.insert(id).second) order.push_back(id);

    JsonWriter w;
    if (json) w.beginArray();
    for (int id : order) {
        const Command* c = registry.find(id);
        const bool core = registry.hasHandler(id);
        if (json) {
            w.beginObject().key("id").value(id).key("menu").beginArray();
            for (const std::string& part : c->menuPath)
                w.value(part);
            w.endArray().key("withoutWindow").value(core).key("help");
            if (c->help.empty())
                w.null();
            else
                w.value(c->help);
            // Checkable entries say whether the menu marks them now (without a window no view is shown:
            // all false); null for entries that are not checkable.
            w.key("checked");
            if (const std::optional<bool> checked = registry.isChecked(id))
                w.value(*checked);
            else
                w.null();
            w.key("shortcuts").beginArray();
            for (const std::string& key : c->shortcuts)
                w.value(key);
            w.endArray();
            w.endObject();
        } else {
            std::printf("%5d  %-3s  %s\n", id, core ? "yes" : "no",
                        c->menuPath.empty() ? "(object menu)" : joinPath(c->menuPath).c_str());
        }
    }
    if (json) {
        w.endArray();
        std::printf("%s\n", w.text().c_str());
    }
    return 0;
}
