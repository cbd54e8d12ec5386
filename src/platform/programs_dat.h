#pragma once
// PROGRAMS.DAT: DOS program names mapped to host commands, one entry a line:
//   QUILLSET = nano
//   NIMBARA.EXE = /usr/local/bin/menu --fullscreen
//   *.EXE = dosbox -exit
// Names compare case-insensitively, with or without .EXE or .COM. The command is split at
// blanks into the program and its fixed arguments; nothing in it is special to a shell.
// "*.EXE" and "*.COM" are the entries for program files that no other entry names: they get
// the program file's host path, then the arguments.
#include <string>
#include <vector>

#include "platform/text.h"

struct ProgramEntry {
    Text key;             // ProgramKey of the name ("QUILLSET"), or "*.EXE" / "*.COM"
    std::string command;  // the host command with its fixed arguments
    int line = 0;
};

// Parses the file's content; false with the line number and the problem for a malformed line
// (no "=", no name or command, a name with blanks, a name given twice).
bool ParseProgramsDat(const std::string& content, std::vector<ProgramEntry>& entries, int& badLine,
                      std::string& problem);

// The entries of PROGRAMS.DAT in the working directory, read at each call so that a changed
// file counts at the next program start. No file: no entries. A file that cannot be read or has a
// malformed line is fatal, like the other settings files.
std::vector<ProgramEntry> LoadProgramsDat();

// The entry for a program name (or a generic key "*.EXE"); nullptr when there is none.
const ProgramEntry* FindProgramEntry(const std::vector<ProgramEntry>& entries, const Text& name);
