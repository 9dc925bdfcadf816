#pragma once
// The two sweep commands: a section swept along a path file ("SWEEP1"), and a solid joining two
// section files ("SWEEP2"). Both name geometry files of the user's geometry directory (or of the data
// store's master geometry directory when none is set) and run one statement through the generator.

#include "generators/creation.h"

#include <optional>
#include <string>

inline constexpr int SWEEP_ALONG_PATH = 1; // "掃引体１面作成"
inline constexpr int SWEEP_TWO_FACES = 2;  // "掃引体（二面）作成"

// The directory the files are looked for in (and the file dialogs start in): the user geometry
// directory, else the master geometry directory; none when neither is set.
std::optional<std::string> sweepDirectory();
// The path of a file name of the dialog: the directory and the name, with ".geo" added to a name
// without a dot.
std::string sweepFilePath(const std::string& directory, const std::string& name);
// The statement: "GRP=FILE(SWEEP1, DIR/first, DIR/second);" when a user geometry directory is set, else
// "GRP=FILE(SWEEP1, first, second);" (SWEEP2 for the two-face sweep). A file argument that holds a
// blank or a character that would end it is put in double quotes. Empty when a name is missing.
std::string composeSweepStatement(int kind, const std::string& group, const std::string& first,
                                  const std::string& second, const std::optional<std::string>& userDirectory);

enum class SweepResult { Created, MissingName, Unreadable, Failed };
// "実行": an empty name gives message 3014, a file that cannot be read message 3008 with its name
// (the window stays open); then a fresh group name, the statement, and the group linked under the
// draw area's root (as a solid's).
SweepResult runSweep(int kind, const std::string& first, const std::string& second,
                     const CreateOptions& options = {});
