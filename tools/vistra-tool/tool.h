#pragma once
// vistra-tool: the batch front end. Each command is a function taking its arguments (after the
// command word) and returning the process's exit status: 0 done without reader errors, 1 a file could
// not be read, the reader reported errors or the work failed, 2 bad usage.

#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

int toolEnv(const ToolArgs& args);
int toolInfo(const ToolArgs& args);
int toolImage(const ToolArgs& args);
int toolExport(const ToolArgs& args);
int toolRender(const ToolArgs& args);
int toolCommands(const ToolArgs& args);
int toolMovie(const ToolArgs& args);
int toolSun(const ToolArgs& args);
int toolRefs(const ToolArgs& args);
int toolSolid(const ToolArgs& args);
int toolGroundHeight(const ToolArgs& args);
int toolRoad(const ToolArgs& args);

// Sets ORVEN_ENV from "--env FILE" wherever it stands and removes it from `args`; false (with a
// usage message) when FILE is missing.
bool takeEnvOption(ToolArgs& args);
// Whether the flag stands anywhere in `args`; every occurrence is removed.
bool takeFlag(ToolArgs& args, const std::string& flag);
int usageError(const std::string& message);
// The text of --help.
const char* toolUsage();
// Notes "--allow-output" wherever it stands and removes it from `args`.
void takeAllowOutputOption(ToolArgs& args);
// Whether files read may write files through OUTPUT (off unless --allow-output was given).
bool toolAllowsOutput();
