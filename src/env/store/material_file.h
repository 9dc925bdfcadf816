#pragma once
// Material files ("*.mtl") in the material directory of the current collection: named entries, each
// followed by keyword lines (Lab, RGB, SPECULAR, TRANSPARENCY, TEXTURE, EMISSION) that may be limited
// to a range of the scene time. The line whose range holds the scene time wins; when none does, the
// out-of-range line with the highest upper bound stands in.

#include "geometry/model.h"

#include <memory>
#include <string>
#include <vector>

// Stores the scene time used by material lookups and marks it as set.
void dbSetTime(float time);

// A new record for the material `name`: the defaults before any scene time has been set (no file is
// read), else the entry of the first material file that holds it. Null when the entry holds a
// malformed time range (message 3338).
std::unique_ptr<D3Material> dbLoadMaterial(const std::string& name);

// The material files of the current collection, in name order: their full paths and their number
// (0 with message 1068 stored when the collection has no material directory).
int dbGetMaterialFileName(std::vector<std::string>* files);

// The material names of one file (a name of the material directory, ".mtl" added when missing, or a
// path), in file order; 0 names for an unreadable or empty file.
int GetMaterialFileMaterialName(const std::string& file, std::vector<std::string>* names);

// How the material windows title a file: the paint-standard files mat_1.mtl to mat_4.mtl under their
// standard's names, any other file under its own name (the name part of `file`).
std::string dbMaterialFileLabel(const std::string& file);

// The renderer's step for one entry of the material registry: its record becomes dbLoadMaterial of
// its name (null for a malformed entry, so that the defaults are drawn), and a texture named by the
// record is registered, attached to the material and given its image (dbAttachTexture). Returns 1,
// or 0 for a number out of range.
int dbApplyMaterial(int material);

// How one material file's text answers a lookup (the parser behind dbLoadMaterial).
enum class MaterialEntryResult {
    NotFound,  // the file holds no entry of that name; the record is untouched
    Found,     // the entry was applied to the record
    Malformed, // the entry holds a malformed time range (message 3338 shown)
};
// Looks for the entry `name` in the lines of one file (`fileName` is for messages) and applies it to
// `record` for the scene time `time`.
MaterialEntryResult dbReadMaterialEntry(const std::vector<std::string>& lines, const std::string& fileName,
                                        const std::string& name, float time, D3Material& record);
