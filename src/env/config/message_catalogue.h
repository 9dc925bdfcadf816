#pragma once
// The message catalogue: every user-visible message has a number; its kind (E error, W warning,
// I information, C confirmation) and its Japanese text come from "ERR_MSG.txt" in BIN_PATH.
// A message is formatted into the single pending slot, then shown in a box whose caption and
// buttons follow from its kind.

#include "env/config/safe_format.h"
#include "platform/ui.h"

#include <string>
#include <vector>

struct CatalogueRecord {
    std::string kind; // kind word; its first character is the kind
    int number = 0;
    std::string text; // unescaped
};

struct PendingMessage {
    bool pending = false;
    char kind = 0;
    int number = 0;
    std::string text;
};

// Loads BIN_PATH/ERR_MSG.txt (UTF-8 or CP932), falling back to the current directory.
void z3LoadMessage();
// Loads a catalogue from the text of a catalogue file.
void z3LoadMessageText(const std::string& content);
// Releases the catalogue and clears the loaded flag.
void z3FreeMessage();
// Forgets the catalogue and the pending message (part of the configuration's reset).
void z3Reset();
bool z3IsLoaded();
// Why the last load left the catalogue missing or incomplete (English, for batch runs): no file could
// be opened, the file holds no message, or some lines could not be read. Empty when all is well.
const std::string& z3GetLoadProblem();
const std::vector<CatalogueRecord>& z3Catalogue();
// The record of a number (first match), or null.
const CatalogueRecord* z3FindMessage(int number);

void Z3StoreMessageV(int number, const std::vector<MsgArg>& args);
int z3MessageV(int number, const std::vector<MsgArg>& args);
int z3AskV(int number, const std::vector<MsgArg>& args);
MbAnswer z3AskAnswerV(int number, const std::vector<MsgArg>& args);

// Formats message `number` with the arguments into the pending slot, without showing it.
template <typename... Args> void Z3StoreMessage(int number, Args&&... args) {
    Z3StoreMessageV(number, std::vector<MsgArg>{MsgArg(std::forward<Args>(args))...});
}
// Formats and shows at once; returns 0 for No, 1 for any other answer.
template <typename... Args> int z3Message(int number, Args&&... args) {
    return z3MessageV(number, std::vector<MsgArg>{MsgArg(std::forward<Args>(args))...});
}
// For questions: 1 for Yes (or any answer but No), 0 for No, -1 without a catalogue.
template <typename... Args> int z3Ask(int number, Args&&... args) {
    return z3AskV(number, std::vector<MsgArg>{MsgArg(std::forward<Args>(args))...});
}
// For questions whose answers lead to different things (a deletion on Yes only): the button chosen,
// Closed when the box was dismissed. Without a catalogue nothing is shown and the answer is Closed,
// so that a missing catalogue never counts as consent.
template <typename... Args> MbAnswer z3AskAnswer(int number, Args&&... args) {
    return z3AskAnswerV(number, std::vector<MsgArg>{MsgArg(std::forward<Args>(args))...});
}

// Shows (when `show`) and clears the pending message: -1 without a catalogue, 1 when nothing was
// pending, else the result of showing (1 when not shown).
int z3ShowPending(bool show);
PendingMessage z3GetPending();

// Caption, buttons and icon of a message kind ('C', 'E', 'I', 'W', other).
MessageBoxRequest z3BoxFor(char kind, int number, const std::string& text);

// Formats an internal error code and a detail text as an English log line and shows it through
// message 1326. Returns the line.
std::string ReportError(int code, const char* detail);
// The format of an error code ("< ????? >>> Illegal Kind Error !!!\n" for unknown codes).
const char* errorReportFormat(int code);
