#pragma once
// Node names for DEF and USE. Group names may hold characters a VRML name may not ('.', blanks,
// quotes, braces, a leading digit), and groups from different files may share a name, so each
// group gets a name of its own that every reader accepts.

#include <string>
#include <unordered_map>
#include <unordered_set>

struct D3Group;

// The name made valid: letters, digits, '_' and '-' and multi-byte UTF-8 characters stay; every
// other byte becomes '_'; a leading digit or '-' gets a '_' before it; a reserved word gets one
// after it; an empty name becomes "_".
std::string vrmlValidName(const std::string& name);

// Gives each group (by identity) one name, unique within the file.
class VrmlNames {
public:
    // The group's name; the first call for a group chooses it (the valid name, with "_2", "_3", ...
    // added when another group has it already).
    const std::string& nameFor(const D3Group* group, const std::string& original);

private:
    std::unordered_map<const D3Group*, std::string> byGroup_;
    std::unordered_set<std::string> used_;
};
