#pragma once
// Documents as the window opens them, and the scene part of the tool's reports.

#include <string>

class JsonWriter;

// Reads a scene file: its models are looked for beside it, or in the master geometry directory when
// it lies in the master scene directory. False when the file cannot be read.
bool toolReadSceneDocument(const std::string& file);
// Reads a scene (.scn) or geometry file as the window opens a document.
bool toolOpenDocument(const std::string& file);

// The scenes of the scene model: a JSON array, or one line each.
void writeScenesJson(JsonWriter& w);
void writeScenesText();
