#pragma once
// The directory tree window.
#include "platform/text.h"

extern const Text kCancelMark;  // one character, code 254

// In: the subtitle ("Source" or "Destination"). Out: the chosen path without drive, or kCancelMark.
void ShowDirectoryTree(Text& text);
// Both slots' remembered positions are forgotten (after any directory command or printing).
void ForgetTreeViewMemory();
