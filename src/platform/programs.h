#pragma once
// The command interpreter and program replacement.
#include "platform/text.h"

// A built-in program gets its arguments (program name excluded) and prints on the text screen.
using BuiltinProgram = int (*)(const TextArray& arguments);
// Names compare case-insensitively, with or without .EXE or .COM ("PKZIP" = "pkzip.exe").
void RegisterBuiltinProgram(const char* name, BuiltinProgram program);

void RunExternalProgram(const Text& commandLine);
[[noreturn]] void ChainToProgram(const Text& programFileName);
// Ends the program normally: the display is closed, then the process exits with the code.
[[noreturn]] void EndProgram(int exitCode);

// Output of built-in programs: the text screen, paged when the command line ends in "| MORE".
// Built-ins print through these (not PrintLine directly) so that the pager sees their lines.
void ProgramPrintLine(const Text& text);
void ProgramPrintText(const Text& text);  // without the new line
