#pragma once
// The archiver stand-ins as built-in programs of the command interpreter.

// Registers PKZIP, PKUNZIP, ZIP2EXE and PKZIPFIX.
void RegisterArchivers();
