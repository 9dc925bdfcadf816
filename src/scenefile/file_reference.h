#pragma once
// How the first argument of FILE and FILE_SUMMIT becomes a readable path: scene and geometry files
// are looked for in the data store's collections and the user geometry directory; temporary ".s*"
// and ".g*" files in TEMP_PATH.

#include "scenefile/reader.h"

#include <cstdio>
#include <optional>
#include <string>

// The reader's own collection selector: 0 master, 1 examples, 2 elements, 3 materials.
void i3SetCollection(int collection);
int i3GetCollection();
// The geometry (or scene) directory of a reader collection; other values count as 0.
std::optional<std::string> i3CollectionGeometryDirectory(int collection);
std::optional<std::string> i3CollectionSceneDirectory(int collection);

// Fills `path` for the statement's first argument; 1 when a path was found or produced, 0 otherwise
// (`path` may still hold the name to try as it is).
int i3ResolveFileArgument(I3Context& ctx, const I3Statement& st, std::string& path);

// The readable file a statement or a loader means by `path`: for a URL the fetched copy (the URL's
// directory becomes the user geometry directory); else the path itself (a case-insensitive match
// counts), else, for a relative path, the same below the user geometry directory. Null (message 1002
// for an empty path) when there is none.
std::optional<std::string> i3ReferencePath(const char* path);
// Opens a file named by a statement or a loader: the path itself, else (when it is relative) the
// same below the user geometry directory. Null (message 1002) for an empty path.
std::FILE* i3OpenReference(const char* path, const char* mode, std::string* opened = nullptr);

// Generator output. A generator run writes its geometry into TEMP_PATH; the reader deletes such a
// file after reading it, and only when this process registered it as made by one of its runs:
// nothing else is ever deleted by reading. Entries are kept by resolved directory, name, inode,
// change time and size, so another spelling of the path ("a/../b"), a symbolic link or a file put in its place later does
// not match.
// Registers a regular file that a generator run of this process has just written; false when the
// path is not one.
bool i3RegisterGeneratorOutput(const std::string& path);
bool i3IsGeneratorOutput(const std::string& path);
// Deletes `path` when it is a registered generator output (and forgets it); false otherwise.
bool i3RemoveGeneratorOutput(const std::string& path);
// Forgets every registration (the files stay).
void i3ForgetGeneratorOutputs();

// Makes a geometry file name fit for a FILE argument: ".geo" added to a name without "."; a name with
// a blank enclosed in double quotes; a quoted name left alone.
std::string i3QuoteGeometryName(const std::string& name);
