// The listing of the files and generator programs that the model's file groups refer to.
#include "scenefile/generators.h"

#include "env/config/environment.h"
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/paths.h"

#include <set>

namespace {

// Case-sensitive substring test that accepts only ".geo" or ".GEO" anywhere in the text:
// "a.geo.bak" matches, "a.Geo" does not.
bool hasGeo(const std::string& s) { return s.find(".geo") != std::string::npos || s.find(".GEO") != std::string::npos; }

// No directory gives no path. Otherwise name (with its separators turned into slashes) is joined
// to dir, matched ignoring case, and returned only when it is a readable file.
std::optional<std::string> readableJoin(const std::optional<std::string>& dir, const std::string& name) {
    if (!dir) return std::nullopt;
    const std::string path = platform::joinPath(*dir, platform::toSlashes(name));
    if (auto found = platform::findFileIgnoreCase(path); found && platform::isReadableFile(*found)) return found;
    return std::nullopt;
}

// Placeholder for a name found in no directory, e.g. "x.geo" becomes "[somewhere]/x.geo".
std::string somewhere(const std::string& name) { return "[somewhere]/" + name; }

} // namespace

// Prints each geometry file group's path in model order. A separator follows, then the generator
// programs, another separator, and then their .geo parameter files. Both of those lists come from
// std::set, so they are sorted and deduplicated.
void i3ListReferencedFiles(std::FILE* out) {
    std::set<std::string> generators, parameterFiles;
    const std::optional<std::string> user = dbGetUserGeometryDirectory();
    const std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    d3ForEachGroup([&](D3Group* g) {
        // Only file groups are listed; the callback returns 1 on every path.
        if (g->type != D3_GROUP_FILE) return 1;
        const D3StatementCopy* st = d3GetGroupStatement(g);
        // A source without ".geo" is a generator program; its arguments after argument 0 that
        // mention ".geo" are its parameter files.
        if (!hasGeo(g->source)) {
            generators.insert(g->source);
            if (!st) return 1;
            for (std::size_t i = 1; i < st->args.size(); ++i) {
                const std::string& a = st->args[i].text;
                if (!hasGeo(a)) continue;
                // Absolute paths are kept as written; relative ones are tried in the user
                // directory, then the master directory, then fall back to the placeholder.
                if (platform::isAbsolutePath(platform::toSlashes(a))) {
                    parameterFiles.insert(a);
                } else if (auto p = readableJoin(user, a)) {
                    parameterFiles.insert(*p);
                } else if (auto q = readableJoin(master, a)) {
                    parameterFiles.insert(*q);
                } else {
                    parameterFiles.insert(somewhere(a));
                }
            }
            return 1;
        }
        // A geometry file is listed only when its statement is FILE or FILE_SUMMIT with exactly
        // one argument.
        if (!st || st->args.size() != 1 || (st->keyword != "FILE" && st->keyword != "FILE_SUMMIT")) return 1;
        const std::string& a = st->args[0].text;
        std::string path;
        if (platform::isAbsolutePath(platform::toSlashes(a))) {
            path = a;
        } else if (auto p = readableJoin(user ? user : master, a)) {
            path = *p;
        } else if (auto q = readableJoin(e3GetEnvText(EnvKey::FILE_PATH_YOUSO_GEOMETRY), a)) {
            path = *q;
        } else if (auto r = readableJoin(e3GetEnvText(EnvKey::FILE_PATH_ZAIRYO_GEOMETRY), a)) {
            path = *r;
        } else {
            path = somewhere(a);
        }
        std::fprintf(out, "\t%s%s\n", st->keyword == "FILE_SUMMIT" ? "*" : "", path.c_str());
        return 1;
    });
    // Both separators are printed even when the lists below them are empty.
    std::fputs("\t----------------------------\n", out);
    for (const std::string& name : generators) std::fprintf(out, "\t%s\n", name.c_str());
    std::fputs("\t----------------------------\n", out);
    for (const std::string& file : parameterFiles) std::fprintf(out, "\t%s\n", file.c_str());
}
