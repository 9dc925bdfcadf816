#pragma once
// What the window tells the user after reading a document: whether the file is one of ours at all,
// and the reader's errors (how many, the first few with file and line, where the whole list is).

#include <cstddef>
#include <string>
#include <vector>

struct I3DocumentErrors;

// Whether the first bytes of a file can be statement text: no NUL byte, no UTF-16 byte-order mark and
// few control characters. Pictures, archives and programs fail; CP932 and UTF-8 text pass.
bool looksLikeStatementText(const std::string& head);

// Reads the first bytes of `path` and judges them as above; false when the file cannot be read.
bool fileLooksLikeStatementText(const std::string& path);

// The message for a file that is not ours: "<name> は Vistra のファイルではありません。...".
std::string notOurFileMessage(const std::string& path);

// A picture or a program chosen by mistake: when `path` is a readable file that is not statement text,
// says so (notOurFileMessage) and returns true; the caller then reads nothing.
bool refuseForeignFile(const std::string& path);

// How many errors the summary lists before pointing at the whole log.
inline constexpr std::size_t READ_REPORT_SHOWN = 5;

// The text of the box after a reading with errors: the count, the first READ_REPORT_SHOWN with file
// and line, and the question whether to show all of them (the log at `logPath`). Empty without errors.
std::string readErrorSummary(const std::string& document, const I3DocumentErrors& errors,
                             const std::string& logPath);

// After a reading: without errors nothing; else the summary box (Yes/No), and on Yes the whole log
// in a text window. `headline` (with its line end) goes before the summary. Returns the number of
// errors.
std::size_t reportReadErrors(const std::string& document, const I3DocumentErrors& errors,
                             const std::string& headline = {});

// After reading a document named at start: a document that could not be opened at all (no file of that
// name here or in the data store) is said so with message 1002; else as reportReadErrors.
std::size_t reportStartRead(const std::string& document, bool opened, const I3DocumentErrors& errors);
