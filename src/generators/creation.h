#pragma once
// Running a generator statement into the shown model: the creation sequence the solid and sweep
// commands share. The statement goes through the program's own reader context, the group it makes
// is found by its name among the parentless groups and linked under the root group of the current
// draw area, and the draw area takes in the change. What the shell does around it (undo, the changed
// mark, its interaction mode) is the caller's.

#include "generators/solids.h"

#include <string>

struct D3Group;

enum class CreateResult {
    Created,      // the group is linked and shown
    NoName,       // message 3339
    BlankName,    // message 3340 (also a name that cannot stand in a statement)
    NameInUse,    // message 3304: a group of that name exists already
    Refused,      // a value out of range: its dialog's message was shown
    NoRoot,       // error report -23
    NotFound,     // error report -24 with the name: the generator failed or wrote nothing
    LinkFailed,   // the model refused the link (its message was shown)
};

struct CreateOptions {
    // With no root group to link under (a new, empty geometry file), the new group stays a root and
    // the draw area shows it as one; otherwise that is error -23.
    bool rootlessAllowed = false;
};

// The group name as the creation sequence takes it: leading and trailing blanks removed. Absent
// (3339) when empty from the start, blank (3340) when nothing is left or it cannot stand as a name
// in a statement, in use (3304) when a live group has it. Reports the message; Created when the
// name may be used.
CreateResult checkNewGroupName(std::string& name);

// The whole sequence for a solid: checks the name (trimmed in the request), composes the statement,
// runs it, finds and links the new group. Every failure is reported to the user.
CreateResult createSolid(GeneratorRequest& request, const CreateOptions& options = {});

// Runs a statement that makes a group named `name` (already checked), then finds it and links it
// under the root group. Reports -24 when it is not made.
CreateResult runGeneratorStatement(const std::string& statement, const std::string& name,
                                   const CreateOptions& options = {});

// Whether there is no root group to link under (the options not allowing a new root): reports -23.
bool noRootToLinkUnder(const CreateOptions& options);

// Links a parentless group under the current draw area's root group (or keeps it a root as the
// options allow) and has the draw area take in the change.
CreateResult linkUnderRoot(D3Group* group, const CreateOptions& options = {});
