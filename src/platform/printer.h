#pragma once
// The first parallel printer: PRINTER.DAT names the target (a file, or |command).
#include "platform/text.h"

int PrinterReady(int port);
void PrinterWrite(const Text& bytes);  // bytes unchanged; callers end lines with CR LF
// Ends a pipe printer's command (waiting for it); done at exit and before the program is replaced.
void ClosePrinter();
