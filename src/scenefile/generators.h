#pragma once
// Generator programs: the table of their names and parameter types (EXT.TAB in BIN_PATH), and the run
// of one for a FILE statement whose first argument names a program, not a file. A generator is the
// executable EXTERNAL_PATH/<NAME> (a case-insensitive match counts), started from an argument vector
// with TEMP_PATH as its working directory; it writes a geometry file and ends with exit code 1.

#include "scenefile/reader.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class I3ParamType { Int = 1, Double = 2, String = 3, File = 4, Face = 5, Line = 6, Group = 7, Time = 8 };

struct I3GeneratorRecord {
    std::string name;
    std::vector<I3ParamType> types;
};

// The table, read on first use and kept; null (message 1004 with its path) when it cannot be read.
const std::vector<I3GeneratorRecord>* i3ReadExtTable();
// The record named `name` (exact comparison); null when none, with message 5371 when the table is
// empty.
const I3GeneratorRecord* i3FindGenerator(const std::string& name);

// Runs the generator named by the statement's first argument with its further arguments; fills `path`
// with its output file (registered as a generator output, so that reading it deletes it). 1 on
// success, 0 after the failure was reported.
int i3RunGenerator(I3Context& ctx, const I3Statement& st, std::string& path);

// The current time of the scene shown, passed to TIME parameters; the application sets the source.
void i3SetCurrentTimeSource(std::function<std::optional<double>()> source);
// How long a generator may run before it is stopped (seconds; 0: no limit). A hung program must not
// hang the program reading the file.
void i3SetGeneratorTimeLimit(double seconds);
double i3GetGeneratorTimeLimit();

// Writes the files the model's file groups include, one per line ("*" before a FILE_SUMMIT; a
// file found nowhere as "[somewhere]/<name>"), then after a separator line the generator programs they
// run, then the geometry files given to those programs, each list sorted.
void i3ListReferencedFiles(std::FILE* out);

// Runs again the generators of the groups they made with a TIME parameter, each group keeping its
// name, position and links while its content is rebuilt for the time now set (done whenever another
// scene time is shown). The number of such groups; -1 (message 1310) when the table cannot be read.
int i3RegenerateTimeGroups();

// Forgets the table, the time source and the time limit (part of i3ResetReader).
void i3ResetGenerators();
