/*
 * Builds the move tool window's two texts from a selection path. One describes what moving the
 * chosen group affects, judged by name fragments, child and parent counts and file groups above.
 * The other gives the group's name with its path index and parent count. Each part is CRLF-ended
 * by line, which leaves an empty part empty.
 */
#include "app/core/transform_edit.h"

#include "geometry/model.h"

#include <cstdio>

namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string line(const std::string& text) {
    return text.empty() ? text : text + "\r\n";
}

// What kind of object the group is, by the names the program gives its own groups.
std::string kindOf(const D3Group* g) {
    const int children = g->childCount();
    // ".ROOT" is tested before ".org" and ".ORG", so a name holding both counts as a root.
    if (contains(g->name, ".ROOT")) {
        if (g->parentCount() != 1) return "おかしな部品";
        const D3Group* parent = g->parents.front()->parent;
        if (!parent || parent->type != D3_GROUP_FILE) return "編集された部品";
        return "ﾊﾟﾗﾒﾄﾘｯｸ部品の内部";
    }
    // find is case-sensitive, so ".org" and ".ORG" are separate cases, the lower-case one tested
    // first.
    if (contains(g->name, ".org"))
        return children < 2 ? "単体配置された単数物体を移動する" : "単体配置された複数物体を移動する";
    if (contains(g->name, ".ORG"))
        return children < 2 ? "既に移動された単数物体の親グループを移動する不思議な処理"
                            : "既に移動された複数物体を団体移動する";
    // An ordinary group with 0 or 1 child has no description, and line keeps it empty.
    if (children < 2) return "";
    char buf[128];
    // For example, 5 children give "一括配置された5の物体を団体移動する".
    std::snprintf(buf, sizeof buf, "一括配置された%dの物体を団体移動する", children);
    return buf;
}

} // namespace

std::string moveEffectText(const D3Path& path, int level) {
    if (level < 0 || level >= static_cast<int>(path.size()) || !path[static_cast<std::size_t>(level)].group)
        return "";
    const D3Group* g = path[static_cast<std::size_t>(level)].group;
    std::string text = line(kindOf(g));

    bool shared = false;
    // Only the entries strictly between path[0] and the chosen level count. For level 3 that is
    // entries 1 and 2; a shared one means the move shows up elsewhere too.
    for (int i = 1; i < level; ++i)
        if (path[static_cast<std::size_t>(i)].group->parentCount() > 1) shared = true;
    text += line(shared ? "選択された以外にも影響が及ぶ" : "");

    bool fileAbove = false;
    for (int i = 0; i < level; ++i)
        if (path[static_cast<std::size_t>(i)].group->type == D3_GROUP_FILE) fileAbove = true;
    // A file group anywhere above takes precedence; only without one does the chosen group's own
    // file type decide.
    if (fileAbove)
        text += line("上位グループのファイル属性が解除される");
    else if (g->type == D3_GROUP_FILE)
        text += line(g->parentCount() < 2 ? "単体への操作として妥当" : "単体への操作として最適");

    // At level 1, a path[0] with parents is not a summit, so an inserted parent group is in use.
    if (level == 1)
        text += line(path[0].group->parentCount() > 0 ? "挿入された親グループを使用" : "サミット直下");
    return text;
}

std::string moveSelectionText(const MoveEdit& edit) {
    const D3Group* g = moveEditGroup(edit);
    if (!g) return "";
    // A group made by a FILE statement is shown by the file it refers to.
    std::string name = g->name;
    // The first argument of the group's statement replaces the name when there is one.
    if (const D3StatementCopy* st = d3GetGroupStatement(g); st && !st->args.empty()) name = st->args[0].text;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\r\n階層：%d  上からの参照：%d", edit.level, g->parentCount());
    return name + tail;
}
