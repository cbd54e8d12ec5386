#pragma once
// The command interpreter and program replacement.
#include "platform/text.h"

// A built-in program gets its arguments (program name excluded) and prints on the text screen.
using BuiltinProgram = int (*)(const TextArray& arguments);
void RegisterBuiltinProgram(const char* name, BuiltinProgram program);

void RunExternalProgram(const Text& commandLine);
[[noreturn]] void ChainToProgram(const Text& programFileName);
