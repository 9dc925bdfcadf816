// How names and file names are written: group names without the document's scope, file names
// relative to the directory that the reader will look in.
#include "scenefile/writer.h"

#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "platform/paths.h"
#include "scenefile/reader.h"

#include <optional>

namespace {

bool g_stripping = true;
std::optional<std::string> g_scope; // unset: the process scope

// Takes `dir` and one separator off the front of `name`; false when `name` does not lie below `dir`.
bool stripDirectory(std::string& name, std::optional<std::string> dir) {
    if (!dir) return false;
    std::string d = platform::toSlashes(*dir);
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    if (d.empty()) return false;
    const std::string slashed = platform::toSlashes(name);
    // The prefix must end at a separator: "/a/geo" is not the directory of "/a/geometry/x.geo".
    if (!platform::startsWithIgnoreCase(slashed, d) ||
        (slashed.size() > d.size() && slashed[d.size()] != '/'))
        return false;
    name.erase(0, d.size());
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) name.erase(0, 1);
    return true;
}

std::string relativeName(const std::string& stored, EnvKey master) {
    std::string name = stored; // the stored name itself is never changed
    bool stripped = stripDirectory(name, dbGetUserGeometryDirectory());
    if (!stripped) stripped = stripDirectory(name, e3GetEnvText(master));
    if (stripped) {
        if (name.compare(0, 4, "sgi/") == 0) name.erase(0, 4);
        if (name.compare(0, 4, "sgi\\") == 0) name.erase(0, 4);
    }
    return name;
}

} // namespace

void i3SetOutputStripping(bool on) {
    g_stripping = on;
}
bool i3GetOutputStripping() {
    return g_stripping;
}
void i3SetOutputScope(const std::string& scope) {
    g_scope = scope;
}
const std::string& i3GetOutputScope() {
    return g_scope ? *g_scope : i3ProcessScope();
}

std::string i3WrittenGroupName(const std::string& name) {
    const std::string& scope = i3GetOutputScope();
    if (!g_stripping || scope.empty()) {
        const auto dot = name.find('.');
        if (dot != std::string::npos && dot == scope.size() && name.compare(0, dot, scope) == 0)
            return name.substr(dot + 1);
    }
    return name;
}

std::string i3RelativeGeometryName(const std::string& name) {
    return relativeName(name, EnvKey::FILE_PATH_MASTER_GEOMETRY);
}

std::string i3RelativeImageName(const std::string& name) {
    return relativeName(name, EnvKey::FILE_PATH_MASTER_IMAGE);
}

void i3ResetWriter() {
    g_stripping = true;
    g_scope.reset();
}
