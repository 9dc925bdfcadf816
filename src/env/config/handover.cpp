/*
 * Keeps the current temporary file name and reads and writes the one-line handover record in that
 * file under TEMP_PATH. GetTempFilePath joins TEMP_PATH with the name, and both WriteToFile and
 * ReadFromFile go through it, so SetTempFileName must be called before the write or read it is
 * meant for. WriteCurrentDocumentHandover switches the name to "tmp003.txt" and does not restore
 * it afterwards.
 */
#include "env/config/handover.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cstdio>

const char* const HANDOVER_READ_ERROR_NAME = "Common_c_ReadFromFile_ERRROR";

namespace {
constexpr std::size_t kMaxTempName = 30;
constexpr std::size_t kMaxHandoverName = 255;
constexpr std::size_t kMaxReadLine = 127;
// Shared by every read and write until changed; handoverReset restores this initial name.
std::string g_tempName = "tmp001.txt";
} // namespace

void handoverReset() { g_tempName = "tmp001.txt"; }

void SetTempFileName(const std::string& name) {
    g_tempName = name;
    if (g_tempName.size() > kMaxTempName) {
        z3Message(1377);
        g_tempName.resize(kMaxTempName);
    }
}

const std::string& GetTempFileName() { return g_tempName; }

std::optional<std::string> GetTempFilePath() {
    EnvSlot* temp = e3GetEnvParam(EnvKey::TEMP_PATH);
    if (!temp || !temp->text) {
        z3Message(1368);
        return std::nullopt;
    }
    return platform::joinPath(*temp->text, g_tempName);
}

bool WriteToFile(int collection, int kind, const char* name) {
    // Separators stay '/': the programs reading these files run here too.
    std::string text = name ? name : "NUL";
    if (text.size() > kMaxHandoverName) {
        z3Message(3305);
        return false;
    }
    std::optional<std::string> path = GetTempFilePath();
    if (!path) {
        z3Message(1318);
        return false;
    }
    char numbers[32];
    // "%2d" pads to at least two columns: collection 0 and kind 7 give " 0  7 ", and the name
    // follows directly.
    std::snprintf(numbers, sizeof numbers, "%2d %2d ", collection, kind);
    // A new file renamed into place: a reader never sees half a record, and a symbolic link planted
    // under the fixed name is replaced, not written through.
    platform::WriteStep failed = platform::WriteStep::None;
    if (!platform::writeFileAtomic(*path, numbers + text + "\n", nullptr, &failed)) {
        // A failure in the write step gets message 1320; a failure in any other step gets 1319,
        // which names the path.
        if (failed == platform::WriteStep::Write)
            z3Message(1320);
        else
            z3Message(1319, *path);
        return false;
    }
    return true;
}

void ReadFromFile(int& collection, int& kind, std::string& name) {
    collection = kind = HANDOVER_READ_ERROR;
    name = HANDOVER_READ_ERROR_NAME;
    std::optional<std::string> path = GetTempFilePath();
    if (!path) return;
    platform::LineReader reader;
    std::string line;
    if (!reader.open(*path, true) || !reader.next(line)) return;
    // The output values were set to the error markers above, so every early return leaves them as
    // they are.
    if (line.size() > kMaxReadLine) line.resize(kMaxReadLine);

    int a = 0, b = 0, consumed = 0;
    // Each "%2d" takes at most two digits, and "%n" records where the blanks after the numbers
    // end: for " 0  7 a b.x", consumed is 6 and the name is "a b.x".
    if (std::sscanf(line.c_str(), "%2d %2d %n", &a, &b, &consumed) != 2 || consumed <= 0) return;
    // The name is the rest of the line, so that a name with blanks arrives whole.
    std::string rest = line.substr(static_cast<std::size_t>(consumed));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    if (rest.empty()) return;
    collection = a;
    kind = b;
    name = platform::toSlashes(rest);
}

bool WriteCurrentDocumentHandover(bool isScene, const std::string& documentName) {
    SetTempFileName("tmp003.txt");
    const EnvKey dirKey = isScene ? EnvKey::FILE_PATH_MASTER_SCENE : EnvKey::FILE_PATH_MASTER_GEOMETRY;
    bool exists = false;
    // A name starting with "http:" counts as present without any lookup.
    if (documentName.compare(0, 5, "http:") == 0) {
        exists = true;
    } else if (!documentName.empty()) {
        std::string lookup = documentName;
        // A bare name is looked for in the master scene or geometry directory. A name with a
        // directory part is checked where it points. When the directory key is unset, the lookup
        // is empty and the record says none.
        if (platform::fileNamePart(documentName) == documentName) {
            std::optional<std::string> dir = e3GetEnvText(dirKey);
            lookup = dir ? platform::joinPath(*dir, documentName) : std::string();
        }
        exists = !lookup.empty() && platform::findFileIgnoreCase(lookup).has_value();
    }
    if (!exists) return WriteToFile(0, HANDOVER_KIND_NONE, "NUL");
    const std::string last = platform::fileNamePart(documentName);
    return isScene ? WriteToFile(0, HANDOVER_KIND_SCENE, last.c_str())
                   : WriteToFile(1, HANDOVER_KIND_GEOMETRY, last.c_str());
}
