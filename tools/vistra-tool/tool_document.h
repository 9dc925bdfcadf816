#pragma once
// Documents as the window opens them, and the scene part of the tool's reports.

#include <string>

class JsonWriter;

class Document;

// The tool's document: the same object the window opens and saves its documents with.
Document& toolDocument();
// Reads a scene (.scn) or geometry file as the window opens a document.
bool toolOpenDocument(const std::string& file);

// The scenes of the scene model: a JSON array, or one line each.
void writeScenesJson(JsonWriter& w);
void writeScenesText();
