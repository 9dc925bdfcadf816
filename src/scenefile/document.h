#pragma once
// Documents as the desktop program and vistra-tool open them: a scene file whose models are looked
// for beside it (or in the master geometry directory when it lies in the master scene directory),
// or a geometry file whose included files are looked for beside it.

#include <string>
#include <vector>

struct S3Scene;

// The kind of document a file name stands for: 1 scene file (".scn", any case), 2 geometry file.
enum DocumentKind : int { DOCUMENT_NONE = 0, DOCUMENT_SCENE = 1, DOCUMENT_GEOMETRY = 2 };
DocumentKind documentKindOf(const std::string& path);

// Reads a scene file into the scene model; the scenes it added go to `scenes` when given. False when
// the file cannot be read.
bool readSceneDocument(const std::string& file, std::vector<S3Scene*>* scenes = nullptr);
// Reads a geometry file into the geometry model. False when the file cannot be read; a file with
// bad statements is still read (the reader reports them and keeps what is good).
bool readGeometryDocument(const std::string& file);
