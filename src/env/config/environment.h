#pragma once
// The environment: 63 settings read from the environment file "odbms.set", addressed by key index.
// The file is found through the ORVEN_ENV variable (or the current directory) and read on the first
// query. A relative HOME_PATH is taken from the directory of the file read (with no file, from the
// current directory); directory values are made absolute against HOME_PATH when first asked for.

#include <optional>
#include <string>
#include <vector>

// Key indexes; the order is part of the interface.
enum class EnvKey : int {
    HOME_PATH,
    BIN_PATH,
    TEMP_PATH,
    UNIT,
    CLEAR_COLOR,
    GRID_SIZE,
    GRID_COLOR,
    WINDOW,
    DOUBLE_BUFFER,
    COLOR_PRINT,
    COLOR_PRINTER,
    SCANNER,
    SPHERE,
    SEGS,
    EMPHASIS_INDICATION_TYPE,
    EMPHASIS_INDICATION_COLOR,
    FILE_PATH_SNAPSHOT,
    FILE_PATH_DXF,
    FILE_PATH_LATEX,
    FILE_PATH_LATEX_BIN,
    FILE_PATH_LATEX_STYLE,
    SEARCH_MODE,
    JIREI_HIYOU,
    YOUSO_KAKAKU,
    FILE_PATH_MASTER_DB,
    FILE_PATH_MASTER_SCENE,
    FILE_PATH_MASTER_GEOMETRY,
    FILE_PATH_MASTER_IMAGE,
    FILE_PATH_MASTER_MATERIAL,
    FILE_PATH_MASTER_TEXTURE,
    FILE_PATH_JIREI_DB,
    FILE_PATH_JIREI_SCENE,
    FILE_PATH_JIREI_GEOMETRY,
    FILE_PATH_JIREI_IMAGE,
    FILE_PATH_JIREI_MATERIAL,
    FILE_PATH_JIREI_TEXTURE,
    FILE_PATH_YOUSO_DB,
    FILE_PATH_YOUSO_SCENE,
    FILE_PATH_YOUSO_GEOMETRY,
    FILE_PATH_YOUSO_IMAGE,
    FILE_PATH_YOUSO_MATERIAL,
    FILE_PATH_YOUSO_TEXTURE,
    FILE_PATH_ZAIRYO_DB,
    FILE_PATH_ZAIRYO_SCENE,
    FILE_PATH_ZAIRYO_GEOMETRY,
    FILE_PATH_ZAIRYO_IMAGE,
    FILE_PATH_ZAIRYO_MATERIAL,
    FILE_PATH_ZAIRYO_TEXTURE,
    FILE_PATH_TXT_DB,
    CLASS_FILE_JIREI1,
    CLASS_FILE_JIREI2,
    CLASS_FILE_JIREI3,
    CLASS_FILE_YOUSO1,
    CLASS_FILE_YOUSO2,
    CLASS_FILE_YOUSO3,
    CLASS_FILE_ZAIRYO1,
    CLASS_FILE_ZAIRYO2,
    CLASS_FILE_ZAIRYO3,
    FILE_PATH_HELP,
    FILE_PATH_TIMER,
    EXTERNAL_PATH,
    IMAGE_MAX_MEGAPIXELS,
    TRUSTED_DOWNLOADS,
};

constexpr int E3_KEY_COUNT = 63;

// Value forms by type code.
enum EnvType : int {
    E3_TEXT = 0,
    E3_DIRECTORY = 1,
    E3_FILENAME = 2,
    E3_CHOICE = 3,
    E3_INT1 = 4,
    E3_INT2 = 5,
    E3_INT3 = 6,
    E3_INT4 = 7,
    E3_FLOAT1 = 8,
    E3_FLOAT2 = 9,
    E3_FLOAT3 = 10,
    E3_FLOAT4 = 11,
    E3_TEXT2 = 12,
};

struct EnvKeyInfo {
    int type;
    const char* name;
    const char* description;
    const char* options; // blank-separated allowed words; documentation only
};

// One key's value: a text (unset when empty optional), or up to four integers or floats.
struct EnvSlot {
    std::optional<std::string> text;
    int ints[4] = {0, 0, 0, 0};
    float floats[4] = {0, 0, 0, 0};

    const char* c_str() const { return text ? text->c_str() : nullptr; }
};

// The value slot of key `index`, or null for an index outside the table. Loads the environment
// file on the first call.
EnvSlot* e3GetEnvParam(int index);
inline EnvSlot* e3GetEnvParam(EnvKey key) { return e3GetEnvParam(static_cast<int>(key)); }
// The text of a text or directory key; null when unset.
std::optional<std::string> e3GetEnvText(EnvKey key);

// Replaces a text value; a null text is reported (message 3372) and stored as a marker text.
void dbSetString(std::optional<std::string>& slot, const char* text);

// Frees every text value and zeroes every number (the loaded flag stays).
void e3ClearEnv();
// Stores the built-in defaults.
void e3SetDefaults();
// Clears, sets the defaults and reads the file at `path` (null: "odbms.set" in the current directory);
// a relative HOME_PATH then hangs below the directory of the file read.
void e3LoadEnvFile(const char* path);
// Applies one "KEY = value" line.
void e3ParseEnvLine(const std::string& line);

// The file the values were read from ("" before loading, or when no file could be opened).
const std::string& e3GetEnvFilePath();
// What went wrong while the file was looked for and read, a sentence each (English, for batch runs
// that must not go on with defaults): a named file that could not be opened, no file at all, lines with
// unknown keys or too long to be read, a file that sets nothing. Empty when the file was read cleanly.
const std::vector<std::string>& e3GetLoadProblems();
// What the reader would stumble over in the text of an environment file, a line each ("行 N: ..."):
// unknown keys and lines too long to be read. Comments, blank lines and lines without "=" are fine.
std::vector<std::string> e3CheckEnvText(const std::string& text);

const EnvKeyInfo& e3KeyInfo(int index);
// The index of a current key name (case-sensitive), or -1.
int e3FindKey(const std::string& name);
bool e3IsLoaded();

// Forgets everything, the loaded flag included, so that the next query reads the file again
// (tests; a program reads its environment once).
void e3Reset();
