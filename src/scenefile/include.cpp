// FILE and FILE_SUMMIT: a file included under a container group, shared when the same file is
// included again; and the loaders built on them.
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"

#include "env/config/environment.h"
#include "geometry/change_log.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include "source_file.h"
#include "statements.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace {

// The resolved path of each file group read in this process, by group serial: a file found outside
// the current collection's geometry directory is shared too.
std::unordered_map<std::uint64_t, std::string> g_fileGroupPaths;
// Paths being read, innermost last: a guard against inclusion cycles that the sharing rule misses.
std::vector<std::string> g_reading;
constexpr std::size_t kMaxIncludeDepth = 64;

// The live file group that stands for `path`, or null.
D3Group* sharedFileGroup(const std::string& path) {
    const std::optional<std::string> geometryDir = i3CollectionGeometryDirectory(i3GetCollection());
    D3Group* found = nullptr;
    d3ForEachGroup([&](D3Group* g) {
        if (g->type != D3_GROUP_FILE) return 1;
        auto known = g_fileGroupPaths.find(g->serial);
        if (known != g_fileGroupPaths.end() && platform::equalsIgnoreCase(known->second, path)) {
            found = g;
            return 0;
        }
        const D3StatementCopy* st = d3GetGroupStatement(g);
        if (st && !st->args.empty() && geometryDir &&
            platform::equalsIgnoreCase(platform::joinPath(*geometryDir, platform::toSlashes(st->args[0].text)), path)) {
            found = g;
            return 0;
        }
        return 1;
    });
    return found;
}

std::unique_ptr<D3StatementCopy> copyStatement(const I3Statement& st) {
    auto copy = std::make_unique<D3StatementCopy>();
    copy->label = st.label;
    copy->keyword = st.keyword;
    for (const I3Argument& a : st.args)
        copy->args.push_back(D3StatementArgument{a.text, static_cast<int>(a.ival), a.dval});
    return copy;
}

std::string duplicateNameText(const std::string& path, const std::string& name) {
    return "FILE:[" + path + "]\n貴殿指定の名称は使用済\n[" + name +
           "]\n[中止]　：ファイル処理結果を捨てる\n[再施工]：ユニークなグループ名に変更して続行\n"
           "[無視]　：誤ったデータの侭処理続行(旧ヴァージョン同等)";
}

std::string lineErrorText(const std::string& path, const std::string& name, const std::string& line) {
    return "FILE:[" + path + "]ファイルの解析の途中でエラー発生(" + name + ")\n[" + line +
           "]\n［中止］　解析の中止\n［再試行］そのコマンドまでを有効とする\n［無視］　誤ったデータのまま続行";
}

void linkPlaceholder(D3Group* container, const char* name, const char* source) {
    D3Group* g = d3CreateGroup(name, D3_GROUP_ORDINARY, source);
    if (g) d3CreateLink(container, g);
}

} // namespace

int i3_file(I3Context& ctx, I3Statement& st, const std::string& scope) {
    const bool summit = st.code == I3_FILE_SUMMIT;
    std::string path;
    i3ResolveFileArgument(ctx, st, path);

    // A generator's output is made for this statement alone (its name comes round again once it has
    // been read): never shared with an earlier group.
    const bool generated = !path.empty() && i3IsGeneratorOutput(path);
    D3Group* shared = path.empty() || generated ? nullptr : sharedFileGroup(path);
    if (shared && shared->children.empty()) return i3Error(ctx, I3_ERR_SELF_INCLUSION, path);

    std::string name = summit ? st.label : i3ScopedName(scope, st.label);
    if (d3FindGroup(name)) {
        MbAnswer answer = uiMessageBox(duplicateNameText(path, name), "R3oreduz", MbButtons::AbortRetryIgnore);
        if (answer == MbAnswer::Retry) {
            while (d3FindGroup(name)) name += "_";
        } else if (answer != MbAnswer::Ignore) {
            return 0; // Abort, or the box closed: nothing is read
        }
    }
    if (int e = ctx.symbols.find(I3K_GROUP, name); e >= 0 && ctx.symbols.group(e)) {
        uiMessageBox("その名称は使用済み。要変更", "R3oreduz");
        return i3Error(ctx, I3_ERR_DUPLICATE_NAME, st.label);
    }
    D3Group* container = d3CreateGroup(name, D3_GROUP_FILE, st.arg(0));
    if (!container) return i3Error(ctx, I3_ERR_CREATE_FAILED, st.label);
    d3SetGroupAttribute(container, D3_SLOT_STATEMENT, copyStatement(st));
    const int entry = ctx.symbols.define(I3K_GROUP, name);
    ctx.symbols.setGroup(entry, container);

    if (shared) {
        std::vector<D3Group*> children;
        for (const auto& link : shared->children) children.push_back(link->child);
        for (D3Group* child : children) d3CreateLink(container, child);
        return 1;
    }

    std::optional<std::string> opened = path.empty() ? std::nullopt : i3ReferencePath(path.c_str());
    I3SourceFile reader;
    if (opened && std::find(g_reading.begin(), g_reading.end(), *opened) != g_reading.end()) {
        d3DeleteGroup(container);
        return i3Error(ctx, I3_ERR_CIRCULAR_REFERENCE, *opened);
    }
    if (opened && g_reading.size() >= kMaxIncludeDepth) {
        d3DeleteGroup(container);
        return i3Error(ctx, I3_ERR_INCLUDE_TOO_DEEP, *opened);
    }
    if (!opened || !reader.open(*opened)) {
        i3Error(ctx, I3_ERR_CANNOT_OPEN, st.arg(0));
        // A saved document keeps the note; reading it back must not add it again.
        const D3StringList* strings = d3GetGroupStrings(container);
        if (!strings || std::find(strings->strings.begin(), strings->strings.end(), I3_NOT_FOUND_NOTE) ==
                            strings->strings.end())
            d3AppendGroupString(container, I3_NOT_FOUND_NOTE);
        linkPlaceholder(container, "ERROR", "not exist");
        return 1;
    }
    if (!generated) g_fileGroupPaths[container->serial] = path;

    I3Context inner;
    inner.including = true;
    if (!ctx.created) ctx.created = std::make_shared<I3CreatedFiles>();
    inner.created = ctx.created; // one read, however deep the files are included
    inner.fileName = *opened;
    for (const I3Argument& a : st.args) inner.params.push_back(a.text);
    const std::string innerScope = summit ? i3ProcessScope() : name;

    g_reading.push_back(*opened);
    int result = -1;
    // A failed read or an unfinished last statement has been reported; what was read stays.
    i3ReadSourceFile(inner, reader, innerScope, [&](const std::string& line) {
        MbAnswer answer = uiMessageBox(lineErrorText(*opened, name, line), "R3oreduz:i3_file()",
                                       MbButtons::AbortRetryIgnore);
        if (answer == MbAnswer::Ignore) return 1;
        result = answer == MbAnswer::Retry ? 1 : 0;
        return 0;
    });
    g_reading.pop_back();
    reader.close();
    // A generator's output is read once; any other file is left alone.
    i3RemoveGeneratorOutput(*opened);
    if (result >= 0) {
        g_fileGroupPaths.erase(container->serial);
        d3DeleteGroup(container);
        return result;
    }

    // The roots of the file, in the order they were defined, go under the container.
    for (int e = 0; e < inner.symbols.size(); ++e) {
        if (inner.symbols.kind(e) != I3K_GROUP) continue;
        D3Group* g = inner.symbols.group(e);
        if (!g || !g->isRoot() || g == container) continue;
        if (!d3CreateLink(container, g)) return i3Error(ctx, I3_ERR_CREATE_FAILED, st.label);
    }
    if (container->children.empty()) linkPlaceholder(container, "EMPTY", "no contents");
    return 1;
}

std::string i3FileGroupPath(const D3Group* group) {
    if (!group) return "";
    auto it = g_fileGroupPaths.find(group->serial);
    return it == g_fileGroupPaths.end() ? "" : it->second;
}

void i3ResetFileGroups() {
    g_fileGroupPaths.clear();
    g_reading.clear();
}

D3Group* i3LoadQmfg(const std::string& label, const std::string& rawPath) {
    const std::string path = platform::toSlashes(rawPath);
    if (D3Group* existing = sharedFileGroup(path)) {
        if (existing->isRoot()) {
            z3Message(3391);
            return nullptr;
        }
        if (existing->name == "QMFG") {
            z3Message(3392);
            return nullptr;
        }
        return existing;
    }
    bool anyGroup = false;
    d3ForEachGroup([&](D3Group*) {
        anyGroup = true;
        return 0;
    });
    const std::string useLabel = anyGroup ? label : "QMFG";
    // The path is quoted for the statement; a quote inside it cannot be written there.
    if (path.find('"') != std::string::npos) return nullptr;
    const std::string text = anyGroup ? label + "=FILE(\"" + path + "\");\n" : "QMFG=FILE_SUMMIT(\"" + path + "\");\n";

    I3Context ctx;
    i3Error(ctx, 0, path);
    const int ok = i3Interpret(ctx, text, i3ProcessScope());
    i3Error(ctx, -1, std::nullopt);
    if (!ok) return nullptr;
    const std::string name = anyGroup ? i3ScopedName(i3ProcessScope(), useLabel) : useLabel;
    int e = ctx.symbols.find(I3K_GROUP, name);
    return e >= 0 ? ctx.symbols.group(e) : nullptr;
}

D3Group* i3ReadGeometryFile(const std::string& rawPath, std::vector<D3Group*>* roots) {
    if (roots) roots->clear();
    I3SourceFile reader;
    const std::string path = platform::toSlashes(rawPath);
    if (!reader.open(path)) return nullptr;
    I3Context ctx;
    ctx.fileName = path;
    if (!i3ReadSourceFile(ctx, reader, i3ProcessScope(), [](const std::string&) { return 0; })) return nullptr;
    D3Group* first = nullptr;
    for (int e = 0; e < ctx.symbols.size(); ++e) {
        if (ctx.symbols.kind(e) != I3K_GROUP) continue;
        D3Group* g = ctx.symbols.group(e);
        if (!g || !g->isRoot()) continue;
        if (!first) first = g;
        if (!roots) break;
        if (std::find(roots->begin(), roots->end(), g) == roots->end()) roots->push_back(g);
    }
    return first;
}

void i3DetachFileGroup(D3Group* group) {
    if (!group) return;
    d3ForEachGroup([&](D3Group* g) {
        if (g->type != D3_GROUP_FILE) return 1;
        bool below = g == group;
        if (!below) {
            d3TraverseGroup(g, [&](D3Group* visited, const D3Matrix&) {
                if (visited == group) {
                    below = true;
                    return 0;
                }
                return 1;
            });
        }
        if (!below) return 1;
        d3NoteGroupLook(g);
        g->type = D3_GROUP_DETACHED;
        g_fileGroupPaths.erase(g->serial);
        return 0;
    });
}
