#pragma once
// The writers: the geometry model and the scene model back into statement text that the reader
// reads again, one statement per line, each indented by one tab.
//
// A file is written whole or not at all: the text goes to a temporary file beside the target, every
// write and the close are checked, and only then does it replace the target. A failed save leaves
// the old file as it was.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct D3Group;
struct S3Scene;
class I3Output;
// An open output; dropping one that was not closed abandons it (the target stays as it was).
struct I3OutputDeleter {
    void operator()(I3Output* out) const;
};
using I3OutputPtr = std::unique_ptr<I3Output, I3OutputDeleter>;

// The program's version banner, written into the first line of every file.
inline constexpr const char* I3_VERSION_BANNER = "Vistra 2.051";

// Starts a file: null when no file can be created beside `path` (or `path` is a directory).
I3OutputPtr i3OpenOutput(const std::string& path);
// Finishes the file and puts it in place; false (the target untouched, the reason in *error) when
// any write, the close or the replacement failed.
bool i3CloseOutput(I3OutputPtr out, std::string* error = nullptr);

// Writes a group and everything below it, each group once per file; 0 when a face could not be
// written (what was written before stays).
int i3WriteGroup(I3Output& out, const D3Group* group);
// Writes a scene and the objects it refers to, each object once per file. Returns 1.
int i3WriteScene(I3Output& out, const S3Scene* scene);

// Whole files. i3WriteGroups: a negative mode turns scope stripping on for this call, any other mode
// off; the switch is on again afterwards. 0 when a group failed (the others are still written) or
// the file could not be written.
// `document`, when given, is written with its contents even when it stands for an included file.
int i3WriteGroups(const std::string& path, const std::vector<D3Group*>& groups, int mode,
                  const D3Group* document = nullptr);
// 1 when the file was written.
int i3WriteScenes(const std::string& path, const std::vector<S3Scene*>& scenes);

// Group names are written without the scope prefix as the stripping switch and scope say (see
// i3WrittenGroupName). The switch is on at start; the scope is the process scope unless set here.
void i3SetOutputStripping(bool on);
bool i3GetOutputStripping();
void i3SetOutputScope(const std::string& scope);
const std::string& i3GetOutputScope();
// The name a group is written under: with the switch off, or with an empty scope, a name whose first
// "." follows a prefix equal to the scope loses that prefix and the "."; otherwise the full name.
std::string i3WrittenGroupName(const std::string& name);

// A file name as written into FILE, MODEL (geometry directory) and IMAGE (image directory)
// statements: the user geometry directory, or else the master directory of that kind, is taken off
// its front, and then a following "sgi/" or "sgi\". Works on a copy: the stored name is not touched.
std::string i3RelativeGeometryName(const std::string& name);
std::string i3RelativeImageName(const std::string& name);

// The exporters that ".wrl" and ".dxf" saves go to. The export library registers them at start-up
// (it sits above this one). Each writes the groups to the path: 1, or 0 when the file was not written.
using I3Exporter = std::function<int(const std::string& path, const std::vector<D3Group*>& groups)>;
void i3SetExporters(I3Exporter vrml, I3Exporter dxf);

// Saves the document by the file name: ".wrl" and ".dxf" go to the exporters with the root groups,
// any other name gets the root groups as a geometry file. A failure is reported as error report -2
// with the path and gives 0 (without a registered exporter a box says the format is not available).
// A path that a file group other than `document` was loaded from is refused with message 3334.
// No group at all (a document that could not be read) never replaces an existing file: a box says
// so and the result is 0.
// `document` is written with its contents even when it stands for an included file: a reference to
// the file would be all that is left of it, over that very file.
int i3SaveFile(const std::string& path, const std::vector<D3Group*>& roots, int mode,
               const D3Group* document = nullptr);

// Resets the switch and scope (part of the reader's reset).
void i3ResetWriter();
