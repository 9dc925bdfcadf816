#include "scenefile/reader.h"
#include "scenefile/generators.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/scene_file.h"
#include "scenefile/writer.h"

#include "statements.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<I3Context> g_processContext;
std::string g_processScope;

// Which characters of a statement text stood inside quotes; nothing is marked for the usual
// statement without quotes.
struct Quoting {
    const std::vector<char>* mask = nullptr;
    bool at(std::size_t i) const { return mask && !mask->empty() && (*mask)[i]; }
};

// Character classes of the statement text: delimiters of the parse, and what extraction does.
enum : unsigned char { kPlain = 0, kDelimiter = 1, kComma = 2, kClose = 4, kOpen = 8, kSemicolon = 16, kEquals = 32 };
struct Classes {
    unsigned char parse[256] = {};
    unsigned char extract[256] = {}; // 0 copy, 1 drop, 2 quote, 3 end of statement
    Classes() {
        parse[static_cast<unsigned char>('=')] = kDelimiter | kEquals;
        parse[static_cast<unsigned char>('(')] = kDelimiter | kOpen;
        parse[static_cast<unsigned char>(')')] = kDelimiter | kClose;
        parse[static_cast<unsigned char>(',')] = kDelimiter | kComma;
        parse[static_cast<unsigned char>(';')] = kDelimiter | kSemicolon;
        for (int c = 1; c <= 32; ++c) extract[c] = 1;
        extract[static_cast<unsigned char>('"')] = 2;
        extract[static_cast<unsigned char>(';')] = 3;
    }
};
const Classes kClasses;

// The first character at or after `from` whose parse class has one of `want`'s bits and that does not
// stand inside quotes, or npos.
std::size_t findDelimiter(const std::string& text, const Quoting& q, std::size_t from, unsigned char want) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = from, n = text.size(); i < n; ++i)
        if ((kClasses.parse[p[i]] & want) && !q.at(i)) return i;
    return std::string::npos;
}

// C's reading of a number: an integer in any base, and a double; 0 when the text is not one. The
// plain decimal forms that files are full of take a quicker road with the same result.
void fillNumbers(I3Argument& a) {
    const char* s = a.text.c_str();
    // Names are the most common arguments: a letter other than the start of "inf" or "nan" (or an
    // empty text) reads as 0 both ways.
    const char c0 = *s;
    if (c0 == '\0' || (((c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z') && (c0 | 0x20) != 'i' && (c0 | 0x20) != 'n')) {
        a.ival = 0;
        a.dval = 0;
        return;
    }
    const char* end = s + a.text.size();
    const char* p = s + (*s == '-');
    const bool decimal = p < end && *p >= '0' && *p <= '9' && !(p[0] == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X'));
    a.ival = 0;
    a.dval = 0;
    if (decimal && !(p[0] == '0' && p + 1 < end && p[1] >= '0' && p[1] <= '9')) {
        long v = 0;
        const char* d = p;
        bool overflow = false;
        for (; d < end && *d >= '0' && *d <= '9'; ++d) {
            if (v > (LONG_MAX - 9) / 10) {
                overflow = true; // strtol below clamps as C does
                break;
            }
            v = v * 10 + (*d - '0');
        }
        if (!overflow) a.ival = *s == '-' ? -v : v;
        else a.ival = std::strtol(s, nullptr, 0);
        double dv = 0;
        auto r = std::from_chars(s, end, dv);
        if (r.ec == std::errc()) {
            a.dval = dv;
            return;
        }
    } else {
        char* stop = nullptr;
        long v = std::strtol(s, &stop, 0);
        if (stop != s) a.ival = v;
    }
    char* stop = nullptr;
    double d = std::strtod(s, &stop);
    if (stop != s) a.dval = d;
}

// The kind of symbol-table entry that a statement of this code defines with its label, when the label
// names that entry as it is written (group names are scoped), else 0.
int labelKind(int code) {
    switch (code) {
    case I3_COORD: return I3K_COORD;
    case I3_NORMAL: return I3K_NORMAL;
    case I3_TCOORD: return I3K_TCOORD;
    case I3_COLOR: return I3K_COLOR;
    case I3_VERTEX: return I3K_VERTEX;
    case I3_FACE: return I3K_FACE;
    case I3_LINE: return I3K_LINE;
    default: return 0;
    }
}

// Fills `st` from a statement text, and `*keyword` with its keyword's record (null when unknown).
// Returns the error report's result when the text is not a statement (`parsed` stays false).
int parse(I3Context& ctx, const std::string& text, const Quoting& q, I3Statement& st, bool& parsed,
          const I3Keyword** keyword) {
    parsed = false;
    *keyword = nullptr;
    st.hasLabel = false;
    st.label.clear();
    st.keyword.clear();
    st.code = -1;
    st.text = text;
    std::size_t argc = 0;
    auto done = [&](bool ok) {
        st.args.resize(argc);
        parsed = ok;
    };

    std::size_t d = findDelimiter(text, q, 0, kDelimiter);
    if (d == std::string::npos) {
        done(false);
        return i3Error(ctx, I3_ERR_NO_COMMAND, text);
    }
    std::size_t start = 0;
    if (text[d] == '=') {
        st.hasLabel = true;
        st.label.assign(text, 0, d);
        start = d + 1;
        d = findDelimiter(text, q, start, kDelimiter);
    }
    if (d == std::string::npos || text[d] != '(') {
        done(false);
        return i3Error(ctx, I3_ERR_BAD_COMMAND_LINE, text);
    }
    st.keyword.assign(text, start, d - start);
    *keyword = i3FindKeyword(st.keyword);
    // The label's place in the symbol table is fetched while the arguments are read.
    if (st.hasLabel && *keyword)
        if (const int kind = labelKind((*keyword)->code)) ctx.symbols.prefetch(kind, st.label);

    std::size_t p = d + 1;
    for (;;) {
        std::size_t found = findDelimiter(text, q, p, kComma | kClose | kSemicolon);
        if (found == std::string::npos) {
            done(false);
            return i3Error(ctx, I3_ERR_BAD_COMMAND_LINE, text);
        }
        std::size_t end = found;
        bool last = text[found] != ',';
        if (text[found] == ')') {
            int depth = 0;
            for (std::size_t i = p; i < found; ++i)
                if (!q.at(i)) depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth > 0) {
                // Balanced parentheses belong to the argument, as in a generator's f(2).
                std::size_t r = found;
                for (; r < text.size(); ++r) {
                    if (q.at(r)) continue;
                    const char c = text[r];
                    if (c == ',') break;
                    if (c == '(') ++depth;
                    if (c == ')') {
                        if (depth == 0) break;
                        --depth;
                    }
                }
                if (r < text.size()) {
                    end = r;
                    last = text[r] == ')';
                } else {
                    // Unbalanced: the last character closes the list when it is ')', else it is dropped.
                    z3Message(text.back() == ')' ? 3365 : 3366, text);
                    end = text.size() - 1;
                    last = true;
                }
            }
        }
        if (argc == st.args.size()) st.args.emplace_back();
        I3Argument& arg = st.args[argc++];
        arg.text.assign(text, p, end - p);
        if (!arg.text.empty() && arg.text[0] == '$') {
            const char* digits = arg.text.c_str() + 1;
            char* stop = nullptr;
            long n = std::strtol(digits, &stop, 10);
            const bool number = stop != digits && *stop == '\0' && *digits >= '0' && *digits <= '9';
            if (!number || n < 1 || n >= static_cast<long>(ctx.params.size())) {
                std::string bad = arg.text;
                done(false);
                return i3Error(ctx, I3_ERR_BAD_PARAMETER, bad);
            }
            arg.text = ctx.params[static_cast<std::size_t>(n)];
        }
        fillNumbers(arg);
        if (last) break;
        p = end + 1;
    }
    done(true);
    return 1;
}

// Extracts the next statement with its quote marks; the scan goes on where the last call stopped.
bool nextStatement(I3Context& ctx, std::string& text, std::vector<char>& quoted) {
    const char* p = ctx.pending.data();
    const std::size_t n = ctx.pending.size();
    std::size_t i = ctx.scanPos;
    while (i < n) {
        if (ctx.inQuote) {
            const void* q = std::memchr(p + i, '"', n - i);
            const std::size_t j = q ? static_cast<std::size_t>(static_cast<const char*>(q) - p) : n;
            if (j > i) {
                if (ctx.partial.empty()) ctx.partialLine = ctx.lineNo;
                if (ctx.partialQuoted.empty()) ctx.partialQuoted.assign(ctx.partial.size(), 0);
                ctx.partial.append(p + i, j - i);
                ctx.partialQuoted.insert(ctx.partialQuoted.end(), j - i, 1);
            }
            i = j;
            if (q) {
                ctx.inQuote = false;
                ++i;
            }
            continue;
        }
        std::size_t j = i;
        while (j < n && kClasses.extract[static_cast<unsigned char>(p[j])] == 0) ++j;
        if (j > i) {
            if (ctx.partial.empty()) ctx.partialLine = ctx.lineNo;
            ctx.partial.append(p + i, j - i);
            if (!ctx.partialQuoted.empty()) ctx.partialQuoted.insert(ctx.partialQuoted.end(), j - i, 0);
            i = j;
            continue;
        }
        switch (kClasses.extract[static_cast<unsigned char>(p[i])]) {
        case 1: // blanks and control characters
            ++i;
            break;
        case 2:
            if (ctx.partial.empty()) ctx.partialLine = ctx.lineNo;
            ctx.inQuote = true;
            ++i;
            break;
        default: // ';'
            ++i;
            if (ctx.discarding) {
                // The end of a statement that grew too long: reading resumes after it.
                ctx.discarding = false;
                ctx.partial.clear();
                ctx.partialQuoted.clear();
                break;
            }
            if (ctx.partial.empty()) break;
            text.swap(ctx.partial);
            quoted.swap(ctx.partialQuoted);
            ctx.partial.clear();
            ctx.partialQuoted.clear();
            ctx.consumed = ctx.scanPos = i;
            // Drop what has been read once it is most of the buffer, so that long texts stay linear.
            if (ctx.consumed > 4096 && ctx.consumed * 2 > ctx.pending.size()) {
                ctx.pending.erase(0, ctx.consumed);
                ctx.scanPos -= ctx.consumed;
                ctx.consumed = 0;
            }
            return true;
        }
    }
    ctx.scanPos = i;
    return false;
}

// The statement record of the current nesting level, reused between statements.
struct StatementSlot {
    I3Context& ctx;
    I3Statement* st;
    explicit StatementSlot(I3Context& c) : ctx(c) {
        if (ctx.statements.size() <= ctx.depth) ctx.statements.push_back(std::make_unique<I3Statement>());
        st = ctx.statements[ctx.depth++].get();
    }
    ~StatementSlot() {
        if (ctx.depth > 0) --ctx.depth;
    }
};

int execute(I3Context& ctx, const std::string& text, const Quoting& q, const std::string& scope) {
    StatementSlot slot(ctx);
    I3Statement& st = *slot.st;
    bool parsed = false;
    const I3Keyword* k = nullptr;
    int r = parse(ctx, text, q, st, parsed, &k);
    if (!parsed) return r; // reported; the hook said whether that counts as done
    if (k) {
        st.code = k->code;
        if (st.argc() < k->minArgs) return i3Error(ctx, I3_ERR_TOO_FEW_ARGS, st.keyword);
        if (k->labelRequired && !st.hasLabel) return i3Error(ctx, I3_ERR_NO_LABEL, st.keyword);
    }
    if (st.code == I3_COMMENT) {
        ctx.commentMode = st.arg(0) == "ON";
        return 1;
    }
    if (ctx.commentMode) return 1;
    switch (st.code) {
    case I3_CONCAVE:
        ctx.concaveMode = st.arg(0) == "ON";
        return 1;
    case I3_IM:
    case I3_EMPTY:
        return 1;
    case I3_CLEAR:
        return i3Error(ctx, I3_ERR_NOT_IMPLEMENTED, st.keyword);
    default:
        break;
    }
    I3Handler handler = st.code >= 0 ? i3HandlerFor(st.code) : nullptr;
    if (!handler) return i3Error(ctx, I3_ERR_UNDEFINED_COMMAND, st.keyword);
    return handler(ctx, st, scope);
}

} // namespace

void I3Context::clear() {
    symbols.clear();
    params.clear();
    fileName.reset();
    lineNo = 0;
    commentMode = false;
    concaveMode = false;
    pending.clear();
    consumed = scanPos = 0;
    inQuote = false;
    partial.clear();
    partialQuoted.clear();
    partialLine = 0;
    discarding = false;
    droppingLine = false;
}

void i3PutLine(I3Context& ctx, const std::string& line) {
    if (!line.empty() && line[0] == '#') return;
    if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xFF) {
        uiMessageBox("unicode", "bencana manusia");
        return;
    }
    ctx.pending += line;
    ctx.pending += '\n';
}

std::optional<std::string> i3GetStatement(I3Context& ctx) {
    std::string text;
    std::vector<char> quoted;
    if (!nextStatement(ctx, text, quoted)) return std::nullopt;
    return text;
}

int i3ParseStatement(I3Context& ctx, const std::string& text, I3Statement& st) {
    bool parsed = false;
    const I3Keyword* keyword = nullptr;
    return parse(ctx, text, Quoting{}, st, parsed, &keyword);
}

int i3Execute(I3Context& ctx, const std::string& text, const std::string& scope) {
    return execute(ctx, text, Quoting{}, scope);
}

namespace {
int executePending(I3Context& ctx, const std::string& scope) {
    std::string statement;
    std::vector<char> quoted;
    auto tooLong = [&] {
        const long last = ctx.lineNo;
        ctx.lineNo = ctx.partialLine > 0 ? ctx.partialLine : last;
        const int r = i3Error(ctx, I3_ERR_STATEMENT_TOO_LONG, "> " + std::to_string(I3_MAX_STATEMENT) + " bytes");
        ctx.lineNo = last;
        return r;
    };
    while (nextStatement(ctx, statement, quoted)) {
        // One that ended in the same piece of text as it crossed the bound.
        if (statement.size() > I3_MAX_STATEMENT) {
            if (tooLong() == 0) return 0;
            continue;
        }
        if (execute(ctx, statement, Quoting{&quoted}, scope) == 0) return 0;
    }
    if (ctx.partial.size() <= I3_MAX_STATEMENT) return 1;
    // Too long to be a statement: dropped, with what is pending, up to its ";".
    ctx.partial.clear();
    ctx.partialQuoted.clear();
    ctx.pending.erase(0, ctx.scanPos);
    ctx.consumed = ctx.scanPos = 0;
    if (ctx.discarding) return 1;
    ctx.discarding = true;
    return tooLong();
}
} // namespace

int i3Interpret(I3Context& ctx, const std::string& text, const std::string& scope) {
    i3PutLine(ctx, text);
    return executePending(ctx, scope);
}

int i3InterpretPiece(I3Context& ctx, const std::string& text, const std::string& scope, bool startsLine,
                     bool endsLine) {
    if (!startsLine && ctx.droppingLine) {
        ctx.droppingLine = !endsLine;
        return 1;
    }
    if (startsLine && !text.empty() && (text[0] == '#' || static_cast<unsigned char>(text[0]) == 0xFF)) {
        if (text[0] != '#') uiMessageBox("unicode", "bencana manusia");
        ctx.droppingLine = !endsLine; // the rest of the line goes with it
        return 1;
    }
    ctx.pending += text;
    if (endsLine) ctx.pending += '\n';
    return executePending(ctx, scope);
}

I3Context& i3ProcessContext() {
    if (!g_processContext) g_processContext = std::make_unique<I3Context>();
    return *g_processContext;
}

int i3RunStatement(const std::string& text) {
    I3Context& ctx = i3ProcessContext();
    ++ctx.lineNo;
    return i3Interpret(ctx, text, "");
}

void i3SetProcessScope(const std::string& scope) { g_processScope = scope; }
const std::string& i3ProcessScope() { return g_processScope; }

void i3ResetReader() {
    g_processContext.reset();
    g_processScope.clear();
    i3ResetErrors();
    i3ResetWriter();
    i3ResetOutputTargets();
    i3ForgetGeneratorOutputs();
    i3ResetGenerators();
    i3ResetFileGroups();
    i3ForgetModelFiles();
    i3SetCollection(0);
}
