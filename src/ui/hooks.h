#pragma once
// What the toolkit calls back into the program for: the clock that runs in every input loop and
// the log-off of the Tab key. The start-up installs them; without them neither happens.

void SetClockHook(void (*updateClock)());
void SetLogOffHook(void (*logOff)());
void RunClockHook();
void RunLogOffHook();  // an installed log-off does not come back
