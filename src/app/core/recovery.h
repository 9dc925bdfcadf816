#pragma once
// Unsaved work when memory runs out: the window's new-handler writes the open document to recovery
// files in the temporary directory (TEMP_PATH) before the program ends, and the next start offers
// them. Memory is reserved up front and given back in the handler, so that the writing can allocate.

#include "app/core/main_state.h"

#include <cstddef>
#include <functional>
#include <string>

// The file that says what the recovery files hold (kind, file name, original path), in `dir`.
inline constexpr const char* RECOVERY_INDEX = "vistra-recover.txt";

// Reserves `reserveBytes` for the emergency, remembers the state to save and the directory (the
// window passes recoveryDirectory(), looked up now: the handler must not look anything up), and
// installs the new-handler. The state must outlive the installation.
void recoveryInstall(MainState* state, const std::string& dir, std::size_t reserveBytes = 32u << 20);
// Puts back the handler that was in force before and frees the reserve.
void recoveryUninstall();
// The handler's work without the exit: frees the reserve, writes the remembered document when it has
// unsaved work, and says so on standard error. The recovery file written ("" when nothing was).
std::string recoveryEmergencySave();

// Writes `state`'s document to recovery files in `dir` (a scene with edited models gets copies of
// the models beside it) and the index; false when any write failed (nothing is left half-written).
bool recoverySave(const MainState& state, const std::string& dir);

// What the index in `dir` names: the recovery document and the file it came from; empty path when
// there is none (or the document it names is gone).
struct RecoveryOffer {
    std::string path;     // the recovery document to open
    std::string original; // the file the work came from ("" for new data)
};
RecoveryOffer recoveryFind(const std::string& dir);
// Removes the recovery document, its model copies and the index.
void recoveryRemove(const std::string& dir);
// At start: when `dir` holds recovery files, asks whether to open them (only Yes opens, through
// `open`); the files are removed afterwards whatever the answer. True when a document was opened.
bool recoveryOfferAtStart(const std::string& dir, const std::function<bool(const std::string&)>& open);
// The directory the recovery files go to: TEMP_PATH ("" when unset).
std::string recoveryDirectory();
