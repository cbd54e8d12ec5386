#pragma once
// The first parallel printer: PRINTER.DAT names the target (a file, or |command).
// The program never waits on it: what a command, a FIFO or a device cannot take at once waits
// in memory and goes out at later printer calls, and what is left at the end of a job is
// handed to a small child process that feeds it. A FIFO without a reader is not ready.
#include "platform/text.h"

int PrinterReady(int port);
void PrinterWrite(const Text& bytes);  // bytes unchanged; callers end lines with CR LF
// Ends the print job: a command is given the end of its input and left to finish (collected
// at later printer calls and at exit). Done at the end of each job, at exit and before the
// program is replaced.
void ClosePrinter();
// Printer commands and feeders started and not yet collected (collects the ended ones).
int PrinterChildrenRunning();
