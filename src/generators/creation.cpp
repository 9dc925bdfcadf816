#include "generators/creation.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "render/view.h"
#include "scenefile/reader.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The parentless group of exactly that name, made by the statement just run.
D3Group* findParentless(const std::string& name) {
    D3Group* found = nullptr;
    d3ForEachRootGroup([&](D3Group* g) {
        if (g->name != name) return 1;
        found = g;
        return 0;
    });
    return found;
}

bool holdsFaces(D3Group* group) {
    bool found = false;
    d3ForEachGroupBelow(group, [&](D3Group* g) {
        found = !g->faces.empty();
        return found ? 0 : 1;
    });
    return found;
}

} // namespace

CreateResult checkNewGroupName(std::string& name) {
    if (name.empty()) {
        z3Message(3339);
        return CreateResult::NoName;
    }
    std::size_t from = 0;
    while (from < name.size() && blank(name[from]))
        ++from;
    name.erase(0, from);
    // Trailing blanks would vanish in the reader, leaving a group that the name no longer finds.
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    if (name.empty() || !isStatementName(name)) {
        z3Message(3340);
        return CreateResult::BlankName;
    }
    // Another group of the name would be linked in place of the new one, or the reader would refuse
    // the name as defined already.
    if (d3FindGroup(name)) {
        z3Message(3304);
        return CreateResult::NameInUse;
    }
    return CreateResult::Created;
}

bool noRootToLinkUnder(const CreateOptions& options) {
    if (!g3GetGroups().empty() || (options.rootlessAllowed && g3GetCurrentDrawarea() >= 0)) return false;
    ReportError(-23, "root group");
    return true;
}

CreateResult linkUnderRoot(D3Group* group, const CreateOptions& options) {
    std::vector<D3Group*> roots = g3GetGroups();
    if (roots.empty() || roots.front() == group) {
        if (!options.rootlessAllowed || g3GetCurrentDrawarea() < 0) {
            ReportError(-23, "root group");
            return CreateResult::NoRoot;
        }
        roots.push_back(group);
        g3SetGroups(roots);
    } else if (!d3CreateLink(roots.front(), group)) {
        return CreateResult::LinkFailed;
    }
    g3ComputeSceneBox();
    g3Zoom(1.0);
    return CreateResult::Created;
}

CreateResult runGeneratorStatement(const std::string& statement, const std::string& name,
                                   const CreateOptions& options) {
    if (noRootToLinkUnder(options)) return CreateResult::NoRoot;
    i3RunStatement(statement);
    D3Group* group = findParentless(name);
    // A program that failed or wrote nothing leaves the reader's group of the name behind, holding
    // only a placeholder: no solid was made, and nothing empty is put into the model.
    if (group && !holdsFaces(group)) {
        d3DeleteGroupAll(group);
        group = nullptr;
    }
    if (!group) {
        ReportError(-24, name.c_str());
        return CreateResult::NotFound;
    }
    return linkUnderRoot(group, options);
}

CreateResult createSolid(GeneratorRequest& request, const CreateOptions& options) {
    if (const CreateResult r = checkNewGroupName(request.name); r != CreateResult::Created) return r;
    if (noRootToLinkUnder(options)) return CreateResult::NoRoot;
    const ComposedStatement statement = composeSolidStatement(request);
    if (statement.text.empty()) {
        if (statement.problem) reportSolidProblem(*statement.problem);
        return CreateResult::Refused;
    }
    return runGeneratorStatement(statement.text, request.name, options);
}
