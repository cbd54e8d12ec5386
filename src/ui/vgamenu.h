#pragma once
// The pop-up option menu.
#include "platform/text.h"

// options: elements 1..count (element 0 unused). count in: number of options; out: chosen
// index or 0. choice: chosen text without leading spaces (unchanged when cancelled).
void PopupMenu(TextArray& options, const Text& title, int& count, Text& choice, int& chosen,
               int row, int col, int lastRow);
