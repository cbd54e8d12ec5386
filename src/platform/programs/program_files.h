#pragma once
// Program files on disk: .COM, .EXE and .BAT files, self-extracting archives and batch files.
#include <string>

#include "platform/programs/interpreter.h"

// True when the file ends in a ZIP archive whose central directory lies inside it (the form a
// self-extracting archive has).
bool CarriesZipArchive(const std::string& hostPath);

// Runs a program file found by FindProgramFile; words[0] is the name as typed.
void RunProgramFile(const ProgramMatch& match, const TextArray& words);

// Batch files: the lines, one command each, with %0-%9 replaced.
// The text of a batch line with %0 (the batch name as typed), %1-%9 (its arguments; missing
// ones are empty) and %% (a percent sign) replaced.
Text SubstituteBatchArguments(const Text& line, const TextArray& nameAndArguments);
void RunBatchFile(const std::string& hostPath, const TextArray& nameAndArguments);
