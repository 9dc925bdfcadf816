#pragma once
// Where OUTPUT and OUTPUT_SCENE write (internal to the reader).

#include "scenefile/reader.h"

#include <string>

// A file name without a directory part, drive or URL prefix, control bytes, "." or "..".
bool i3IsPlainOutputName(const std::string& name);
// The directory of the file being read, or "." for text without a file.
std::string i3OutputDirectory(const I3Context& ctx);
// Writes `content` as `name` in the directory of the file being read: through a temporary file that
// replaces the target only when all was written, never through a symbolic link, never over a file
// this read did not create. 0 with the path in `written`, or the reader error that refuses it
// (I3_ERR_OUTPUT_NOT_ALLOWED, I3_ERR_OUTPUT_NAME, I3_ERR_OUTPUT_EXISTS, I3_ERR_OUTPUT_FAILED).
int i3WriteOutputFile(I3Context& ctx, const std::string& name, const std::string& content, std::string& written);
