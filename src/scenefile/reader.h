#pragma once
// The statement reader: text in the statement language of geometry (.geo) and scene (.scn) files
// becomes statements ("label = KEYWORD(arg, ...);"), which are checked against the keyword table and
// executed with a reader context that holds the named definitions of the text being read.

#include "scenefile/symbols.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One argument as written (after whitespace and quote removal), with its integer and double readings
// (0 when the text is not a number).
struct I3Argument {
    std::string text;
    long ival = 0;
    double dval = 0;
};

struct I3Statement {
    bool hasLabel = false;
    std::string label;
    std::string keyword;
    std::vector<I3Argument> args;
    int code = -1;    // statement code from the keyword table, -1 when unknown
    std::string text; // the statement as extracted, for error details

    int argc() const { return static_cast<int>(args.size()); }
    const std::string& arg(int i) const { return args[static_cast<std::size_t>(i)].text; }
};

// Statement codes.
enum I3Code : int {
    I3_DELETE = 0, I3_COORD = 1, I3_NORMAL = 2, I3_TCOORD = 3, I3_COLOR = 4, I3_VERTEX = 5, I3_FACE = 6,
    I3_LINE = 7, I3_GROUP = 8, I3_LINK = 9, I3_MATERIAL = 10, I3_TEXTURE = 11, I3_FACE_NORMAL = 12,
    I3_FACE_COLOR = 13, I3_FACE_TEXTURE = 14, I3_FACE_MATERIAL = 15, I3_GROUP_FACE = 16, I3_CLEAR = 17,
    I3_RESET = 18, I3_OUTPUT = 19, I3_FILE = 20, I3_LINK_XFORM = 21, I3_GROUP_LINE = 22, I3_LINE_COLOR = 23,
    I3_GROUP_MATERIAL = 24, I3_GROUP_TEXTURE = 25, I3_OUTPUT_SCENE = 26, I3_LINE_TEXTURE = 27,
    I3_LINE_MATERIAL = 28, I3_LINE_NORMAL = 29, I3_FILE_SUMMIT = 30,
    I3_TIME = 1001, I3_CAMERA = 1002, I3_LIGHT = 1003, I3_LIGHTGROUP = 1004, I3_EFFECT = 1005,
    I3_EFFECTGROUP = 1006, I3_MODEL = 1007, I3_IMAGE = 1008, I3_SCENE = 1009,
    I3_IM = 2001, I3_EMPTY = 2002, I3_CONCAVE = 3001, I3_COMMENT = 3002,
};

struct I3Keyword {
    const char* keyword;
    int code;
    bool labelRequired;
    int minArgs;
};
// The keyword's record (exact match, first in table order), or null.
const I3Keyword* i3FindKeyword(const std::string& keyword);
// The whole table in its order.
const std::vector<I3Keyword>& i3KeywordTable();

// Reader errors.
enum I3Error : int {
    I3_ERR_NO_COMMAND = 20001, I3_ERR_UNDEFINED_COMMAND = 20002, I3_ERR_BAD_COMMAND_LINE = 20003,
    I3_ERR_NO_LABEL = 20004, I3_ERR_DUPLICATE_NAME = 20005, I3_ERR_TOO_FEW_ARGS = 20006,
    I3_ERR_UNDEFINED_NAME = 20007, I3_ERR_CREATE_FAILED = 20008, I3_ERR_CANNOT_OPEN = 20009,
    I3_ERR_BAD_PARAMETER = 20010, I3_ERR_BAD_XFORM = 20011, I3_ERR_NOT_IMPLEMENTED = 20012,
    I3_ERR_GENERATOR_START = 20013, I3_ERR_NO_GENERATOR_TABLE = 20014, I3_ERR_OUTPUT_FAILED = 20015,
    I3_ERR_SELF_INCLUSION = 20016, I3_ERR_CIRCULAR_REFERENCE = 20017,
    // Past the classic set: limits and refusals that keep a file from harming the machine or
    // slipping through unread.
    I3_ERR_INCLUDE_TOO_DEEP = 20018,   // files included inside each other more than 64 deep
    I3_ERR_OUTPUT_NOT_ALLOWED = 20019, // OUTPUT while reading is told not to write files
    I3_ERR_OUTPUT_NAME = 20020,        // OUTPUT to anything but a plain file name
    I3_ERR_OUTPUT_EXISTS = 20021,      // OUTPUT over a file (or link) this read did not create
    I3_ERR_UNFINISHED_STATEMENT = 20022, // the text ends inside a statement or a quoted string
    I3_ERR_BAD_NUMBER = 20023,         // a coordinate, matrix, colour or camera value that is not finite
    I3_ERR_READ_FAILED = 20024,        // the file could not be read to its end
    I3_ERR_STATEMENT_TOO_LONG = 20025, // a statement longer than I3_MAX_STATEMENT
};
// The highest error code the reader raises.
inline constexpr int I3_ERR_LAST = I3_ERR_STATEMENT_TOO_LONG;
// The longest statement the reader gathers (far above any face a file holds); a longer one is an
// error and is skipped up to its ";", so that text without ";" cannot grow without end.
inline constexpr std::size_t I3_MAX_STATEMENT = std::size_t(1) << 20;

// The files OUTPUT created during one read: the outermost text and every file it includes share
// one record. Only these may be written again by the same read.
struct I3CreatedFiles {
    std::vector<std::pair<unsigned long long, unsigned long long>> ids; // (device, inode)
};

// The state of one text being read.
struct I3Context {
    I3SymbolTable symbols;
    std::vector<std::string> params; // positional parameters: $n is params[n], 1 <= n < size
    std::optional<std::string> fileName;
    long lineNo = 0;
    bool commentMode = false;
    bool concaveMode = false;
    bool including = false; // the text of a file included by FILE or FILE_SUMMIT
    std::shared_ptr<I3CreatedFiles> created; // made on the first OUTPUT; kept by clear()

    // Text received but not yet taken as statements: pending[consumed..] is unread. The scan of the
    // statement being gathered continues where it stopped instead of starting again.
    std::string pending;
    std::size_t consumed = 0;
    std::size_t scanPos = 0;
    bool inQuote = false;
    std::string partial;            // bytes of the statement gathered so far
    long partialLine = 0;           // the line where it began
    bool discarding = false;        // skipping the rest of a statement that grew too long
    bool droppingLine = false;      // skipping the further pieces of a comment line
    std::vector<char> partialQuoted; // which of them stood inside quotes (empty while none did)

    // Statements being executed, one per nesting level, reused so that reading allocates little.
    std::vector<std::unique_ptr<I3Statement>> statements;
    std::size_t depth = 0;

    // Empties the context (symbol table, pending text, parameters, file name, line count, modes).
    void clear();
};

// Appends one line (a line starting with '#' is a comment; one starting with byte 0xFF is refused).
void i3PutLine(I3Context& ctx, const std::string& line);
// Takes the next complete statement out of the pending text.
std::optional<std::string> i3GetStatement(I3Context& ctx);
// Parses a statement text; 1, or the result of the error report.
int i3ParseStatement(I3Context& ctx, const std::string& text, I3Statement& st);
// Keyword check and dispatch of one statement text; returns the handler's result.
int i3Execute(I3Context& ctx, const std::string& text, const std::string& scope);
// Feeds `text` as one line and executes every complete statement; 0 when one failed and the error
// report asked to stop, else 1.
int i3Interpret(I3Context& ctx, const std::string& text, const std::string& scope);

// i3Interpret for a piece of a line read from a file: `startsLine` when it begins a line (the
// comment and byte-order checks apply), `endsLine` when the line ends after it.
int i3InterpretPiece(I3Context& ctx, const std::string& text, const std::string& scope, bool startsLine,
                     bool endsLine);

// The process-wide context for statements built inside the program; its names stay defined.
int i3RunStatement(const std::string& text);
I3Context& i3ProcessContext();
// The scope with which top-level text is read (empty unless the application sets one).
void i3SetProcessScope(const std::string& scope);
const std::string& i3ProcessScope();

// Error reporting. The hook gets (code, full text, detail, location) and says whether reading goes on
// (1) or stops (0); without a hook reading goes on.
using I3ErrorHook = std::function<int(int code, const std::string& text, const std::string& detail,
                                      const std::string& location)>;
int i3Error(I3Context& ctx, int code, const std::optional<std::string>& detail);
// The text of an error code ("インタープリタ失敗#%d(未定義)。" for codes without one).
std::string i3ErrorText(int code);
void i3SetErrorHook(I3ErrorHook hook);
// Modes: 0 ignore, 1 show and stop, 2 keep as pending message and go on, 3 stop silently, 4 log to
// TEMP_PATH/IpErrLog.txt and show the log after a file with errors. -1 returns the mode in force.
int i3SetErrorMode(int mode);
// The path of the error log (empty when TEMP_PATH is unset).
std::string i3ErrorLogPath();
// A document read as a whole in mode 4: the log starts afresh with the document's name, the files it
// includes are noted in it without starting it again, nothing is shown on the way, and the errors are
// kept (the first 200, with the count of all) until the reading ends.
struct I3LoggedError {
    int code = 0;
    std::string text;     // message, detail and location as the log has them
    std::string location; // "<file#line>"
};
struct I3DocumentErrors {
    std::vector<I3LoggedError> first;
    std::size_t count = 0;
};
void i3BeginDocumentLog(const std::string& document);
I3DocumentErrors i3EndDocumentLog();

// Whether OUTPUT and OUTPUT_SCENE may write files at all (they may unless told otherwise). When they
// may, they write only a plain file name into the directory of the file being read (the working
// directory for text without a file), never through a symbolic link and never over a file that the
// same read did not create.
void i3SetOutputAllowed(bool allowed);
bool i3OutputAllowed();

// Resets every piece of process-wide reader state: the process context, scope, hook, mode, the
// output setting, the generator outputs remembered, the paths of file groups, the geometry files read
// for models and the collection. The loaders and exporters plugged in at start-up stay.
void i3ResetReader();
