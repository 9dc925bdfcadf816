/*
 * Builds and runs the sweep statement: sweepDirectory picks the directory, sweepFilePath resolves
 * each name from the dialog to a file in it, and runSweep checks that both files can be read
 * before it takes a new group name and composes the statement. The readability check uses the
 * master directory when no user directory is set. composeSweepStatement, however, prefixes the
 * names only with the user directory, so in that case the statement carries bare names.
 */
#include "generators/sweep.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/paths.h"

namespace {

// A file argument the reader would cut or change (it drops blanks and ends an argument at , or )) is
// given in double quotes.
std::string argument(const std::string& text) {
    // Any byte up to 32, or one of , ) ( ; =, puts the whole text in quotes. A quote inside is not
    // escaped; runSweep refuses names that hold one before they get here.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 32 || c == ',' || c == ')' || c == '(' || c == ';' || c == '=')
            return "\"" + text + "\"";
    return text;
}

} // namespace

std::optional<std::string> sweepDirectory() {
    // The user directory wins only when it is set and non-empty; otherwise the environment's
    // master path is used, which may itself be absent.
    if (const std::optional<std::string>& user = dbGetUserGeometryDirectory(); user && !user->empty()) return user;
    return e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
}

std::string sweepFilePath(const std::string& directory, const std::string& name) {
    // ".geo" is added only when the name holds no dot at all: "road" becomes "road.geo", while
    // "road.dat" is kept.
    const std::string file = name.find('.') == std::string::npos ? name + ".geo" : name;
    if (directory.empty()) return file;
    // A separator is added only when one is missing: "/g" and "r.geo" give "/g/r.geo", and so do
    // "/g/" and "r.geo".
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}

std::string composeSweepStatement(int kind, const std::string& group, const std::string& first,
                                  const std::string& second, const std::optional<std::string>& userDirectory) {
    // An empty result means refusal; runSweep then reports Failed.
    if (first.empty() || second.empty() || group.empty()) return {};
    // Any kind other than SWEEP_TWO_FACES gives SWEEP1.
    const char* generator = kind == SWEEP_TWO_FACES ? "SWEEP2" : "SWEEP1";
    auto file = [&](const std::string& name) {
        if (!userDirectory || userDirectory->empty()) return argument(name);
        const std::string& d = *userDirectory;
        return argument(d.back() == '/' ? d + name : d + "/" + name);
    };
    return group + "=FILE(" + generator + ", " + file(first) + ", " + file(second) + ");";
}

SweepResult runSweep(int kind, const std::string& first, const std::string& second, const CreateOptions& options) {
    if (first.empty() || second.empty()) {
        z3Message(3014);
        return SweepResult::MissingName;
    }
    // With no directory, the path checked is the bare file name.
    const std::string directory = sweepDirectory().value_or("");
    for (const std::string& name : {first, second}) {
        // A quote in the name could not be passed on in a statement.
        if (name.find('"') != std::string::npos || !platform::isReadableFile(sweepFilePath(directory, name))) {
            z3Message(3008, name);
            return SweepResult::Unreadable;
        }
    }
    // A group name is taken only after both files have passed the check.
    const std::string group = d3NewGroupName();
    const std::optional<std::string>& user = dbGetUserGeometryDirectory();
    // The generator is given the file that was found, ".geo" included.
    auto found = [](const std::string& name) { return name.find('.') == std::string::npos ? name + ".geo" : name; };
    const std::string statement = composeSweepStatement(kind, group, found(first), found(second), user);
    if (statement.empty()) return SweepResult::Failed;
    return runGeneratorStatement(statement, group, options) == CreateResult::Created ? SweepResult::Created
                                                                                     : SweepResult::Failed;
}
