#pragma once
// Colour files: the word "#WARNA" on the first line, then one line
// "\tSAVECOLOR=COLOR(r,g,b,fourth);" with the four values as the material window shows them.

#include <array>
#include <optional>
#include <string>

// The file's text for the four shown values.
std::string colourFileText(const std::array<std::string, 4>& shown);
// Writes the file atomically; false after message 1364 when it cannot be written.
bool writeColourFile(const std::string& path, const std::array<std::string, 4>& shown);
// The four values of a colour file; null after message 1414 (cannot be opened), 1417 (no first word),
// 1415 (first word not "#WARNA") or 1416 (fewer than four finite numbers).
std::optional<std::array<double, 4>> readColourFile(const std::string& path);
// The same over a file's text, for callers that hold it already.
std::optional<std::array<double, 4>> parseColourFile(const std::string& text);
