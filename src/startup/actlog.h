#pragma once
// The activity log and the log-off.
#include "platform/text.h"

void LogUserAction(const Text& action);
[[noreturn]] void LogOff();
// The log-off of a closed window: END.DAT and the log line, then the program ends.
[[noreturn]] void LogOffAndExit();
