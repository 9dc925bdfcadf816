#include "env/config/message_catalogue.h"

#include "env/config/environment.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxLine = 511;   // longest catalogue line
constexpr std::size_t kMaxText = 511;   // longest formatted message
const char* const kFileName = "ERR_MSG.txt";

std::vector<CatalogueRecord> g_records;
bool g_loaded = false;
std::string g_loadProblem; // why the catalogue is missing or incomplete
PendingMessage g_pending;

bool isMessageLine(const std::string& line) {
    return line.size() >= 2 && (line[0] == 'E' || line[0] == 'W' || line[0] == 'I' || line[0] == 'C') &&
           (line[1] == ' ' || line[1] == '\t');
}

bool isTooLong(const std::string& line) { return line.size() + 5 >= kMaxLine + 1; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated word from `pos`; empty at the end of the line.
std::string nextWord(const std::string& s, std::size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    std::size_t start = pos;
    while (pos < s.size() && !isBlank(s[pos])) ++pos;
    return s.substr(start, pos - start);
}

// "_" is a blank; "\n", "\t" and "\\" are written as two characters and keep that length: a
// blank followed by the control character (or by the backslash).
void unescape(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            text[i] = ' ';
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                text[i] = ' ';
                text[i + 1] = n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
                ++i;
            }
        }
    }
}

// One message line into a record; false when it lacks the kind word, the number or a text.
bool parseLine(const std::string& line, CatalogueRecord& record) {
    std::size_t pos = 0;
    std::string kindWord = nextWord(line, pos);
    std::size_t numberStart = pos;
    while (numberStart < line.size() && isBlank(line[numberStart])) ++numberStart;
    const char* begin = line.c_str() + numberStart;
    char* end = nullptr;
    long number = std::strtol(begin, &end, 10);
    if (kindWord.empty() || end == begin) return false;
    pos = numberStart + static_cast<std::size_t>(end - begin);
    std::string firstWord = nextWord(line, pos);
    if (firstWord.empty()) return false;

    // The text starts where its first word first occurs in the line, which may be inside the kind
    // word or the number; catalogues written for this rule depend on it.
    std::string text = line.substr(line.find(firstWord));
    if (!text.empty() && static_cast<unsigned char>(text.back()) < 32) text.pop_back();
    unescape(text);

    record.kind = kindWord.substr(0, 3);
    record.number = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    record.text = std::move(text);
    return true;
}

std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t nl = content.find('\n', start);
        std::size_t end = nl == std::string::npos ? content.size() : nl;
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = nl == std::string::npos ? content.size() : nl + 1;
    }
    return lines;
}

void setPending(char kind, int number, const std::string& text) {
    g_pending.pending = true;
    g_pending.kind = kind;
    g_pending.number = number;
    g_pending.text = platform::utf8Truncate(text, kMaxText);
}

void format(int number, const std::vector<MsgArg>& args) {
    if (const CatalogueRecord* r = z3FindMessage(number)) {
        std::optional<std::string> text = safeFormat(r->text, args);
        if (!text) {
            std::fprintf(stderr, "z3: message %d does not fit its %zu argument(s); shown unformatted\n", number,
                         args.size());
            text = r->text;
        }
        setPending(r->kind.empty() ? 'E' : r->kind[0], number, *text);
        return;
    }
    char buf[kMaxText + 1];
    std::snprintf(buf, sizeof buf,
                  "エラーメッセージ番号[%d]がエラーメッセージリスト[%s]にない。\nERR_MSG.txt の Version "
                  "が古過ぎるか、インストール失敗が示唆される。",
                  number, kFileName);
    setPending('E', number, buf);
}

MbAnswer showAnswer(const PendingMessage& m) {
    MessageBoxRequest req = z3BoxFor(m.kind, m.number, m.text);
    return uiMessageBox(req.text, req.caption, req.buttons, req.icon);
}

int show(const PendingMessage& m) {
    return showAnswer(m) == MbAnswer::No ? 0 : 1;
}

} // namespace

void z3LoadMessageText(const std::string& content) {
    g_records.clear();
    g_loaded = false;
    g_loadProblem.clear();
    const std::vector<std::string> lines = splitLines(content);

    std::size_t counted = 0;
    for (const std::string& line : lines) {
        if (!isMessageLine(line)) continue;
        if (isTooLong(line)) {
            uiMessageBox(platform::textToUtf8(line), "z3LoadMessage():too long message detected");
            continue;
        }
        ++counted;
    }

    g_records.reserve(counted);
    for (const std::string& raw : lines) {
        if (raw.empty() || !isMessageLine(raw) || isTooLong(raw)) continue;
        const std::string line = platform::textToUtf8(raw);
        CatalogueRecord record;
        if (!parseLine(line, record)) {
            uiMessageBox(line, "z3LoadMessage() detected illegal format");
            continue;
        }
        g_records.push_back(std::move(record));
    }

    g_loaded = true;
    if (g_records.size() < counted) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%zu/%zu loaded", g_records.size(), counted);
        uiMessageBox(buf, "z3LoadMessage() could't get all messages");
        g_loadProblem = std::string("the message catalogue has bad lines (") + buf + ")";
    }
    // Anything else named ERR_MSG.txt (a picture, an empty file) has no message line at all.
    if (g_records.empty()) g_loadProblem = "the message catalogue holds no messages";
}

void z3LoadMessage() {
    std::string path = kFileName;
    if (EnvSlot* bin = e3GetEnvParam(EnvKey::BIN_PATH); bin && bin->text)
        path = platform::findFileIgnoreCase(platform::joinPath(*bin->text, kFileName))
                   .value_or(platform::joinPath(*bin->text, kFileName));

    std::optional<std::string> content = platform::readFile(path);
    if (!content) {
        uiMessageBox(path, "Z3err:z3LoadMessage() can't open following file.");
        content = platform::readFile(kFileName);
        if (!content) {
            uiMessageBox("本セッションでエラーは正しく報告されません", "警告(Z3err)");
            g_loadProblem = "cannot open the message catalogue " + path;
            return;
        }
        path = kFileName;
    }
    z3LoadMessageText(*content);
    if (!g_loadProblem.empty()) g_loadProblem += ": " + path;
}

void z3FreeMessage() {
    g_records.clear();
    g_records.shrink_to_fit();
    g_loaded = false;
    g_loadProblem.clear();
}

void z3Reset() {
    z3FreeMessage();
    g_pending = PendingMessage{};
}

const std::string& z3GetLoadProblem() { return g_loadProblem; }

bool z3IsLoaded() { return g_loaded; }

const std::vector<CatalogueRecord>& z3Catalogue() { return g_records; }

const CatalogueRecord* z3FindMessage(int number) {
    for (const CatalogueRecord& r : g_records)
        if (r.number == number) return &r;
    return nullptr;
}

void Z3StoreMessageV(int number, const std::vector<MsgArg>& args) {
    if (!g_loaded) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "エラーメッセージがロードされてない状態でエラー(%d)発生", number);
        uiMessageBox(buf, "Z3StoreMessage");
    }
    format(number, args);
}

int z3MessageV(int number, const std::vector<MsgArg>& args) {
    if (!g_loaded) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "メッセージ番号：%d", number);
        uiMessageBox(buf, "エラーメッセージが読み込まれていない状況において、以下のメッセージを出力しようとした");
        return 1;
    }
    format(number, args);
    return z3ShowPending(true);
}

int z3AskV(int number, const std::vector<MsgArg>& args) {
    if (!g_loaded) return -1;
    format(number, args);
    return z3ShowPending(true);
}

MbAnswer z3AskAnswerV(int number, const std::vector<MsgArg>& args) {
    if (!g_loaded) return MbAnswer::Closed;
    format(number, args);
    const PendingMessage m = g_pending;
    g_pending = PendingMessage{};
    return showAnswer(m);
}

int z3ShowPending(bool showIt) {
    PendingMessage m = g_pending;
    g_pending = PendingMessage{};
    if (!g_loaded) return -1;
    if (!m.pending) return 1;
    return showIt ? show(m) : 1;
}

PendingMessage z3GetPending() { return g_pending; }

MessageBoxRequest z3BoxFor(char kind, int number, const std::string& text) {
    MessageBoxRequest req;
    req.text = text;
    const char* caption = "Message (%d)";
    switch (kind) {
    case 'C':
        caption = "確認 (%d)";
        req.buttons = MbButtons::YesNo;
        req.icon = MbIcon::Question;
        break;
    case 'E':
        caption = "エラー (%d)";
        req.icon = MbIcon::Stop;
        break;
    case 'I':
        caption = "インフォメーション (%d)";
        req.icon = MbIcon::Information;
        break;
    case 'W':
        caption = "警告 (%d)";
        req.icon = MbIcon::Exclamation;
        break;
    default:
        req.icon = MbIcon::Stop;
        break;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, caption, number);
    req.caption = buf;
    return req;
}

const char* errorReportFormat(int code) {
    switch (code) {
    case -1: return "< ERROR >>> Cannot Allocation !!!\n";
    case -2: return "< ERROR >>> Cannot Save File (%s) !!!\n";
    case -3: return "< ERROR >>> Cannot Load Material !!!\n";
    case -4: return "< ERROR >>> Cannot Load Texture !!!\n";
    case -5: return "< ERROR >>> Cannot Drawing (%s) !!!\n";
    case -6: return "< ERROR >>> Cannot Get Environment (%s)!!!\n";
    case -7: return "< ERROR >>> Cannot Open File (%s) !!!\n";
    case -10: return "< ERROR >>> %s...\n";
    case -11: return "< ERROR >>> Cannot Select Group (%s) !!!\n";
    case -12: return "< ERROR >>> Not Found File (%s) !!!\n";
    case -13: return "< ERROR >>> Cannot Get Data (%s) !!!\n";
    case -14: return "< ERROR >>> Cannot Create Data (%s) !!!\n";
    case -15: return "< ERROR >>> Cannot Select Cancel Group (%s) !!!\n";
    case -16: return "< ERROR >>> Cannot Open Data (%s) !!!\n";
    case -17: return "< ERROR >>> Illegal Data (%s) !!!\n";
    case -18: return "< ERROR >>> Cannot Delete Data (%s) !!!\n";
    case -19: return "< ERROR >>> Bad 'orven' Called Option !!!\n";
    case -20: return "< ERROR >>> Cannot Set Material (%s) !!!\n";
    case -21: return "< ERROR >>> Cannot Set Layout (%s) !!!\n";
    case -22: return "< ERROR >>> Cannot Set Data (%s) !!!\n";
    case -23: return "< ERROR >>> No Root-Group !!!\n";
    case -24: return "< ERROR >>> Undefind Group (%s) !!!\n";
    case -25: return "< ERROR >>> Cannot Set Texture (%s) !!!\n";
    case -100: return "< WARNING >>> In LightGroup Only Light (%s) !!!\n";
    case -101: return "< WARNING >>> Other Scene Use LightGroup (%s) !!!\n";
    case -102: return "< WARNING >>> Cannot Get Data (%s) !!!\n";
    case -103: return "< WARNING >>> %s...\n";
    default: return "< ????? >>> Illegal Kind Error !!!\n";
    }
}

std::string ReportError(int code, const char* detail) {
    const std::string format = errorReportFormat(code);
    std::string line;
    auto at = format.find("%s");
    if (at == std::string::npos) {
        line = format;
    } else {
        // The detail is cut so that the whole line stays within a message's length.
        std::string d = detail ? detail : "";
        const std::size_t room = kMaxText - (format.size() - 2);
        line = format.substr(0, at) + platform::utf8Truncate(d, room) + format.substr(at + 2);
    }
    z3Message(1326, line);
    return line;
}
