#pragma once
// The activity log and the log-off.
#include "platform/text.h"

void LogUserAction(const Text& action);
[[noreturn]] void LogOff();
// The log-off of a closed window: END.DAT and the log line, then the program ends.
[[noreturn]] void LogOffAndExit();

// One log line without its CR LF: user, date MM-DD-YY, time HH:MM:SS and the action, from the
// system's date text (MM-DD-YYYY) and time text (HH:MM:SS).
Text LogLineText(const Text& user, const Text& dateText, const Text& timeText, const Text& action);
// The first USERS<n>.LOG (n = 1, 2, ...) that does not exist.
Text FreeRotationName();
