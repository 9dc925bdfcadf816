/*
 * Reads the material files of the current collection's material directory. dbLoadMaterial lists
 * the .mtl files, reads each one as UTF-8 lines and passes them to dbReadMaterialEntry. That
 * function finds the named entry and applies its keyword lines to a record for the scene time
 * stored by dbSetTime. parseKeywordLine splits each keyword line, readValue reads its numbers or
 * word, and applyKeyword writes them; lines whose range misses the time gather in a separate
 * fallback record, which copyFallback merges at the end. dbApplyMaterial puts the result into the
 * geometry model's material registry and attaches its texture, and the listing helpers serve the
 * material windows.
 */
#include "env/store/material_file.h"

#include "env/store/datastore.h"
#include "env/store/datastore_images.h"
#include "env/config/message_catalogue.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Keyword values double as positions in kKeywords and in the per-keyword arrays of
// dbReadMaterialEntry, so KW_COUNT must stay directly after the last real keyword; KW_UNKNOWN
// marks a line that matched none.
enum Keyword { KW_LAB, KW_RGB, KW_SPECULAR, KW_TRANSPARENCY, KW_TEXTURE, KW_EMISSION, KW_COUNT, KW_UNKNOWN };

// Recognised by prefix, in this order.
constexpr std::array<const char*, KW_COUNT> kKeywords = {"Lab",          "RGB",     "SPECULAR",
                                                         "TRANSPARENCY", "TEXTURE", "EMISSION"};

// Range bounds are plain decimals; a longer one is a typing error, not a time.
constexpr std::size_t kMaxRangeNumber = 15;

// Only space and tab count as blanks in keyword and range syntax; line ends are handled separately
// by the strip functions.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// The cast to unsigned char keeps bytes of UTF-8 text, which are negative as char, within what
// std::isspace accepts.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(char c) {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Name lines open entries; they begin with an ASCII letter or digit.
bool isNameLine(const std::string& line) {
    // A line starting with a blank or a non-ASCII byte can therefore neither open nor end an
    // entry.
    return !line.empty() && isAsciiAlnum(line[0]);
}

// Trims blanks at both ends and any trailing CR or LF, so "  Red \r\n" compares equal to "Red"; a
// leading CR is kept.
std::string stripBlanks(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0 && (isBlank(line[end - 1]) || line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    std::size_t begin = 0;
    while (begin < end && isBlank(line[begin]))
        ++begin;
    return line.substr(begin, end - begin);
}

// Like stripBlanks but keeps leading blanks; name lines already begin with a letter or digit, so
// only their end needs trimming.
std::string stripTrailing(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0 && (isBlank(line[end - 1]) || line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

// One parsed keyword line: value is the rest of the line after the keyword and any range, still
// unread, and lower and upper mean something only when hasRange is set and malformed is not.
struct KeywordLine {
    Keyword keyword = KW_UNKNOWN;
    bool hasRange = false;
    bool malformed = false;
    double lower = 0;
    double upper = 0;
    std::string value;
};

// Reads a bound of digits and dots after optional blanks and advances pos past it; it needs at
// least one digit and at most kMaxRangeNumber characters, so "." or a 16-character run gives
// nullopt. No sign is accepted, so bounds are never negative.
std::optional<double> readRangeNumber(const std::string& line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    const std::size_t start = pos;
    bool digit = false;
    while (pos < line.size() && (isAsciiDigit(line[pos]) || line[pos] == '.')) {
        digit = digit || isAsciiDigit(line[pos]);
        ++pos;
    }
    if (!digit || pos - start > kMaxRangeNumber) return std::nullopt;
    return std::strtod(line.substr(start, pos - start).c_str(), nullptr);
}

// Skips blanks and consumes the single character c; pos may have moved on a false result, but the
// caller then gives up the line anyway.
bool expect(const std::string& line, std::size_t& pos, char c) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != c) return false;
    ++pos;
    return true;
}

// Takes the first keyword that the line begins with after leading blanks, by case-sensitive
// prefix, so "RGBA 1 1 1" counts as RGB with the value "A 1 1 1", which then fails to read.
// Example: "  RGB [0-10] 1 0 0" gives RGB, range 0 to 10, value " 1 0 0".
KeywordLine parseKeywordLine(const std::string& line) {
    KeywordLine out;
    std::size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    for (int k = 0; k < KW_COUNT; ++k) {
        const std::string word = kKeywords[k];
        if (line.compare(pos, word.size(), word) == 0) {
            out.keyword = static_cast<Keyword>(k);
            pos += word.size();
            break;
        }
    }
    if (out.keyword == KW_UNKNOWN) return out;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    // A range must follow the keyword and its blanks directly; any defect in it marks the whole
    // line malformed, and that ends the lookup.
    if (pos < line.size() && line[pos] == '[') {
        ++pos;
        out.hasRange = true;
        std::optional<double> lower = readRangeNumber(line, pos);
        bool ok = lower && expect(line, pos, '-');
        std::optional<double> upper = ok ? readRangeNumber(line, pos) : std::nullopt;
        ok = upper && expect(line, pos, ']');
        if (!ok) {
            out.malformed = true;
            return out;
        }
        out.lower = *lower;
        out.upper = *upper;
    }
    // Without a range the value starts after the keyword's trailing blanks; with one, right after
    // ']'.
    out.value = line.substr(pos);
    return out;
}

// Reads `n` numbers the way the files have always been read ("%f"), refusing a value with fewer
// numbers (nothing is left half-set) and values that are not finite.
bool readFloats(const std::string& text, int n, std::array<float, 3>& out) {
    const char* p = text.c_str();
    for (int i = 0; i < n; ++i) {
        while (*p && isSpace(*p))
            ++p;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // When strtod consumes nothing (end equal to p), no number was there; the 3.0e38 bound
        // keeps the value below the largest float, so the cast cannot become infinite.
        if (end == p || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
        out[i] = static_cast<float>(v);
        p = end;
    }
    return true;
}

// numbers holds up to three values (RGB uses all of them, the other keywords only the first); word
// is set only for TEXTURE.
struct KeywordValue {
    std::array<float, 3> numbers{};
    std::string word;
};

bool readValue(Keyword keyword, const std::string& text, KeywordValue& value) {
    switch (keyword) {
    // Lab lines carry nothing that is read: they are accepted and counted as keyword lines, then
    // ignored by applyKeyword.
    case KW_LAB:
        return true;
    case KW_RGB:
        return readFloats(text, 3, value.numbers);
    case KW_SPECULAR:
    case KW_TRANSPARENCY:
    case KW_EMISSION:
        return readFloats(text, 1, value.numbers);
    // A texture value is its first whitespace-separated word; the rest of the line is ignored, and
    // a missing word rejects the line.
    case KW_TEXTURE: {
        std::size_t b = 0;
        while (b < text.size() && isSpace(text[b]))
            ++b;
        std::size_t e = b;
        while (e < text.size() && !isSpace(text[e]))
            ++e;
        value.word = text.substr(b, e - b);
        return !value.word.empty();
    }
    default:
        return false;
    }
}

// Colours are fractions of full intensity, as drawing and export take them: a huge value in a file
// (up to 3e38 is read) would otherwise make an infinite product.
float unitClamp(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

void deriveAmbient(D3Material& m) {
    for (int i = 0; i < 3; ++i)
        m.ambient[i] = std::min(0.3f * m.diffuse[i], 0.2f);
    m.ambient[3] = 1.0f;
}

// Writes one keyword's value into a record; Lab and unknown keywords leave the record unchanged.
void applyKeyword(Keyword keyword, const KeywordValue& v, D3Material& m) {
    switch (keyword) {
    case KW_RGB:
        for (int i = 0; i < 3; ++i)
            m.diffuse[i] = unitClamp(v.numbers[i]);
        deriveAmbient(m);
        break;
    case KW_SPECULAR: {
        const float s = unitClamp(v.numbers[0]);
        m.specular = {s, s, s, 1.0f};
        break;
    }
    case KW_TRANSPARENCY:
        // Transparency is stored as the diffuse alpha, which RGB lines leave alone because they
        // set only the first three components.
        m.diffuse[3] = std::clamp(v.numbers[0], 0.0f, 1.0f);
        break;
    case KW_TEXTURE:
        m.textureName = v.word;
        break;
    case KW_EMISSION:
        // Emission is the factor times the diffuse colour the record holds when the line is met,
        // so an EMISSION line placed before the RGB line scales the earlier colour. Example:
        // factor 0.5 with diffuse (1, 0.4, 0) gives (0.5, 0.2, 0).
        for (int i = 0; i < 3; ++i)
            m.emission[i] = unitClamp(v.numbers[0] * m.diffuse[i]);
        m.emission[3] = 1.0f;
        break;
    default:
        break;
    }
}

// Copies from the fallback record only the fields that the given keyword writes, matching
// applyKeyword; for RGB the ambient is derived again rather than copied.
void copyFallback(Keyword keyword, const D3Material& from, D3Material& to) {
    switch (keyword) {
    case KW_RGB:
        for (int i = 0; i < 3; ++i)
            to.diffuse[i] = from.diffuse[i];
        deriveAmbient(to);
        break;
    case KW_SPECULAR:
        to.specular = from.specular;
        break;
    case KW_TRANSPARENCY:
        to.diffuse[3] = from.diffuse[3];
        break;
    case KW_TEXTURE:
        to.textureName = from.textureName;
        break;
    case KW_EMISSION:
        to.emission = from.emission;
        break;
    default:
        break;
    }
}

// Starting point of the fallback record; only fields of keywords that fell back are copied out of
// it, so its zeros never reach the result.
D3Material zeroMaterial() {
    D3Material m;
    m.ambient = m.diffuse = m.specular = m.emission = {0, 0, 0, 0};
    m.shininess = 0;
    return m;
}

// The user may have the unusable entry drawn glowing white, so that it stands out.
void offerWhite(D3Material& record) {
    if (z3Ask(7314) == 1) record.emission = {1.0f, 1.0f, 1.0f, 1.0f};
}

// Every line of the file, converted with textToUtf8 so that names are compared as UTF-8; nullopt
// only when the file cannot be opened.
std::optional<std::vector<std::string>> readLines(const std::string& path) {
    platform::LineReader reader;
    if (!reader.open(path)) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
        lines.push_back(platform::textToUtf8(line));
    return lines;
}

// The material directory of the collection currently selected in the store, or none when that
// collection has no material directory.
std::optional<std::string> materialDirectory() {
    return dbCollectionDirectory(dbGetDB(), DbKind::Material);
}

} // namespace

void dbSetTime(float time) {
    dbSetSceneTime(time);
}

MaterialEntryResult dbReadMaterialEntry(const std::vector<std::string>& lines, const std::string& fileName,
                                        const std::string& name, float time, D3Material& record) {
    if (name.empty()) return MaterialEntryResult::NotFound;
    std::size_t i = 0;
    // The entry is the first line equal to name once blanks and line ends are trimmed; a later
    // entry with the same name is never read.
    while (i < lines.size() && stripBlanks(lines[i]) != name)
        ++i;
    if (i == lines.size()) return MaterialEntryResult::NotFound;

    // For each keyword, applied marks a line whose range held the time (or that had no range),
    // fallen marks that the fallback record got a value, and bestUpper is the highest upper bound
    // seen among out-of-range lines.
    std::array<bool, KW_COUNT> applied{};
    std::array<bool, KW_COUNT> fallen{};
    std::array<double, KW_COUNT> bestUpper{};
    D3Material fallback = zeroMaterial();
    int keywordLines = 0;
    bool endedByName = false;

    // The entry runs until the next name line or the end of the file; empty lines and lines
    // starting with '#' are skipped without being counted.
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (isNameLine(line)) {
            endedByName = true;
            break;
        }
        // A line of blanks only is layout, not a keyword line.
        if (stripBlanks(line).empty()) continue;
        ++keywordLines;
        const KeywordLine kl = parseKeywordLine(line);
        // An unknown keyword is reported and skipped; the rest of the entry still applies.
        if (kl.keyword == KW_UNKNOWN) {
            z3Message(3343, line);
            z3Message(3342, fileName, name);
            offerWhite(record);
            continue;
        }
        // A malformed range stops the whole lookup and leaves the record partly written;
        // dbLoadMaterial then discards it.
        if (kl.malformed) {
            z3Message(3338, name);
            return MaterialEntryResult::Malformed;
        }
        KeywordValue value;
        // A line whose value cannot be read is reported and skipped, and neither record is
        // touched.
        if (!readValue(kl.keyword, kl.value, value)) {
            z3Message(3343, line);
            continue;
        }
        const double t = time;
        // Lines in range, or without a range, apply in file order, so the last of them wins. An
        // out-of-range line replaces the fallback only when its upper bound is strictly higher, so
        // among equal bounds the first stays. Because bestUpper starts at 0, a range ending at 0
        // never becomes a fallback. Example: at time 5, RGB [0-2] followed by RGB [3-4] leaves the
        // [3-4] colour.
        if (!kl.hasRange || (kl.lower <= t && t <= kl.upper)) {
            applyKeyword(kl.keyword, value, record);
            applied[kl.keyword] = true;
        } else if (kl.upper > bestUpper[kl.keyword]) {
            applyKeyword(kl.keyword, value, fallback);
            fallen[kl.keyword] = true;
            bestUpper[kl.keyword] = kl.upper;
        }
    }

    // Fallback values are merged only after the last line, so an in-range line still beats an
    // out-of-range line that came before it.
    for (int k = 0; k < KW_COUNT; ++k)
        if (fallen[k] && !applied[k]) copyFallback(static_cast<Keyword>(k), fallback, record);

    // An entry with no keyword lines still counts as Found. Its message depends on whether another
    // name line or the end of the file closed it, and the user may have it drawn white.
    if (keywordLines == 0) {
        z3Message(endedByName ? 3345 : 3346, fileName, name);
        offerWhite(record);
    }
    return MaterialEntryResult::Found;
}

std::unique_ptr<D3Material> dbLoadMaterial(const std::string& name) {
    auto result = std::make_unique<D3Material>();
    // Without a scene time the default record is returned untouched, and no file is opened.
    if (!dbHasSceneTime()) return result;

    std::vector<std::string> files;
    if (dbGetMaterialFileName(&files) == 0) {
        // Say why first: a missing directory key is only stored by the listing.
        if (z3GetPending().pending) z3ShowPending(true);
        z3Message(3337, name);
        return result;
    }
    const float time = dbGetSceneTime();
    // Files are tried in listing order and an unreadable file is skipped; the first file that
    // holds the entry decides the result.
    for (const std::string& file : files) {
        std::optional<std::vector<std::string>> lines = readLines(file);
        if (!lines) continue;
        switch (dbReadMaterialEntry(*lines, file, name, time, *result)) {
        case MaterialEntryResult::Found:
            return result;
        case MaterialEntryResult::Malformed:
            // A malformed entry returns null, dropping whatever it had already written into
            // result.
            return nullptr;
        case MaterialEntryResult::NotFound:
            break;
        }
    }
    // When no file holds the entry, it is reported and the default record is returned, possibly
    // set to glow white.
    z3Message(3347, name);
    offerWhite(*result);
    return result;
}

// Counts directory entries whose extension begins with "mtl" in any case: "a.MTL" and "a.mtlx"
// count, "a.mt" does not. files may be null to get only the number; when it is given, it is
// emptied first.
int dbGetMaterialFileName(std::vector<std::string>* files) {
    if (files) files->clear();
    std::optional<std::string> dir = materialDirectory();
    if (!dir) return 0;
    int count = 0;
    for (const std::string& entry : platform::listDirectory(*dir)) {
        const auto dot = entry.rfind('.');
        if (dot == std::string::npos || entry.size() - dot - 1 < 3) continue;
        if (!platform::equalsIgnoreCase(entry.substr(dot + 1, 3), "mtl")) continue;
        const std::string path = platform::joinPath(*dir, entry);
        if (platform::isDirectory(path)) continue;
        if (files) files->push_back(path);
        ++count;
    }
    return count;
}

int GetMaterialFileMaterialName(const std::string& file, std::vector<std::string>* names) {
    if (names) names->clear();
    if (file.empty()) return 0;
    std::string path = platform::toSlashes(file);
    // A name counts as a path when its second character is ':', when it begins with '.', or when
    // it is absolute.
    const bool asPath =
        (path.size() > 1 && path[1] == ':') || path[0] == '.' || platform::isAbsolutePath(path);
    if (!asPath) {
        std::optional<std::string> dir = materialDirectory();
        if (!dir) return 0;
        // Other names are taken in the material directory, and ".mtl" is added unless the whole
        // extension is already mtl in any case: "paint" becomes dir/paint.mtl, and "paint.v2"
        // becomes dir/paint.v2.mtl.
        path = platform::joinPath(*dir, path);
        const auto dot = path.rfind('.');
        if (dot == std::string::npos || !platform::equalsIgnoreCase(path.substr(dot + 1), "mtl"))
            path += ".mtl";
    }
    // The file is looked up ignoring case, so the name need not match its case on disk.
    std::optional<std::string> found = platform::findFileIgnoreCase(path);
    if (!found) return 0;
    std::optional<std::vector<std::string>> lines = readLines(*found);
    if (!lines) return 0;
    int count = 0;
    for (const std::string& line : *lines) {
        // Every name line counts, duplicates included, with trailing blanks and line ends removed.
        if (!isNameLine(line)) continue;
        if (names) names->push_back(stripTrailing(line));
        ++count;
    }
    return count;
}

std::string dbMaterialFileLabel(const std::string& file) {
    static const std::pair<const char*, const char*> kStandards[] = {
        {"mat_1.mtl", "日塗工'95"},
        {"mat_2.mtl", "日塗工'95 ウレタン"},
        {"mat_3.mtl", "日塗工'95 フッ素"},
        {"mat_4.mtl", "日塗工'95 シリコン"},
    };
    // Only the file name part is compared, exactly and with case; any directory before it is
    // ignored.
    const std::string name = platform::fileNamePart(file);
    for (const auto& [fileName, label] : kStandards)
        if (name == fileName) return label;
    return name;
}

int dbApplyMaterial(int material) {
    const char* name = d3GetMaterialName(material);
    // Only a named material numbered from 1 to one below the material count is handled, so number
    // 0 is never loaded.
    if (!name || material < 1 || material >= d3GetMaterialCount()) return 0;
    // The old record's texture name goes with it; the registry warns about one left behind.
    if (D3Material* old = d3GetMaterialData(material)) old->textureName.clear();
    std::unique_ptr<D3Material> record = dbLoadMaterial(name);
    // The texture name is taken before the record is moved into the registry; a null record means
    // no texture.
    const std::string texture = record ? record->textureName : std::string();
    d3SetMaterialData(material, std::move(record));
    if (texture.empty()) return 1;
    // The material's texture number is kept when its registered name equals the new one, so
    // reloading does not register the same texture again; otherwise a new registration replaces
    // it.
    int number = d3GetMaterialTexture(material);
    const char* carried = number > 0 ? d3GetTextureName(number) : nullptr;
    if (!carried || texture != carried) {
        number = d3RegisterTexture(texture);
        d3SetMaterialTexture(material, number);
    }
    // The picture is attached whether the number is new or kept, and the result of dbAttachTexture
    // does not change the return value.
    dbAttachTexture(number);
    return 1;
}
