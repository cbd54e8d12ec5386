#pragma once
// The title frame, the date line and the clock.
#include "platform/text.h"

void DrawMainBackground(const Text& versionText);
void DrawTitleLine(const Text& versionText);
void DrawDateLine();
// Back from a program that used the text screen: the graphics mode, the font, the frame and
// the date line drawn again.
void RedrawAfterTextScreen();
void DrawClock(Text& shown);  // builds the clock text, returns it in shown and draws it
// Redraws the clock when the time text differs from the one last drawn (every input loop).
void UpdateClock();
Text ClockText(const Text& timeText);  // HH:MM:SS -> "hh:mm:ss AM"
Text LongDateText(const Text& dateText);
void MonthName(int number, Text& text);
void WeekdayName(int number, Text& text);
void OrdinalSuffix(int day, Text& text);

// The one-line key reminder below the main panel.
extern const char* const kNoticeLineText;
