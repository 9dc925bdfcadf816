#include "scenefile/reader.h"

#include "env/message_catalogue.h"
#include "platform/ui.h"
#include "scenefile/statements.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<I3Context> g_processContext;
std::string g_processScope;


// The first delimiter at or after `from` that does not stand inside quotes, or npos.
std::size_t findDelimiter(const std::string& text, const std::vector<bool>& quoted, std::size_t from,
                          const char* set) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (quoted[i]) continue;
        for (const char* s = set; *s; ++s)
            if (text[i] == *s) return i;
    }
    return std::string::npos;
}

void fillNumbers(I3Argument& a) {
    const char* s = a.text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 0);
    a.ival = end == s ? 0 : v;
    end = nullptr;
    double d = std::strtod(s, &end);
    a.dval = end == s ? 0.0 : d;
}

// Parses a statement text whose quoted characters are marked in `quoted`: delimiters written inside
// quotes belong to the argument.
// Returns the error report's result when the text is not a statement (`parsed` stays false).
int parse(I3Context& ctx, const std::string& text, const std::vector<bool>& quoted, I3Statement& st, bool& parsed) {
    parsed = false;
    st = I3Statement{};
    st.text = text;
    std::size_t d = findDelimiter(text, quoted, 0, "=(),;");
    if (d == std::string::npos) return i3Error(ctx, I3_ERR_NO_COMMAND, text);
    std::size_t start = 0;
    if (text[d] == '=') {
        st.hasLabel = true;
        st.label = text.substr(0, d);
        start = d + 1;
        d = findDelimiter(text, quoted, start, "=(),;");
    }
    if (d == std::string::npos || text[d] != '(') return i3Error(ctx, I3_ERR_BAD_COMMAND_LINE, text);
    st.keyword = text.substr(start, d - start);

    std::size_t p = d + 1;
    for (;;) {
        std::size_t q = findDelimiter(text, quoted, p, ",);");
        if (q == std::string::npos) return i3Error(ctx, I3_ERR_BAD_COMMAND_LINE, text);
        std::size_t end = q;
        bool last = text[q] != ',';
        if (text[q] == ')') {
            int depth = 0;
            for (std::size_t i = p; i < q; ++i)
                if (!quoted[i]) depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth > 0) {
                // Balanced parentheses belong to the argument, as in a generator's f(2).
                std::size_t r = q;
                for (; r < text.size(); ++r) {
                    if (quoted[r]) continue;
                    char c = text[r];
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
                } else if (text.back() == ')') {
                    // Unbalanced: the final ')' closes the argument list after all.
                    z3Message(3365, text);
                    end = text.size() - 1;
                    last = true;
                } else {
                    z3Message(3366, text);
                    end = text.size() - 1;
                    last = true;
                }
            }
        }
        I3Argument arg;
        arg.text = text.substr(p, end - p);
        if (!arg.text.empty() && arg.text[0] == '$') {
            const char* digits = arg.text.c_str() + 1;
            char* stop = nullptr;
            long n = std::strtol(digits, &stop, 10);
            const bool number = stop != digits && *stop == '\0' && *digits >= '0' && *digits <= '9';
            if (!number || n < 1 || n >= static_cast<long>(ctx.params.size()))
                return i3Error(ctx, I3_ERR_BAD_PARAMETER, arg.text);
            arg.text = ctx.params[static_cast<std::size_t>(n)];
        }
        fillNumbers(arg);
        st.args.push_back(std::move(arg));
        if (last) break;
        p = end + 1;
    }
    parsed = true;
    return 1;
}

// Extracts the next statement with its quote marks.
bool nextStatement(I3Context& ctx, std::string& text, std::vector<bool>& quoted) {
    const std::string& pending = ctx.pending;
    std::size_t i = ctx.scanPos;
    for (; i < pending.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pending[i]);
        if (ctx.inQuote) {
            if (c == '"') {
                ctx.inQuote = false;
            } else {
                ctx.partial.push_back(static_cast<char>(c));
                ctx.partialQuoted.push_back(true);
            }
            continue;
        }
        if ((c >= 1 && c <= 31) || c == ' ') continue;
        if (c == '"') {
            ctx.inQuote = true;
            continue;
        }
        if (c == ';') {
            if (ctx.partial.empty()) continue;
            text.swap(ctx.partial);
            quoted.swap(ctx.partialQuoted);
            ctx.partial.clear();
            ctx.partialQuoted.clear();
            ctx.inQuote = false;
            ctx.consumed = ctx.scanPos = i + 1;
            // Drop what has been read once it is most of the buffer, so that long texts stay linear.
            if (ctx.consumed > 4096 && ctx.consumed * 2 > ctx.pending.size()) {
                ctx.pending.erase(0, ctx.consumed);
                ctx.scanPos -= ctx.consumed;
                ctx.consumed = 0;
            }
            return true;
        }
        ctx.partial.push_back(static_cast<char>(c));
        ctx.partialQuoted.push_back(false);
    }
    ctx.scanPos = i;
    return false;
}

int execute(I3Context& ctx, const std::string& text, const std::vector<bool>& quoted, const std::string& scope) {
    I3Statement st;
    bool parsed = false;
    int r = parse(ctx, text, quoted, st, parsed);
    if (!parsed) return r; // reported; the hook said whether that counts as done
    if (const I3Keyword* k = i3FindKeyword(st.keyword)) {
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

std::vector<bool> unquoted(const std::string& text) { return std::vector<bool>(text.size(), false); }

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
    std::vector<bool> quoted;
    if (!nextStatement(ctx, text, quoted)) return std::nullopt;
    return text;
}

int i3ParseStatement(I3Context& ctx, const std::string& text, I3Statement& st) {
    bool parsed = false;
    return parse(ctx, text, unquoted(text), st, parsed);
}

int i3Execute(I3Context& ctx, const std::string& text, const std::string& scope) {
    return execute(ctx, text, unquoted(text), scope);
}

int i3Interpret(I3Context& ctx, const std::string& text, const std::string& scope) {
    i3PutLine(ctx, text);
    std::string statement;
    std::vector<bool> quoted;
    while (nextStatement(ctx, statement, quoted)) {
        if (execute(ctx, statement, quoted, scope) == 0) return 0;
    }
    return 1;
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
}
