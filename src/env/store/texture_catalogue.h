#pragma once
// The texture catalogue "AUTOTEX.set" (in the "sgi" subdirectory of the master texture directory),
// from which the texture-picking windows build their menus: level-1 lines open groups, level-2 lines
// add textures to the last group.
//
//   1 地面
//   2 grass.sgi 芝生 2.0 2.0

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TextureCatalogueEntry {
    std::string texture; // texture name, as dbLoadTexture takes it
    std::string word;    // the second word of the line
    double u = 0;        // u and v size
    double v = 0;
    int mode = 0; // always 0
};

struct TextureCatalogueGroup {
    std::string name;
    std::vector<TextureCatalogueEntry> entries;
};

struct TextureCatalogue {
    std::vector<TextureCatalogueGroup> groups;
};

// The catalogue read from a file (UTF-8 or CP932), or null after message 3335 when it cannot be
// opened. Lines with too few or too many fields are still taken after a box that shows them; a
// level-2 line before any group and a line of another level are refused with a box.
std::unique_ptr<TextureCatalogue> ReadTextureCatalogue(const std::string& path);

// Applies one catalogue line (the parser behind ReadTextureCatalogue).
void dbParseTextureCatalogueLine(TextureCatalogue& catalogue, const std::string& line);

// The path of the master collection's catalogue; null after message 1358 when the master texture
// directory is not set.
std::optional<std::string> dbTextureCataloguePath();
// The master collection's catalogue, as the texture windows read it: null after message 1358 (no
// texture directory) or 1357 (the catalogue cannot be read).
std::unique_ptr<TextureCatalogue> dbLoadTextureCatalogue();
