#pragma once
// The small files in TEMP_PATH through which this program and the external collection programs tell
// each other which file is meant: one line "%2d %2d %s\n" of a collection number (0 examples,
// 1 elements, 2 materials), a data kind (7 scene, 8 geometry, 0 none) and a file name ("NUL": none).

#include <optional>
#include <string>

constexpr int HANDOVER_KIND_NONE = 0;
constexpr int HANDOVER_KIND_SCENE = 7;
constexpr int HANDOVER_KIND_GEOMETRY = 8;
// What ReadFromFile gives when there is no usable record.
constexpr int HANDOVER_READ_ERROR = 970809;
extern const char* const HANDOVER_READ_ERROR_NAME; // "Common_c_ReadFromFile_ERRROR"

// The name under TEMP_PATH that the next read or write uses (initially "tmp001.txt"); names longer
// than 30 characters are reported (message 1377) and cut.
void SetTempFileName(const std::string& name);
const std::string& GetTempFileName();
// TEMP_PATH + "/" + the name; null (message 1368) when TEMP_PATH is unset.
std::optional<std::string> GetTempFilePath();

// Writes the record; a null name writes "NUL". False (with its message) when refused or not written.
bool WriteToFile(int collection, int kind, const char* name);
// Reads the record; without a readable, well-formed one both numbers are HANDOVER_READ_ERROR and the
// name is HANDOVER_READ_ERROR_NAME. '\' in the name become '/'.
void ReadFromFile(int& collection, int& kind, std::string& name);

// Writes "tmp003.txt" for the collection programs: (0, 7, scene name) when the current document is a
// scene found in the master scene directory, (1, 8, geometry name) for a geometry file found in the
// master geometry directory, (0, 0, "NUL") otherwise. Only the last path component is written.
bool WriteCurrentDocumentHandover(bool isScene, const std::string& documentName);

// Forgets the temporary file name (tests).
void handoverReset();
