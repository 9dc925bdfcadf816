#include "env/config/environment.h"

#include "env/config/message_catalogue.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

struct KeyDefault {
    EnvKeyInfo info;
    const char* text;    // text default (null: unset)
    double numbers[4];   // numeric default
};

// clang-format off
const KeyDefault kTable[E3_KEY_COUNT] = {
    {{E3_TEXT, "HOME_PATH", "ホームディレクトリ", ""}, "../..", {}},
    {{E3_DIRECTORY, "BIN_PATH", "実行ファイルとメッセージファイルのディレクトリ", ""}, "orven/bin", {}},
    {{E3_DIRECTORY, "TEMP_PATH", "一時ファイルのディレクトリ", ""}, "orven/temp", {}},
    {{E3_TEXT2, "UNIT", "長さの単位", ""}, "m", {}},
    {{E3_FLOAT3, "CLEAR_COLOR", "描画領域の背景色", ""}, nullptr, {0, 0, 0, 0}},
    {{E3_FLOAT1, "GRID_SIZE", "グリッド間隔", ""}, nullptr, {1.0}},
    {{E3_FLOAT3, "GRID_COLOR", "グリッドの色", ""}, nullptr, {1, 1, 1, 1}},
    {{E3_INT4, "WINDOW", "描画領域の位置と大きさ", ""}, nullptr, {50, 50, 500, 500}},
    {{E3_CHOICE, "DOUBLE_BUFFER", "ダブルバッファ", "ON OFF"}, "ON", {}},
    {{E3_TEXT2, "COLOR_PRINT", "カラー印刷コマンド", ""}, "lp", {}},
    {{E3_TEXT2, "COLOR_PRINTER", "カラープリンタ名", ""}, nullptr, {}},
    {{E3_TEXT2, "SCANNER", "スキャナ入力コマンド", ""}, nullptr, {}},
    {{E3_INT2, "SPHERE", "球の分割数", ""}, nullptr, {8, 16}},
    {{E3_INT1, "SEGS", "円柱と円錐の側面数", ""}, nullptr, {16}},
    {{E3_CHOICE, "EMPHASIS_INDICATION_TYPE", "強調表示の方法", "OUTLINE1 OUTLINE2 OUTLINE3 OUTLINE4 OUTLINE5"},
     "OUTLINE3", {}},
    {{E3_FLOAT4, "EMPHASIS_INDICATION_COLOR", "強調表示の色", ""}, nullptr, {1, 0, 0, 1}},
    {{E3_DIRECTORY, "FILE_PATH_SNAPSHOT", "スナップショットのディレクトリ", ""}, "orven/temp", {}},
    {{E3_DIRECTORY, "FILE_PATH_DXF", "DXF出力のディレクトリ", ""}, "orven/temp", {}},
    {{E3_DIRECTORY, "FILE_PATH_LATEX", "報告書(TeX)ソースのディレクトリ", ""}, "orven/latex", {}},
    {{E3_DIRECTORY, "FILE_PATH_LATEX_BIN", "TeX実行ファイルのディレクトリ", ""}, "orven/latex/bin", {}},
    {{E3_DIRECTORY, "FILE_PATH_LATEX_STYLE", "TeXスタイルのディレクトリ", ""}, "orven/latex/style", {}},
    {{E3_CHOICE, "SEARCH_MODE", "検索モード", "AND OR CLEAR ALL"}, nullptr, {0}},
    {{E3_CHOICE, "JIREI_HIYOU", "事例検索の費用メニューの基準値", "10 100 1000 10000"}, nullptr, {1000}},
    {{E3_CHOICE, "YOUSO_KAKAKU", "要素検索の価格メニューの基準値", "10 100 1000 10000"}, nullptr, {100}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_DB", "マスタ集の基準ディレクトリ", ""}, "odb", {}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_SCENE", "マスタのシーンファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_GEOMETRY", "マスタの形状ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_IMAGE", "マスタの画像ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_MATERIAL", "マスタの材質ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_MASTER_TEXTURE", "マスタのテクスチャファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_DB", "事例集の基準ディレクトリ", ""}, "jireidb", {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_SCENE", "事例のシーンファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_GEOMETRY", "事例の形状ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_IMAGE", "事例の画像ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_MATERIAL", "事例の材質ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_JIREI_TEXTURE", "事例のテクスチャファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_DB", "要素集の基準ディレクトリ", ""}, "yousodb", {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_SCENE", "要素のシーンファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_GEOMETRY", "要素の形状ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_IMAGE", "要素の画像ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_MATERIAL", "要素の材質ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_YOUSO_TEXTURE", "要素のテクスチャファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_DB", "材料集の基準ディレクトリ", ""}, "zaidb", {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_SCENE", "材料集のシーンファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_GEOMETRY", "材料集の形状ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_IMAGE", "材料集の画像ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_MATERIAL", "材料集の材質ファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_ZAIRYO_TEXTURE", "材料集のテクスチャファイル", ""}, nullptr, {}},
    {{E3_DIRECTORY, "FILE_PATH_TXT_DB", "テキストデータのディレクトリ", ""}, "txtdb", {}},
    {{E3_FILENAME, "CLASS_FILE_JIREI1", "事例の分類ファイル(構成種別)", ""}, "jireicls/jirei_c1.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_JIREI2", "事例の分類ファイル(事業種別)", ""}, "jireicls/jirei_c2.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_JIREI3", "事例の分類ファイル(工種)", ""}, "jireicls/jirei_c3.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_YOUSO1", "要素の分類ファイル(構成種別)", ""}, "yousocls/youso_c1.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_YOUSO2", "要素の分類ファイル(種別A)", ""}, "yousocls/youso_c2.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_YOUSO3", "要素の分類ファイル(種別B)", ""}, "yousocls/youso_c3.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_ZAIRYO1", "材料集の分類ファイル(材質)", ""}, "zaicls/zai_c1.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_ZAIRYO2", "材料集の分類ファイル(用途)", ""}, "zaicls/zai_c2.cls", {}},
    {{E3_FILENAME, "CLASS_FILE_ZAIRYO3", "材料集の分類ファイル(製品種別)", ""}, "zaicls/zai_c3.cls", {}},
    {{E3_DIRECTORY, "FILE_PATH_HELP", "ヘルプファイルのディレクトリ", ""}, "orven/help", {}},
    {{E3_DIRECTORY, "FILE_PATH_TIMER", "タイマのディレクトリ", ""}, "orven/timer", {}},
    {{E3_DIRECTORY, "EXTERNAL_PATH", "外部関数のディレクトリ", ""}, "APAINI", {}},
    // Bounds the memory a picture file can make the program take (units of 2^20 pixels).
    {{E3_INT1, "IMAGE_MAX_MEGAPIXELS", "読み込む画像の最大画素数(メガピクセル, 1 = 1048576 画素)", ""}, nullptr, {64}},
    // Downloaded programs and generator tables run only when their SHA-256 is listed in this file
    // (relative to HOME_PATH); unset, nothing downloaded runs.
    {{E3_FILENAME, "TRUSTED_DOWNLOADS", "実行を許すダウンロードの SHA-256 一覧ファイル", ""}, nullptr, {}},
};
// clang-format on

// Keys of earlier versions of the file, read as their current names.
const std::pair<const char*, EnvKey> kOldNames[] = {
    {"FILE_PATH_SCENE", EnvKey::FILE_PATH_MASTER_SCENE},   {"FILE_PATH_GEOMETRY", EnvKey::FILE_PATH_MASTER_GEOMETRY},
    {"FILE_PATH_IMAGE", EnvKey::FILE_PATH_MASTER_IMAGE},   {"FILE_PATH_MATERIAL", EnvKey::FILE_PATH_MASTER_MATERIAL},
    {"TIMER_PATH", EnvKey::FILE_PATH_TIMER},                {"HELP_PATH", EnvKey::FILE_PATH_HELP},
};

// Keys that older files carry and that nothing uses any more: accepted without a word.
const char* const kIgnoredKeys[] = {
    "TEX_BASE_STYLE",    "FILE_PATH_ODB",        "FILE_PATH_ORVEN",     "FILE_PATH_RESOURCE", "FILE_PATH_VISTRA_RES",
    "FILE_PATH_JIREI_RES", "FILE_PATH_YOUSO_RES", "FILE_PATH_ZAIRYO_RES", "FILE_PATH_TEX",      "MATERIAL_FILES",
    "FILE_PATH_TEXTURE", "!COLOR_PRINT",         "FILE_PATH_JIREI",     "FILE_PATH_YOUSO",    "FILE_PATH_ZAIRYO",
    "CLASS_PATH_JIREI1", "CLASS_PATH_JIREI2",    "CLASS_PATH_JIREI3",   "CLASS_PATH_YOUSO1",  "CLASS_PATH_YOUSO2",
    "CLASS_PATH_YOUSO3", "CLASS_PATH_ZAIRYO1",   "CLASS_PATH_ZAIRYO2",  "CLASS_PATH_ZAIRYO3", "DEBUG",
};

constexpr std::size_t kMaxLine = 255;
const char* const kFatalCaption = "壊滅的災害発生E3env";
const char* const kOpenFailCaption =
    "環境変数 ORVEN_ENV で指定された環境設定ﾌｧｲﾙが開かない。以後の動作は保証されない";

struct Entry {
    EnvSlot slot;
    bool resolved = false;
    std::optional<std::string> written; // a resolved directory's value as the file wrote it
};

std::array<Entry, E3_KEY_COUNT> g_env;
bool g_loaded = false;
std::string g_envFilePath; // the file the values were read from
std::vector<std::string> g_problems; // what went wrong while the file was looked for and read

void box(const std::string& text, const std::string& caption) { uiMessageBox(text, caption); }

// "a/./b/." as "a/b"; ".." steps are kept (a link in the path would make dropping them wrong).
std::string withoutDotSteps(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(start, end - start);
        if (step != "." && !(step.empty() && start > 0)) {
            if (!out.empty() && out.back() != '/') out += '/';
            out += step.empty() ? "/" : step;
        }
        start = end + 1;
    }
    return out.empty() ? "." : out;
}

bool isCollectionDirectory(int index, int* base, const char** suffix) {
    static const char* const kSuffixes[] = {"scene", "geometry", "image", "material", "texture"};
    static const int kBases[] = {static_cast<int>(EnvKey::FILE_PATH_MASTER_DB), static_cast<int>(EnvKey::FILE_PATH_JIREI_DB),
                                 static_cast<int>(EnvKey::FILE_PATH_YOUSO_DB), static_cast<int>(EnvKey::FILE_PATH_ZAIRYO_DB)};
    for (int b : kBases) {
        if (index > b && index <= b + 5) {
            *base = b;
            *suffix = kSuffixes[index - b - 1];
            return true;
        }
    }
    return false;
}

// Leading integer; false (value untouched) when there is none. Out-of-range values are clamped.
bool parseInt(const char*& p, int& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out = static_cast<int>(v);
    p = end;
    return true;
}

bool parseFloat(const char*& p, float& out) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p) return false;
    out = v;
    p = end;
    return true;
}

// Scans up to `count` numbers in order; the scan stops at the first that fails, as a scanf would,
// and the numbers not scanned keep their values.
void scanInts(const std::string& value, int* out, int count) {
    const char* p = value.c_str();
    for (int i = 0; i < count; ++i)
        if (!parseInt(p, out[i])) break;
}

void scanFloats(const std::string& value, float* out, int count) {
    const char* p = value.c_str();
    for (int i = 0; i < count; ++i)
        if (!parseFloat(p, out[i])) break;
}

void storeValue(int index, const std::string& value) {
    const KeyDefault& key = kTable[index];
    Entry& e = g_env[index];
    switch (key.info.type) {
    case E3_TEXT:
    case E3_DIRECTORY:
    case E3_FILENAME:
    case E3_TEXT2:
        dbSetString(e.slot.text, value.c_str());
        e.resolved = false;
        break;
    case E3_INT1:
    case E3_INT2:
    case E3_INT3:
    case E3_INT4:
        scanInts(value, e.slot.ints, key.info.type - E3_INT1 + 1);
        break;
    case E3_FLOAT1:
    case E3_FLOAT2:
    case E3_FLOAT3:
    case E3_FLOAT4:
        scanFloats(value, e.slot.floats, key.info.type - E3_FLOAT1 + 1);
        break;
    case E3_CHOICE:
        if (index == static_cast<int>(EnvKey::SEARCH_MODE)) {
            static const char* const kModes[][2] = {{"AND", "and"}, {"OR", "or"}, {"CLEAR", "clear"}, {"ALL", "all"}};
            for (int m = 0; m < 4; ++m)
                if (value == kModes[m][0] || value == kModes[m][1]) e.slot.ints[0] = m;
        } else if (index == static_cast<int>(EnvKey::JIREI_HIYOU) || index == static_cast<int>(EnvKey::YOUSO_KAKAKU)) {
            scanInts(value, e.slot.ints, 1);
        } else {
            dbSetString(e.slot.text, value.c_str());
        }
        break;
    default:
        box(key.info.name, "odbms.set format contradiction");
        break;
    }
}

bool isUrlValue(const std::string& value) {
    return platform::startsWithIgnoreCase(value, "http:") || platform::startsWithIgnoreCase(value, "https:") ||
           platform::startsWithIgnoreCase(value, "ftp:");
}

void resolveDirectory(int index) {
    Entry& e = g_env[index];
    int base = 0;
    const char* suffix = nullptr;
    if (!e.slot.text && isCollectionDirectory(index, &base, &suffix)) {
        // Derive from the base as written: once resolved it already carries HOME_PATH, which would
        // then be prefixed twice. An empty base is how a file leaves a collection out.
        const Entry& b = g_env[base];
        const std::optional<std::string>& baseText = b.resolved ? b.written : b.slot.text;
        if (baseText && !baseText->empty()) e.slot.text = *baseText + "/" + suffix;
    }
    e.written = e.slot.text;
    if (e.slot.text) {
        std::string value = platform::toSlashes(*e.slot.text);
        // A relative value hangs below HOME_PATH, which is itself used as written; a server's
        // directory (a URL) is kept as it is.
        if (!platform::isAbsolutePath(value) && !isUrlValue(value)) {
            const std::optional<std::string>& home = g_env[static_cast<int>(EnvKey::HOME_PATH)].slot.text;
            value = platform::toSlashes(platform::joinPath(home ? *home : std::string(), value));
        }
        e.slot.text = value;
    }
    e.resolved = true;
}

// The directory a file lies in, absolute, without "." steps: relative values of the file hang below it
// wherever the program was started.
std::string absoluteDirectoryOf(const std::string& file) {
    std::string dir = platform::directoryPart(platform::toSlashes(file));
    if (dir.empty() && platform::isAbsolutePath(file)) dir = "/";
    std::error_code ec;
    // The file was just read, so its directory exists: its real path has no "." or ".." steps.
    const std::filesystem::path real = std::filesystem::canonical(dir.empty() ? "." : dir, ec);
    if (!ec) return real.string();
    if (!platform::isAbsolutePath(dir)) {
        const std::string cwd = std::filesystem::current_path(ec).string();
        if (ec) return dir.empty() ? "." : dir;
        dir = platform::joinPath(cwd, dir);
    }
    return withoutDotSteps(dir);
}

// A relative HOME_PATH (the file's or the default) is taken from the directory of the file that was
// read, so that a store works whichever directory the program is started from.
void resolveHomeAgainstFile() {
    std::optional<std::string>& home = g_env[static_cast<int>(EnvKey::HOME_PATH)].slot.text;
    if (g_envFilePath.empty() || !home) return;
    const std::string value = platform::toSlashes(*home);
    if (platform::isAbsolutePath(value)) return; // a drive prefix means nothing here, as for every directory
    const std::string dir = absoluteDirectoryOf(g_envFilePath);
    home = value.empty() ? dir : withoutDotSteps(platform::joinPath(dir, value));
}

// What one line did to the table.
enum class LineResult { Stored, Skipped, UnknownKey };
LineResult parseEnvLine(const std::string& line);

void locateAndLoad() {
    // The process variable names the file; a set but unreadable name is passed on so that the
    // loader reports that very path before falling back to the current directory.
    const char* variable = std::getenv("ORVEN_ENV");
    e3ClearEnv();
    if (variable && *variable) {
        e3LoadEnvFile(variable);
    } else {
        box("環境変数 ORVEN_ENV が未設定。以後の動作は保証されない", kFatalCaption);
        e3LoadEnvFile(nullptr);
    }
    g_loaded = true;
}

} // namespace

void dbSetString(std::optional<std::string>& slot, const char* text) {
    if (!text) {
        Z3StoreMessage(3372);
        slot = std::string("<NULL dari dbSetString>");
        return;
    }
    slot = std::string(text);
}

void e3ClearEnv() {
    for (Entry& e : g_env) e = Entry{};
}

void e3SetDefaults() {
    for (int i = 0; i < E3_KEY_COUNT; ++i) {
        const KeyDefault& key = kTable[i];
        Entry& e = g_env[i];
        e.resolved = false;
        if (key.text) {
            dbSetString(e.slot.text, key.text);
        } else {
            e.slot.text.reset();
        }
        for (int k = 0; k < 4; ++k) {
            e.slot.ints[k] = static_cast<int>(key.numbers[k]);
            e.slot.floats[k] = static_cast<float>(key.numbers[k]);
        }
    }
}

void e3LoadEnvFile(const char* path) {
    e3ClearEnv();
    e3SetDefaults();
    g_envFilePath.clear();
    g_problems.clear();

    platform::LineReader reader;
    bool opened = false;
    if (path) {
        opened = reader.open(path);
        if (!opened) {
            box(path, kOpenFailCaption);
            g_problems.push_back(std::string("cannot open the environment file ") + path);
        }
    }
    if (!opened) {
        if (reader.open("odbms.set")) {
            box("use odbms.set in cwd", kOpenFailCaption);
            g_envFilePath = "odbms.set";
        } else {
            box(path ? path : "", kOpenFailCaption);
            if (!path) g_problems.push_back("no environment file: ORVEN_ENV is not set and there is no odbms.set here");
            return;
        }
    } else {
        g_envFilePath = path;
    }

    std::string line;
    int number = 0, settings = 0;
    while (reader.next(line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        if (line.size() > kMaxLine) {
            // A longer line would be read as pieces, each taken for a line of its own: refuse it whole.
            box(platform::utf8Truncate(platform::textToUtf8(line), 80) + " ...", "odbms.set line too long");
            g_problems.push_back(g_envFilePath + " line " + std::to_string(number) + " is too long");
            continue;
        }
        const std::string text = platform::textToUtf8(line);
        switch (parseEnvLine(text)) {
        case LineResult::Stored:
            ++settings;
            break;
        case LineResult::UnknownKey:
            g_problems.push_back(g_envFilePath + " line " + std::to_string(number) + " has an unknown key");
            break;
        case LineResult::Skipped:
            break;
        }
    }
    // A picture or any other file named by mistake has no "KEY = value" line.
    if (settings == 0) g_problems.push_back(g_envFilePath + " sets nothing: it is not an environment file");
    resolveHomeAgainstFile();
}

namespace {

// A "KEY = value" line as the reader takes it: the key (an old name given as its current one), the
// value up to ";" or the end, and whether the reader skips the key on purpose.
struct EnvLine {
    std::string key;
    std::string value;
    bool ignored = false;
};

std::optional<EnvLine> splitEnvLine(const std::string& rawLine) {
    std::string line = rawLine;
    if (line.size() > kMaxLine) line = platform::utf8Truncate(line, kMaxLine);
    const auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;

    std::size_t p = 0;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    std::size_t keyEnd = p;
    while (keyEnd < line.size() && line[keyEnd] != ' ' && line[keyEnd] != '\t' && line[keyEnd] != '=') ++keyEnd;
    EnvLine out;
    out.key = line.substr(p, keyEnd - p);

    std::size_t v = eq + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    std::size_t valueEnd = v;
    while (valueEnd < line.size() && line[valueEnd] != ';' && line[valueEnd] != '\n') ++valueEnd;
    out.value = line.substr(v, valueEnd - v);

    for (const auto& [oldName, current] : kOldNames)
        if (out.key == oldName) out.key = kTable[static_cast<int>(current)].info.name;
    for (const char* ignored : kIgnoredKeys)
        if (out.key == ignored) out.ignored = true;
    return out;
}

LineResult parseEnvLine(const std::string& rawLine) {
    const std::optional<EnvLine> line = splitEnvLine(rawLine);
    if (!line || line->ignored) return LineResult::Skipped;
    int index = e3FindKey(line->key);
    if (index < 0) {
        box(line->key, "odbms.set format undefined");
        return LineResult::UnknownKey;
    }
    storeValue(index, line->value);
    return LineResult::Stored;
}
} // namespace

void e3ParseEnvLine(const std::string& rawLine) { parseEnvLine(rawLine); }

const std::vector<std::string>& e3GetLoadProblems() { return g_problems; }

const std::string& e3GetEnvFilePath() { return g_envFilePath; }

std::vector<std::string> e3CheckEnvText(const std::string& text) {
    std::vector<std::string> problems;
    std::size_t start = 0;
    for (int number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line.size() > kMaxLine) {
            problems.push_back("行 " + std::to_string(number) + ": 長すぎる行 (読み込まれません)");
            continue;
        }
        const std::optional<EnvLine> parsed = splitEnvLine(line);
        if (parsed && !parsed->ignored && e3FindKey(parsed->key) < 0)
            problems.push_back("行 " + std::to_string(number) + ": 不明なキー " + parsed->key);
    }
    return problems;
}

EnvSlot* e3GetEnvParam(int index) {
    if (index < 0 || index >= E3_KEY_COUNT) {
        if (!g_loaded)
            box("エラーメッセージが読み込まれていない状況において、未定義の環境変数を取得しようとした", kFatalCaption);
        else
            Z3StoreMessage(1068, std::to_string(index)); // other callers name the key: the message takes a text
        return nullptr;
    }
    if (!g_loaded) locateAndLoad();
    Entry& e = g_env[index];
    if (kTable[index].info.type == E3_DIRECTORY && !e.resolved) resolveDirectory(index);
    return &e.slot;
}

std::optional<std::string> e3GetEnvText(EnvKey key) {
    EnvSlot* slot = e3GetEnvParam(key);
    if (!slot) return std::nullopt;
    return slot->text;
}

const EnvKeyInfo& e3KeyInfo(int index) {
    static const EnvKeyInfo kNone{-1, "", "", ""};
    if (index < 0 || index >= E3_KEY_COUNT) return kNone;
    return kTable[index].info;
}

int e3FindKey(const std::string& name) {
    for (int i = 0; i < E3_KEY_COUNT; ++i)
        if (name == kTable[i].info.name) return i;
    return -1;
}

bool e3IsLoaded() { return g_loaded; }

void e3Reset() {
    e3ClearEnv();
    g_loaded = false;
    g_envFilePath.clear();
    g_problems.clear();
}
