#pragma once
// Output and argument paths of the archiver stand-ins. Run by the command interpreter they
// print on the text screen and take DOS paths; as standalone executables they print on
// stdout and take host paths.
#include <string>
#include "platform/text.h"

void SetToolStandalone(bool standalone);
bool ToolStandalone();
void ToolPrint(const Text& line);

// The host path of a path argument, resolved by the platform (aliases included); a bare name
// is in the current DOS directory (a .EXE or .COM missing there: the working directory, where
// the interpreter also finds programs). A name that does not exist yet resolves to where it would be created. Empty when
// it cannot resolve.
std::string ToolHostPath(const Text& argument);
// The host path of a file a tool writes: a bare name is in the current DOS directory.
std::string ToolOutputPath(const Text& argument);
// A bare name as a DOS path of the current DOS directory, for the platform to resolve.
Text ToolCurrentDosPath(const Text& name);
// The host directory that stands for the current DOS directory.
std::string ToolCurrentDirectory();
// The last component of a DOS or host path.
Text ToolBaseName(const Text& path);
// The argument with ext (".ZIP") added when its last component has no extension.
Text WithDefaultExtension(const Text& path, const Text& ext);
// The first argument that is not an option (-x), with ext added when it has no extension;
// empty when there is none.
Text FirstFileArgument(const TextArray& arguments, const Text& ext);
// Reads the whole file a path argument names (resolved as ToolHostPath does).
bool ReadArgumentFile(const Text& argument, std::string& content);
// The tools that rewrite an archive in memory (ZIP2EXE, PKZIPFIX) take none larger than this,
// so a huge file is refused instead of exhausting the program's memory.
constexpr int64_t kWholeArchiveLimit = int64_t(1) << 30;
// The size of the file a path argument names; -1 when there is none.
int64_t ArgumentFileSize(const Text& argument);
// The program's own data files named in a command line (@ZIPLIST.DAT and its exact list): a
// bare name is always the working directory's file, never one of the current DOS directory.
bool ReadDataFile(const Text& argument, std::string& content);
bool DataFileExists(const Text& argument);
// Whether two host paths name the same file.
bool SameHostFile(const std::string& a, const std::string& b);
// Appends the entries of a list file (@LIST, read as ReadDataFile reads), one a line, with the blanks (and a trailing
// carriage return) trimmed from both ends; empty lines are passed over. False when the file
// cannot be read.
bool ReadToolListFile(const Text& argument, const char* blanks, TextArray& entries);

// Host file helpers (the host side of the tools' job).
bool HostIsFile(const std::string& hostPath);
bool HostIsDirectory(const std::string& hostPath);
bool HostReadFile(const std::string& hostPath, std::string& content);
// Writes through a temporary file in the same directory and renames it into place, so a
// failed write never leaves half a file and a symbolic link at the target is replaced, not
// followed.
bool HostWriteFileAtomically(const std::string& hostPath, const std::string& content);
