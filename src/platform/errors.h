#pragma once
// The platform error model: one process-wide DOS error number left by each operation.

int LastErrorNumber();
int LastErrorFlag();  // -1 when LastErrorNumber() != 0, else 0

// For platform code (and the stand-in tools) that report through the same model.
void SetLastErrorNumber(int number);
int DosErrorFromErrno(int hostErrno, bool isPathLookup);  // the one translation table

// Fatal error of the system's own files: message on stderr naming the file and the problem,
// non-zero exit, nothing written. Does not return.
[[noreturn]] void FatalError(const char* file, const char* problem);
